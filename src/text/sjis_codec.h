// Conversion between Shift-JIS (code page 932) and Unicode, by the
// program's own table (text/sjis_table.h), the same on every platform.
//
// Code page 932, not plain SHIFT_JIS: the byte 0x5C stays a backslash and
// the vendor characters convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mondlst::sjis {

/// True for a byte that begins a double-byte character.
constexpr bool isLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// True for a byte that can follow a lead byte.
constexpr bool isTrailByte(uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

/// True for a byte that is a whole character by itself and shows: ASCII from
/// 0x20 to 0x7E and the half-width katakana.
constexpr bool isSingleByteCharacter(uint8_t b) {
  return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

/// The code point of one character: `code` is the byte of a single-byte
/// character, or lead * 256 + trail. 0 when the code has no character.
char32_t toUnicode(uint16_t code);

/// The Shift-JIS bytes of one code point; empty when it has none.
std::string fromUnicode(char32_t cp);

/// Whole-text conversions. A character that does not convert becomes "?".
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view sjisBytes);

/// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

/// The terminal cells that a code point takes on current terminals: 2 for
/// the East Asian wide and full-width characters, 1 otherwise.
int cellWidth(char32_t cp);

}  // namespace mondlst::sjis
