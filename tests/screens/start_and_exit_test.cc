#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace mondlst {
namespace {

const std::string kClear = "\x1b[2J";

std::string startMenu() {
  return kClear + lineOf("INDEX ファイル(index.dat)を使用しますか？ 選択して下さい。") +
         lineOf("Y/Enter/↑ : index.dat を使用する。") +
         lineOf("          (mondlst.exe と同じディレクトリに index.dat が必要です)。") +
         lineOf("N/Space/↓ : index.dat を使用しない。") +
         lineOf("E/Esc      : MONDLST を終了する。") + "\x1b[6;1H";
}

std::string exitConfirmationText() {
  return lineOf(" ") + lineOf("暗記用手帖VOKURA支援ソフト ＭＯＮＤＬＳＴ ver.1.10") +
         lineOf("            MONDLST を終了します。よろしいですか？") +
         lineOf("               Esc/Y=終了する   N=終了しない");
}

using StartAndExit = ProgramTest;

TEST_F(StartAndExit, StartMenuThenConfirmedExitEndsWithZero) {
  for (const char* confirm : {"\x1b", "y", "Y"}) {
    SCOPED_TRACE(confirm);
    ScriptedPlatform p;
    Program fresh(p);
    p.type(std::string("e") + confirm);
    try {
      fresh.run();
      FAIL() << "the run did not end";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.status, 0);
      EXPECT_EQ(ended.diagnostic, "");
    }
    EXPECT_EQ(p.screen, startMenu() + kClear + exitConfirmationText());
  }
}

TEST_F(StartAndExit, DecliningReturnsToARedrawnStartMenu) {
  // "E" leads to the confirmation at the start menu but declines there.
  platform.type("EE\x1b\x1b");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 0);
  std::string confirmation = kClear + exitConfirmationText();
  EXPECT_EQ(platform.screen, startMenu() + confirmation + startMenu() + confirmation);
}

TEST_F(StartAndExit, KeysWithoutAnActionReparkTheCursorOnly) {
  platform.type(
      "MVF7az\x1b"
      "\x1b");
  run();
  EXPECT_EQ(platform.screen.substr(0, startMenu().size()), startMenu());
  std::string after = platform.screen.substr(startMenu().size());
  // M, V, F and 7 each park the cursor again; "a" and "z" have no key name.
  EXPECT_EQ(after.substr(0, 4 * 6), "\x1b[6;1H\x1b[6;1H\x1b[6;1H\x1b[6;1H");
  EXPECT_EQ(after.substr(4 * 6), kClear + exitConfirmationText());
}

TEST_F(StartAndExit, ArrowOfTwoBytesDeclinesOnItsZeroAndItsSecondByteActs) {
  // 0x00 0x48 is the IBM PC up arrow: the 0 declines the confirmation, then
  // the start menu reads "H" as "B" and goes to the index reader, which finds
  // no index.dat and asks for a name; Enter alone returns to the start menu.
  platform.type(std::string("e") + '\0' + "H" + "\r" + "\x1b\x1b");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 0);
  EXPECT_NE(platform.screen.find(sjisOf("INDEXファイルが見つかりません。")), std::string::npos);
}

TEST_F(StartAndExit, FailureShowsItsLetterThenTheFatalErrorScreen) {
  platform.type(
      "n"
      "lesson9.dat\r"
      "x");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 255);
  EXPECT_EQ(ended.diagnostic,
            "mondlst: F error: cannot open lesson9.dat: No such file or directory");
  std::string tail = "F error " + kClear +
                     lineOf("  エラーが発生しましたので、MONDLST を終了します。") +
                     lineOf("  何かキーを押して下さい。");
  ASSERT_GE(platform.screen.size(), tail.size());
  EXPECT_EQ(platform.screen.substr(platform.screen.size() - tail.size()), tail);
  // The key that ended the screen stays unread.
  EXPECT_EQ(platform.pendingKeys(), "x");
}

TEST_F(StartAndExit, InputThatEndsBeforeTheRunEndsWithOne) {
  platform.type("e");
  ProgramEnded ended = run();
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.diagnostic, "");
}

TEST_F(StartAndExit, FatalErrorScreenKeepsItsStatusWhenInputEnds) {
  platform.type(
      "n"
      "lesson9.dat\r");
  EXPECT_EQ(run().status, 255);
}

}  // namespace
}  // namespace mondlst
