// The operations on texts. They count bytes, never characters: positions are
// 1-based and any cut may split a double-byte character.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "text/byte_order.h"
#include "text/text.h"

namespace mondlst {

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
Text formatInteger(int64_t v);

/// The most bytes formatInteger() gives: a sign position and 19 digits.
inline constexpr size_t kLongestFormattedInteger = 20;

/// The eight digits of `v` (below 10^8), the first in the lowest byte, as
/// values 0 to 9.
inline uint64_t eightDigits(uint32_t v) {
  // Made in one word, with no division left to the processor and no digit
  // stored on its own (digits stored one or two at a time and loaded as a
  // word stall the load).
  uint64_t word = v / 10000 | uint64_t{v % 10000} << 32;         // 4 + 4 digits
  uint64_t hundreds = (word * 5243 >> 19) & 0x0000007F0000007F;  // each half / 100
  word = hundreds | (word - 100 * hundreds) << 16;               // 2+2+2+2 digits
  uint64_t tens = (word * 103 >> 10) & 0x000F000F000F000F;       // each pair / 10
  return tens | (word - 10 * tens) << 8;                         // 8 digits
}

/// formatIntegerTo() for a number that is negative or has more than eight
/// digits.
size_t formatLongIntegerTo(char* out, int64_t v);

/// The bytes of formatInteger(v), written to `out` (room for
/// kLongestFormattedInteger); returns their count. Makes no text.
inline size_t formatIntegerTo(char* out, int64_t v) {
  // A negative number is taken as a large one: one test keeps the usual
  // numbers, the line numbers of a list, on the short path.
  if (static_cast<uint64_t>(v) >= 100000000) [[unlikely]]
    return formatLongIntegerTo(out, v);
  out[0] = ' ';
  uint64_t word = eightDigits(static_cast<uint32_t>(v));
  // The digits before the first nonzero one are dropped; 0 keeps its last.
  int dropped = std::countr_zero(word | uint64_t{1} << 56) / 8;
  word = (word >> (8 * dropped)) | 0x3030303030303030;
  storeLittle(out + 1, word);
  return static_cast<size_t>(9 - dropped);
}

/// The decimal digits of `v`, after a "-" when it is negative, as
/// std::to_chars writes them, from `out` (room for kLongestFormattedInteger);
/// returns their end.
inline char* writeDecimal(char* out, int64_t v) {
  // 32-bit digits take fewer instructions, and most numbers fit.
  if (static_cast<uint64_t>(v) <= UINT32_MAX)
    return std::to_chars(out, out + kLongestFormattedInteger, static_cast<uint32_t>(v)).ptr;
  return std::to_chars(out, out + kLongestFormattedInteger, v).ptr;
}

/// Gives the whole text space back at once.
void releaseAllTexts();

}  // namespace mondlst
