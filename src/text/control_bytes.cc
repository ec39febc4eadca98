/*
 * Finds the bytes that would drive a terminal and rewrites UTF-8 text with visible symbols in
 * their place, in one pass that copies the rest unchanged.
 */
#include "text/control_bytes.h"

#include <algorithm>

#include "text/sjis_codec.h"

namespace mondlst {

bool hasControlByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return isControlByte(static_cast<uint8_t>(c)); });
}

std::string withControlPictures(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<uint8_t>(utf8[i]);
    // UTF-8 gives a C1 control as 0xC2 and a byte of 0x80 to 0x9F.
    auto next = i + 1 < utf8.size() ? static_cast<uint8_t>(utf8[i + 1]) : uint8_t{0};
    if (isControlByte(b)) {
      sjis::appendUtf8(out, controlPicture(b));
    } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      sjis::appendUtf8(out, kC1Picture);
      // The one symbol stands for both bytes, so the second is skipped: 0xC2 0x85 gives a single
      // U+FFFD.
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

}  // namespace mondlst
