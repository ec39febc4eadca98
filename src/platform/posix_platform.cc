// The platform over POSIX: the terminal, the keys and the files.
//
// Only the system calls and their glue live here; what the bytes mean is
// decided by the pure pieces (KeyDecoder, LineEditor, Display, path_names).
//
// Escape sequences sent to the terminal, all of them on behalf of the
// screens (Display passes them; nothing else is ever sent):
//   ESC [2J          clear the screen.
//   ESC [H           cursor to row 1, column 1; sent after every ESC [2J,
//                    since today's terminals leave the cursor where it was.
//   ESC [ r ; c H    cursor to row r, column c (1-based); a column past 80
//                    is sent as 80, so frames stay closed on wider terminals.
// Besides those, the echo of typed lines erases cells with BS SP BS, and a
// CR LF puts the cursor on a fresh line at the end if it was left mid-line.
// The terminal's own modes (keypad, alternate screen) are left alone, so
// there is nothing to reset on the way out but the termios settings.
//
// Terminal settings while the program runs (stdin a terminal): no echo, no
// canonical mode, Enter arrives as CR (ICRNL, INLCR, IGNCR cleared), no
// XON/XOFF, no output processing (the program sends CR LF itself), ISIG
// kept so that Ctrl+C, Ctrl+Z and Ctrl+\ stay signals. They are undone on
// every way out: terminate(), the destructor, the signals that end the
// process, and Ctrl+Z, after which they are taken again on resuming.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/line_editor.h"
#include "platform/path_names.h"
#include "platform/platform.h"

namespace mondlst {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kErrors = 2;

// Output is written when this much is held, and before every wait for keys.
constexpr size_t kOutputFlushSize = 64 * 1024;
// Files are read in blocks of this size, however little the program asks.
constexpr size_t kReadBlockSize = 64 * 1024;
// Created files are written in blocks of this size, and the rest at closing:
// each write costs the file system something besides its bytes, and a 31 MB
// list took 3 to 4 ms less of the processor in blocks of 512 KB than of
// 64 KB.
constexpr size_t kWriteBlockSize = 512 * 1024;
// The size of the program's reads and writes, which go the shortest way.
constexpr size_t kProgramBlock = 128;

// ---------------------------------------------------------------------------
// What the signal handlers see. Plain static storage, written before it is
// published, so that a handler needs no lock and no allocation.

// The undo steps, in the order in which the settings were changed.
enum Step : sig_atomic_t { kSignalActions = 1, kTerminalMode = 2 };
constexpr sig_atomic_t kMostSteps = 4;
volatile sig_atomic_t g_steps[kMostSteps];
volatile sig_atomic_t g_stepCount = 0;

termios g_savedTerminal;  // as the terminal was before anything changed
termios g_rawTerminal;

volatile sig_atomic_t g_outputIsTerminal = 0;
// The cursor was left mid-line by the output written so far.
volatile sig_atomic_t g_midLine = 0;

// The signals that end the process by default, and the ones of a fault.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
                                  SIGTRAP, SIGSYS};
struct sigaction g_previousActions[NSIG];
volatile sig_atomic_t g_installed[NSIG];
volatile sig_atomic_t g_handleSuspend = 0;

// The temporary files of created files not yet closed, by name.
constexpr size_t kMostUnclosed = 64;
std::atomic<char*> g_tempNames[kMostUnclosed];
static_assert(std::atomic<char*>::is_always_lock_free);

bool g_platformLives = false;

void pushStep(Step step) {
  if (g_stepCount >= kMostSteps) return;
  g_steps[g_stepCount] = step;
  g_stepCount = g_stepCount + 1;
}

void restoreSignalActions() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) {
      sigaction(sig, &g_previousActions[sig], nullptr);
      g_installed[sig] = 0;
    }
  }
}

// Undoes every recorded change, the latest first. Safe in a signal handler.
void undoSteps() {
  while (g_stepCount > 0) {
    sig_atomic_t i = g_stepCount - 1;
    Step step = static_cast<Step>(g_steps[i]);
    g_stepCount = i;
    switch (step) {
      case kTerminalMode:
        // TCSAFLUSH drops the keys typed at the last screen, which would
        // otherwise land in the shell.
        tcsetattr(kInput, TCSAFLUSH, &g_savedTerminal);
        break;
      case kSignalActions:
        restoreSignalActions();
        break;
    }
  }
}

