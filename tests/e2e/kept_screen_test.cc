// The screen as the program drew it comes back: after Ctrl+Z and fg, after
// a window too small for it, and while a slow file is read; the terminal is
// the program's again after any stop, and a stopped job ends on the signals
// that end any other.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_files.h"
#include "terminal_harness.h"

namespace mondlst::e2e {
namespace {

const char* kAnother = "他のDATAファイルの問題一覧も作成しますか？";
const char* kNotice = "Please make the terminal at least 80×25.";

// Every row of the screen, and the cursor.
struct Picture {
  std::vector<std::string> rows;
  CursorPos cursor;
  friend bool operator==(const Picture&, const Picture&) = default;
};

Picture pictureOf(const Terminal& t) {
  Picture p;
  for (int r = 0; r < Terminal::kRows; ++r) p.rows.push_back(t.row(r));
  p.cursor = t.cursor();
  return p;
}

// An index of twelve entries, so that the selection screen is a frame of
// nine rows with a hint.
void writeIndex(const fs::path& dir) {
  std::string index = "+\r\n+Lines         25\r\n";
  for (int i = 1; i <= 12; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "#%04d BOOK%02d.DAT  book %d\r\n", i, i, i);
    index += line;
  }
  writeFile(dir / "index.dat", index);
}

TEST(KeptScreen, CtrlZAndFgPaintTheScreenAgainWithTheTypingWhereItWas) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  Notebook book = notebook(3);
  writeFile(dir.path() / "a.dat", book.data);

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send("a.d");
  ASSERT_TRUE(t.waitForText("? a.d")) << t.screenDump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  const Picture before = pictureOf(t);

  ASSERT_TRUE(t.suspend()) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored()) << "the terminal is the shell's while the job is stopped";
  t.shellWrites("\r\n[1]+  Stopped                 mondlst\r\n$ fg\r\nmondlst\r\n");
  t.foreground();
  EXPECT_TRUE(t.waitUntil([&] { return pictureOf(t) == before; })) << t.screenDump();

  // The rest of the name is typed on the same line, in the program's mode.
  t.send("at\r");
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("n");
  ASSERT_TRUE(t.waitForText("よろしいですか"));
  t.send("y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());
  EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", book));
}

// Keys one at a time and unechoed: the terminal as the program sets it.
bool inProgramMode(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0 && (settings.c_iflag & ICRNL) == 0;
}

TEST(KeptScreen, AJobContinuedTakesTheTerminalAgainWhateverTheOutput) {
  struct Case {
    const char* what;
    int signal;  // the stop's, or 0 for Ctrl+Z
    bool screensInAFile;
  } cases[] = {
      {"Ctrl+Z, screens in a file", 0, true},
      {"SIGSTOP and the shell's settings, screens in a file", SIGSTOP, true},
      {"SIGSTOP and the shell's settings, screens on the terminal", SIGSTOP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.path() / "temp");
    Notebook book = notebook(3);
    writeFile(dir.path() / "a.dat", book.data);

    const fs::path screens = dir.path() / "screens";
    Terminal t(dir.path(), {}, Launch{.outputTo = c.screensInAFile ? screens.string() : ""});
    ASSERT_TRUE(t.waitForKeyWait());
    t.send("n");
    ASSERT_TRUE(t.waitForKeyWait());
    t.send("a.d");
    ASSERT_TRUE(t.waitForKeyWait());
    if (c.signal == 0) {
      ASSERT_TRUE(t.suspend());
    } else {
      ASSERT_TRUE(t.stopBy(c.signal));
      t.shellSetsItsSettings();
    }
    EXPECT_TRUE(t.settingsRestored()) << "the terminal is the shell's while the job is stopped";
    t.foreground();
    EXPECT_TRUE(t.waitUntil([&] { return inProgramMode(t.currentSettings()); }))
        << "the terminal was left with the shell's settings";
    ASSERT_TRUE(t.waitForKeyWait());

    // The rest of the name ends with Enter as CR, and every key counts.
    t.send("at\r");
    ASSERT_TRUE(t.waitForKeyWait());
    t.send("n");
    ASSERT_TRUE(t.waitForKeyWait());
    t.send("y");
    EXPECT_EQ(t.waitForExit(), ExitResult::exited(0));
    EXPECT_TRUE(t.settingsRestored());
    EXPECT_EQ(readFile(dir.path() / "temp" / "a.csv"), listOf("a.dat", book));
  }
}

