/*
 * Checks how output is cut into screen commands: stretches of text, a clear, and cursor moves. One
 * test cuts hand-written strings and compares the whole list; the other first sends a program's
 * bytes through a Display and cuts what that wrote. Escape sequences count rows and columns from
 * 1, commands from 0.
 */
#include "terminal/screen_commands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/display.h"

namespace mondlst {

// googletest finds this by argument-dependent lookup, which does not look into an unnamed
// namespace, so it stays outside the one below.
void PrintTo(const ScreenCommand& command, std::ostream* os) {
  switch (command.kind) {
    case ScreenCommand::Kind::text: *os << "text " << testing::PrintToString(command.text); break;
    case ScreenCommand::Kind::clear: *os << "clear"; break;
    case ScreenCommand::Kind::moveCursor:
      *os << "move to " << command.row << "," << command.column;
      break;
  }
}

namespace {

ScreenCommand text(std::string_view t) { return {ScreenCommand::Kind::text, t, 0, 0}; }
const ScreenCommand kClear{ScreenCommand::Kind::clear, {}, 0, 0};
ScreenCommand moveTo(int row, int column) {
  return {ScreenCommand::Kind::moveCursor, {}, row, column};
}

TEST(ScreenCommandsTest, TextAndTheThreeSequences) {
  struct Row {
    std::string output;
    std::vector<ScreenCommand> expected;
  };
  // Each number loses one: "3;12" becomes moveTo(2, 11), and ESC [H without numbers is moveTo(0,
  // 0).
  const std::vector<Row> rows = {
      {"", {}},
      {"abc\r\n", {text("abc\r\n")}},
      {"\x1b[2J\x1b[H", {kClear, moveTo(0, 0)}},
      {"a\x1b[3;12Hb", {text("a"), moveTo(2, 11), text("b")}},
      {"\x1b[25;80H", {moveTo(24, 79)}},
      {"\xe5\x95\x8f\x1b[1;1H\xe9\xa1\x8c",
       {text("\xe5\x95\x8f"), moveTo(0, 0), text("\xe9\xa1\x8c")}},
      // Anything but the three sequences stays text, as it came.
      {"\x1b[2K", {text("\x1b[2K")}},
      {"\x1b[0;5H", {text("\x1b[0;5H")}},
      {"\x1b[3;H", {text("\x1b[3;H")}},
      {"\x1b[12345;1H", {text("\x1b[12345;1H")}},
      {"x\x1b[3;4", {text("x\x1b[3;4")}},
      {"\x1b\x1b[H", {text("\x1b"), moveTo(0, 0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.output));
    EXPECT_EQ(screenCommandsOf(row.output), row.expected);
  }
}

TEST(ScreenCommandsTest, WhatTheDisplaySendsForTheProgramsSequences) {
  // The program's own bytes, through the display as a console gets them:
  // a control byte out of a file shows as a mark, never as a command.
  Display display(TerminalEncoding::utf8);
  // Each call below appends to this one string, so the commands come in call order.
  std::string out;
  display.direct("\x1b[2J", out);
  display.text("Q\x1b[2J", out);
  display.direct("\x1b[5;90H", out);
  display.text("\x8a\xbf", out);
  std::vector<ScreenCommand> commands = screenCommandsOf(out);
  // Four calls give five commands, as the clear also sends the cursor home. The check stops the
  // test here because the lines below index the list.
  ASSERT_EQ(commands.size(), 5u) << testing::PrintToString(out);
  EXPECT_EQ(commands[0], kClear);
  EXPECT_EQ(commands[1], moveTo(0, 0));
  EXPECT_EQ(commands[2].kind, ScreenCommand::Kind::text);
  EXPECT_TRUE(commands[2].text.starts_with("Q"));
  EXPECT_EQ(commands[2].text.find('\x1b'), std::string_view::npos);
  // Column 90 was asked for; the display holds the move to its last column, 80, which is 79 from
  // 0.
  EXPECT_EQ(commands[3], moveTo(4, 79));
  EXPECT_EQ(commands[4], text("\xe6\xbc\xa2"));
}

}  // namespace
}  // namespace mondlst
