// The POSIX platform's console: keys from a pipe in this process, and a
// real terminal (a pseudo-terminal) in child processes, whose settings are
// checked from outside after each way the program can end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/forked_child.h"
#include "platform/platform.h"

namespace mondlst {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildEnd;
using testing_support::childEndOf;
using testing_support::exited;
using testing_support::killedBy;

void writeString(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

// Everything that arrives on `fd` until it stays quiet for a while.
std::string drain(int fd) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0 || (p.revents & POLLIN) == 0) return got;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// ---------------------------------------------------------------------------
// Keys from a pipe, output to a file.

class PosixPipeConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    keysIn_ = fds[1];
    savedStdin_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
  }

  void TearDown() override {
    endCapture();
    if (keysIn_ >= 0) close(keysIn_);
    dup2(savedStdin_, 0);
    close(savedStdin_);
  }

  Platform& platform() {
    if (!platform_) platform_ = Platform::create();
    return *platform_;
  }
  void type(std::string_view keys) { writeString(keysIn_, keys); }
  void endKeys() {
    close(keysIn_);
    keysIn_ = -1;
  }
  std::string readLine() {
    char line[128];
    long n = platform().bufferedKeyboardInput(line, 127);
    return n < 0 ? "(ended)" : std::string(line, static_cast<size_t>(n));
  }

  // Sends the platform's output (stdout) to a file until endCapture(), which
  // also ends the platform and gives what was written. Test failures print
  // on stdout too, so nothing is checked while capturing.
  void captureOutput() {
    std::fflush(stdout);
    savedStdout_ = dup(1);
    capturePath_ =
        std::filesystem::temp_directory_path() / ("mondlst-console-" + std::to_string(getpid()));
    int out = open(capturePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    close(out);
  }
  std::string readCaptured() const {
    std::ifstream in(capturePath_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string endCapture() {
    platform_.reset();
    if (savedStdout_ < 0) return {};
    dup2(savedStdout_, 1);
    close(savedStdout_);
    savedStdout_ = -1;
    std::string captured = readCaptured();
    std::filesystem::remove(capturePath_);
    return captured;
  }

 private:
  int keysIn_ = -1;
  int savedStdin_ = -1;
  int savedStdout_ = -1;
  std::filesystem::path capturePath_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(PosixPipeConsoleTest, LinesEndAtCrOrLfAndThenTheInputEnds) {
  type("one\r\n\x1b[A\ntwo\nx\x1b");
  endKeys();
  captureOutput();
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) lines.push_back(readLine());
  // A script's key waits only once the program waits for it.
  bool xBeforeWait = platform().keyboardStatus(false);
  std::optional<uint8_t> xBefore = platform().directConsoleInput();
  bool xWaiting = platform().keyboardStatus(true);
  std::optional<uint8_t> x = platform().directConsoleInput();
  bool escBeforeWait = platform().keyboardStatus(false);
  bool escWaiting = platform().keyboardStatus(true);
  std::optional<uint8_t> esc = platform().directConsoleInput();
  bool moreAfterWait = platform().keyboardStatus(true);
  bool moreAfterLook = platform().keyboardStatus(false);
  std::optional<uint8_t> none = platform().directConsoleInput();
  std::string lineAfterEnd = readLine();
  std::string shown = endCapture();

  // Up brought back the line typed last; the LF of CR LF was no key.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "one", "two"}));
  EXPECT_FALSE(xBeforeWait);
  EXPECT_EQ(xBefore, std::nullopt);
  EXPECT_TRUE(xWaiting);
  EXPECT_EQ(x, std::optional<uint8_t>('x'));
  EXPECT_FALSE(escBeforeWait);
  EXPECT_TRUE(escWaiting);
  EXPECT_EQ(esc, std::optional<uint8_t>(0x1b));
  EXPECT_FALSE(moreAfterWait);
  EXPECT_FALSE(moreAfterLook);
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(lineAfterEnd, "(ended)");
  EXPECT_EQ(shown, "one\rone\rtwo\r");
}

TEST_F(PosixPipeConsoleTest, LookingForAKeyNeverWaitsButALoneEscIsSettledInTime) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform().keyboardStatus(false));
  type("\x1b");
  EXPECT_FALSE(platform().keyboardStatus(false));  // it may begin a sequence
  EXPECT_LT(std::chrono::steady_clock::now() - start, 25ms);
  std::this_thread::sleep_for(40ms);
  // The call without a wait settles the lone Esc as the Esc key, but a
  // script's key counts as waiting only once the program waits for it; that
  // wait then returns at once.
  EXPECT_FALSE(platform().keyboardStatus(false));
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform().keyboardStatus(true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 25ms);
  EXPECT_EQ(platform().directConsoleInput(), std::optional<uint8_t>(0x1b));

  type("\x1b");
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform().keyboardStatus(true));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 29ms);
  EXPECT_LT(waited, 1s);
  EXPECT_EQ(platform().directConsoleInput(), std::optional<uint8_t>(0x1b));
}

