/*
 * Runs checkDataFile over small data files held in memory and compares the warnings, wording and
 * order included, with an expected list. The helper `check` builds a fresh platform and reader for
 * each run and hands back the warnings with the totals. Two tables of cases go through it at three
 * piece sizes each, so that a result may not depend on where the file is cut; two single tests
 * take the totals and the lines longer than a piece. The constants hold message parts that several
 * cases share, and the cases put the line number in front.
 */
#include "lists/data_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_reader.h"
#include "platform/scripted_platform.h"
#include "support/collected_warnings.h"
#include "text/sjis_codec.h"

namespace mondlst {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

struct Checked {
  Lines warnings;
  CheckTotals totals;
};

// Puts `data` in a platform of its own, so that runs share no files, and has it checked in pieces
// of `pieceBytes`. The reader goes in open and must come back closed.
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
  // EXPECT and not ASSERT: a fatal check returns without a value, which does not compile in a
  // function that gives one back.
  EXPECT_FALSE(reader.isOpen());
  return checked;
}

// Takes whole literals, ASCII and Japanese together: letters, digits, "#" and quotes keep their
// bytes, so just the Japanese part changes. Expected warnings that quote a line need it too,
// because the quoted characters stay in the file's Shift-JIS.
std::string sjisOf(std::string_view utf8) { return sjis::fromUtf8(utf8); }

// Left open at its end: a case adds the line of the next question and the tag. The line in front
// of the warning is that of the question left unanswered.
const std::string kRunOn =
    "question marker without an answer marker: its text runs on into the question on line ";
// Complete as it stands, since no later question is there to be named.
const std::string kNoAnswerAtEnd =
    "question marker without an answer marker before the end of the data: it gets no row "
    "[question-without-answer]";
// Told on the answer marker's own line. An answer closes its question, so a second answer straight
// after the first gets this warning as well.
const std::string kNoQuestion =
    "answer marker without a question marker before it: its row has no question text "
    "[answer-without-question]";