void unlinkTempFiles() {
  for (auto& slot : g_tempNames) {
    if (char* name = slot.load()) unlink(name);
  }
}

// Writes all `size` bytes; returns 0, or the error number of the write that
// failed (ENOSPC for one that stored nothing and named none). Safe in a
// signal handler.
int writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return n < 0 ? errno : ENOSPC;
    }
  }
  return 0;
}

void leaveTerminal() {
  if (g_outputIsTerminal && g_midLine) writeAll(kOutput, "\r\n", 2);
  undoSteps();
}

void installSignalActions();
void enterRawMode();

void handleSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (sig == SIGTSTP) {
    // Stop with the terminal as the shell left it; on SIGCONT the stop ends
    // here and the terminal is taken again.
    undoSteps();
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigset_t before;
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    installSignalActions();
    enterRawMode();
    errno = savedErrno;
    return;
  }
  leaveTerminal();
  unlinkTempFiles();
  // The previous action (the default one) is back. A fault of the program
  // itself recurs on return and meets it there, with its own siginfo;
  // anything else is raised again, to arrive once the handler returns.
  bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) &&
               info != nullptr && info->si_code > 0;
  if (!fault) raise(sig);
  errno = savedErrno;
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

void installOne(int sig) {
  struct sigaction previous;
  if (sigaction(sig, nullptr, &previous) != 0) return;
  // A signal ignored by whoever started us (nohup, a background job)
  // stays ignored.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = handleSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  action.sa_mask = handledSignals();
  g_previousActions[sig] = previous;
  g_installed[sig] = 1;
  sigaction(sig, &action, nullptr);
}

void installSignalActions() {
  pushStep(kSignalActions);
  for (int sig : kEndingSignals) installOne(sig);
  if (g_handleSuspend) installOne(SIGTSTP);
}

void enterRawMode() {
  pushStep(kTerminalMode);
  tcsetattr(kInput, TCSADRAIN, &g_rawTerminal);
}

// Keeps the signals of the handlers off while the temporary files change
// hands, so that a handler never unlinks a name that is being renamed.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set = handledSignals();
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

int claimTempSlot(const std::string& name) {
  for (size_t i = 0; i < kMostUnclosed; ++i) {
    if (g_tempNames[i].load() == nullptr) {
      g_tempNames[i].store(strdup(name.c_str()));
      return static_cast<int>(i);
    }
  }
  return -1;
}

void releaseTempSlot(int slot) {
  if (slot >= 0) std::free(g_tempNames[slot].exchange(nullptr));
}

TerminalEncoding localeEncoding() {
  // The locale is read once and put back, so that nothing else in the
  // program runs under it.
  const char* current = setlocale(LC_CTYPE, nullptr);
  std::string before = current != nullptr ? current : "C";
  TerminalEncoding encoding = TerminalEncoding::utf8;
  if (setlocale(LC_CTYPE, "") != nullptr) encoding = terminalEncodingOf(nl_langinfo(CODESET));
  setlocale(LC_CTYPE, before.c_str());
  return encoding;
}

// ---------------------------------------------------------------------------
// Names in the file tree.

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Finds `name` in `dir` ("" for the current directory) whatever the case of
// its ASCII letters. Returns 0 and the entry's own spelling, or an errno.
int lookUp(const std::string& dir, const std::string& name, std::string* found) {
  if (name == "." || name == "..") {
    *found = name;
    return 0;
  }
  struct stat st;
  if (lstat(joinPath(dir, name).c_str(), &st) == 0) {
    *found = name;
    return 0;
  }
  if (errno != ENOENT) return errno;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno;
  std::vector<std::string> variants;
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(d);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (paths::sameIgnoringAsciiCase(entry->d_name, name)) variants.emplace_back(entry->d_name);
  }
  closedir(d);
  if (error != 0) return error;
  std::optional<std::string> pick = paths::pickEntry(name, variants);
  if (!pick) return ENOENT;
  *found = *pick;
  return 0;
}

