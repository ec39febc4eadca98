/*
 * Checks the page on which a DATA file is picked from the index table. Most tests fill the table
 * and the page position directly, queue keys, run the screen once and compare the next screen, the
 * top entry or the exact bytes drawn; two start from an INDEX.DAT, so that the values come from
 * the index reader. Keys must be queued before the screen is entered, and takeScreen() is called
 * beforehand where older output would disturb the comparison.
 */
#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

const std::string kTitle =
    lineOf("*************** データファイルを選択して、番号を入力して下さい。 ***************");
const std::string kBorder = std::string(80, '*') + "\r\n";
const std::string kNumberRow = lineOf("* ファイル番号 ＝ ");
const std::string kBottom =
    lineOf("****************** 0/F=ファイル名をKeyBoardで入力する ******* Esc/E=終了 *******");
const std::string kEarlier = lineOf(" ←/V=前の頁へ **↑/B=前の行へ ");
const std::string kLater = lineOf("↓/N=次の行へ ** →/M=次の頁へ ");
const std::string kBadNumber =
    lineOf("********************* データファイル番号の入力が不正です。 *********************");

// Takes a zero-based column and row, in that order, while the escape sequence is one-based with
// the row first: at(18, 5) gives "\x1b[6;19H".
std::string at(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

class Selection : public ProgramTest {
 protected:
  /// A table of `count` entries numbered from 1: code Cnnn, file Fnnn.DAT.
  void fill(int count, int visibleRows, int topEntry) {
    // Entries beyond `count` keep what an earlier call stored, so entryCount alone marks the end
    // of the table. The values are not checked against each other, which lets tests set up pages
    // with zero or negative rows.
    RunState& s = program.state;
    for (int i = 1; i <= count; ++i) {
      std::string n = std::to_string(i);
      s.indexTable.entry(i) = IndexEntry{Text::make("C" + n), Text::make("F" + n + ".DAT  label"),
                                         Text::make("F" + n + ".DAT  label")};
    }
    s.indexTable.entryCount = static_cast<int16_t>(count);
    s.visibleRows = static_cast<int16_t>(visibleRows);
    s.topEntry = static_cast<int16_t>(topEntry);
  }
};

TEST_F(Selection, WorkedExamplePage) {
  platform.files["INDEX.DAT"] =
      "; DATA files of the word notebook\r\nDATA file index\r\nscreen lines = 20\r\n"
      "#0001 ENGLISH1.DAT  English words 1\r\n#0002 " +
      sjisOf("KANJI.DAT  漢字の読み") + "\r\n; history\r\nL0003  H001 C:\\NOTE\\HIST.DAT" +
      std::string(26, ' ') + "Edo period\r\n";
  ASSERT_EQ(enter(ScreenId::IndexReader), ScreenId::FileSelection);
  // Drops what the index reader drew, so that the comparison below starts at the clearing of the
  // selection screen.
  takeScreen();
  platform.type("0");
  EXPECT_EQ(enter(ScreenId::FileSelection), ScreenId::FileNameEntryClearing);
  std::string rows[] = {
      " 1#0001 ENGLISH1.DAT  English words 1",
      " 2#0002 " + sjisOf("KANJI.DAT  漢字の読み"),
      " 3#H001 C:\\NOTE\\HIST.DAT" + std::string(32, ' ') + "Edo period",
  };
  std::string expected = "\x1b[2J" + at(0, 0) + kTitle + "\r\n";
  // The text goes in at column 2 first, and the border stars at columns 0 and 80 are drawn after
  // it.
  for (int j = 1; j <= 3; ++j) {
    expected += at(2, j) + rows[j - 1] + "\r\n" + at(0, j) + "*\r\n" + at(80, j) + "*\r\n\r\n";
  }
  // With three entry rows the border is on row 4, the number row on 5 and the bottom line on 6.
  // The cursor then returns to column 18 of row 5, just behind the number label, to wait for the
  // key.
  expected += at(0, 4) + kBorder + "\r\n" + at(0, 5) + kNumberRow + at(80, 5) + "*\r\n\r\n" +
              at(0, 6) + kBottom + "\r\n" + at(18, 5);
  EXPECT_EQ(takeScreen(), expected);
  // The repeat prompt goes by this flag: with 0 it leads back to typing a name, not to this page.
  EXPECT_EQ(program.state.useIndex, 0);
}

// The top entry stays between 1 and count - rows + 1. With 20 entries and 9 rows the limit is 12,
// so M from 10 stops at 12 instead of 19, and V from 3 stops at 1 instead of -6. With -1 rows V
// moves forward: 1 - (-1) = 2.
TEST_F(Selection, PagingKeysMoveTheTopEntryWithinRange) {
  struct Case {
    int count, rows, top;
    const char* key;
    int newTop;
  } cases[] = {
      {20, 9, 1, "M", 10},    {20, 9, 10, "M", 12},   {20, 9, 12, "N", 12},  {20, 9, 12, "V", 3},
      {20, 9, 3, "V", 1},     {20, 9, 1, "B", 1},     {20, 9, 5, "b", 4},    {20, 9, 5, "\x0a", 6},
      {20, 9, 1, "\x0c", 10}, {20, 9, 12, "\x08", 3}, {20, 9, 5, "\x0b", 4}, {3, 3, 1, "M", 1},
      {3, 3, 1, "N", 1},      {0, 0, 1, "M", 1},      {5, -1, 1, "V", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.rows) + "/" +
                 std::to_string(c.top) + " " + c.key);
    fill(c.count, c.rows, c.top);
    platform.type(c.key);
    EXPECT_EQ(enter(ScreenId::FileSelection), ScreenId::FileSelection);
    EXPECT_EQ(program.state.topEntry, c.newTop);
  }
}