TEST(KeptScreen, ASmallWindowShowsTheNoticeKeysStillWorkAndTheScreenComesBack) {
  TempDir dir;
  writeIndex(dir.path());

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("y");
  ASSERT_TRUE(t.waitForText("ファイル番号")) << t.screenDump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  const Picture selection = pictureOf(t);

  for (auto [columns, rows] : {std::pair{60, 20}, std::pair{80, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    t.resize(columns, rows);
    ASSERT_TRUE(t.waitForText(kNotice)) << t.screenDump();
    EXPECT_EQ(t.columnOf(0, "端末を 80×25 以上にして下さい。"), 0) << t.screenDump();
    t.resize(80, 25);
    EXPECT_TRUE(t.waitUntil([&] { return pictureOf(t) == selection; })) << t.screenDump();
  }

  // Esc leads to the exit confirmation unseen: nothing reaches the terminal
  // while the program takes the key and draws the screen.
  t.resize(60, 20);
  ASSERT_TRUE(t.waitForText(kNotice)) << t.screenDump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  const size_t beforeEsc = t.transcript().size();
  t.send("\x1b");
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  EXPECT_EQ(t.transcript().substr(beforeEsc), "");
  EXPECT_TRUE(t.waitForText(kNotice, 0ms)) << t.screenDump();
  // It shows once the window is large enough, painted as it was kept: the
  // selection is not drawn again first. Y ends the run.
  const size_t beforeLarge = t.transcript().size();
  t.resize(100, 40);
  ASSERT_TRUE(t.waitForText("            MONDLST を終了します。よろしいですか？"))
      << t.screenDump();
  ASSERT_TRUE(t.waitForKeyWait()) << t.screenDump();
  EXPECT_EQ(t.transcript().find("ファイル番号", beforeLarge), std::string::npos)
      << t.transcript().substr(beforeLarge);
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.row(3), "               Esc/Y=終了する   N=終了しない");
  EXPECT_EQ(t.cursor(), (CursorPos{4, 0}));
  t.send("y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0)) << t.screenDump();
  EXPECT_TRUE(t.settingsRestored());
}

TEST(KeptScreen, AStoppedJobEndsOnTerminateAndHangupWithTheTerminalRestored) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    Terminal t(dir.path());
    ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
    ASSERT_TRUE(t.suspend()) << t.screenDump();
    t.signalJob(sig);
    EXPECT_EQ(t.waitForExit(), ExitResult::signaled(sig)) << t.screenDump();
    EXPECT_TRUE(t.settingsRestored());
  }
}

TEST(KeptScreen, TheProgressLineIsOnTheScreenWhileASlowDataFileIsRead) {
  TempDir dir;
  fs::create_directory(dir.path() / "temp");
  const fs::path fifo = dir.path() / "slow.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Notebook book = notebook(5);  // 7 list lines: no pause
  const char* progress = "   一覧ファイル(slow.csv)を作成しています。";

  Terminal t(dir.path());
  ASSERT_TRUE(t.waitForText("index.dat を使用しない"));
  t.send("n");
  ASSERT_TRUE(t.waitForText("FileName="));
  t.send("slow.dat\r");
  // The program waits for a writer to open the file...
  EXPECT_TRUE(t.waitForText(progress)) << t.screenDump();
  int writer = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // ...and then for the rest of its data.
  const size_t half = book.data.size() / 2;
  ASSERT_EQ(write(writer, book.data.data(), half), static_cast<ssize_t>(half));
  ASSERT_TRUE(t.waitForReadOf(fifo)) << t.screenDump();
  EXPECT_EQ(t.row(0), progress) << t.screenDump();
  const size_t rest = book.data.size() - half;
  ASSERT_EQ(write(writer, book.data.data() + half, rest), static_cast<ssize_t>(rest));
  close(writer);
  ASSERT_TRUE(t.waitForText(kAnother)) << t.screenDump();
  t.send("n");
  ASSERT_TRUE(t.waitForText("よろしいですか")) << t.screenDump();
  t.send("y");
  EXPECT_EQ(t.waitForExit(), ExitResult::exited(0)) << t.screenDump();
  EXPECT_EQ(readFile(dir.path() / "temp" / "slow.csv"), listOf("slow.dat", book));
}

}  // namespace
}  // namespace mondlst::e2e
