#include "text/utf8_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace mondlst::utf8 {
namespace {

TEST(Utf8Scan, TellsWholeCutAndInvalidCharacters) {
  struct Case {
    std::string bytes;
    size_t count;  // of the bytes that may be read
    Sequence expected;
    size_t size;  // of a whole one
  } cases[] = {
      {"a", 1, Sequence::whole, 1},
      {"\xC3\xA9", 2, Sequence::whole, 2},          // é
      {"\xE3\x81\x82", 3, Sequence::whole, 3},      // あ
      {"\xF0\x9F\x98\x80", 4, Sequence::whole, 4},  // U+1F600
      {"\xEF\xBB\xBF", 3, Sequence::whole, 3},      // the byte-order mark
      {"\xE3\x81", 2, Sequence::cut, 0},
      {"\xE3", 1, Sequence::cut, 0},
      {"\xF0\x9F\x98", 3, Sequence::cut, 0},
      {"\xE3\x81\x82", 2, Sequence::cut, 0},
      // Wrong before the end is invalid, whether or not the end cuts it.
      {"\xE3\x41\x82", 3, Sequence::invalid, 0},
      {"\xE0\x80", 2, Sequence::invalid, 0},          // overlong, cut or not
      {"\xE0\x80\x80", 3, Sequence::invalid, 0},      // overlong
      {"\xC0\x80", 2, Sequence::invalid, 0},          // overlong
      {"\xC1\xBF", 2, Sequence::invalid, 0},          // overlong
      {"\xED\xA0\x80", 3, Sequence::invalid, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 4, Sequence::invalid, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 4, Sequence::invalid, 0},
      {"\x80", 1, Sequence::invalid, 0},
      {"\xBF", 1, Sequence::invalid, 0},
      {"\xFF", 1, Sequence::invalid, 0},
      {"\x82\xA0", 2, Sequence::invalid, 0},  // あ in Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " of " + std::to_string(c.count));
    size_t size = 0;
    EXPECT_EQ(sequenceAt(c.bytes.data(), c.count, &size), c.expected);
    if (c.expected == Sequence::whole) {
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST(Utf8Scan, FindsTheFirstByteThatBeginsNoWholeCharacter) {
  struct Case {
    std::string bytes;
    size_t from;
    size_t expected;
  } cases[] = {
      {"", 0, 0},
      {"plain ASCII text, more than eight bytes\r\n", 0, 41},
      {"caf\xC3\xA9 ok", 0, 8},
      {"ascii then \x82\xA0 sjis", 0, 11},
      {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82 then \x95", 0, 18},
      {"\x80 skipped", 1, 9},
      // A character that `to` cuts is not whole.
      {"abc\xE3\x81", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Read past `to`, as a piece allows.
    std::string padded = c.bytes + std::string(64, 'x');
    EXPECT_EQ(firstInvalid(padded.data(), c.from, c.bytes.size()), c.expected);
  }
}

}  // namespace
}  // namespace mondlst::utf8
