// The bytes that drive a terminal rather than show on it, and the symbols
// that stand for them wherever text must never drive one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mondlst {

/// True for a C0 control byte (0x00 to 0x1F) or DEL (0x7F).
constexpr bool isControlByte(uint8_t b) { return b < 0x20 || b == 0x7F; }

/// True when any byte of `bytes` is a control byte.
bool hasControlByte(std::string_view bytes);

/// The symbol shown for a control byte: its control picture, U+2400 to
/// U+241F for C0 and U+2421 for DEL, one cell wide in every terminal.
constexpr char32_t controlPicture(uint8_t control) {
  return control == 0x7F ? char32_t{0x2421} : char32_t{0x2400} + control;
}

/// The symbol shown for a C1 control character (U+0080 to U+009F), which
/// has no picture of its own: U+FFFD.
inline constexpr char32_t kC1Picture = 0xFFFD;

/// UTF-8 text with each control byte and each C1 control character
/// replaced by its symbol, so that it can never drive a terminal.
std::string withControlPictures(std::string_view utf8);

}  // namespace mondlst