// Walks the first `count` components of `path`; returns 0 and the path as
// the file tree spells it, or an errno.
int walk(const paths::PathName& path, size_t count, std::string* resolved) {
  std::string dir = path.fromRoot ? "/" : "";
  for (size_t i = 0; i < count; ++i) {
    std::string found;
    if (int error = lookUp(dir, path.components[i], &found)) return error;
    dir = joinPath(dir, found);
  }
  *resolved = dir;
  return 0;
}

// The error of a system call, as the platform reports it.
FileError errorOf(int error) {
  bool missing = error == ENOENT || error == ENOTDIR;
  return {missing ? FileError::Kind::notFound : FileError::Kind::other, strerror(error)};
}

bool fail(FileError* err, int error) {
  *err = errorOf(error);
  return false;
}

// ---------------------------------------------------------------------------

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(bool takeTerminal);
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  void fastConsoleOutput(std::string_view bytes) override;
  void directConsoleOutput(std::string_view bytes) override;
  bool keyboardStatus(bool wait) override { return pumpKeys(wait); }
  std::optional<uint8_t> directConsoleInput() override;
  long bufferedKeyboardInput(char* buffer, size_t capacity) override;
  bool openFile(std::string_view name, FileHandle* handle, FileError* err) override;
  bool createFile(std::string_view name, FileHandle* handle, FileError* err) override;
  long readFile(FileHandle handle, char* buffer, size_t count, FileError* err) override;
  long peekFile(FileHandle handle, char* into, size_t count, FileError* err) override;
  void takeFile(FileHandle handle, size_t count) override;
  bool writeFile(FileHandle handle, const char* buffer, size_t count,
                 FileError* err) override;
  bool closeFile(FileHandle handle, FileError* err) override;
  [[noreturn]] void terminate(int status, std::string_view diagnostic) override;

 private:
  struct OpenFile {
    bool created = false;
    // Reading: a block of the file and the part of it not yet handed out,
    // and the last peek, whose bytes may be in the block or in the
    // reader's own room.
    std::vector<char> block;
    size_t blockStart = 0, blockEnd = 0;
    const char* peekedInto = nullptr;
    size_t peeked = 0;
    bool peekedHeld = false;
    // Created: where it goes on closing, and where it is until then.
    std::string target;
    std::string tempName;
    int slot = -1;
    FileError failure;  // a write failed: the file is discarded
    // Written blocks not yet handed to the system: the first pendingCount
    // bytes of pending.
    std::vector<char> pending;
    size_t pendingCount = 0;
  };

  void flushOutput();
  bool pumpKeys(bool wait);
  void readKeys();
  void passTime();
  void collectKeys();
  void endInput();
  void dropSkippedLineFeed();
  void discardCreated(OpenFile& file);
  void releaseFiles();
  [[gnu::noinline]] long readBlocks(FileHandle handle, char* buffer, size_t count,
                                    FileError* err);
  long readWhole(FileHandle handle, char* into, size_t count, FileError* err);
  OpenFile* openForReading(FileHandle handle, FileError* err);  // or null, with *err set
  [[gnu::noinline]] bool writeBlocks(FileHandle handle, const char* buffer, size_t count,
                                     FileError* err);
  bool writePending(FileHandle handle, OpenFile& file, FileError* err);
  bool failWrite(OpenFile& file, int error, FileError* err);
  std::string tempNameBeside(const std::string& target);

  TerminalEncoding encoding_;
  bool terminal_ = false;
  Display display_;
  std::string output_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> keys_;
  size_t frontTaken_ = 0;  // bytes of keys_.front() given out already
  std::chrono::steady_clock::time_point timeMark_;
  bool inputEnded_ = false;
  bool skipLineFeed_ = false;
  std::string lastLine_;
  std::map<FileHandle, OpenFile> files_;
  // The files of the last read and of the last write: the program moves a
  // file in small blocks, mostly one being read while one is written, so
  // the look-up is mostly one of these.
  struct Recent {
    FileHandle handle = -1;
    OpenFile* file = nullptr;
  };
  Recent recentRead_, recentWrite_;
  OpenFile* findFile(FileHandle handle, Recent& recent) {
    if (handle == recent.handle && recent.file != nullptr) return recent.file;
    auto it = files_.find(handle);
    if (it == files_.end()) return nullptr;
    recent = {handle, &it->second};
    return recent.file;
  }
  void forgetRecentFile() { recentRead_ = recentWrite_ = Recent{}; }
  std::minstd_rand random_;
};

