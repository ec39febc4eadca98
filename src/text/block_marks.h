// Where the lines of a 128-byte block of a text file end, found for the
// whole block at once: the line reader then takes a line without testing
// its bytes one by one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace mondlst {

/// One bit a byte of the block, bit i of word i / 64 for byte i.
struct BlockMarks {
  /// The first byte of each line end: a CR (alone or before an LF), an LF
  /// that follows no CR, a 0x00.
  uint64_t ends[2];
  /// The ends after which a line starts in the block whose second byte (in
  /// the block too) is "#": the lines that may be markers.
  uint64_t stops[2];
  bool holdsZero;
};

constexpr size_t kMarkedBlockSize = 128;

/// Marks all 128 bytes of `block`, with the vector unit where the processor
/// has one that is fast at it. The byte before the block counts as no CR and
/// those after it as none of CR, LF and "#".
void markBlock(const char* block, BlockMarks* marks);

/// A block's marks as one number, bit i for byte i, and what is asked of
/// them. Without a popcount instruction in the baseline instruction set the
/// library's count is a call; this is a handful of instructions.
using Marks128 = unsigned __int128;

inline Marks128 joinWords(const uint64_t words[2]) {
  return static_cast<Marks128>(words[0]) | (static_cast<Marks128>(words[1]) << 64);
}

inline int lowestBit(Marks128 m) {
  auto low = static_cast<uint64_t>(m);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<uint64_t>(m >> 64));
}

inline int highestBit(Marks128 m) {
  auto high = static_cast<uint64_t>(m >> 64);
  return high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(static_cast<uint64_t>(m));
}

inline int bitCount(Marks128 m) {
  auto bytes = [](uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  };
  uint64_t sum = bytes(static_cast<uint64_t>(m)) + bytes(static_cast<uint64_t>(m >> 64));
  return static_cast<int>((sum * 0x0101010101010101ull) >> 56);
}

namespace block_marks_detail {
/// The ways markBlock chooses between, for tests to compare.
void markPortably(const char* block, BlockMarks* marks);
bool markWithAvx2(const char* block, BlockMarks* marks);  // false without AVX2
}  // namespace block_marks_detail

}  // namespace mondlst
