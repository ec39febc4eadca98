/*
 * Drives a Console over a scripted platform and compares the bytes it sends with the column count
 * it keeps. The console and the list are two channels, each with its own line width and count.
 * Text goes to the selected channel, while cursor moves, screen clearing and printOnConsole()
 * reach the screen whichever is selected. List bytes are read back from the platform after the
 * writer is closed.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "files/list_writer.h"
#include "platform/scripted_platform.h"

namespace mondlst {
namespace {

using enum OutputChannel;

Text c(std::string_view bytes) { return Text::constant(bytes); }

class ConsoleTest : public testing::Test {
 protected:
  static constexpr std::string_view kListName = "temp\\list.csv";
  // The scripted platform stores files under upper-case names, so the list is looked up by this
  // spelling.
  static constexpr std::string_view kStoredListName = "TEMP\\LIST.CSV";

  // Creates the list before selecting its channel, so that printed text has a file to go to.
  void openList() {
    writer.create(c(kListName));
    console.selectChannel(listChannel);
  }
  std::string closeList() {
    writer.close();
    // at() throws if no list was stored, so a test cannot mistake a missing list for an empty one.
    return platform.files.at(std::string(kStoredListName));
  }

  // Has to be declared before the writer and the console, which are built from it in this order.
  ScriptedPlatform platform;
  ListWriter writer{platform};
  Console console{platform, writer};
};

TEST_F(ConsoleTest, ColumnCountPerByte) {
  struct Row {
    std::string_view bytes;
    int count;
  };
  const Row rows[] = {
      {"abc", 3},
      {"ab\r", 0},
      {"ab\rc", 1},
      // Only CR resets the count; other control bytes leave it.
      {"ab\n", 2},
      {"ab\t", 2},
      {"ab\x1b", 2},
      {"\x1f", 0},
      // A BS is shown as a mark, one cell wide: text out of a file cannot
      // move the cursor back over what was drawn.
      {"\b", 1},
      {"ab\b", 3},
      {"a\b\b\bb", 5},
      // Every byte from 0x20 up counts one column, also as unsigned char.
      {"\x82\xa0", 2},
      {"\xb1\xff", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
    platform.screen.clear();
    // The count carries over from one row to the next, so it is set back before each text.
    console.setColumnCount(consoleChannel, 0);
    console.printText(c(row.bytes));
    EXPECT_EQ(platform.screen, row.bytes);
    EXPECT_EQ(console.columnCount(consoleChannel), row.count);
  }
}

// The CR LF follows the 80th counted byte at once, without waiting for another. Bytes are counted,
// not characters, so a double-byte character can have its halves on two lines.
TEST_F(ConsoleTest, AutomaticBreakAfterThe80thByte) {
  struct Row {
    const char* name;
    std::string printed;
    std::string screen;
    int count;
  };
  const std::string a79(79, 'a');
  const std::string a80(80, 'a');
  const Row rows[] = {
      {"80 bytes and a new line break twice", a80 + "\r\n", a80 + "\r\n\r\n", 0},
      {"the 81st byte opens the next line", a80 + "b", a80 + "\r\nb", 1},
      {"a double-byte character at column 79 is split", a79 + "\x82\xa0", a79 + "\x82\r\n\xa0", 1},
      {"a CR before the 80th byte restarts the count", a79 + "\r" + a79, a79 + "\r" + a79, 79},
      {"LF does not restart it", a79 + "\nb", a79 + "\nb\r\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform.screen.clear();
    console.setColumnCount(consoleChannel, 0);
    // Byte by byte and in one text alike.
    for (char b : row.printed) console.putByte(static_cast<uint8_t>(b));
    EXPECT_EQ(platform.screen, row.screen);
    EXPECT_EQ(console.columnCount(consoleChannel), row.count);
    platform.screen.clear();
    console.setColumnCount(consoleChannel, 0);
    console.printText(Text::constant(row.printed));
    EXPECT_EQ(platform.screen, row.screen);
    EXPECT_EQ(console.columnCount(consoleChannel), row.count);
  }
}

TEST_F(ConsoleTest, NewLineWritesCrLf) {
  console.printText(c("ab"));
  console.newLine();
  EXPECT_EQ(platform.screen, "ab\r\n");
  EXPECT_EQ(console.columnCount(consoleChannel), 0);
}

TEST_F(ConsoleTest, PrintTextWritesAtMost16383Bytes) {
  // With a width above 16383 no automatic CR LF gets in among the bytes, and the screen shows just
  // where the text is cut: "bc" is lost.
  console.setLineWidth(consoleChannel, 20000);
  console.printText(Text::constant(std::string(16383, 'a') + "bc"));
  EXPECT_EQ(platform.screen, std::string(16383, 'a'));
}

// Columns and rows count from 0 here but from 1 in the escape sequence, which puts the row first:
// column 18, row 11 is sent as 12;19. The count takes the column after it is held in range, so 99
// leaves 98.
TEST_F(ConsoleTest, MoveCursor) {
  struct Row {
    int column;
    int row;
    std::string_view sent;
    int count;
  };
  const Row rows[] = {
      {0, 5, "\x1b[6;1H", 0},
      {18, 11, "\x1b[12;19H", 18},
      {80, 9, "\x1b[10;81H", 80},
      {9, 0, "\x1b[1;10H", 9},
      {98, 98, "\x1b[99;99H", 98},
      // Outside 1..99 the values are held to the nearest end.
      {-1, -3, "\x1b[1;1H", 0},
      {99, 150, "\x1b[99;99H", 98},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "column " << row.column << ", row " << row.row);
    platform.screen.clear();
    console.moveCursor(row.column, row.row);
    EXPECT_EQ(platform.screen, row.sent);
    EXPECT_EQ(console.columnCount(consoleChannel), row.count);
  }
}

// The move itself does not break the line, even with the count at 80. The next byte is written
// first and the CR LF comes after it.
TEST_F(ConsoleTest, AfterMoveToColumn80TheNextPrintableByteBreaksTheLine) {
  console.moveCursor(80, 9);
  platform.screen.clear();
  console.putByte('x');
  EXPECT_EQ(platform.screen, "x\r\n");
  EXPECT_EQ(console.columnCount(consoleChannel), 0);
}

TEST_F(ConsoleTest, ClearScreen) {
  console.printText(c("abc"));
  console.clearScreen();
  EXPECT_EQ(platform.screen, "abc\x1b[2J");
  EXPECT_EQ(console.columnCount(consoleChannel), 0);
}

TEST_F(ConsoleTest, CursorAndMessagesGoToTheConsoleWhileTheListIsCurrent) {
  openList();
  console.printText(c("ab"));
  console.clearScreen();
  console.moveCursor(5, 2);
  console.printOnConsole(c("M error "));
  EXPECT_EQ(console.currentChannel(), listChannel);
  EXPECT_EQ(console.columnCount(listChannel), 2);
  // The move sets the count to 5 and the 8 bytes of the message bring it to 13.
  EXPECT_EQ(console.columnCount(consoleChannel), 13);
  console.printText(c("cd"));
  console.newLine();
  EXPECT_EQ(platform.screen, "\x1b[2J\x1b[3;6HM error ");
  EXPECT_EQ(closeList(), "abcd\r\n");
}

TEST_F(ConsoleTest, PrintOnConsoleCountsOnTheConsole) {
  openList();
  console.setColumnCount(consoleChannel, 75);
  console.printOnConsole(c("$ error "));
  // From column 75, the five bytes "$ err" reach 80 and break the line. The remaining "or " gives
  // the count of 3.
  EXPECT_EQ(platform.screen, "$ err\r\nor ");
  EXPECT_EQ(console.columnCount(consoleChannel), 3);
  EXPECT_EQ(console.columnCount(listChannel), 0);
  EXPECT_EQ(closeList(), "");
}

TEST_F(ConsoleTest, ListChannelBreaksAfterIts200thByte) {
  console.setLineWidth(listChannel, 200);
  openList();
  const std::string x200(200, 'x');
  // The 200 bytes come from two calls, 199 and then 1, so the count must last from printText() to
  // putByte().
  console.printText(c(std::string(199, 'x')));
  console.putByte('x');
  console.printText(c("yz"));
  console.newLine();
  console.printText(c(x200 + "\x82\xa0"));
  EXPECT_EQ(console.columnCount(listChannel), 2);
  // The console keeps its own width and count.
  EXPECT_EQ(console.columnCount(consoleChannel), 0);
  EXPECT_EQ(platform.screen, "");
  EXPECT_EQ(closeList(), x200 + "\r\nyz\r\n" + x200 + "\r\n\x82\xa0");
}

}  // namespace
}  // namespace mondlst
