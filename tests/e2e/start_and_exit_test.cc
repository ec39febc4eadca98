// The start menu and the ways out of the program, as seen on a terminal.
#include <signal.h>
#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "piped_run.h"
#include "terminal_harness.h"

namespace mondlst::e2e {
namespace {

// The lines as the program prints them. They hold no half-width kana, so
// each non-ASCII character is two Shift-JIS bytes and takes two cells.
const std::vector<std::string> kMenuPrinted = {
    "INDEX ファイル(index.dat)を使用しますか？ 選択して下さい。",
    "Y/Enter/↑ : index.dat を使用する。",
    "          (mondlst.exe と同じディレクトリに index.dat が必要です)。",
    "N/Space/↓ : index.dat を使用しない。",
    "E/Esc      : MONDLST を終了する。",
};

// The same lines on the screen: an arrow is narrow in UTF-8, so a blank
// fills its second cell.
const std::vector<std::string> kMenuShown = {
    "INDEX ファイル(index.dat)を使用しますか？ 選択して下さい。",
    "Y/Enter/↑  : index.dat を使用する。",
    "          (mondlst.exe と同じディレクトリに index.dat が必要です)。",
    "N/Space/↓  : index.dat を使用しない。",
    "E/Esc      : MONDLST を終了する。",
};

const std::vector<std::string> kConfirmation = {
    "",  // a single blank
    "暗記用手帖VOKURA支援ソフト ＭＯＮＤＬＳＴ ver.1.10",
    "            MONDLST を終了します。よろしいですか？",
    "               Esc/Y=終了する   N=終了しない",
};

// Only the exit confirmation says this.
constexpr std::string_view kConfirmationMark = "よろしいですか";

constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDown = "\x1b[B";

std::vector<std::string> characters(std::string_view utf8) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.emplace_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Each Shift-JIS byte of a printed line owns one cell: a character stands at
// the column of its first byte, and the cell of its second byte is either
// its own right half or the blank that pads a narrow one.
::testing::AssertionResult cellsFollowShiftJis(const Terminal& t, int r, std::string_view printed) {
  int col = 0;
  for (const std::string& ch : characters(printed)) {
    std::string first = t.cellAt(r, col);
    std::string second = ch.size() == 1 ? ch : t.cellAt(r, col + 1);
    bool secondFits = ch.size() == 1 || (t.isWideTail(r, col + 1) && second == ch) || second == " ";
    if (first != ch || secondFits == false) {
      return ::testing::AssertionFailure()
             << "row " << r << ": \"" << ch << "\" belongs at column " << col << ", which holds \""
             << first << "\" (next: \"" << second << "\")\n"
             << t.screenDump();
    }
    col += ch.size() == 1 ? 1 : 2;
  }
  return ::testing::AssertionSuccess();
}

// The screen holds `rows` from the top and nothing below them.
::testing::AssertionResult showsRows(const Terminal& t, const std::vector<std::string>& rows) {
  std::string wrong;
  for (int r = 0; r < Terminal::kRows; ++r) {
    std::string want = r < static_cast<int>(rows.size()) ? rows[r] : "";
    if (t.row(r) != want) {
      wrong += "row " + std::to_string(r) + " should read \"" + want + "\"\n";
    }
  }
  if (wrong.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << t.screenDump();
}

// The start menu has been drawn on a cleared screen and waits for a key.
// Its first and last lines say which screen it is; the cells of all of them
// are the business of the layout test alone.
::testing::AssertionResult reachStartMenu(Terminal& t) {
  auto drawn = [&] {
    if (t.row(0) != kMenuShown[0] || t.row(4) != kMenuShown[4]) return false;
    for (int r = 5; r < Terminal::kRows; ++r) {
      if (!t.row(r).empty()) return false;
    }
    return t.cursor() == CursorPos{5, 0};
  };
  if (t.waitUntil(drawn)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no start menu on a cleared screen with the cursor at (row 5, col 0)\n"
         << t.screenDump();
}

::testing::AssertionResult reachExitConfirmation(Terminal& t) {
  t.waitUntil([&] { return t.row(3) == kConfirmation[3] && t.row(0).empty(); });
  if (auto shown = showsRows(t, kConfirmation); !shown) return shown;
  for (int r = 1; r < static_cast<int>(kConfirmation.size()); ++r) {
    if (auto cells = cellsFollowShiftJis(t, r, kConfirmation[r]); !cells) return cells;
  }
  return ::testing::AssertionSuccess();
}

class StartAndExit : public ::testing::Test {
 protected:
  // Starts a run and waits for its start menu. Keys act at once and are not
  // echoed, so the terminal is off its line mode while the program runs; the
  // checks of restoration below rest on that.
  std::unique_ptr<Terminal> startAtMenu(const TempDir& dir) {
    auto t = std::make_unique<Terminal>(dir.path());
    EXPECT_TRUE(t->waitForText("INDEX")) << t->screenDump();
    termios during = t->currentSettings();
    EXPECT_EQ(during.c_lflag & ICANON, 0u) << "canonical mode left on while the program runs";
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "echo left on while the program runs";
    return t;
  }

  TempDir dir_;
};

TEST_F(StartAndExit, StartMenuStandsAtItsCellsWithTheCursorBelow) {
  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));
  EXPECT_TRUE(showsRows(*t, kMenuShown));
  for (int r = 0; r < static_cast<int>(kMenuPrinted.size()); ++r) {
    EXPECT_TRUE(cellsFollowShiftJis(*t, r, kMenuPrinted[r]));
  }
  // Fixed points of the layout: the first kana after "INDEX ", the key
  // columns lined up under each other, and the text after a padded arrow.
  EXPECT_EQ(t->columnOf(0, "フ"), 6);
  EXPECT_TRUE(t->isWideTail(0, 7));
  EXPECT_EQ(t->cellAt(1, 8), "↑");
  EXPECT_FALSE(t->isWideTail(1, 9));
  for (int r : {1, 3, 4}) EXPECT_EQ(t->columnOf(r, ":"), 11) << "row " << r;
  EXPECT_EQ(t->columnOf(1, "index.dat"), 13);
  EXPECT_EQ(t->columnOf(3, "index.dat"), 13);
  EXPECT_EQ(t->columnOf(2, "(mondlst.exe"), 10);
}

TEST_F(StartAndExit, ConfirmationDeclinesOnOtherKeysAndYEndsTheRun) {
  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));