// The earlier hint needs a top entry above 1, the later one a last row short of the count: from
// entry 5, nine rows end at 13 of 20, so both appear. They are written over the border row, at
// columns 8 and 41.
TEST_F(Selection, HintsOnlyWherePagingIsPossible) {
  struct Case {
    int count, rows, top;
    bool earlier, later;
  } cases[] = {{20, 9, 1, false, true},
               {20, 9, 12, true, false},
               {20, 9, 5, true, true},
               {9, 9, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    fill(c.count, c.rows, c.top);
    takeScreen();
    // Escape leaves the screen without moving the page, so it is drawn just once.
    platform.type("\x1b");
    enter(ScreenId::FileSelection);
    std::string shown = takeScreen();
    EXPECT_EQ(shown.find(at(8, c.rows + 1) + kEarlier) != std::string::npos, c.earlier);
    EXPECT_EQ(shown.find(at(41, c.rows + 1) + kLater) != std::string::npos, c.later);
  }
}

// Row 7 of a page that starts at entry 12 is entry 12 + 7 - 1 = 18. The name handed on still
// carries the label text behind it.
TEST_F(Selection, DigitChoosesTheEntryOfItsRow) {
  fill(20, 9, 12);
  platform.type("7");
  EXPECT_EQ(enter(ScreenId::FileSelection), ScreenId::QuestionListBuilder);
  EXPECT_EQ(program.state.dataFileName.view(), "F18.DAT  label");
}

TEST_F(Selection, NumberThatNamesNoRowShowsTheErrorLineOverTheTitle) {
  fill(5, 5, 1);
  takeScreen();
  // N ends the call. With five entries on five rows it cannot move the page, and it adds no output
  // of its own before the screen returns.
  platform.type(
      "7\r y"
      "N");
  EXPECT_EQ(enter(ScreenId::FileSelection), ScreenId::FileSelection);
  std::string shown = takeScreen();
  std::string error = at(0, 0) + kBadNumber + "\r\n" + at(18, 7);
  // Drawing the page ends by putting the cursor at the number field, here row 5 + 2 = 7.
  // Everything after that first positioning therefore answers keys.
  size_t first = shown.find(at(18, 7));
  ASSERT_NE(first, std::string::npos);
  // Four keys without a row: four error lines, each followed by a new wait.
  EXPECT_EQ(shown.substr(first + at(18, 7).size()), error + error + error + error);
  // The next paging key draws the whole screen again, the title back on row 0.
  platform.type("\x1b");
  enter(ScreenId::FileSelection);
  // The clear sequence takes 4 bytes and at(0, 0) takes 6, so the compared part ends exactly with
  // the title.
  EXPECT_EQ(takeScreen().substr(0, 4 + 6 + kTitle.size()), "\x1b[2J" + at(0, 0) + kTitle);
}

// Border, number row and bottom line belong on rows + 1, rows + 2 and rows + 3, with negative
// results raised to 0. For -3 these are -2, -1 and 0, so all three are drawn on row 0.
TEST_F(Selection, NoRowsAtAllForSmallPages) {
  struct Case {
    int rows;
    std::string layout;
  } cases[] = {
      {0, at(0, 1) + kBorder + "\r\n" + at(0, 2) + kNumberRow + at(80, 2) + "*\r\n\r\n" + at(0, 3) +
              kBottom + "\r\n" + at(18, 2)},
      {-1, at(0, 0) + kBorder + "\r\n" + at(41, 0) + kLater + at(0, 1) + kNumberRow + at(80, 1) +
               "*\r\n\r\n" + at(0, 2) + kBottom + "\r\n" + at(18, 1)},
      // Rows above the screen are drawn at its top.
      {-3, at(0, 0) + kBorder + "\r\n" + at(41, 0) + kLater + at(0, 0) + kNumberRow + at(80, 0) +
               "*\r\n\r\n" + at(0, 0) + kBottom + "\r\n" + at(18, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    // The negative cases have five entries, which brings up the later hint; the zero case has an
    // empty table and shows none.
    fill(c.rows < 0 ? 5 : 0, c.rows, 1);
    takeScreen();
    // The 1 names no row even where the table has entries, so it gives the error line; F then
    // leaves for the name entry.
    platform.type("1F");
    EXPECT_EQ(enter(ScreenId::FileSelection), ScreenId::FileNameEntryClearing);
    std::string head = "\x1b[2J" + at(0, 0) + kTitle + "\r\n";
    std::string after = at(0, 0) + kBadNumber + "\r\n" + at(18, std::max(c.rows + 2, 0));
    EXPECT_EQ(takeScreen(), head + c.layout + after);
  }
}

// The prefix " 1#ABCD " has 8 bytes and the label 72, 80 in all. Starting at column 2, 78 bytes
// reach the edge of an 80-column line, and the last two go on the next line.
TEST_F(Selection, LongEntryTextBreaksAfterItsSeventyEighthByte) {
  RunState& s = program.state;
  fill(1, 1, 1);
  s.indexTable.entry(1).code = Text::make("ABCD");
  s.indexTable.entry(1).label = Text::make(std::string(72, 'l'));
  takeScreen();
  platform.type("\x1b");
  enter(ScreenId::FileSelection);
  std::string text = " 1#ABCD " + std::string(72, 'l');
  EXPECT_NE(takeScreen().find(at(2, 1) + text.substr(0, 78) + "\r\n" + text.substr(78) + "\r\n"),
            std::string::npos);
}

TEST_F(Selection, ReturningFromTheExitConfirmationShowsTheSamePage) {
  platform.files["INDEX.DAT"] = "h\r\nscreen lines = 13\r\n";
  for (int i = 1; i <= 20; ++i)
    platform.files["INDEX.DAT"] += "#C" + std::to_string(100 + i) + " F.DAT\r\n";
  // Page forward, ask to quit, decline: the page at entry 10 comes back.
  platform.type(
      "y"
      "M"
      "\x1b"
      "n"
      "\x1b"
      "y");
  EXPECT_EQ(run().status, 0);
  EXPECT_EQ(program.state.topEntry, 10);
  // Entry 10 has code C110, and the leading " 1#" matches it only as the first row of a page. The
  // text must occur twice: once after M, and again after the exit is declined.
  std::string page10 = at(2, 1) + " 1#C110 F.DAT";
  size_t first = platform.screen.find(page10);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(platform.screen.find(page10, first + 1), std::string::npos);
}

}  // namespace
}  // namespace mondlst
