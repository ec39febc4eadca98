/*
 * Drives the screen that asks for a DATA file name: keys are queued on the scripted platform, one
 * screen entry is run, and the returned screen, the drawn bytes and the program state are
 * compared. The last test runs the whole program instead, since it checks what an earlier screen
 * leaves behind for a later failure.
 */
#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

using FileNameEntry = ProgramTest;

std::string fiveLines() {
  return lineOf("DATAファイルの名前を入力して、Enterキーを押して下さい。") +
         lineOf("mondlst.exe と同じディレクトリにないときには、") +
         lineOf("ドライブ名(「C:」など)からフルパスで入力して下さい。") +
         lineOf("何も入力しないで Enterキーを押すと、") +
         lineOf("「INDEX ファイル(index.dat)を使用しますか？」の画面に戻ります。");
}

// The five lines fill rows 1 to 5, so the prompt is placed on row 6. The second positioning undoes
// the line break after "FileName=" and puts "? " at column 11, with the typed name echoed after
// it.
const std::string kPromptRow = "\x1b[6;1HFileName=\r\n\x1b[6;11H? ";

TEST_F(FileNameEntry, EachEntryDrawsItsShareOfTheScreen) {
  struct Case {
    ScreenId entry;
    std::string before;
  } cases[] = {
      {ScreenId::FileNameEntryClearing, "\x1b[2J" + fiveLines()},
      {ScreenId::FileNameEntryKeeping, fiveLines()},
      {ScreenId::FileNameEntryPrompt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.entry));
    platform.type("lesson1.dat\r");
    EXPECT_EQ(enter(c.entry), ScreenId::QuestionListBuilder);
    EXPECT_EQ(takeScreen(), c.before + kPromptRow + "lesson1.dat\r\n");
    EXPECT_EQ(program.state.dataFileName.view(), "lesson1.dat");
    EXPECT_EQ(program.state.screenLines, 14);
  }
}

// An unquoted comma ends the name, so "C:\VOC\A.DAT,old" gives "C:\VOC\A.DAT" and ",lesson1.dat"
// gives an empty name. A leading blank or tab is kept in the stored name, but the screen is then
// entered again instead of the builder.
TEST_F(FileNameEntry, WhatTheTypedLineLeadsTo) {
  struct Case {
    std::string typed;
    ScreenId next;
    std::string name;
  } cases[] = {
      {"", ScreenId::StartMenu, ""},
      {",lesson1.dat", ScreenId::StartMenu, ""},
      {"\"\"", ScreenId::StartMenu, ""},
      {" lesson1.dat", ScreenId::FileNameEntryClearing, " lesson1.dat"},
      {"\tlesson1.dat", ScreenId::FileNameEntryClearing, "\tlesson1.dat"},
      {"!x", ScreenId::QuestionListBuilder, "!x"},
      {sjisOf("表.dat"), ScreenId::QuestionListBuilder, sjisOf("表.dat")},
      {"\xb1.dat", ScreenId::QuestionListBuilder, "\xb1.dat"},
      {"C:\\VOC\\A.DAT,old", ScreenId::QuestionListBuilder, "C:\\VOC\\A.DAT"},
      {"'my lesson.dat'", ScreenId::QuestionListBuilder, "my lesson.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Set anew for each case, so that a 14 left by the case before cannot pass for one stored by
    // this case.
    program.state.screenLines = 20;
    platform.type(c.typed + "\r");
    EXPECT_EQ(enter(ScreenId::FileNameEntryClearing), c.next);
    EXPECT_EQ(program.state.dataFileName.view(), c.name);
    // Only an empty name leaves the screen line count alone.
    EXPECT_EQ(program.state.screenLines, c.name.empty() ? 20 : 14);
  }
}

// Both typed lines are used up within one enter() call. The second "? " follows the error text
// directly, without the row being positioned again.
TEST_F(FileNameEntry, UnclosedQuotePromptsAgainOnTheSameRow) {
  platform.type("\"abc\rabc\r");
  EXPECT_EQ(enter(ScreenId::FileNameEntryPrompt), ScreenId::QuestionListBuilder);
  EXPECT_EQ(takeScreen(), kPromptRow + "\"abc\r\n$ error ? abc\r\n");
  EXPECT_EQ(program.state.dataFileName.view(), "abc");
}

TEST_F(FileNameEntry, EmptyNameReturnsToTheStartMenuWhichArmsTheFatalScreenAgain) {
  // Through the index reader's not-found screen and back: afterwards a failure
  // reaches the fatal error screen.
  platform.type(
      "y\r"
      "n"
      "missing.dat\r"
      "x");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 255);
}

}  // namespace
}  // namespace mondlst
