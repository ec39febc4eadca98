#include "terminal/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "text/sjis_codec.h"

namespace mondlst {
namespace {

// Shift-JIS bytes of a UTF-8 literal.
std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }

struct Row {
  std::string keys;  // as a UTF-8 terminal sends them
  std::string line;
  std::string echo;
  bool finished = true;
  size_t capacity = 127;
  std::string templateLine = "OLD";
  bool lineFeedEndsLine = false;
};

void checkRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.keys));
    LineEditor editor(row.capacity, row.templateLine, row.lineFeedEndsLine);
    KeyDecoder decoder(TerminalEncoding::utf8);
    for (char c : row.keys) decoder.add(static_cast<uint8_t>(c));
    decoder.end();
    std::string echo;
    while (std::optional<KeyEvent> key = decoder.take()) {
      editor.feed(*key);
      echo += editor.takeEcho();
    }
    EXPECT_EQ(editor.line(), row.line);
    EXPECT_EQ(echo, row.echo);
    EXPECT_EQ(editor.finished(), row.finished);
  }
}

TEST(LineEditorTest, TypingAndEnter) {
  checkRows({
      {.keys = "abc\r", .line = "abc", .echo = "abc\r"},
      {.keys = "\xe3\x81\x82x\r", .line = sj("あx"), .echo = sj("あx") + "\r"},
      {.keys = "abc", .line = "abc", .echo = "abc", .finished = false},
      // Keys after Enter belong to whatever reads next.
      {.keys = "a\rb", .line = "a", .echo = "a\r"},
  });
}

TEST(LineEditorTest, BackspaceTakesAWholeCharacterAndItsCells) {
  checkRows({
      {.keys = "ab\x7f"
               "c\r",
       .line = "ac",
       .echo = "ab\b \bc\r"},
      {.keys = "a\xe3\x81\x82\x7f\r", .line = "a", .echo = "a" + sj("あ") + "\b\b  \b\b\r"},
      // メ is 0x83 0x81, and 0x81 could be a lead byte: looking back from
      // the end would take "\x81a" for the last character.
      {.keys = "\xe3\x83\xa1"
               "a\x7f\r",
       .line = sj("メ"),
       .echo = sj("メa") + "\b \b\r"},
      {.keys = "\xef\xbd\xb1\x7f\r", .line = "", .echo = sj("ｱ") + "\b \b\r"},
      {.keys = "\x7f\r", .line = "", .echo = "\r"},
  });
}

TEST(LineEditorTest, EscClearsAndTheTemplateReplaces) {
  checkRows({
      {.keys = "abc\x1bx\r", .line = "x", .echo = "abc\b\b\b   \b\b\bx\r"},
      {.keys = "ab\x1b[A\r", .line = "OLD", .echo = "ab\b\b  \b\bOLD\r"},
      {.keys = "\x1bOR\r", .line = "OLD", .echo = "OLD\r"},
      {.keys = "\x1b[A\x7f\r",
       .line = sj("あ"),
       .echo = sj("あい") + "\b\b  \b\b\r",
       .templateLine = sj("あい")},
      // With no line typed before, Up keeps what is being typed.
      {.keys = "ab\x1b[A\r", .line = "ab", .echo = "ab\r", .templateLine = ""},
  });
}

TEST(LineEditorTest, CapacityRefusesWhatWouldNotFitWhole) {
  checkRows({
      {.keys = "abcd\r", .line = "abc", .echo = "abc\r", .capacity = 3},
      {.keys = "ab\xe3\x81\x82\r", .line = "ab", .echo = "ab\r", .capacity = 3},
      {.keys = "a\xe3\x81\x82"
               "b\r",
       .line = "a" + sj("あ"),
       .echo = "a" + sj("あ") + "\r",
       .capacity = 3},
      {.keys = "\x1b[A\r", .line = "OL", .echo = "OL\r", .capacity = 2},
      {.keys = "\x1b[A\r",
       .line = "a",
       .echo = "a\r",
       .capacity = 2,
       .templateLine = "a" + sj("あ")},
  });
}

TEST(LineEditorTest, OtherKeysChangeNothing) {
  checkRows({
      // Arrows but Up, other sequences, controls, characters outside
      // Shift-JIS.
      {.keys = "a\x1b[D\x1b[C\x1b[B\x1b[15~\t\x0b\x01\xc3\xa9\n\r", .line = "a", .echo = "a\r"},
      {.keys = "ab\ncd\r", .line = "ab", .echo = "ab\r", .lineFeedEndsLine = true},
  });
}

}  // namespace
}  // namespace mondlst
