/*
 * Checks which bytes count as control bytes, alone and within a string, and how text is shown with
 * visible symbols in their place.
 */
#include "text/control_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mondlst {
namespace {

using namespace std::string_literals;

TEST(ControlBytes, AreC0AndDelOnly) {
  // An int, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(isControlByte(static_cast<uint8_t>(b)), b < 0x20 || b == 0x7F);
  }
  struct Case {
    std::string bytes;
    bool control;
  } cases[] = {
      {"", false},
      {"plain text of more than eight bytes", false},
      {"\x82\xa0 and bytes above 0x7F", false},
      {"a tab\tin the middle", true},
      {"ends in a NUL"s + '\0', true},
      {"\x7F", true},
      {"\x1b[2J", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(hasControlByte(c.bytes), c.control);
  }
}

// A C0 byte maps to U+2400 plus its value, so 0x1B shows as U+241B; DEL has U+2421, outside that
// sum. C1 controls all become U+FFFD.
TEST(ControlBytes, ShowAsTheirSymbols) {
  struct Case {
    std::string utf8;
    std::string shown;
  } cases[] = {
      {"plain", "plain"},
      {"\x1b]0;T\x07", "\u241B]0;T\u2407"},
      {"nul"s + '\0' + "x", "nul\u2400x"},
      {"\x1f\x7f", "\u241F\u2421"},
      // C1 controls as UTF-8 gives them; other characters of that lead
      // byte, and a lead byte at the end, stay as they are.
      {"a\u0085b\u009f", "a\uFFFDb\uFFFD"},
      {"\u00a0\u00e9", "\u00a0\u00e9"},
      {"end\xC2", "end\xC2"},
      {"季節", "季節"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(withControlPictures(c.utf8), c.shown);
  }
}

}  // namespace
}  // namespace mondlst