  t->send("E");
  ASSERT_TRUE(reachExitConfirmation(*t));
  t->send("n");
  ASSERT_TRUE(reachStartMenu(*t));

  t->send("e");
  ASSERT_TRUE(reachExitConfirmation(*t));
  t->send("y");
  EXPECT_EQ(t->waitForExit(), ExitResult::exited(0)) << t->screenDump();
  EXPECT_TRUE(t->settingsRestored());
}

TEST_F(StartAndExit, CtrlCEndsTheRunAsAnInterrupt) {
  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));
  t->send("\x03");
  EXPECT_EQ(t->waitForExit(), ExitResult::signaled(SIGINT)) << t->screenDump();
  EXPECT_TRUE(t->settingsRestored());
}

TEST_F(StartAndExit, ATypedLineIsErasedOnTheScreenByBackspace) {
  // The echo of the line editor moves the cursor back with BS SP BS; no
  // other text may.
  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));
  t->send("n");
  ASSERT_TRUE(t->waitForKeyWait()) << t->screenDump();
  t->send("abcd");
  ASSERT_TRUE(t->waitForText("abcd")) << t->screenDump();
  t->send("\x7f\x7f");
  ASSERT_TRUE(t->waitForKeyWait()) << t->screenDump();
  std::string shown = t->screenDump();
  EXPECT_NE(shown.find("ab"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("abc"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\u2408"), std::string::npos) << shown;
  t->send("\x03");
  EXPECT_EQ(t->waitForExit(), ExitResult::signaled(SIGINT)) << t->screenDump();
}

TEST_F(StartAndExit, ArrowDeclinesWhereALoneEscEndsTheRun) {
  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));

  // A lone Esc at the start menu asks to exit ...
  t->send("\x1b");
  ASSERT_TRUE(reachExitConfirmation(*t));
  // ... while the up arrow, which also begins with Esc, is just another key
  // here and declines.
  t->send(kUp);
  ASSERT_TRUE(reachStartMenu(*t));

  t->send("e");
  ASSERT_TRUE(reachExitConfirmation(*t));
  // Nothing follows this Esc, so after a short wait it is the Esc key.
  t->send("\x1b");
  EXPECT_EQ(t->waitForExit(1000ms), ExitResult::exited(0)) << t->screenDump();
  EXPECT_TRUE(t->settingsRestored());
}

