#include "terminal_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "process_view.h"
#include "programs.h"

extern char** environ;

namespace mondlst::e2e {

namespace {

using Clock = std::chrono::steady_clock;

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// libvterm marks the second cell of a wide character with this.
constexpr uint32_t kWideTailMark = 0xFFFFFFFF;

// The child's locale and terminal type are the harness's, not whatever the
// test runner happens to carry.
std::vector<std::string> childEnvironment(const std::optional<std::string>& term) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v(*e);
    if (v.starts_with("LANG=") || v.starts_with("LC_") || v.starts_with("TERM=") ||
        v.starts_with("COLUMNS=") || v.starts_with("LINES=")) {
      continue;
    }
    env.emplace_back(v);
  }
  env.emplace_back("LANG=C.UTF-8");
  if (term) env.emplace_back("TERM=" + *term);
  return env;
}

struct FlagName {
  tcflag_t bit;
  const char* name;
};

void describeFlags(std::ostream& os, const char* field, tcflag_t before, tcflag_t after,
                   std::initializer_list<FlagName> names) {
  if (before == after) return;
  os << "\n  " << field << ": 0" << std::oct << before << " before, 0" << after << " after"
     << std::dec;
  for (const FlagName& f : names) {
    if ((before & f.bit) != (after & f.bit)) {
      os << (after & f.bit ? " +" : " -") << f.name;
    }
  }
}

// The shell of a run: starts the program as a job in the foreground, gives
// the harness its process id, does what the harness asks ('f': fg; 'k' and
// a signal number: kill %1), reports a stop with 'S' after taking the
// terminal back, and ends as the job ended.
[[noreturn]] void runShell(char** argv, char** envp, const char* outputTo, const char* inputFrom,
                           int control, int reports) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // The shell gives the terminal to its jobs and takes it back, also from
  // the background.
  signal(SIGTTOU, SIG_IGN);
  int go[2];
  if (pipe(go) != 0) _exit(126);
  pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    close(go[1]);
    setpgid(0, 0);
    signal(SIGTTOU, SIG_DFL);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(126);  // until it has the terminal
    if (outputTo != nullptr) {
      int out = open(outputTo, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (out < 0 || dup2(out, 1) != 1) _exit(126);
    }
    if (inputFrom != nullptr && std::strcmp(inputFrom, "closed") == 0) {
      close(0);
    } else if (inputFrom != nullptr) {
      int in = open(inputFrom, O_RDONLY | O_CLOEXEC);
      if (in < 0 || dup2(in, 0) != 0) _exit(126);
    }
    execve(argv[0], argv, envp);
    static const char msg[] = "e2e harness: cannot start the program\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  close(go[0]);
  setpgid(job, job);
  tcsetpgrp(0, job);
  (void)!write(go[1], "g", 1);
  close(go[1]);
  (void)!write(reports, &job, sizeof job);
  for (;;) {
    int status = 0;
    pid_t got = waitpid(job, &status, WUNTRACED | WNOHANG);
    if (got == job && WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      (void)!write(reports, "S", 1);
    } else if (got == job && WIFEXITED(status)) {
      _exit(WEXITSTATUS(status));
    } else if (got == job && WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      sigset_t all;
      sigfillset(&all);
      sigprocmask(SIG_UNBLOCK, &all, nullptr);
      raise(WTERMSIG(status));
      _exit(128 + WTERMSIG(status));
    } else if (got < 0 && errno != EINTR) {
      _exit(125);
    }
    pollfd p{control, POLLIN, 0};
    if (poll(&p, 1, 2) <= 0) continue;
    char command[2];
    if (read(control, command, 1) != 1) continue;
    if (command[0] == 'f') {
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
    } else if (command[0] == 'k' && read(control, command + 1, 1) == 1) {
      kill(-job, command[1]);
      kill(-job, SIGCONT);
    }
  }
}

