// The POSIX platform: the terminal, the keys and the end of the program
// (the files are in posix_files.cc). Only the system calls live here; what
// the bytes mean is decided by the pure parts in src/terminal.
//
// Nothing reaches the terminal but what Display makes of the screens, and
// at exit a CR LF when the output left the cursor mid-line. The terminal's
// own modes (keypad, alternate screen) are left alone, so only the termios
// settings need restoring (posix_restore.h).
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/posix_restore.h"
#include "terminal/terminal_type.h"

namespace mondlst {
namespace posix {

namespace {

TerminalEncoding localeEncoding() {
  // The user's locale is set only for this query and then restored, so that
  // nothing else in the program runs under it.
  const char* current = setlocale(LC_CTYPE, nullptr);
  std::string before = current != nullptr ? current : "C";
  TerminalEncoding encoding = TerminalEncoding::utf8;
  if (setlocale(LC_CTYPE, "") != nullptr) encoding = terminalEncodingOf(nl_langinfo(CODESET));
  setlocale(LC_CTYPE, before.c_str());
  return encoding;
}

// Descriptors 0 to 2 that whoever started the program left closed are
// given /dev/null before anything else is opened, so that none of the
// program's own files and pipes lands on them: the wake pipe on 0 would be
// waited on for keys forever, and a list on 1 or 2 would take in what is
// written to the streams. Opened read-only, /dev/null acts as the closed
// descriptor did: an input that ends at once, and writes that fail with
// EBADF, with the same messages.
void holdClosedStandardDescriptors() {
  for (int fd : {kInput, kOutput, kErrors}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor: `fd` itself, as the lower ones
    // are open by now.
    if (open("/dev/null", O_RDONLY) < 0) {
      throw std::runtime_error(std::string("cannot open /dev/null: ") + std::strerror(errno));
    }
  }
}

}  // namespace

PosixPlatform::PosixPlatform(bool takeTerminal)
    : ConsolePlatform(localeEncoding()),
      decoder_(encoding_),
      timeMark_(std::chrono::steady_clock::now()),
      random_(std::random_device()()) {
  if (takeTerminal && isatty(kOutput) == 1) {
    // Refused before anything is changed or sent: the screens would be a
    // heap of text on a terminal that cannot place it.
    if (std::string why = whyScreensCannotBeShown(std::getenv("TERM")); !why.empty()) {
      throw std::runtime_error(why);
    }
  }
  consoleTaken_ = takeOver(takeTerminal);
  keys_.setScript(isatty(kInput) != 1);
  // A program that leaves the terminal alone draws no screen on it.
  screenOnTerminal_ = takeTerminal && isatty(kOutput) == 1;
  readWindowSize();
  // A window too small from the start shows the notice until it grows.
  if (!display_.fits()) display_.show(pendingOutput_);
}

void PosixPlatform::readWindowSize() {
  winsize size{};
  // A terminal that does not know its size reports 0.
  if (!screenOnTerminal_ || ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0) {
    return;
  }
  display_.setWindow(size.ws_col, size.ws_row);
}

void PosixPlatform::attendTerminal() {
  // Taking the events also sets the terminal up again after a stop, which
  // the keys need whatever the output is.
  TerminalEvents events = takeTerminalEvents();
  if (!screenOnTerminal_) return;
  if (events.resized) readWindowSize();
  if (events.resized || events.resumed) display_.show(pendingOutput_);
}

PosixPlatform::~PosixPlatform() {
  flushOutput();
  {
    SignalsBlocked blocked;
    leaveTerminal();
  }
  releaseFiles();
}

void PosixPlatform::releaseFiles() {
  // A created file that was never closed is discarded.
  for (auto& [handle, file] : files_) {
    if (file.created) discardCreated(file);
    close(handle);
  }
  files_.clear();
}

// --- Console output --------------------------------------------------------

void PosixPlatform::flushOutput() {
  if (screenOnTerminal_ || consoleTaken_) attendTerminal();
  if (!pendingOutput_.empty() && !outputLost_) {
    if (int failed = writeAll(kOutput, pendingOutput_.data(), pendingOutput_.size()); failed != 0) {
      // terminate() flushes too, and finds nothing more to write.
      outputLost_ = true;
      pendingOutput_.clear();
      terminate(1, "mondlst: cannot write the screen: " + std::string(std::strerror(failed)));
    }
  }
  pendingOutput_.clear();
  noteMidLine(!display_.atLineStart());
}

// --- Keys ------------------------------------------------------------------

bool PosixPlatform::keyboardStatus(bool wait) {
  // Without `wait`, the input is polled once and no more.
  bool looked = false;
  for (;;) {
    flushOutput();
    if (keys_.holdsKeys()) return keys_.ready(wait);
    if (inputEnded_ || (!wait && looked)) return false;
    int timeoutMs = -1;
    if (!wait) {
      timeoutMs = 0;
    } else if (decoder_.holding()) {
      timeoutMs = static_cast<int>(decoder_.timeLeft().count());
    }
    // A terminal event (resume, resize) wakes the poll, so that the screen
    // is repainted at once.
    pollfd p[2] = {{kInput, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
    int ready = poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && p[1].revents != 0) drainWakes();
    if (ready > 0 && p[0].revents == 0) continue;  // an event, but no input
    if (ready < 0) {
      endInput();
    } else if (ready == 0) {
      passTime();
    } else {
      readKeys();
      passTime();
    }
    looked = true;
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
  // The mark moves by the whole milliseconds counted, so that the fractions
  // are not lost to rounding.
  timeMark_ += elapsed;
  decoder_.timeout(elapsed);
  collectKeys();
}

void PosixPlatform::collectKeys() {
  while (std::optional<KeyEvent> key = decoder_.take()) keys_.push(std::move(*key));
}

void PosixPlatform::endInput() {
  decoder_.end();
  collectKeys();
  inputEnded_ = true;
}

// --- The end ---------------------------------------------------------------

void PosixPlatform::terminate(int status, std::string_view diagnostic) {
  display_.finish(pendingOutput_);
  flushOutput();
  releaseFiles();  // a run that failed may leave its files open
  {
    SignalsBlocked blocked;
    leaveTerminal();
    unlinkTempFiles();
  }
  if (!diagnostic.empty()) {
    std::string line = diagnosticLine(diagnostic);
    writeAll(kErrors, line.data(), line.size());
  }
  _exit(status);
}

bool PosixPlatform::outputIsTerminal() const { return isatty(kOutput) == 1; }

bool PosixPlatform::writeStandard(StandardStream stream, std::string_view utf8, FileError* err) {
  int failed =
      writeAll(stream == StandardStream::output ? kOutput : kErrors, utf8.data(), utf8.size());
  if (failed == 0) return true;
  *err = {FileError::Kind::other, std::strerror(failed)};
  return false;
}

}  // namespace posix

bool Platform::asksForHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

std::string Platform::manualOf(std::string_view program) { return std::string(program) + "(1)"; }

bool Platform::manualsBesidePrograms() { return false; }

char Platform::nameSeparator() { return '/'; }

std::vector<std::string> Platform::arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::unique_ptr<Platform> Platform::create(Terminal terminal) {
  posix::holdClosedStandardDescriptors();
  return std::make_unique<posix::PosixPlatform>(terminal == Terminal::take);
}

}  // namespace mondlst