TEST_F(StartAndExit, DownArrowAtTheStartMenuActsAsNNotAsEsc) {
  // What "n" leads to, from a run of its own.
  TempDir nDir;
  auto byN = startAtMenu(nDir);
  ASSERT_TRUE(reachStartMenu(*byN));
  byN->send("n");
  EXPECT_TRUE(byN->waitUntil([&] { return byN->row(0) != kMenuShown[0]; })) << byN->screenDump();
  ASSERT_TRUE(byN->waitForKeyWait()) << byN->screenDump();

  auto t = startAtMenu(dir_);
  ASSERT_TRUE(reachStartMenu(*t));
  size_t before = t->transcript().size();
  t->send(kDown);
  EXPECT_TRUE(t->waitUntil([&] { return t->row(0) != kMenuShown[0]; }))
      << "the down arrow left the start menu in place\n"
      << t->screenDump();
  // Every byte of the arrow dealt with: what was written says whether the
  // exit confirmation was ever shown on the way.
  ASSERT_TRUE(t->waitForKeyWait()) << t->screenDump();
  EXPECT_EQ(t->transcript().find(kConfirmationMark, before), std::string::npos)
      << "the down arrow was taken for Esc";
  EXPECT_EQ(t->screenDump(), byN->screenDump());
}

TEST_F(StartAndExit, TerminateAndHangupAtAKeyWaitRestoreTheTerminal) {
  // One at each of the two key waits there are so far.
  {
    SCOPED_TRACE("SIGTERM at the start menu");
    auto t = startAtMenu(dir_);
    ASSERT_TRUE(reachStartMenu(*t));
    ASSERT_TRUE(t->waitForKeyWait()) << t->screenDump();
    t->sendSignal(SIGTERM);
    EXPECT_EQ(t->waitForExit(), ExitResult::signaled(SIGTERM)) << t->screenDump();
    EXPECT_TRUE(t->settingsRestored());
  }
  {
    SCOPED_TRACE("SIGHUP at the exit confirmation");
    auto t = startAtMenu(dir_);
    ASSERT_TRUE(reachStartMenu(*t));
    t->send("e");
    ASSERT_TRUE(reachExitConfirmation(*t));
    ASSERT_TRUE(t->waitForKeyWait()) << t->screenDump();
    t->sendSignal(SIGHUP);
    EXPECT_EQ(t->waitForExit(), ExitResult::signaled(SIGHUP)) << t->screenDump();
    EXPECT_TRUE(t->settingsRestored());
  }
}

TEST_F(StartAndExit, AScreenThatCannotBeWrittenEndsTheRunAndRestoresTheTerminal) {
  // Keys from the terminal, which the program takes over, and the screen
  // to a full disk: the run ends at once, with the terminal as it was.
  Terminal t(dir_.path(), {}, Launch{.outputTo = "/dev/full"});
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(1)) << t.transcript();
  EXPECT_TRUE(t.settingsRestored());
  EXPECT_EQ(t.transcript(), "mondlst: cannot write the screen: No space left on device\r\n");
}

TEST_F(StartAndExit, ATerminalThatCannotMoveTheCursorIsRefusedUntouched) {
  struct Case {
    std::optional<std::string> term;
    std::string said;
  } cases[] = {
      {"dumb", "TERM=dumb"},
      {std::nullopt, "TERM is not set"},
      {"", "TERM is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Launch launch;
    launch.term = c.term;
    Terminal t(dir_.path(), {}, launch);
    EXPECT_EQ(t.waitForExit(), ExitResult::exited(1)) << t.screenDump();
    // The one line of the error stream, and no escape sequence before it.
    EXPECT_EQ(t.transcript(), "mondlst: this terminal cannot move the cursor (" + c.said +
                                  "); run it in a terminal such as xterm\r\n");
    EXPECT_TRUE(t.settingsRestored());
  }
}

TEST_F(StartAndExit, AScriptRunsWhateverTheTerminalType) {
  // The screens go to a pipe, not to the terminal that TERM describes.
  fs::create_directory(dir_.path() / "temp");
  writeFile(dir_.path() / "A.DAT", notebook(2).data);
  for (const char* term : {"TERM=dumb", "TERM="}) {
    SCOPED_TRACE(term);
    PipedRun run = runPiped({"/usr/bin/env", term, programPath()}, dir_.path(), "nA.DAT\rny");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(readFile(dir_.path() / "temp" / "A.csv"), listOf("A.DAT", notebook(2)));
  }
  PipedRun unset = runPiped({"/usr/bin/env", "-u", "TERM", programPath()}, dir_.path(), "ey");
  EXPECT_EQ(unset.status, 0) << unset.errors;
  // mondlst-batch draws no screen, whatever the terminal.
  PipedRun batch =
      runPiped({"/usr/bin/env", "TERM=dumb", batchProgramPath(), "A.DAT"}, dir_.path(), "");
  EXPECT_EQ(batch.status, 0) << batch.errors;
  EXPECT_EQ(batch.output, "temp/A.csv\n");
}

}  // namespace
}  // namespace mondlst::e2e