PosixPlatform::PosixPlatform(bool takeTerminal)
    : encoding_(localeEncoding()),
      display_(encoding_),
      decoder_(encoding_),
      timeMark_(std::chrono::steady_clock::now()),
      random_(std::random_device()()) {
  if (g_platformLives) throw std::logic_error("a POSIX platform exists already");
  g_platformLives = true;
  g_outputIsTerminal = isatty(kOutput);
  g_midLine = 0;
  // The settings are saved once, before anything changes.
  terminal_ = takeTerminal && isatty(kInput) && tcgetattr(kInput, &g_savedTerminal) == 0;
  if (terminal_) {
    g_rawTerminal = g_savedTerminal;
    g_rawTerminal.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    g_rawTerminal.c_oflag &= ~OPOST;
    // IEXTEN off too, so that Ctrl+V and Ctrl+O arrive as keys.
    g_rawTerminal.c_lflag &= ~(ECHO | ICANON | IEXTEN);
    g_rawTerminal.c_cc[VMIN] = 1;
    g_rawTerminal.c_cc[VTIME] = 0;
  }
  g_handleSuspend = terminal_;
  {
    SignalsHeld held;
    installSignalActions();
    if (terminal_) enterRawMode();
  }
  if (terminal_) {
    termios now;
    if (tcgetattr(kInput, &now) != 0 || (now.c_lflag & (ECHO | ICANON)) != 0) {
      int error = errno;
      undoSteps();
      g_platformLives = false;
      throw std::runtime_error(std::string("cannot set up the terminal: ") + strerror(error));
    }
  }
}

PosixPlatform::~PosixPlatform() {
  flushOutput();
  {
    SignalsHeld held;
    leaveTerminal();
  }
  releaseFiles();
  g_platformLives = false;
}

void PosixPlatform::releaseFiles() {
  // A created file that was never closed is given up; the threads of every
  // file stop and are joined before its descriptor goes.
  for (auto& [handle, file] : files_) {
    if (file.created) discardCreated(file);
    close(handle);
  }
  files_.clear();
  forgetRecentFile();
}

// --- Console output --------------------------------------------------------

void PosixPlatform::fastConsoleOutput(std::string_view bytes) {
  display_.text(bytes, output_);
  if (output_.size() >= kOutputFlushSize) flushOutput();
}

void PosixPlatform::directConsoleOutput(std::string_view bytes) {
  display_.direct(bytes, output_);
  if (output_.size() >= kOutputFlushSize) flushOutput();
}

void PosixPlatform::flushOutput() {
  if (!output_.empty()) writeAll(kOutput, output_.data(), output_.size());
  output_.clear();
  g_midLine = !display_.atLineStart();
}

// --- Keys ------------------------------------------------------------------

bool PosixPlatform::pumpKeys(bool wait) {
  flushOutput();
  // Without `wait`, one look at the input and no more.
  for (bool first = true;; first = false) {
    dropSkippedLineFeed();
    if (!keys_.empty()) return true;
    if (inputEnded_ || (!wait && !first)) return false;
    int timeoutMs = -1;
    if (!wait) {
      timeoutMs = 0;
    } else if (decoder_.holding()) {
      timeoutMs = static_cast<int>(decoder_.timeLeft().count());
    }
    pollfd p{kInput, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      endInput();
    } else if (ready == 0) {
      passTime();
    } else {
      readKeys();
      passTime();
    }
  }
}

void PosixPlatform::readKeys() {
  char bytes[4096];
  ssize_t n = read(kInput, bytes, sizeof bytes);
  if (n > 0) {
    for (ssize_t i = 0; i < n; ++i) decoder_.add(static_cast<uint8_t>(bytes[i]));
    timeMark_ = std::chrono::steady_clock::now();
    collectKeys();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // End of a pipe, or EIO from a terminal that has hung up.
    endInput();
  }
}

