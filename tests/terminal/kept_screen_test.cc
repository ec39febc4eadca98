// The display's copy of the screen, repainted in full, and the notice shown
// in a window that is too small.
#include "terminal/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mondlst {
namespace {

// Echo is a way of its own because its BS moves the cursor, while a BS in fast output is drawn as
// a mark.
enum class Way { fast, direct, echo };
struct Call {
  Way way;
  std::string bytes;
};
Call fast(std::string bytes) { return {Way::fast, std::move(bytes)}; }
Call direct(std::string bytes) { return {Way::direct, std::move(bytes)}; }
Call echo(std::string bytes) { return {Way::echo, std::move(bytes)}; }

// Returns what went to the terminal during the calls. An empty result means that they changed the
// kept screen at most, which is how the test of the small window uses it.
std::string send(Display& display, const std::vector<Call>& calls) {
  std::string out;
  for (const Call& call : calls) {
    switch (call.way) {
      case Way::fast: display.text(call.bytes, out); break;
      case Way::direct: display.direct(call.bytes, out); break;
      case Way::echo: display.echo(call.bytes, out); break;
    }
  }
  return out;
}

// Rows and columns count from 1, as in the terminal's own sequence: at(2, 5) is ESC [2;5H.
std::string at(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// A repaint is a clear, then for each row with something on it a move to its first drawn cell and
// its text, and last a move to the cursor. Untouched rows are left out, but a written space is
// painted: the echo that erases the c leaves "ab ".
TEST(KeptScreenTest, PaintsTheScreenAsAnEightyByTwentyFiveTerminalHoldsIt) {
  const std::string clear = "\x1b[2J";
  std::string lines, linesShown;
  // Writes 25 lines that each end in CR LF. After the scroll L2 stands on row 1 and L25 on row 24,
  // and the cursor is on the empty row 25.
  for (int i = 1; i <= 25; ++i) {
    lines += "L" + std::to_string(i) + "\r\n";
    // The 25th line feed scrolled the first line away.
    if (i > 1) linesShown += at(i - 1, 1) + "L" + std::to_string(i);
  }
  // Fills a row exactly. The cursor then waits on column 80, a state that no cursor move can set,
  // so the repaint ends by writing the last character again in its place. A wide character in
  // columns 79 and 80 is repeated from column 79.
  const std::string eighty(80, 'a');
  struct Row {
    const char* what;
    std::vector<Call> calls;
    std::string painted;
  } rows[] = {
      {"nothing drawn", {}, clear + at(1, 1)},
      {"text, a wide and a narrow double-byte character",
       {fast("ab\r\n\x82\xa0\x81\xaa")},
       clear + at(1, 1) + "ab" + at(2, 1) + "あ↑ " + at(2, 5)},
      {"written over after a cursor move",
       {direct("\x1b[2J"), fast("hello"), direct("\x1b[1;2H"), fast("E")},
       clear + at(1, 1) + "hEllo" + at(1, 3)},
      {"half of a wide character written over takes all of it",
       {fast("\x82\xa0\x82\xa2"), direct("\x1b[1;2H"), fast("x")},
       clear + at(1, 2) + "x\xe3\x81\x84" + at(1, 3)},
      {"a wide character written over its neighbour's half",
       {fast("abc"), direct("\x1b[1;1H"), fast("\x82\xa0")},
       clear + at(1, 1) + "あc" + at(1, 3)},
      {"the echo's erasing", {echo("abc\b \b")}, clear + at(1, 1) + "ab " + at(1, 3)},
      {"cleared",
       {fast("old"), direct("\x1b[2J"), fast("new")},
       clear + at(1, 1) + "new" + at(1, 4)},
      {"a line feed on the last row scrolls", {fast(lines)}, clear + linesShown + at(25, 1)},
      {"a full row leaves the cursor waiting to wrap",
       {fast(eighty)},
       clear + at(1, 1) + eighty + at(1, 80) + "a"},
      {"which the next character does",
       {fast(eighty + "b")},
       clear + at(1, 1) + eighty + at(2, 1) + "b" + at(2, 2)},
      {"the frame's right-hand asterisk and its line breaks",
       {direct("\x1b[3;81H"), fast("*\r\n\r\n")},
       clear + at(3, 80) + "*" + at(5, 1)},
      {"a wide character that does not fit goes to the next row",
       {direct("\x1b[1;80H"), fast("\x82\xa0")},
       clear + at(2, 1) + "あ" + at(2, 3)},
      {"a wide character in the last two cells waits to wrap",
       {direct("\x1b[1;79H"), fast("\x82\xa0")},
       clear + at(1, 79) + "あ" + at(1, 79) + "あ"},
      {"the cursor held within the screen",
       {direct("\x1b[40;5H"), fast("z")},
       clear + at(25, 5) + "z" + at(25, 6)},
  };
  // In the row where half of a wide character is written over, あ holds columns 1 and 2 and the x
  // lands on 2. Column 1 is emptied, so painting starts at column 2, and い stays in columns 3 and
  // 4.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Display display(TerminalEncoding::utf8);
    // The bytes sent on the way are ignored: show has to rebuild the screen from the kept copy
    // alone.
    send(display, row.calls);
    std::string out;
    display.show(out);
    EXPECT_EQ(out, row.painted);
  }
}

TEST(KeptScreenTest, ASmallWindowShowsTheNoticeAndTheScreenOnceItFits) {
  const std::string notice =
      "\x1b[2J\x1b[H端末を 80×25 以上にして下さい。\r\n"
      "Please make the terminal at least 80×25.\r\n";
  struct Row {
    int columns, rows;
    // Both limits must hold: 79 columns or 24 rows are too few even when the other size is enough,
    // and 80 by 25 just fits.
    bool fits;
  } sizes[] = {{60, 20, false}, {79, 25, false}, {80, 24, false}, {80, 25, true}, {120, 40, true}};
  for (const Row& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Display display(TerminalEncoding::utf8);
    send(display, {fast("before")});
    display.setWindow(size.columns, size.rows);
    EXPECT_EQ(display.fits(), size.fits);
    std::string out;
    display.show(out);
    if (!size.fits) {
      EXPECT_EQ(out, notice);
      // Drawn meanwhile, but not sent; the cursor is where the notice left it.
      EXPECT_EQ(send(display, {direct("\x1b[2J"), fast("menu\r\nY"), echo("ab\b")}), "");
      // Answers for the terminal, where the notice ended with a line break, and not for the kept
      // screen, whose cursor is already behind "Ya".
      EXPECT_TRUE(display.atLineStart());
      // Changing the size sends nothing by itself, as it has no output to append to; the following
      // show paints what was drawn in the meantime.
      display.setWindow(80, 25);
      out.clear();
      display.show(out);
      // On row 2 the Y and the echoed "ab" fill columns 1 to 3, and the BS moves the cursor back
      // to 3 without erasing the b.
      EXPECT_EQ(out, "\x1b[2J" + at(1, 1) + "menu" + at(2, 1) + "Yab" + at(2, 3));
      EXPECT_FALSE(display.atLineStart());
    } else {
      EXPECT_EQ(out, "\x1b[2J" + at(1, 1) + "before" + at(1, 7));
    }
    // Whichever branch ran, the window fits by now, so output reaches the terminal again.
    EXPECT_EQ(send(display, {fast("x")}), "x");
  }
}

TEST(KeptScreenTest, TheNoticeIsInTheTerminalsEncoding) {
  Display display(TerminalEncoding::shiftJis);
  display.setWindow(40, 10);
  std::string out;
  display.show(out);
  // The literals are split after 0x7e because a hex escape takes in all hex digits that follow,
  // and the "25" would become part of it.
  EXPECT_EQ(out,
            "\x1b[2J\x1b[H\x92\x5b\x96\x96\x82\xf0 80\x81\x7e"
            "25 \x88\xc8\x8f\xe3\x82\xc9\x82\xb5"
            "\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42\r\n"
            "Please make the terminal at least 80\x81\x7e"
            "25.\r\n");
}

}  // namespace
}  // namespace mondlst