// Whether the descriptors that a poll of `pid` at `fds` waits on take in
// its input, read from the process's memory.
bool pollsInput(pid_t pid, uint64_t fds, uint64_t count) {
  if (count == 0 || count > 64) return false;
  std::vector<pollfd> set(count);
  std::string memory = "/proc/" + std::to_string(pid) + "/mem";
  int fd = open(memory.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t bytes = count * sizeof(pollfd);
  bool read = pread(fd, set.data(), bytes, static_cast<off_t>(fds)) == static_cast<ssize_t>(bytes);
  close(fd);
  if (!read) return false;
  for (const pollfd& p : set) {
    if (p.fd == 0 && (p.events & POLLIN) != 0) return true;
  }
  return false;
}

// Whether `pid` sleeps waiting for a key with no time limit: in a poll of
// its input without a timeout, or in a read of it.
bool waitsForAKey(pid_t pid) {
  for (const BlockedCall& call : blockedCalls(pid)) {
#if defined(SYS_poll)
    if (call.number == SYS_poll && static_cast<int32_t>(call.args[2]) < 0 &&
        pollsInput(pid, call.args[0], call.args[1])) {
      return true;
    }
#endif
    if (call.number == SYS_ppoll && call.args[2] == 0 &&
        pollsInput(pid, call.args[0], call.args[1])) {
      return true;
    }
    if (call.number == SYS_read && call.args[0] == 0) return true;
  }
  return false;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mondlst-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::ostream& operator<<(std::ostream& os, const ExitResult& r) {
  switch (r.kind) {
    case ExitResult::Kind::Exited: return os << "exited with status " << r.value;
    case ExitResult::Kind::Signaled:
      return os << "killed by signal " << r.value << " (" << strsignal(r.value) << ")";
    case ExitResult::Kind::StillRunning: return os << "still running at the deadline";
  }
  return os;
}

std::ostream& operator<<(std::ostream& os, const CursorPos& p) {
  return os << "(row " << p.row << ", col " << p.col << ")";
}

Terminal::Terminal(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                   const Launch& launch) {
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = kCols;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  // Read from the slave before the program can touch it: this is the
  // terminal as the user had it.
  tcgetattr(slave, &original_);
  char slaveName[128];
  if (ptsname_r(master_, slaveName, sizeof slaveName) == 0) slaveName_ = slaveName;
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  // Everything the child needs is built before the fork.
  std::string program = programPath();
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = childEnvironment(launch.term);
  const char* outputTo = launch.outputTo.empty() ? nullptr : launch.outputTo.c_str();
  const char* inputFrom = launch.inputFrom.empty() ? nullptr : launch.inputFrom.c_str();
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string dir = workDir.string();

  vt_ = vterm_new(kRows, kCols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Terminal::onTerminalOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  int control[2], reports[2];
  if (pipe2(control, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  pid_ = fork();
  if (pid_ < 0) {
    int err = errno;
    close(slave);
    throw std::runtime_error(std::string("fork: ") + std::strerror(err));
  }
  if (pid_ == 0) {
    // The shell: it leads a session with the slave as its controlling
    // terminal, so that the terminal's signals reach the job.
    close(master_);
    close(control[1]);
    close(reports[0]);
    if (login_tty(slave) != 0) _exit(126);
    if (chdir(dir.c_str()) != 0) {
      static const char msg[] = "e2e harness: cannot enter the working directory\n";
      (void)!write(2, msg, sizeof msg - 1);
      _exit(126);
    }
    runShell(argv.data(), envp.data(), outputTo, inputFrom, control[0], reports[1]);
  }
  close(slave);
  close(control[0]);
  close(reports[1]);
  control_ = control[1];
  reports_ = reports[0];
  if (read(reports_, &program_, sizeof program_) != sizeof program_) program_ = -1;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
  if (!reaped_ && pid_ > 0) {
    if (program_ > 0) kill(program_, SIGKILL);
    kill(pid_, SIGKILL);
    tryReap(true);
  }
  if (control_ >= 0) close(control_);
  if (reports_ >= 0) close(reports_);
  if (master_ >= 0) close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void Terminal::onTerminalOutput(const char* s, size_t len, void* self) {
  // Answers to the program's queries go back as the terminal would send them.
  // This runs inside the emulator's input, so it must not read (and feed the
  // emulator) again: a full pty drops the answer instead.
  int fd = static_cast<Terminal*>(self)->master_;
  while (len > 0) {
    ssize_t put = write(fd, s, len);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    s += put;
    len -= static_cast<size_t>(put);
  }
}

void Terminal::feed(const char* bytes, size_t n) {
  transcript_.append(bytes, n);
  vterm_input_write(vt_, bytes, n);
}

bool Terminal::pump(Clock::time_point deadline) {
  if (hangup_) return false;
  auto now = Clock::now();
  auto wait = std::chrono::duration_cast<Duration>(deadline - now);
  if (wait < 0ms) wait = 0ms;
  // Short slices keep the caller's deadline honest.
  if (wait > 50ms) wait = 50ms;
  pollfd p{master_, POLLIN, 0};
  int ready = poll(&p, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return false;
  if (p.revents & POLLIN) {
    char buf[4096];
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
      feed(buf, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    hangup_ = true;  // EIO: every slave descriptor is closed
    return false;
  }
  if (p.revents & (POLLHUP | POLLERR)) hangup_ = true;
  return false;
}

void Terminal::writeAll(std::string_view bytes) {
  auto deadline = Clock::now() + kDefaultTimeout;
  while (!bytes.empty()) {
    ssize_t put = write(master_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the program took no input for " << kDefaultTimeout.count() << " ms";
        return;
      }
      // The program may be blocked on its own output; take it.
      if (!pump(Clock::now() + 10ms)) std::this_thread::sleep_for(1ms);
      continue;
    }
    return;  // the terminal is gone; the waits that follow will say so
  }
}

void Terminal::send(std::string_view bytes) { writeAll(bytes); }

bool Terminal::waitUntil(const std::function<bool()>& done, Duration timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (hangup_ || Clock::now() >= deadline) return false;
    pump(deadline);
  }
}

bool Terminal::waitForText(std::string_view text, Duration timeout) {
  return waitUntil(
      [&] {
        for (int r = 0; r < rows_; ++r) {
          if (columnOf(r, text) >= 0) return true;
        }
        return false;
      },
      timeout);
}

void Terminal::takeOutput() {
  // A poll of the pty first moves in what is still on its way, so that
  // everything written before this call is read.
  while (pump(Clock::now())) {
  }
}

bool Terminal::waitForState(const std::function<bool()>& reached, Duration timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (reached()) {
      takeOutput();
      return true;
    }
    if (reaped_ || hangup_) return false;
    if (Clock::now() >= deadline) {
      // A state that was never seen for want of the access to see it would
      // look like a program that hangs.
      std::string calls = "/proc/" + std::to_string(program_) + "/syscall";
      int fd = open(calls.c_str(), O_RDONLY | O_CLOEXEC);
      char byte;
      if (fd < 0 || read(fd, &byte, 1) != 1) {
        ADD_FAILURE() << "the harness cannot read " << calls << " (" << std::strerror(errno)
                      << "): it needs the access a debugger has to its own children";
      }
      if (fd >= 0) close(fd);
      return false;
    }
    // The output is taken meanwhile, so that the program never waits on it.
    pump(std::min(deadline, Clock::now() + 2ms));
  }
}

bool Terminal::inputTaken() const {
  int fd = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // As for the output: a poll first moves in what the harness has written
  // and the terminal not yet passed on, so that none of it is missed.
  pollfd p{fd, POLLIN, 0};
  int ready = poll(&p, 1, 0);
  close(fd);
  return ready == 0;
}

bool Terminal::waitForKeyWait(Duration timeout) {
  // The input is looked at first: once it is all read, a wait for a key
  // seen afterwards is one that came after every key was dealt with.
  return waitForState([&] { return inputTaken() && waitsForAKey(program_); }, timeout);
}

bool Terminal::waitForReadOf(const std::filesystem::path& file, Duration timeout) {
  return waitForState([&] { return sleepsInReadOf(program_, file); }, timeout);
}

namespace {

VTermScreenCell cellOf(VTermScreen* screen, int r, int c) {
  VTermScreenCell cell{};
  VTermPos pos{r, c};
  vterm_screen_get_cell(screen, pos, &cell);
  return cell;
}

std::string textOf(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    appendUtf8(out, cell.chars[i]);
  }
  return out;
}

}  // namespace

bool Terminal::isWideTail(int r, int c) const {
  if (r < 0 || r >= rows_ || c <= 0 || c >= cols_) return false;
  if (cellOf(screen_, r, c).chars[0] == kWideTailMark) return true;
  return cellOf(screen_, r, c - 1).width == 2;
}

std::string Terminal::cellAt(int r, int c) const {
  if (r < 0 || r >= rows_ || c < 0 || c >= cols_) return {};
  if (isWideTail(r, c)) --c;
  return textOf(cellOf(screen_, r, c));
}

std::string Terminal::row(int r) const {
  std::string out;
  if (r < 0 || r >= rows_) return out;
  for (int c = 0; c < cols_; ++c) {
    if (!isWideTail(r, c)) out += textOf(cellOf(screen_, r, c));
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int Terminal::columnOf(int r, std::string_view text) const {
  if (r < 0 || r >= rows_ || text.empty()) return -1;
  std::string line;
  std::vector<int> columnAt;  // of each byte of `line`
  for (int c = 0; c < cols_; ++c) {
    if (isWideTail(r, c)) continue;
    std::string t = textOf(cellOf(screen_, r, c));
    line += t;
    columnAt.insert(columnAt.end(), t.size(), c);
  }
  for (size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
    // Only a match that begins a cell counts.
    if (at == 0 || columnAt[at - 1] != columnAt[at]) return columnAt[at];
  }
  return -1;
}

CursorPos Terminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

std::string Terminal::screenDump() const {
  std::ostringstream os;
  os << "screen, cursor at " << cursor() << ":\n";
  for (int r = 0; r < rows_; ++r) {
    os << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  }
  return os.str();
}

bool Terminal::tryReap(bool block) {
  if (reaped_) return true;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  reaped_ = true;
  if (got < 0) {
    result_ = {};
  } else if (WIFEXITED(status)) {
    result_ = ExitResult::exited(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    result_ = ExitResult::signaled(WTERMSIG(status));
  }
  return true;
}

ExitResult Terminal::waitForExit(Duration timeout) {
  if (reaped_) return result_;
  auto deadline = Clock::now() + timeout;
  while (!tryReap(false)) {
    if (Clock::now() >= deadline) {
      if (program_ > 0) kill(program_, SIGKILL);
      kill(pid_, SIGKILL);
      tryReap(true);
      result_ = {};
      return result_;
    }
    // Output keeps flowing while we wait, so the program never blocks on it.
    if (!pump(std::min(deadline, Clock::now() + 10ms)) && hangup_) {
      std::this_thread::sleep_for(2ms);
    }
  }
  // What the program wrote last may still be on its way; it has all been
  // read once the terminal hangs up, which it does when the shell and the
  // job, the last to hold it open, are gone.
  waitUntil([&] { return hangup_; }, 1000ms);
  return result_;
}

void Terminal::sendSignal(int sig) {
  if (!reaped_ && program_ > 0) kill(program_, sig);
}

bool Terminal::suspend(Duration timeout) {
  send("\x1a");
  return waitForStop(timeout);
}

bool Terminal::stopBy(int sig, Duration timeout) {
  sendSignal(sig);
  return waitForStop(timeout);
}

void Terminal::shellSetsItsSettings() {
  // On Linux the master side sets the slave's settings.
  tcsetattr(master_, TCSANOW, &original_);
}

bool Terminal::waitForStop(Duration timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd p{reports_, POLLIN, 0};
    if (poll(&p, 1, 0) == 1) {
      char report = 0;
      return read(reports_, &report, 1) == 1 && report == 'S';
    }
    // What the program writes on its way to the stop is read meanwhile.
    if (!pump(std::min(deadline, Clock::now() + 5ms))) std::this_thread::sleep_for(1ms);
  }
  return false;
}

void Terminal::foreground() { (void)!write(control_, "f", 1); }

void Terminal::signalJob(int sig) {
  const char command[] = {'k', static_cast<char>(sig)};
  (void)!write(control_, command, sizeof command);
}

void Terminal::shellWrites(std::string_view text) {
  // Straight to the emulator: the transcript holds the program's bytes only.
  vterm_input_write(vt_, "\x1b[2J\x1b[H", 7);
  vterm_input_write(vt_, text.data(), text.size());
}

void Terminal::resize(int cols, int rows) {
  vterm_set_size(vt_, rows, cols);
  rows_ = rows;
  cols_ = cols;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

termios Terminal::currentSettings() const {
  termios t{};
  // On Linux the master side reports the slave's settings, also after the
  // program has closed it.
  tcgetattr(master_, &t);
  return t;
}

::testing::AssertionResult Terminal::settingsRestored() const {
  termios now = currentSettings();
  std::ostringstream diff;
  describeFlags(diff, "c_lflag", original_.c_lflag, now.c_lflag,
                {{ECHO, "ECHO"},
                 {ECHOE, "ECHOE"},
                 {ECHOK, "ECHOK"},
                 {ECHONL, "ECHONL"},
                 {ECHOCTL, "ECHOCTL"},
                 {ECHOKE, "ECHOKE"},
                 {ICANON, "ICANON"},
                 {ISIG, "ISIG"},
                 {IEXTEN, "IEXTEN"},
                 {NOFLSH, "NOFLSH"},
                 {TOSTOP, "TOSTOP"}});
  describeFlags(diff, "c_iflag", original_.c_iflag, now.c_iflag,
                {{BRKINT, "BRKINT"},
                 {ICRNL, "ICRNL"},
                 {INLCR, "INLCR"},
                 {IGNCR, "IGNCR"},
                 {INPCK, "INPCK"},
                 {ISTRIP, "ISTRIP"},
                 {IXON, "IXON"},
                 {IXOFF, "IXOFF"},
                 {IXANY, "IXANY"},
                 {IMAXBEL, "IMAXBEL"},
                 {IUTF8, "IUTF8"}});
  describeFlags(diff, "c_oflag", original_.c_oflag, now.c_oflag,
                {{OPOST, "OPOST"}, {ONLCR, "ONLCR"}, {OCRNL, "OCRNL"}, {ONLRET, "ONLRET"}});
  describeFlags(
      diff, "c_cflag", original_.c_cflag, now.c_cflag,
      {{CS8, "CS8"}, {CREAD, "CREAD"}, {PARENB, "PARENB"}, {HUPCL, "HUPCL"}, {CLOCAL, "CLOCAL"}});
  static const struct {
    int index;
    const char* name;
  } kCc[] = {
      {VINTR, "VINTR"},       {VQUIT, "VQUIT"},     {VERASE, "VERASE"}, {VKILL, "VKILL"},
      {VEOF, "VEOF"},         {VTIME, "VTIME"},     {VMIN, "VMIN"},     {VSTART, "VSTART"},
      {VSTOP, "VSTOP"},       {VSUSP, "VSUSP"},     {VEOL, "VEOL"},     {VREPRINT, "VREPRINT"},
      {VDISCARD, "VDISCARD"}, {VWERASE, "VWERASE"}, {VLNEXT, "VLNEXT"}, {VEOL2, "VEOL2"}};
  for (const auto& cc : kCc) {
    if (original_.c_cc[cc.index] != now.c_cc[cc.index]) {
      diff << "\n  c_cc[" << cc.name << "]: " << int(original_.c_cc[cc.index]) << " before, "
           << int(now.c_cc[cc.index]) << " after";
    }
  }
  if (cfgetispeed(&original_) != cfgetispeed(&now) ||
      cfgetospeed(&original_) != cfgetospeed(&now)) {
    diff << "\n  speed changed";
  }
  if (diff.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the terminal settings differ from those before the run:" << diff.str();
}

}  // namespace mondlst::e2e
