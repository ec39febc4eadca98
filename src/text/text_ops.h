// The operations on texts. They count bytes, never characters: positions are
// 1-based and any cut may split a double-byte character.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "text/text.h"

namespace mondlst {

/// The number of bytes of `t`.
int textLength(const Text& t);

/// The first `n` bytes of `t`; `n` is taken as unsigned 16-bit, so -1 takes
/// everything. Raises "M".
Text textLeft(const Text& t, int n);

/// Up to `n` bytes of `t` from position `p` (1-based); empty when `p` lies
/// outside `t`. `n` as for textLeft. Raises "M".
Text textMid(const Text& t, int p, int n);

/// The last `n` bytes of `t`, for `n` of 0 or more. Raises "M".
Text textRight(const Text& t, int n);

/// The 1-based position of the leftmost occurrence of `s` in `t`, or 0 (also
/// for an empty `s`).
int textFind(const Text& t, const Text& s);

/// The bytes of the texts one after the other, cut to the longest made text.
/// Raises "M".
Text concat(std::initializer_list<const Text*> parts);
template <typename... T>
Text join(const T&... parts) {
  return concat({&parts...});
}

/// The first byte as an unsigned value; 0 for the empty text.
int firstByte(const Text& t);

/// A 16-bit number read from the start of `t`: leading spaces skipped, "&"
/// for hexadecimal, an optional sign for decimal; 0 when no digit follows.
int16_t parseInteger(const Text& t);

/// A sign position (space or "-") and the decimal digits. Raises "M".
Text formatInteger(int32_t v);

/// The bytes of formatInteger(v), written to `out` (room for 12); returns
/// their count. Makes no text.
size_t formatIntegerTo(char* out, int32_t v);

/// The decimal digits of `v` alone, written to `out` (room for 10); returns
/// their count.
size_t formatDigitsTo(char* out, uint32_t v);

/// The bytes of `x` in the other order; compilers make it one instruction.
constexpr uint64_t reverseBytes(uint64_t x) {
  x = ((x & 0x00FF00FF00FF00FFull) << 8) | ((x >> 8) & 0x00FF00FF00FF00FFull);
  x = ((x & 0x0000FFFF0000FFFFull) << 16) | ((x >> 16) & 0x0000FFFF0000FFFFull);
  return (x << 32) | (x >> 32);
}
static_assert(reverseBytes(0x0102030405060708ull) == 0x0807060504030201ull);
// The digits are put together in a word and stored with its lowest byte
// first.
static_assert(std::endian::native == std::endian::little);

/// Formats numbers as formatIntegerTo does, for a run of numbers that mostly
/// rise a little from one to the next (the line numbers of a list): the
/// digits of each are the last one's plus the step, carried from digit to
/// digit in one addition.
class RisingNumberFormatter {
 public:
  size_t formatTo(char* out, int32_t v) {
    auto step = static_cast<uint32_t>(v) - static_cast<uint32_t>(last_);
    if (held_ && step < 10 && static_cast<uint32_t>(v) < kBeyond) [[likely]] {
      // Each digit less 10 as a byte, so that one of 10 or more carries
      // into the next; those that did not carry get their 10 back.
      uint64_t sum = lastFirst_ + step + 0xF6F6F6F6F6F6F6F6;
      lastFirst_ = sum - ((sum >> 7) & 0x0101010101010101) * 0xF6;
    } else if (!start(v)) {
      return formatIntegerTo(out, v);
    }
    last_ = v;
    out[0] = ' ';
    // The digits before the first nonzero one are dropped; 0 keeps its last.
    int dropped = std::countl_zero(lastFirst_ | 1) / 8;
    uint64_t word = (reverseBytes(lastFirst_) >> (8 * dropped)) | 0x3030303030303030;
    std::memcpy(out + 1, &word, 8);
    return static_cast<size_t>(9 - dropped);
  }

 private:
  static constexpr uint32_t kBeyond = 100000000;  // numbers of eight digits at most are held
  bool start(int32_t v);  // holds v's digits, if it has eight at most and no sign

  int32_t last_ = 0;
  bool held_ = false;
  uint64_t lastFirst_ = 0;  // last_'s eight digits, its last digit in the lowest byte
};

/// Gives the whole text space back at once.
void releaseAllTexts();

}  // namespace mondlst
