#include "lists/data_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_reader.h"
#include "platform/scripted_platform.h"
#include "text/sjis_codec.h"

namespace mondlst {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Each warning as "LINE: MESSAGE [TAG]", or "LINE:COLUMN: MESSAGE [TAG]".
class CollectedWarnings : public CheckReport {
 public:
  void warn(int32_t line, int32_t column, CheckTag tag, std::string_view message) override {
    std::string place = std::to_string(line);
    if (column > 0) place += ":" + std::to_string(column);
    lines.push_back(place + ": " + std::string(message) + " [" + std::string(checkTagName(tag)) +
                    "]");
  }
  Lines lines;
};

struct Checked {
  Lines warnings;
  CheckTotals totals;
};

Checked check(const std::string& data, size_t pieceBytes) {
  textSpace().releaseAll();
  ScriptedPlatform platform;
  platform.files["A.DAT"] = data;
  EndOfDataHandler endOfData;
  LineReader reader(platform, endOfData);
  reader.open(Text::constant("A.DAT"));
  CollectedWarnings report;
  Checked checked;
  checked.totals = checkDataFile(reader, report, pieceBytes);
  checked.warnings = report.lines;
  EXPECT_FALSE(reader.isOpen());
  return checked;
}

std::string sjisOf(std::string_view utf8) { return sjis::fromUtf8(utf8); }

const std::string kRunOn =
    "question marker without an answer marker: its text runs on into the question on line ";
const std::string kNoAnswerAtEnd =
    "question marker without an answer marker before the end of the data: it gets no row "
    "[question-without-answer]";
const std::string kNoQuestion =
    "answer marker without a question marker before it: its row has no question text "
    "[answer-without-question]";

TEST(DataCheck, TellsEachProblemOnItsLine) {
  const std::string x200(200, 'x');
  struct Case {
    const char* what;
    std::string data;
    Lines expected;
  } cases[] = {
      {"a clean file",
       "NOTES\r\nQ#0001#\r\napple\r\nA#0001#\r\n" + sjisOf("りんご、ｱｲｳ") +
           "\r\n\r\nQ#0002#\nb\rA#0002#\r\n",
       {}},
      {"answers without a question, at the start and after an answer",
       "A#0001#\r\nQ#0001#\r\nq\r\nA#0001#\r\nA#0002#\r\n",
       {"1: " + kNoQuestion, "5: " + kNoQuestion}},
      {"a question that runs on into the next",
       "Q#0001#\r\none\r\nQ#0002#\r\ntwo\r\nA#0002#\r\n",
       {"1: " + kRunOn + "3 [question-without-answer]"}},
      {"a question open at the end of the data",
       "Q#0001#\r\nq\r\nA#0001#\r\nQ#0002#\r\nopen\r\n",
       {"4: " + kNoAnswerAtEnd}},
      {"a long line, and lines of 127 bytes that are not",
       std::string(127, 'a') + "\r\n" + std::string(127, 'b') + "\n" + x200 + "\r\n" +
           std::string(128, 'c') + "\r",
       {"3: line of 200 bytes: only its first 127 are read [long-line]",
        "4: line of 128 bytes: only its first 127 are read [long-line]"}},
      {"a long line that is a marker by its first 127 bytes",
       "Q#0001" + std::string(120, 'x') + "#more\r\nq\r\nA#0001#" + std::string(150, ' ') + "\r\n",
       {"1: " + kNoAnswerAtEnd,
        "1: line of 131 bytes: only its first 127 are read, which make it a question marker "
        "[long-line]",
        "1: marker is not \"Q#\", four bytes and \"#\": the question number is \"0001\" "
        "[odd-number]",
        "3: line of 157 bytes: only its first 127 are read [long-line]",
        "3: starts with \"A#\" but ends in a space, not \"#\": it is read as text, not as an "
        "answer marker "
        "[not-a-marker]"}},
      {"a 0x00 byte",
       "Q#0001#\r\nq\r\nA#0001#\r\nab\0cd\r\n"s,
       {"4: 0x00 byte: the data ends here; this line and the rest of the file (5 bytes from the "
        "0x00 on) are "
        "never read [nul-byte]"}},
      {"a 0x00 byte inside a question",
       "Q#0001#\r\nq\r\n\0A#0001#\r\n"s,
       {"1: " + kNoAnswerAtEnd,
        "3: 0x00 byte: the data ends here; this line and the rest of the file (10 bytes from the "
        "0x00 on) "
        "are never read [nul-byte]"}},
      {"a last line without its line end",
       "Q#0001#\r\nq\r\nA#0001#\r\nlast",
       {"4: last line has no line end: its 4 bytes are never read [unended-last-line]"}},
      {"lines that look like markers and are not",
       "Q#0001\r\nA#0001# \r\nq#0001#\r\nQ\r\n#Q#\r\n",
       {"1: starts with \"Q#\" but does not end with \"#\": it is read as text, not as a question "
        "marker "
        "[not-a-marker]",
        "2: starts with \"A#\" but ends in a space, not \"#\": it is read as text, not as an "
        "answer marker "
        "[not-a-marker]"}},
      {"question numbers of other than four bytes",
       "Q#12#\r\nA#\r\nQ#12345#\r\nA#\r\nQ#\r\nA#\r\n",
       {"1: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "3: marker is not \"Q#\", four bytes and \"#\": the question number is \"1234\" "
        "[odd-number]",
        "5: marker is not \"Q#\", four bytes and \"#\": the question number is \"\" [odd-number]"}},
      {"a number used again, after an answer without a question",
       "Q#0001#\r\nq\r\nA#0001#\r\nA#0002#\r\nQ#0001#\r\nr\r\nA#0001#\r\nQ#0001#\r\nA#0001#\r\n",
       {"4: " + kNoQuestion,
        "5: question number \"0001\" is used before, on line 1 [duplicate-number]",
        "8: question number \"0001\" is used before, on line 1 [duplicate-number]"}},
      {"bytes that are no Shift-JIS, once a line",
       "\x85\x40 and \xFF\r\nok\x81\r\n\xA0\r\n\x81\x7F\r\n" + sjisOf("表ｱ") + "\r\n",
       {"1: bytes 0x85 0x40 at byte 1 of the line are no Shift-JIS character [invalid-shift-jis]",
        "2: byte 0x81 at byte 3 of the line begins a double-byte character that has no second byte "
        "[invalid-shift-jis]",
        "3: byte 0xA0 at byte 1 of the line is no Shift-JIS character [invalid-shift-jis]",
        "4: bytes 0x81 0x7F at byte 1 of the line are no Shift-JIS character [invalid-shift-jis]"}},
      {"bytes that are no Shift-JIS among many double-byte characters, taken sixteen bytes at a "
       "time",
       sjisOf("ああああ") + "\x82\x40" + sjisOf("あああああ") + "\r\n" +
           sjisOf("漢字かなカナ漢字かなカナ") + "\r\n" + sjisOf("あああああああ") + "\x85\x40" +
           sjisOf("ああ") + "\r\n",
       {"1: bytes 0x82 0x40 at byte 9 of the line are no Shift-JIS character [invalid-shift-jis]",
        "3: bytes 0x85 0x40 at byte 15 of the line are no Shift-JIS character "
        "[invalid-shift-jis]"}},
      {"numbers used again that are not four digits",
       "Q#ab c#\r\nA#\r\nQ#ab c#\r\nA#\r\nQ#12#\r\nA#\r\nQ#12#\r\nA#\r\nQ#123#\r\nA#\r\n",
       {"3: question number \"ab c\" is used before, on line 1 [duplicate-number]",
        "5: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "7: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "7: question number \"12#\" is used before, on line 5 [duplicate-number]",
        "9: marker is not \"Q#\", four bytes and \"#\": the question number is \"123#\" "
        "[odd-number]"}},
      {"four-byte numbers of other bytes are not those of their digits, and 9999 is one",
       "Q#0012#\r\nA#\r\nQ#+012#\r\nA#\r\nQ# 012#\r\nA#\r\nQ#012 #\r\nA#\r\nQ#+012#\r\nA#\r\n"
       "Q#0012#\r\nA#\r\nQ#9999#\r\nA#\r\nQ#9999#\r\nA#\r\n",
       {"9: question number \"+012\" is used before, on line 3 [duplicate-number]",
        "11: question number \"0012\" is used before, on line 1 [duplicate-number]",
        "15: question number \"9999\" is used before, on line 13 [duplicate-number]"}},
      {"a double-byte character cut by the line's 127 bytes, and one cut by the line's end",
       std::string(126, 'a') + sjisOf("表") + "\r\n" + std::string(126, 'b') + "\x95\r\n",
       {"1: line of 128 bytes: only its first 127 are read [long-line]",
        "2: byte 0x95 at byte 127 of the line begins a double-byte character that has no second "
        "byte [invalid-shift-jis]"}},
      {"the warnings held while a question is open come in the order of lines",
       "Q#1#\r\n\xFF\r\nQ#0001#\r\n" + x200 + "\r\nQ#0001#\r\nA#0001#\r\n",
       {"1: " + kRunOn + "3 [question-without-answer]",
        "1: marker is not \"Q#\", four bytes and \"#\": the question number is \"1#\" [odd-number]",
        "2: byte 0xFF at byte 1 of the line is no Shift-JIS character [invalid-shift-jis]",
        "3: " + kRunOn + "5 [question-without-answer]",
        "4: line of 200 bytes: only its first 127 are read [long-line]",
        "5: question number \"0001\" is used before, on line 3 [duplicate-number]"}},
      {"the warnings of one marker line come in the order of their tags",
       "Q#0001#\r\nA#0001#\r\nQ#0001\xFF" + std::string(119, 'x') +
           "#more\r\nQ#0002#\r\nA#0002#\r\n",
       {"3: " + kRunOn + "4 [question-without-answer]",
        "3: line of 131 bytes: only its first 127 are read, which make it a question marker "
        "[long-line]",
        "3: marker is not \"Q#\", four bytes and \"#\": the question number is \"0001\" "
        "[odd-number]",
        "3: question number \"0001\" is used before, on line 1 [duplicate-number]",
        "3: byte 0xFF at byte 7 of the line is no Shift-JIS character [invalid-shift-jis]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same, however the file is cut.
    for (size_t pieceBytes : {size_t{128}, size_t{256}, kPieceBytes}) {
      SCOPED_TRACE(pieceBytes);
      EXPECT_EQ(check(c.data, pieceBytes).warnings, c.expected);
    }
  }
}

TEST(DataCheck, CountsWhatTheListCounts) {
  Checked checked = check("Q#0001#\r\nq\r\nQ#0002#\r\nA#0002#\r\nA#0003#\r\nlast", kPieceBytes);
  EXPECT_EQ(checked.totals.questions, 2);
  EXPECT_EQ(checked.totals.answers, 2);
  EXPECT_EQ(checked.totals.lines, 5);
  EXPECT_EQ(checked.totals.warnings, 3);
}

TEST(DataCheck, ALineLongerThanAPieceHasItsWholeLength) {
  std::string data = "Q#0001#\r\n" + std::string(1000, 'w') + "\r\n" + std::string(700, 'z') +
                     "\r\nA#0001#\r\n" + std::string(300, 'u');
  Lines expected = {
      "2: line of 1000 bytes: only its first 127 are read [long-line]",
      "3: line of 700 bytes: only its first 127 are read [long-line]",
      "5: last line has no line end: its 300 bytes are never read [unended-last-line]"};
  for (size_t pieceBytes : {size_t{128}, size_t{384}, kPieceBytes}) {
    SCOPED_TRACE(pieceBytes);
    EXPECT_EQ(check(data, pieceBytes).warnings, expected);
  }
}

}  // namespace
}  // namespace mondlst