void PosixPlatform::passTime() {
  if (!decoder_.holding()) return;
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - timeMark_);
  // The mark moves by whole milliseconds only, so no time is lost to
  // rounding.
  timeMark_ += elapsed;
  decoder_.timeout(elapsed);
  collectKeys();
}

void PosixPlatform::collectKeys() {
  while (std::optional<KeyEvent> key = decoder_.take()) keys_.push_back(std::move(*key));
}

void PosixPlatform::endInput() {
  decoder_.end();
  collectKeys();
  inputEnded_ = true;
}

void PosixPlatform::dropSkippedLineFeed() {
  if (!skipLineFeed_ || keys_.empty()) return;
  skipLineFeed_ = false;
  if (keys_.front().key == Key::control && keys_.front().bytes == "\n") keys_.pop_front();
}

std::optional<uint8_t> PosixPlatform::directConsoleInput() {
  if (!pumpKeys(false)) return std::nullopt;
  const KeyEvent& key = keys_.front();
  auto b = static_cast<uint8_t>(key.bytes[frontTaken_++]);
  if (frontTaken_ == key.bytes.size()) {
    keys_.pop_front();
    frontTaken_ = 0;
  }
  return b;
}

long PosixPlatform::bufferedKeyboardInput(char* buffer, size_t capacity) {
  LineEditor editor(capacity, lastLine_, !terminal_);
  for (;;) {
    if (!pumpKeys(true)) return -1;
    KeyEvent key = std::move(keys_.front());
    keys_.pop_front();
    // Half a character taken by direct input cannot be typed into a line.
    bool partial = frontTaken_ > 0;
    frontTaken_ = 0;
    if (partial) continue;
    bool done = editor.feed(key);
    display_.text(editor.takeEcho(), output_);
    if (done) {
      // From a pipe, the LF of a CR LF is part of the same line end.
      skipLineFeed_ = !terminal_ && key.bytes == "\r";
      break;
    }
  }
  lastLine_ = editor.line();
  std::memcpy(buffer, lastLine_.data(), lastLine_.size());
  return static_cast<long>(lastLine_.size());
}

// --- Files -----------------------------------------------------------------

bool PosixPlatform::openFile(std::string_view name, FileHandle* handle, FileError* err) {
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, EILSEQ);
  if (name.empty()) return fail(err, ENOENT);
  std::string resolved;
  if (int error = walk(*path, path->components.size(), &resolved)) return fail(err, error);
  int fd = open(resolved.empty() ? "." : resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(err, errno);
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (path->endsInSeparator) {
    error = ENOTDIR;
  }
  if (error != 0) {
    close(fd);
    return fail(err, error);
  }
  forgetRecentFile();
  files_[fd] = OpenFile{};
  *handle = fd;
  return true;
}

std::string PosixPlatform::tempNameBeside(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = dir + "." + base + ".";
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[random_() % (sizeof kLetters - 1)]);
  return name;
}

bool PosixPlatform::createFile(std::string_view name, FileHandle* handle, FileError* err) {
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, EILSEQ);
  if (name.empty()) return fail(err, ENOENT);
  const std::vector<std::string>& parts = path->components;
  if (parts.empty() || parts.back() == "." || parts.back() == ".." || path->endsInSeparator) {
    return fail(err, EISDIR);
  }
  std::string dir;
  if (int error = walk(*path, parts.size() - 1, &dir)) return fail(err, error);
  // An existing file of the name in another case is the one replaced; a new
  // one is spelled as given.
  std::string found;
  std::string target;
  if (int error = lookUp(dir, parts.back(), &found); error == 0) {
    target = joinPath(dir, found);
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(err, EISDIR);
  } else if (error == ENOENT) {
    target = joinPath(dir, parts.back());
  } else {
    return fail(err, error);
  }
  // An earlier create of the same file that was never closed is given up.
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.created && it->second.target == target) {
      discardCreated(it->second);
      close(it->first);
      forgetRecentFile();
      it = files_.erase(it);
    } else {
      ++it;
    }
  }
  OpenFile file;
  file.created = true;
  file.target = target;
  file.pending.resize(kWriteBlockSize);
  int fd = -1;
  {
    SignalsHeld held;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      file.tempName = tempNameBeside(target);
      // 0644 as for any new file, less what the umask takes away.
      fd = open(file.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(err, errno);
    file.slot = claimTempSlot(file.tempName);
    if (file.slot < 0) {
      unlink(file.tempName.c_str());
      close(fd);
      return fail(err, EMFILE);
    }
  }
  forgetRecentFile();
  files_[fd] = std::move(file);
  *handle = fd;
  return true;
}

