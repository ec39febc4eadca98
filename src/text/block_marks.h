// Where the lines of a 128-byte block of a text file end, found for the
// whole block at once: the line reader then takes a line without testing
// its bytes one by one.
#pragma once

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

namespace block_marks_detail {
/// The ways markBlock chooses between, for tests to compare.
void markPortably(const char* block, BlockMarks* marks);
bool markWithAvx2(const char* block, BlockMarks* marks);  // false without AVX2
}  // namespace block_marks_detail

}  // namespace mondlst