// The prefix is a line, or a line and a column. The column counts characters and "at byte" counts
// bytes, both from 1: after four double-byte characters a bad pair is at column 5 and byte 9. A
// missing answer is known only at the next question or at the end, but is told on the question's
// line, so warnings found in between have to wait for it. On one line the order goes by tag:
// missing answer, long line, odd number, number used before, bad bytes.
TEST(DataCheck, TellsEachProblemOnItsLine) {
  const std::string x200(200, 'x');
  // Whether a line is a marker is judged by its first 127 bytes. "Q#0001", 120 'x' and "#" make
  // 127, so that line is a question although "more" follows; "A#0001#" with 150 spaces is cut to
  // end in 120 of them and is text, which leaves the question open. A question's number is at most
  // the four bytes after "Q#": "Q#12345#" gives "1234", and "Q#12#" gives "12#", closing mark
  // included.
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
        "3:8: starts with \"A#\" but ends in 120 spaces after its last \"#\": it is read as "
        "text, not as an answer marker [not-a-marker]"}},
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
        "2:8: starts with \"A#\" but ends in a space after its last \"#\": it is read as text, "
        "not as an answer marker [not-a-marker]",
        "3: starts with \"q#\", in lower case: it is read as text; a question marker starts with "
        "\"Q#\" at the line's first byte [marker-like]"}},
      {"question numbers of other than four bytes",
       "Q#12#\r\nA#12#\r\nQ#12345#\r\nA#12345#\r\nQ#\r\nA#\r\n",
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
       {"1:1: bytes 0x85 0x40 at byte 1 of the line are no Shift-JIS character [invalid-shift-jis]",
        "2:3: byte 0x81 at byte 3 of the line begins a double-byte character that has no second "
        "byte "
        "[invalid-shift-jis]",
        "3:1: byte 0xA0 at byte 1 of the line is no Shift-JIS character [invalid-shift-jis]",
        "4:1: bytes 0x81 0x7F at byte 1 of the line are no Shift-JIS character "
        "[invalid-shift-jis]"}},
      {"bytes that are no Shift-JIS among many double-byte characters, taken sixteen bytes at a "
       "time",
       sjisOf("ああああ") + "\x82\x40" + sjisOf("あああああ") + "\r\n" +
           sjisOf("漢字かなカナ漢字かなカナ") + "\r\n" + sjisOf("あああああああ") + "\x85\x40" +
           sjisOf("ああ") + "\r\n",
       {"1:5: bytes 0x82 0x40 at byte 9 of the line are no Shift-JIS character [invalid-shift-jis]",
        "3:8: bytes 0x85 0x40 at byte 15 of the line are no Shift-JIS character "
        "[invalid-shift-jis]"}},
      {"numbers used again that are not four digits",
       "Q#ab c#\r\nA#ab c#\r\nQ#ab c#\r\nA#ab c#\r\nQ#12#\r\nA#12#\r\nQ#12#\r\nA#12#\r\n"
       "Q#123#\r\nA#123#\r\n",
       {"3: question number \"ab c\" is used before, on line 1 [duplicate-number]",
        "5: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "7: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "7: question number \"12#\" is used before, on line 5 [duplicate-number]",
        "9: marker is not \"Q#\", four bytes and \"#\": the question number is \"123#\" "
        "[odd-number]"}},
      {"four-byte numbers of other bytes are not those of their digits, and 9999 is one",
       "Q#0012#\r\nA#0012#\r\nQ#+012#\r\nA#+012#\r\nQ# 012#\r\nA# 012#\r\nQ#012 #\r\nA#012 #\r\n"
       "Q#+012#\r\nA#+012#\r\nQ#0012#\r\nA#0012#\r\nQ#9999#\r\nA#9999#\r\nQ#9999#\r\nA#9999#\r\n",
       {"9: question number \"+012\" is used before, on line 3 [duplicate-number]",
        "11: question number \"0012\" is used before, on line 1 [duplicate-number]",
        "15: question number \"9999\" is used before, on line 13 [duplicate-number]"}},
      {"a double-byte character cut by the line's 127 bytes, and one cut by the line's end",
       std::string(126, 'a') + sjisOf("表") + "\r\n" + std::string(126, 'b') + "\x95\r\n",
       {"1: line of 128 bytes: only its first 127 are read [long-line]",
        "2:127: byte 0x95 at byte 127 of the line begins a double-byte character that has no "
        "second "
        "byte [invalid-shift-jis]"}},
      {"the warnings held while a question is open come in the order of lines",
       "Q#1#\r\n\xFF\r\nQ#0001#\r\n" + x200 + "\r\nQ#0001#\r\nA#0001#\r\n",
       {"1: " + kRunOn + "3 [question-without-answer]",
        "1: marker is not \"Q#\", four bytes and \"#\": the question number is \"1#\" [odd-number]",
        "2:1: byte 0xFF at byte 1 of the line is no Shift-JIS character [invalid-shift-jis]",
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
        "3:7: byte 0xFF at byte 7 of the line is no Shift-JIS character [invalid-shift-jis]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same, however the file is cut.
    for (size_t pieceBytes : {size_t{128}, size_t{256}, kPieceBytes}) {
      // Puts the piece size into a failure's message, since the case alone does not tell which cut
      // went wrong.
      SCOPED_TRACE(pieceBytes);
      EXPECT_EQ(check(c.data, pieceBytes).warnings, c.expected);
    }
  }
}

const std::string kUtf8File =
    "the file is UTF-8, not Shift-JIS: the notebook reads Shift-JIS, and shows other characters "
    "for its Japanese text; convert it with: iconv -f UTF-8 -t CP932 OLD >NEW [not-shift-jis-file]";
// The mark is the three bytes EF BB BF, so `tail -c +4` starts the copy at the first byte after
// it.
const std::string kByteOrderMark =
    "starts with a UTF-8 byte-order mark: the notebook reads Shift-JIS, and shows other "
    "characters for the file's Japanese text; convert it without the mark with: tail -c +4 OLD | "
    "iconv -f UTF-8 -t CP932 >NEW [not-shift-jis-file]";
// Follows the part of a message that says how the line starts, so that one ending serves lower
// case, leading blanks and full-width characters.
const std::string kQuestionAtStart =
    ": it is read as text; a question marker starts with \"Q#\" at the line's first byte "
    "[marker-like]";
const std::string kAnswerAtStart =
    ": it is read as text; an answer marker starts with \"A#\" at the line's first byte "
    "[marker-like]";
// For a line that does start with the right two bytes but does not end in "#"; the two endings
// above are for lines that start otherwise.
const std::string kNotAQuestion = ": it is read as text, not as a question marker [not-a-marker]";
const std::string kNotAnAnswer = ": it is read as text, not as an answer marker [not-a-marker]";

