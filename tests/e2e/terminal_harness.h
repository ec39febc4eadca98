// Runs the real program in a pseudo-terminal and reads its screen through a
// terminal emulator, so that the tests see what a user would see: cells,
// wide characters, the cursor, and the terminal settings left behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

struct VTerm;
struct VTermScreen;

namespace mondlst::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

/// Every wait of the harness ends by this deadline unless told otherwise.
inline constexpr Duration kDefaultTimeout = 5000ms;

/// A fresh directory for one run, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// How a run ended.
struct ExitResult {
  enum class Kind { Exited, Signaled, StillRunning };
  Kind kind = Kind::StillRunning;
  int value = 0;  // the exit status, or the signal number

  static ExitResult exited(int status) { return {Kind::Exited, status}; }
  static ExitResult signaled(int sig) { return {Kind::Signaled, sig}; }

  friend bool operator==(const ExitResult&, const ExitResult&) = default;
  friend std::ostream& operator<<(std::ostream& os, const ExitResult& r);
};

/// How a run is started, besides its arguments.
struct Launch {
  /// The program's TERM, or nothing for none at all.
  std::optional<std::string> term = "xterm-256color";
  /// A file that takes the program's standard output instead of the
  /// terminal, or empty for the terminal.
  std::string outputTo;
  /// A file that gives the program's standard input instead of the
  /// terminal, "closed" for none at all, or empty for the terminal.
  std::string inputFrom{};
};

struct CursorPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
  friend std::ostream& operator<<(std::ostream& os, const CursorPos& p);
};

/// One run of the program on an emulated terminal.
///
/// The program runs as a job of a small shell that leads the terminal's
/// session, as under bash: in a process group of its own, in the
/// foreground, stopped by Ctrl+Z (the shell then takes the terminal back)
/// and sent on with `fg` or `kill %1`.
///
/// Cells: `cellAt(row, col)` gives the UTF-8 character that covers the cell,
/// " " for a blank one. A wide character covers two cells, and both report
/// it; `isWideTail` is true for the second of the two, so a caller can tell
/// "フ" at column 7 as the right half of the one that starts at column 6.
class Terminal {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  /// Starts the program in `workDir` on an 80x25 terminal with LANG=C.UTF-8
  /// and, unless `launch` says otherwise, TERM=xterm-256color. `args`
  /// follow the program's name.
  explicit Terminal(const std::filesystem::path& workDir, const std::vector<std::string>& args = {},
                    const Launch& launch = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// Types bytes, all in one write, as a terminal sends a key's sequence.
  void send(std::string_view bytes);

  /// Reads output until `text` is somewhere on the screen.
  bool waitForText(std::string_view text, Duration timeout = kDefaultTimeout);
  /// Reads output until `done` holds; it is asked after every read.
  bool waitUntil(const std::function<bool()>& done, Duration timeout = kDefaultTimeout);
  /// Reads output until the program has read every byte sent to it and
  /// sleeps waiting for the next key, with no key half read (a lone Esc is
  /// one until its time runs out); all it wrote before is then on the
  /// screen. The program has then done all it does with the keys sent so
  /// far, so that a test may go on to check that something did not happen.
  bool waitForKeyWait(Duration timeout = kDefaultTimeout);
  /// Reads output until the program sleeps in a read of `file` (a FIFO that
  /// the test feeds, say); all it wrote before is then on the screen.
  bool waitForReadOf(const std::filesystem::path& file, Duration timeout = kDefaultTimeout);

  /// The row's cells as UTF-8, each wide character once, trailing blanks
  /// dropped.
  std::string row(int r) const;
  std::string cellAt(int r, int c) const;
  bool isWideTail(int r, int c) const;
  /// The column where `text` starts on the row, or -1.
  int columnOf(int r, std::string_view text) const;
  /// All rows, numbered, for failure messages.
  std::string screenDump() const;
  CursorPos cursor() const;

  /// Everything the program has written so far, escape sequences included:
  /// it keeps what the screen has since overwritten.
  const std::string& transcript() const { return transcript_; }

  /// Waits for the program to end and reaps it. On timeout the program is
  /// killed with SIGKILL and StillRunning is returned, so that nothing is
  /// left behind.
  ExitResult waitForExit(Duration timeout = kDefaultTimeout);
  bool exited() const { return reaped_; }
  /// The program's process id, to look at it in /proc.
  pid_t programId() const { return program_; }
  /// Sends `sig` to the program.
  void sendSignal(int sig);
  /// Types Ctrl+Z and waits until the job has stopped and the shell has
  /// the terminal again.
  bool suspend(Duration timeout = kDefaultTimeout);
  /// The same for a stop by `sig` (SIGSTOP, say), which the program cannot
  /// handle.
  bool stopBy(int sig, Duration timeout = kDefaultTimeout);
  /// Sets the terminal's settings back to those before the run, as bash
  /// does when a signal has stopped a job: the job finds them so on `fg`.
  void shellSetsItsSettings();
  /// As `fg`: the job in the foreground again, and SIGCONT.
  void foreground();
  /// As `kill -SIG %1` of a stopped job: `sig`, then SIGCONT, with the
  /// shell keeping the terminal.
  void signalJob(int sig);
  /// Clears the emulator's screen and writes `text` on it, as the shell
  /// does to a terminal that a stopped program has left.
  void shellWrites(std::string_view text);
  /// Changes the window size as a terminal emulator does: the screen first,
  /// then the pty, which tells the program with SIGWINCH.
  void resize(int cols, int rows);

  /// The pty's settings as they are now, and as they were before the program
  /// started.
  termios currentSettings() const;
  const termios& originalSettings() const { return original_; }
  /// Compares the settings now with those before the start, field by field.
  ::testing::AssertionResult settingsRestored() const;

 private:
  // Reads what has arrived, waiting at most until `deadline`; false when
  // nothing came.
  bool pump(std::chrono::steady_clock::time_point deadline);
  // Reads what has arrived, without waiting.
  void takeOutput();
  // As waitUntil, for a state of the program rather than for its output:
  // looked at often, and what it wrote before read once the state holds.
  bool waitForState(const std::function<bool()>& reached, Duration timeout);
  // Whether every byte sent to the program has been read from its terminal.
  bool inputTaken() const;
  // Waits for the shell's report that the job has stopped.
  bool waitForStop(Duration timeout);
  void feed(const char* bytes, size_t n);
  void writeAll(std::string_view bytes);
  bool tryReap(bool block);
  static void onTerminalOutput(const char* s, size_t len, void* self);

  int master_ = -1;
  std::string slaveName_;  // the program's end of the terminal
  pid_t pid_ = -1;         // the shell
  pid_t program_ = -1;     // the job it runs
  int control_ = -1;       // commands to the shell
  int reports_ = -1;       // the shell's reports: 'S' for a stop
  bool reaped_ = false;
  bool hangup_ = false;
  ExitResult result_;
  termios original_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = kRows;
  int cols_ = kCols;
  std::string transcript_;
};

}  // namespace mondlst::e2e