void PosixPlatform::discardCreated(OpenFile& file) {
  SignalsHeld held;
  if (file.slot >= 0) unlink(file.tempName.c_str());
  releaseTempSlot(file.slot);
  file.slot = -1;
}

long PosixPlatform::readFile(FileHandle handle, char* buffer, size_t count, FileError* err) {
  // The program's usual read, as a copy of known size, with nothing else to
  // set up: it comes once for every 128 bytes of a file. Only a file opened
  // for reading ever holds bytes in its block.
  if (OpenFile* file = recentRead_.file;
      handle == recentRead_.handle && file != nullptr && count == kProgramBlock &&
      file->blockEnd - file->blockStart >= kProgramBlock) {
    std::memcpy(buffer, file->block.data() + file->blockStart, kProgramBlock);
    file->blockStart += kProgramBlock;
    return kProgramBlock;
  }
  return readBlocks(handle, buffer, count, err);
}

PosixPlatform::OpenFile* PosixPlatform::openForReading(FileHandle handle, FileError* err) {
  OpenFile* found = findFile(handle, recentRead_);
  if (found == nullptr || found->created) {
    fail(err, EBADF);
    return nullptr;
  }
  return found;
}

long PosixPlatform::readBlocks(FileHandle handle, char* buffer, size_t count, FileError* err) {
  OpenFile* found = openForReading(handle, err);
  if (found == nullptr) return -1;
  OpenFile& file = *found;
  // The whole count is served unless the file ends: the caller takes a
  // short read for the end of the file.
  size_t given = 0;
  while (given < count) {
    if (file.blockStart == file.blockEnd) {
      file.block.resize(kReadBlockSize);
      long n = readWhole(handle, file.block.data(), file.block.size(), err);
      if (n < 0) return -1;
      if (n == 0) break;
      file.blockStart = 0;
      file.blockEnd = static_cast<size_t>(n);
    }
    size_t take = std::min(count - given, file.blockEnd - file.blockStart);
    std::memcpy(buffer + given, file.block.data() + file.blockStart, take);
    file.blockStart += take;
    given += take;
  }
  return static_cast<long>(given);
}