TEST(DataCheck, TellsMarkersWrittenOtherwiseAndFilesSavedAsUtf8) {
  const std::string a = "\r\nA#0001#\r\na\r\n";
  // Nine bytes, three for each character. Read as Shift-JIS they make four pairs with a 0x94 left
  // over, which is the warning at column 5, byte 9 in the case that mixes the encodings.
  const std::string utf8Answer = "\xE3\x82\x8A\xE3\x82\x93\xE3\x81\x94";  // りんご
  struct Case {
    const char* what;
    std::string data;
    Lines expected;
  } cases[] = {
      {"markers in lower case",
       "q#0001#\r\nQ#0001#\r\nq\r\na#0001#\r\nA#0001#\r\n",
       {"1: starts with \"q#\", in lower case" + kQuestionAtStart,
        "4: starts with \"a#\", in lower case" + kAnswerAtStart}},
      {"markers after spaces and tabs, and lines that only start so",
       " Q#0001#\r\n\tA#0001#\r\n  \tq#0002#\r\n\t\ta#\r\n indented\r\n\t#Q#\r\n QA#\r\n",
       {"1: starts with a space before \"Q#\"" + kQuestionAtStart,
        "2: starts with a tab before \"A#\"" + kAnswerAtStart,
        "3: starts with 2 spaces and a tab before \"q#\", in lower case" + kQuestionAtStart,
        "4: starts with 2 tabs before \"a#\", in lower case" + kAnswerAtStart}},
      {"full-width markers",
       sjisOf("Ｑ＃０００１＃\r\nＡ＃０００１＃\r\n　Ｑ＃\r\n Ａ＃1#\r\nＱ＃\r\nＱ#\r\nＱ\r\n"),
       {sjisOf("1: starts with the full-width \"Ｑ＃\"") + kQuestionAtStart,
        sjisOf("2: starts with the full-width \"Ａ＃\"") + kAnswerAtStart,
        sjisOf("4: starts with a space before the full-width \"Ａ＃\"") + kAnswerAtStart,
        sjisOf("5: starts with the full-width \"Ｑ＃\"") + kQuestionAtStart}},
      {"a marker written otherwise leaves its question open",
       "Q#0001#\r\nq\r\n A#0001#\r\na\r\n",
       {"1: " + kNoAnswerAtEnd, "3: starts with a space before \"A#\"" + kAnswerAtStart}},
      {"what follows the last \"#\", as it is",
       "Q#0001#\t" + a + "Q#0002# \t x\r\nQ#0001#" + a + "Q#0003\t\r\nQ#0004 \r\nQ#0005\r\n" +
           sjisOf("Q#ああ#ｱ") + "\r\nQ#6##" + std::string(30, 'z') + "\r\n",
       {"1:8: starts with \"Q#\" but ends in a tab after its last \"#\"" + kNotAQuestion,
        "2: " + kNoQuestion,
        "4:8: starts with \"Q#\" but has \" \t x\" after its last \"#\"" + kNotAQuestion,
        "8: starts with \"Q#\" but ends in a tab, not \"#\"" + kNotAQuestion,
        "9: starts with \"Q#\" but ends in a space, not \"#\"" + kNotAQuestion,
        "10: starts with \"Q#\" but does not end with \"#\"" + kNotAQuestion,
        sjisOf("11:6: starts with \"Q#\" but has \"ｱ\" after its last \"#\"") + kNotAQuestion,
        "12:6: starts with \"Q#\" but has \"zzzzzzzzzzzzzzzz...\" after its last \"#\"" +
            kNotAQuestion}},
      {"answer numbers that differ from their questions'",
       "Q#0001#\r\nq\r\nA#0002#\r\nQ#0002#\r\nQ#0003#\r\nA#0002#\r\nQ#12#\r\nA#12 #\r\n"
       "Q#0004#\r\nA#0004 #\r\nQ#0005#\r\nA#\r\n",
       {"3: answer marker's number \"0002\" differs from the number \"0001\" of its question on "
        "line 1 [answer-number-differs]",
        "4: " + kRunOn + "5 [question-without-answer]",
        "6: answer marker's number \"0002\" differs from the number \"0003\" of its question on "
        "line 5 [answer-number-differs]",
        "7: marker is not \"Q#\", four bytes and \"#\": the question number is \"12#\" "
        "[odd-number]",
        "8: answer marker's number \"12 #\" differs from the number \"12#\" of its question on "
        "line 7 [answer-number-differs]",
        "12: answer marker's number \"\" differs from the number \"0005\" of its question on "
        "line 11 [answer-number-differs]"}},
      {"a file saved as UTF-8",
       "Q#0001#\r\napple\r\nA#0001#\r\n" + utf8Answer + "\r\n",
       {"1: " + kUtf8File}},
      {"a file saved as UTF-8 keeps its other warnings, in the order of lines",
       "T\r\nQ#0001#\r\n" + utf8Answer + "\r\nQ#0002#\r\nA#0003#\r\n" + utf8Answer + "\r\nend",
       {"1: " + kUtf8File, "2: " + kRunOn + "4 [question-without-answer]",
        "5: answer marker's number \"0003\" differs from the number \"0002\" of its question on "
        "line 4 [answer-number-differs]",
        "7: last line has no line end: its 3 bytes are never read [unended-last-line]"}},
      {"a file saved as UTF-8 whose long line's 127 bytes cut a character",
       "Q#0001#\r\n" + std::string(125, 'x') + utf8Answer + "\r\nA#0001#\r\n" + utf8Answer + "\r\n",
       {"1: " + kUtf8File, "2: line of 134 bytes: only its first 127 are read [long-line]"}},
      {"a file of UTF-8 lines and then one that is not",
       "Q#0001#\r\n" + utf8Answer + "\r\nA#0001#\r\n" + sjisOf("りんご") + "\xE3\r\n",
       {"2:5: byte 0x94 at byte 9 of the line begins a double-byte character that has no second "
        "byte [invalid-shift-jis]",
        "4:4: byte 0xE3 at byte 7 of the line begins a double-byte character that has no second "
        "byte [invalid-shift-jis]"}},
      {"UTF-8 that is Shift-JIS too", "Q#0001#\r\ncaf\xC3\xA9\r\nA#0001#\r\n", {}},
      {"a byte-order mark, whatever follows",
       "\xEF\xBB\xBFQ#0001#\r\nq\r\nA#0001#\r\n" + utf8Answer + "\r\n\x82\r\n",
       {"1: " + kByteOrderMark, "3: " + kNoQuestion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t pieceBytes : {size_t{128}, size_t{256}, kPieceBytes}) {
      SCOPED_TRACE(pieceBytes);
      // An answer's number is taken in the same way as a question's: "A#0004 #" gives "0004" and
      // matches "Q#0004#", while "A#12 #" gives "12 #" and differs from "12#".
      EXPECT_EQ(check(c.data, pieceBytes).warnings, c.expected);
    }
  }
}

TEST(DataCheck, CountsWhatTheListCounts) {
  Checked checked = check("Q#0001#\r\nq\r\nQ#0002#\r\nA#0002#\r\nA#0003#\r\nlast", kPieceBytes);
  // Both markers count with or without a counterpart: question 1 has no answer and answer 3 no
  // question, and still each total is 2.
  EXPECT_EQ(checked.totals.questions, 2);
  EXPECT_EQ(checked.totals.answers, 2);
  // The unended "last" would be the sixth line, but it is never read and so not counted.
  EXPECT_EQ(checked.totals.lines, 5);
  EXPECT_EQ(checked.totals.warnings, 3);
}

// The line of 1000 bytes starts at offset 9 and so reaches into eight pieces of 128: its length
// has to be added up over the pieces, not taken from the 127 bytes that are read. The 300 unended
// bytes get the last-line warning and no long-line one besides, since not even their first 127 are
// read.
TEST(DataCheck, ALineLongerThanAPieceHasItsWholeLength) {
  std::string data = "Q#0001#\r\n" + std::string(1000, 'w') + "\r\n" + std::string(700, 'z') +
                     "\r\nA#0001#\r\n" + std::string(300, 'u');
  Lines expected = {
      "2: line of 1000 bytes: only its first 127 are read [long-line]",
      "3: line of 700 bytes: only its first 127 are read [long-line]",
      "5: last line has no line end: its 300 bytes are never read [unended-last-line]"};
  // At 384 the line of 1000 bytes still spans three pieces, so a middle piece without a line end
  // comes up at this size as well.
  for (size_t pieceBytes : {size_t{128}, size_t{384}, kPieceBytes}) {
    SCOPED_TRACE(pieceBytes);
    EXPECT_EQ(check(data, pieceBytes).warnings, expected);
  }
}

}  // namespace
}  // namespace mondlst
