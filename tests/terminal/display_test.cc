/*
 * Checks the bytes that Display appends to an output string for fast, direct and echoed output, on
 * a UTF-8 and on a Shift-JIS terminal. Most tests are tables run by checkRows: show sends the
 * calls of a row in order to one Display, so a half character or an unfinished sequence can pass
 * from one call to the next but not into another row. The tests of finish and of the line start
 * loop over their own rows, because they ask the Display something more after the calls.
 */
#include "terminal/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mondlst {
namespace {

// One call on the display: fast (text) or direct output.
struct Call {
  bool direct;
  std::string bytes;
};
Call fast(std::string bytes) { return {false, std::move(bytes)}; }
Call direct(std::string bytes) { return {true, std::move(bytes)}; }

struct Row {
  std::vector<Call> calls;
  std::string expected;
};

// Gathers the output of all calls in one string without calling finish, so a lead byte or a
// partial sequence still held after the last call is missing from the result.
std::string show(Display& display, const std::vector<Call>& calls) {
  std::string out;
  for (const Call& call : calls) {
    if (call.direct) {
      display.direct(call.bytes, out);
    } else {
      display.text(call.bytes, out);
    }
  }
  return out;
}

std::string describe(const std::vector<Call>& calls) {
  std::string s;
  for (const Call& call : calls) {
    // PrintToString escapes control and non-ASCII bytes, so the trace of a failed row stays
    // readable and does not act on the terminal that shows it.
    s += (call.direct ? "direct " : "fast ") + testing::PrintToString(call.bytes) + " ";
  }
  return s;
}

void checkRows(const std::vector<Row>& rows, TerminalEncoding encoding) {
  for (const Row& row : rows) {
    SCOPED_TRACE(describe(row.calls));
    Display display(encoding);
    EXPECT_EQ(show(display, row.calls), row.expected);
  }
}

// The trail byte 0x5c after 0x83 belongs to ソ, though alone it is a backslash. In the last row the
// lone 0x82 must wait for the next call, whose 0xa2 completes い.
TEST(DisplayTest, ShiftJisIsShownInUtf8OneCellPerByte) {
  checkRows(
      {
          {{fast("Y/Enter \\ ~")}, "Y/Enter \\ ~"},
          {{fast("\x82\xa0\x83\x5c")}, "あソ"},
          {{fast("\xb1\xdf")}, "ｱﾟ"},
          // Shown one cell wide by a UTF-8 terminal: a space keeps the
          // second cell.
          {{fast("\x81\xaa:")}, "↑ :"},
          {{fast("\x83\xbf\x84\x40\x84\xa1\x87\x40")}, "α А ┌ ① "},
          {{fast("\x82\xa0"), fast("\x82"), fast("\xa2")}, "あい"},
      },
      TerminalEncoding::utf8);
}

// An unassigned pair such as 0x85 0x40 becomes two marks, which keeps its two cells and so the
// columns after it. A space cannot be a trail byte: the 0x82 before it becomes a mark and the
// space is kept.
TEST(DisplayTest, WhatDoesNotConvertIsOnePlaceholderPerByte) {
  checkRows(
      {
          {{fast("\x85\x40|")}, "??|"},
          {{fast("\x80\xa0\xfd\xfe\xff")}, "?????"},
          {{fast("\x82 ")}, "? "},
      },
      TerminalEncoding::utf8);
}

// Controls turn into the pictures from U+2400 on: 0x08 gives U+2408, and 0x7f gives U+2421. The
// explicit length 4 keeps the final zero byte, at which a plain literal would end.
TEST(DisplayTest, ControlsOtherThanCrLfAreMadeVisible) {
  checkRows(
      {
          {{fast("a\r\n\bb")}, "a\r\n\u2408b"},
          {{fast("\x1b[31m")}, "\u241b[31m"},
          {{fast(std::string("\t\x7f\x07\x00", 4))}, "\u2409\u2421\u2407\u2400"},
      },
      TerminalEncoding::utf8);
}

TEST(DisplayTest, OnlyTheEchoOfATypedLineMovesTheCursorBack) {
  Display display(TerminalEncoding::utf8);
  std::string out;
  display.echo("ab\b \b", out);
  EXPECT_EQ(out, "ab\b \b");
  // The echo steps back over the b, blanks it and steps back again, so the cursor is in column 2,
  // still behind the a.
  EXPECT_FALSE(display.atLineStart());
  out.clear();
  // Text, as out of a file, shows its BS as a mark.
  display.text("\b\bXX", out);
  EXPECT_EQ(out, "\u2408\u2408XX");
}

// A held lead byte must not swallow the CR, or the line would not break. In the first row 0x83 and
// 0x41 would form one character if they met; the break between them makes them a mark and an "A".
// Direct output settles the held byte too, before its own sequence goes out.
TEST(DisplayTest, LineBreakInsideACharacterStillBreaksTheLine) {
  checkRows(
      {
          // The trail byte then stands alone: ASCII, half-width, or
          // nothing.
          {{fast("\x83\r\n\x41")}, "?\r\nA"},
          {{fast("\x82"), fast("\r\n\xb1")}, "?\r\nｱ"},
          {{fast("\x82\r\n\xa0")}, "?\r\n?"},
          {{fast("\x82\b")}, "?\u2408"},
          {{fast("\x82\x1b")}, "?\u241b"},
          {{fast("\x82"), direct("\x1b[2J")}, "?\x1b[2J\x1b[H"},
      },
      TerminalEncoding::utf8);
}

// Clearing is followed by a move home, since ESC [2J by itself need not move the cursor. Columns
// beyond 80 are cut to 80, as 81 and 99 show. The sequence cut into seven calls comes out whole,
// after its final H.
TEST(DisplayTest, DirectOutputPassesTheProgramsSequences) {
  checkRows(
      {
          {{direct("\x1b[2J")}, "\x1b[2J\x1b[H"},
          {{direct("\x1b[6;1H")}, "\x1b[6;1H"},
          {{direct("\x1b[25;80H")}, "\x1b[25;80H"},
          {{direct("\x1b[3;81H")}, "\x1b[3;80H"},
          {{direct("\x1b"), direct("["), direct("1"), direct("2"), direct(";"), direct("99"),
            direct("H")},
           "\x1b[12;80H"},
          {{direct("\x1b[2J\x1b[1;1H")}, "\x1b[2J\x1b[H\x1b[1;1H"},
      },
      TerminalEncoding::utf8);
}

// Row 0 and the three-digit row 100 are no moves here: the ESC becomes a visible mark and the rest
// is printed. After two ESCs the first becomes a mark and the second still starts the clear. Fast
// output in the middle of a sequence ends it as text.
TEST(DisplayTest, AnythingElseInDirectOutputIsText) {
  checkRows(
      {
          {{direct("\x1b[31m")}, "\u241b[31m"},
          {{direct("\x1b[0;5H")}, "\u241b[0;5H"},
          {{direct("\x1b[100;1H")}, "\u241b[100;1H"},
          {{direct("\x1b\x1b[2J")}, "\u241b\x1b[2J\x1b[H"},
          {{direct("\x1b[2"), fast("x")}, "\u241b[2x"},
          {{direct("a\x82\xa0\t")}, "aあ\u2409"},
      },
      TerminalEncoding::utf8);
}

// No space follows the arrow here, unlike in UTF-8. Controls get "?" and not a picture, so 0x85,
// 0x40, 0x1b and the broken 0x82 make four marks.
TEST(DisplayTest, ShiftJisTerminalGetsTheBytesRaw) {
  checkRows(
      {
          {{fast("\x82\xa0\x81\xaa\xb1")}, "\x82\xa0\x81\xaa\xb1"},
          {{fast("\x85\x40\x1b\x82\r\n")}, "????\r\n"},
          {{direct("\x1b[2J\x1b[1;90H")}, "\x1b[2J\x1b[H\x1b[1;80H"},
      },
      TerminalEncoding::shiftJis);
}

TEST(DisplayTest, FinishGivesUpWhatIsHeld) {
  const Row rows[] = {
      {{fast("a\x82")}, "a?"},
      {{direct("\x1b[1")}, "\u241b[1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(describe(row.calls));
    Display display(TerminalEncoding::utf8);
    std::string out = show(display, row.calls);
    display.finish(out);
    EXPECT_EQ(out, row.expected);
  }
}

// A lone LF keeps the column, and BS in fast output is printed as a mark, so neither brings the
// cursor back to the start. A move counts by its column: 6;1 is a line start and 6;2 is not.
TEST(DisplayTest, KnowsWhetherTheCursorIsAtALineStart) {
  struct LineStartRow {
    std::vector<Call> calls;
    bool atLineStart;
  };
  const LineStartRow rows[] = {
      {{}, true},
      {{fast("ab")}, false},
      {{fast("ab\r\n")}, true},
      {{fast("ab\n")}, false},
      {{fast("ab\b\b")}, false},
      {{fast("ab"), direct("\x1b[2J")}, true},
      {{fast("ab"), direct("\x1b[6;1H")}, true},
      {{direct("\x1b[6;2H")}, false},
      {{fast("\r\x82\xa0")}, false},
  };
  for (const LineStartRow& row : rows) {
    SCOPED_TRACE(describe(row.calls));
    Display display(TerminalEncoding::utf8);
    // The output is dropped; the calls are made for the cursor position they leave.
    show(display, row.calls);
    EXPECT_EQ(display.atLineStart(), row.atLineStart);
  }
}

}  // namespace
}  // namespace mondlst