TEST_F(PosixPipeConsoleTest, TypedCharactersArriveAsShiftJisBytes) {
  type("\xe3\x81\x82\xc3\xa9");  // あ, then é which Shift-JIS lacks
  endKeys();
  ASSERT_TRUE(platform().keyboardStatus(true));
  EXPECT_EQ(platform().directConsoleInput(), std::optional<uint8_t>(0x82));
  EXPECT_EQ(platform().directConsoleInput(), std::optional<uint8_t>(0xa0));
  ASSERT_TRUE(platform().keyboardStatus(true));
  EXPECT_EQ(platform().directConsoleInput(), std::optional<uint8_t>(0));
  EXPECT_FALSE(platform().keyboardStatus(true));
}

TEST_F(PosixPipeConsoleTest, OutputIsConvertedAndWrittenBeforeLookingForKeys) {
  captureOutput();
  platform().fastConsoleOutput("\x82\xa0\x81\xaa");
  platform().directConsoleOutput("\x1b[2J");
  std::string beforeLooking = readCaptured();
  platform().keyboardStatus(false);
  std::string afterLooking = readCaptured();
  endCapture();
  EXPECT_EQ(beforeLooking, "");
  EXPECT_EQ(afterLooking, "あ↑ \x1b[2J\x1b[H");
}

// ---------------------------------------------------------------------------
// A real terminal.

struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  termios settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
};

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The settings that the program runs under.
bool isRaw(const termios& t) {
  return (t.c_lflag & (ECHO | ICANON)) == 0 && (t.c_lflag & ISIG) != 0 &&
         (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0 && (t.c_oflag & OPOST) == 0;
}

// Makes the terminal the child's own: stdin and stdout, and the controlling
// terminal of a new session, so that typed Ctrl+C makes a signal.
void takeTerminal(const Pty& pty) {
  setsid();
  ioctl(pty.slave, TIOCSCTTY, 0);
  dup2(pty.slave, 0);
  dup2(pty.slave, 1);
  close(pty.master);
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

// A child on the terminal: `body` runs with the platform created; the child
// says when it is ready, and the parent's `whileRunning` goes on meanwhile.
struct TerminalRun {
  ChildEnd end;
  std::string shown;  // what reached the terminal
  std::string errors;
  bool rawWhileRunning = false;
};

TerminalRun runOnTerminal(Pty& pty, const std::function<int(Platform&)>& body,
                          const std::function<void(pid_t)>& whileRunning = {},
                          Platform::Terminal mode = Platform::Terminal::take) {
  int ready[2], errors[2];
  if (pipe(ready) != 0 || pipe(errors) != 0) return {};
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    takeTerminal(pty);
    dup2(errors[1], 2);
    close(ready[0]);
    close(errors[0]);
    std::unique_ptr<Platform> p = Platform::create(mode);
    termios t;
    tcgetattr(0, &t);
    writeString(ready[1], isRaw(t) ? "R" : "-");
    close(ready[1]);
    int code = body(*p);
    p.reset();
    _exit(code);
  }
  close(ready[1]);
  close(errors[1]);
  TerminalRun run;
  char state = 0;
  if (read(ready[0], &state, 1) == 1) run.rawWhileRunning = state == 'R';
  close(ready[0]);
  if (whileRunning) whileRunning(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  run.end = childEndOf(status);
  run.shown = drain(pty.master);
  run.errors = drain(errors[0]);
  close(errors[0]);
  return run;
}

// Waits in the child until a key has reached the terminal, without reading
// it.
void awaitTypedKey() {
  pollfd p{0, POLLIN, 0};
  poll(&p, 1, 5000);
}

TEST(PosixTerminalTest, SettingsComeBackOnEveryWayOutAndTypedKeysAreDropped) {
  struct Row {
    const char* way;
    std::function<void(Platform&)> end;
    ChildEnd expected;
  };
  const Row rows[] = {
    {"terminate(0)", [](Platform& p) { p.terminate(0, {}); }, exited(0)},
    {"terminate(255)", [](Platform& p) { p.terminate(255, "x"); }, exited(255)},
    {"terminate(1)", [](Platform& p) { p.terminate(1, {}); }, exited(1)},
    {"destroyed", [](Platform&) {}, exited(7)},
    {"SIGINT", [](Platform&) { raise(SIGINT); }, killedBy(SIGINT)},
    {"SIGTERM", [](Platform&) { raise(SIGTERM); }, killedBy(SIGTERM)},
    {"SIGHUP", [](Platform&) { raise(SIGHUP); }, killedBy(SIGHUP)},
    {"SIGQUIT", [](Platform&) { raise(SIGQUIT); }, killedBy(SIGQUIT)},
    {"SIGILL", [](Platform&) { raise(SIGILL); }, killedBy(SIGILL)},
    {"abort", [](Platform&) { abort(); }, killedBy(SIGABRT)},
#if !defined(__SANITIZE_ADDRESS__)
    // A real fault, on a thread of its own; the sanitizers take a fault
    // for themselves.
    {"a fault on a thread",
     [](Platform&) {
       std::thread([] {
         volatile int* volatile nowhere = nullptr;
         *nowhere = 1;
       }).join();
     },
     killedBy(SIGSEGV)},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios before = pty.settings();
    TerminalRun run = runOnTerminal(
        pty,
        [&](Platform& p) {
          awaitTypedKey();
          row.end(p);
          return 7;
        },
        [&](pid_t) { writeString(pty.master, "typed"); });
    EXPECT_TRUE(run.rawWhileRunning);
    EXPECT_EQ(run.end, row.expected);
    EXPECT_TRUE(sameSettings(pty.settings(), before));
    pollfd p{pty.slave, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "typed keys were left for the shell";
  }
}

TEST(PosixTerminalTest, TypedCtrlCEndsTheRunAsItWouldWithoutUs) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before = pty.settings();
  TerminalRun run = runOnTerminal(
      pty, [](Platform& p) { return p.keyboardStatus(true) ? 1 : 2; },
      [&](pid_t) { writeString(pty.master, "\x03"); });
  EXPECT_EQ(run.end, killedBy(SIGINT));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

TEST(PosixTerminalTest, KeysArriveAsTheProgramKnowsThem) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  TerminalRun run = runOnTerminal(
      pty,
      [](Platform& p) {
        std::string got;
        for (int i = 0; i < 6 && p.keyboardStatus(true); ++i)
          got.push_back(static_cast<char>(*p.directConsoleInput()));
        return got == std::string("\r\x0b\x08y\x1b\0", 6) ? 0 : 1;
      },
      [&](pid_t) { writeString(pty.master, "\r\x1b[A\x7fy\x1b\x1b[15~"); });
  EXPECT_EQ(run.end, exited(0));
}

TEST(PosixTerminalTest, CursorIsLeftOnAFreshLineOnlyWhenItIsNot) {
  struct Row {
    std::string printed;
    std::string diagnostic;
    std::string shown;
    std::string errors;
  };
  const Row rows[] = {
      {"ab", "", "ab\r\n", ""},
      {"ab\r\n", "", "ab\r\n", ""},
      {"", "mondlst: \x82\xa0\x1b", "", "mondlst: あ\u241b\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.printed));
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    TerminalRun run = runOnTerminal(pty, [&](Platform& p) {
      p.fastConsoleOutput(row.printed);
      p.terminate(3, row.diagnostic);
      return 0;
    });
    EXPECT_EQ(run.end, exited(3));
    EXPECT_EQ(run.shown, row.shown);
    EXPECT_EQ(run.errors, row.errors);
  }
}

TEST(PosixTerminalTest, OnlyAProgramThatTakesTheTerminalShowsItsScreenThere) {
  // A window too small for the screen: the notice at the start, and the
  // screen again once the window is large enough; a program that leaves
  // the terminal alone (mondlst-batch) shows neither.
  struct Row {
    Platform::Terminal mode;
    std::string shown;
  } rows[] = {
      {Platform::Terminal::take,
       "\x1b[2J\x1b[H端末を 80×25 以上にして下さい。\r\nPlease make the terminal at least "
       "80×25.\r\n\x1b[2J\x1b[1;1Hab\x1b[1;3H\r\n"},
      // What was printed and no more (the terminal's own output processing
      // makes the LF of the last CR LF a CR LF).
      {Platform::Terminal::leave, "ab\r\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode == Platform::Terminal::take ? "take" : "leave");
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    winsize small{};
    small.ws_col = 60;
    small.ws_row = 20;
    ioctl(pty.master, TIOCSWINSZ, &small);
    TerminalRun run = runOnTerminal(
        pty,
        [&](Platform& p) {
          p.fastConsoleOutput("ab");
          p.keyboardStatus(false);
          winsize large{};
          large.ws_col = 80;
          large.ws_row = 25;
          ioctl(0, TIOCSWINSZ, &large);
          raise(SIGWINCH);
          p.keyboardStatus(false);
          return 0;
        },
        {}, row.mode);
    EXPECT_EQ(run.end, exited(0));
    EXPECT_EQ(run.shown, row.shown);
  }
}

TEST(PosixTerminalTest, CtrlZGivesTheTerminalBackUntilTheRunResumes) {
  // A Ctrl+Z stop needs a process group whose parent is in the same session
  // (otherwise the group is orphaned and the kernel discards SIGTSTP), so
  // the program runs in a grandchild under a session leader that reports
  // when it stops.
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before = pty.settings();
  int report[2], resume[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(resume), 0);
  std::fflush(stdout);
  pid_t leader = fork();
  if (leader == 0) {
    takeTerminal(pty);
    close(report[0]);
    close(resume[1]);
    int go[2];
    if (pipe(go) != 0) _exit(80);
    pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      char c;
      if (read(go[0], &c, 1) != 1) _exit(81);  // until in the foreground
      std::unique_ptr<Platform> p = Platform::create();
      writeString(report[1], "R");
      if (!p->keyboardStatus(true)) _exit(82);  // Ctrl+Z stops us in here
      termios t;
      tcgetattr(0, &t);
      p->terminate(isRaw(t) ? 0 : 83, {});
    }
    setpgid(program, program);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, program);
    writeString(go[1], "g");
    int status = 0;
    waitpid(program, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) _exit(84);
    writeString(report[1], "S");
    char c;
    if (read(resume[0], &c, 1) != 1) _exit(85);
    kill(program, SIGCONT);
    waitpid(program, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 86);
  }
  close(report[1]);
  close(resume[0]);
  char c = 0;
  ASSERT_EQ(read(report[0], &c, 1), 1);
  ASSERT_EQ(c, 'R');
  EXPECT_TRUE(isRaw(pty.settings()));
  writeString(pty.master, "\x1a");
  ASSERT_EQ(read(report[0], &c, 1), 1);
  ASSERT_EQ(c, 'S');
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  // Once resumed, the program sets up the terminal again and waits for a key.
  writeString(resume[1], "c");
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!isRaw(pty.settings()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(isRaw(pty.settings()));
  writeString(pty.master, "y");
  int status = 0;
  waitpid(leader, &status, 0);
  EXPECT_EQ(childEndOf(status), exited(0));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  close(report[0]);
  close(resume[1]);
}

}  // namespace
}  // namespace mondlst