long PosixPlatform::readWhole(FileHandle handle, char* into, size_t count, FileError* err) {
  // A read is repeated until the count is met or the file ends, so that
  // what is given is always whole blocks of the program's size, whatever a
  // pipe gives at a time.
  size_t got = 0;
  while (got < count) {
    ssize_t n = read(handle, into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(err, errno);
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

long PosixPlatform::peekFile(FileHandle handle, char* into, size_t count, FileError* err) {
  OpenFile* found = openForReading(handle, err);
  if (found == nullptr) return -1;
  OpenFile& file = *found;
  file.peekedInto = into;
  file.peekedHeld = file.blockStart < file.blockEnd;
  if (file.peekedHeld) {
    // Bytes read before, and not yet taken, come first.
    file.peeked = std::min(count, file.blockEnd - file.blockStart);
    std::memcpy(into, file.block.data() + file.blockStart, file.peeked);
    return static_cast<long>(file.peeked);
  }
  // Read where the reader wants them, with no copy of the program's own.
  long n = readWhole(handle, into, count, err);
  file.peeked = n < 0 ? 0 : static_cast<size_t>(n);
  return n;
}

void PosixPlatform::takeFile(FileHandle handle, size_t count) {
  FileError ignored;
  OpenFile* found = openForReading(handle, &ignored);
  if (found == nullptr) return;
  OpenFile& file = *found;
  count = std::min(count, file.peeked);
  if (file.peekedHeld) {
    file.blockStart += count;
  } else if (count < file.peeked) {
    // What was read into the reader's room and not taken is kept, to be
    // given again.
    size_t rest = file.peeked - count;
    file.block.resize(std::max(file.block.size(), rest));
    std::memcpy(file.block.data(), file.peekedInto + count, rest);
    file.blockStart = 0;
    file.blockEnd = rest;
  }
  file.peeked = 0;
}

bool PosixPlatform::writeFile(FileHandle handle, const char* buffer, size_t count,
                              FileError* err) {
  // As for reading: the program's usual write, while it fills the pending
  // bytes, is a copy of known size.
  if (OpenFile* file = recentWrite_.file;
      handle == recentWrite_.handle && file != nullptr && file->created &&
      count == kProgramBlock && file->pendingCount + kProgramBlock < kWriteBlockSize && file->failure.kind == FileError::Kind::none) {
    std::memcpy(file->pending.data() + file->pendingCount, buffer, kProgramBlock);
    file->pendingCount += kProgramBlock;
    return true;
  }
  return writeBlocks(handle, buffer, count, err);
}

bool PosixPlatform::writeBlocks(FileHandle handle, const char* buffer, size_t count,
                                FileError* err) {
  OpenFile* found = findFile(handle, recentWrite_);
  if (found == nullptr || !found->created) return fail(err, EBADF);
  OpenFile& file = *found;
  if (file.failure.kind != FileError::Kind::none) {
    *err = file.failure;
    return false;
  }
  // The program writes small blocks; the system gets large ones.
  for (;;) {
    size_t take = std::min(count, kWriteBlockSize - file.pendingCount);
    std::memcpy(file.pending.data() + file.pendingCount, buffer, take);
    file.pendingCount += take;
    buffer += take;
    count -= take;
    if (file.pendingCount < kWriteBlockSize) return true;
    if (!writePending(handle, file, err)) return false;
  }
}

bool PosixPlatform::failWrite(OpenFile& file, int error, FileError* err) {
  file.failure = errorOf(error);
  // What was written is of no use now, and may fill the disk.
  discardCreated(file);
  *err = file.failure;
  return false;
}

bool PosixPlatform::writePending(FileHandle handle, OpenFile& file, FileError* err) {
  size_t count = file.pendingCount;
  file.pendingCount = 0;
  if (int failed = writeAll(handle, file.pending.data(), count)) return failWrite(file, failed, err);
  return true;
}

bool PosixPlatform::closeFile(FileHandle handle, FileError* err) {
  auto it = files_.find(handle);
  if (it == files_.end()) return fail(err, EBADF);
  OpenFile file = std::move(it->second);
  forgetRecentFile();
  files_.erase(it);
  if (!file.created) {
    if (close(handle) != 0) return fail(err, errno);
    return true;
  }
  int error = 0;
  if (file.failure.kind == FileError::Kind::none && file.pendingCount > 0) {
    FileError ignored;
    writePending(handle, file, &ignored);
  }
  if (file.failure.kind != FileError::Kind::none) {
    close(handle);
    *err = file.failure;
    return false;
  }
  if (close(handle) != 0) error = errno;
  SignalsHeld held;
  if (error == 0 && rename(file.tempName.c_str(), file.target.c_str()) != 0) error = errno;
  if (error != 0) unlink(file.tempName.c_str());
  releaseTempSlot(file.slot);
  if (error != 0) return fail(err, error);
  return true;
}

// --- The end ---------------------------------------------------------------

void PosixPlatform::terminate(int status, std::string_view diagnostic) {
  display_.finish(output_);
  flushOutput();
  releaseFiles();  // a run that failed may leave its files open
  {
    SignalsHeld held;
    leaveTerminal();
    unlinkTempFiles();
  }
  if (!diagnostic.empty()) {
    // The diagnostic is shown as the console shows text, controls and all.
    Display shown(encoding_);
    std::string line;
    shown.text(diagnostic, line);
    shown.finish(line);
    line.push_back('\n');
    writeAll(kErrors, line.data(), line.size());
  }
  _exit(status);
}

}  // namespace

std::unique_ptr<Platform> Platform::create(Terminal terminal) {
  return std::make_unique<PosixPlatform>(terminal == Terminal::take);
}

}  // namespace mondlst
