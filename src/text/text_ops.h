// The operations on texts. They count bytes, never characters: positions are
// 1-based and any cut may split a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// Gives the whole text space back at once.
void releaseAllTexts();

}  // namespace mondlst
