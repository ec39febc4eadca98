// Restoring what the program changes, on every exit path, signal handlers
// included.
#include "platform/posix_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace mondlst::posix {

namespace {

// The state that the signal handlers read. It lies in plain static storage
// and is written before it is made visible (a flag, a slot's pointer), so
// that a handler needs no lock and no allocation.

termios g_savedTerminal;  // as the terminal was before anything changed
termios g_rawTerminal;

volatile sig_atomic_t g_outputIsTerminal = 0;
// The program draws its screens on that terminal.
volatile sig_atomic_t g_screenIsOurs = 0;
// The cursor was left mid-line by the output written so far.
volatile sig_atomic_t g_midLine = 0;

// The signals whose default action ends the process, faults included.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGSEGV, SIGBUS,  SIGFPE,
                                  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};
struct sigaction g_previousActions[NSIG];
volatile sig_atomic_t g_installed[NSIG];
volatile sig_atomic_t g_handleSuspend = 0;
// Whether the terminal is in the program's mode now. It is set after the
// signal actions, and so restored before them.
volatile sig_atomic_t g_terminalRaw = 0;

// Terminal events not yet taken, and the pipe that wakes the wait for keys
// when one arrives.
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_resized = 0;
int g_wakeRead = -1;
int g_wakeWrite = -1;

// The temporary files of created files not yet closed, by name.
constexpr size_t kMostUnclosed = 64;
std::atomic<char*> g_tempNames[kMostUnclosed];
static_assert(std::atomic<char*>::is_always_lock_free);

void restoreSignalActions() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) {
      sigaction(sig, &g_previousActions[sig], nullptr);
      g_installed[sig] = 0;
    }
  }
}

bool inForegroundOn(int fd) { return tcgetpgrp(fd) == getpgrp(); }
// In the foreground of the terminal that matters: standard input's when the
// program took the terminal over, standard output's otherwise.
bool inForeground() { return inForegroundOn(g_handleSuspend ? kInput : kOutput); }

void wake() {
  if (g_wakeWrite < 0) return;
  char byte = 0;
  // A full pipe means that the wait has been woken already.
  (void)!write(g_wakeWrite, &byte, 1);
}

// Restores every change, the latest first. Safe in a signal handler.
void undoChanges() {
  if (g_terminalRaw) {
    g_terminalRaw = 0;
    // TCSAFLUSH drops the keys typed at the last screen, which would
    // otherwise reach the shell. From the background the terminal cannot be
    // changed (the attempt would stop the process).
    if (inForeground()) tcsetattr(kInput, TCSAFLUSH, &g_savedTerminal);
  }
  restoreSignalActions();
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Ctrl+Z: stops the process with the terminal as the shell had it. The
// program's settings are not set again here on resumption: the process may
// continue in the background (bash sends SIGCONT after the signal of
// `kill %1`), where changing them would stop it again; takeTerminalEvents
// sets them once the process is back in the foreground.
void suspend() {
  if (g_terminalRaw && inForeground()) {
    g_terminalRaw = 0;
    tcsetattr(kInput, TCSAFLUSH, &g_savedTerminal);
  }
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  struct sigaction mine;
  sigaction(SIGTSTP, &stop, &mine);
  raise(SIGTSTP);
  // The process stops as soon as SIGTSTP is unblocked. The signals that end
  // the process are unblocked with it, so that one sent while the process
  // was stopped ends it as soon as it continues.
  sigset_t open = handledSignals();
  sigset_t before;
  pthread_sigmask(SIG_UNBLOCK, &open, &before);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  g_resumed = 1;
  wake();
}

void handleSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (sig == SIGTSTP) {
    suspend();
    errno = savedErrno;
    return;
  }
  if (sig == SIGCONT || sig == SIGWINCH) {
    if (sig == SIGCONT) g_resumed = 1;
    if (sig == SIGWINCH) g_resized = 1;
    wake();
    errno = savedErrno;
    return;
  }
  leaveTerminal();
  unlinkTempFiles();
  // leaveTerminal has restored the previous (default) action. A fault of
  // the program itself happens again when the handler returns and then gets
  // that action, with its own siginfo; any other signal is raised again and
  // arrives once the handler returns.
  bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) &&
               info != nullptr && info->si_code > 0;
  if (!fault) raise(sig);
  errno = savedErrno;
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
  for (int sig : kEndingSignals) installOne(sig);
  if (g_handleSuspend) installOne(SIGTSTP);
  // The terminal taken over is set up again after every stop, whatever the
  // output is, and screens drawn on a terminal are repainted after a stop
  // and after a resize.
  if (g_handleSuspend || g_screenIsOurs) installOne(SIGCONT);
  if (g_screenIsOurs) installOne(SIGWINCH);
  // A write past the file size limit fails with EFBIG, like a write to a
  // full disk, instead of ending the process (and the lists still to be
  // made).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (sigaction(SIGXFSZ, &ignore, &g_previousActions[SIGXFSZ]) == 0) g_installed[SIGXFSZ] = 1;
}

void enterRawMode() {
  g_terminalRaw = 1;
  tcsetattr(kInput, TCSADRAIN, &g_rawTerminal);
}

void openWakePipe() {
  if (g_wakeRead >= 0) return;
  int fds[2];
#if defined(MONDLST_HAVE_PIPE2)
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
#else
  // Where there is no pipe2 (macOS), the flags are set after: the program
  // starts no other program that could inherit the pipe in between.
  if (pipe(fds) != 0) return;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
#endif
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];
}

}  // namespace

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
  if (g_outputIsTerminal && g_midLine && inForegroundOn(kOutput)) {
    writeAll(kOutput, "\r\n", 2);
  }
  undoChanges();
}

int wakeDescriptor() { return g_wakeRead; }

void drainWakes() {
  if (g_wakeRead < 0) return;
  char bytes[64];
  while (read(g_wakeRead, bytes, sizeof bytes) > 0) {
  }
}

TerminalEvents takeTerminalEvents() {
  TerminalEvents events;
  if (g_resized) {
    g_resized = 0;
    events.resized = true;
  }
  // Back in the foreground after a stop: the program's terminal mode is set
  // again, also when the program's handler did not give it back (SIGSTOP),
  // since the shell may have set its own meanwhile, as bash does. In the
  // background the resumption stays pending, since changing the terminal
  // from there would stop the process.
  if (g_resumed && inForeground()) {
    g_resumed = 0;
    events.resumed = true;
    if (g_handleSuspend) {
      SignalsBlocked blocked;
      enterRawMode();
    }
  }
  return events;
}

void unlinkTempFiles() {
  for (auto& slot : g_tempNames) {
    if (char* name = slot.load()) unlink(name);
  }
}

SignalsBlocked::SignalsBlocked() {
  sigset_t set = handledSignals();
  pthread_sigmask(SIG_BLOCK, &set, &before_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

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

bool takeOver(bool terminal) {
  g_outputIsTerminal = isatty(kOutput);
  g_midLine = 0;
  // The settings are saved once, before anything changes.
  bool taken = terminal && isatty(kInput) && tcgetattr(kInput, &g_savedTerminal) == 0;
  if (taken) {
    // Keys one at a time, unechoed, Enter as CR; no XON/XOFF and no output
    // processing (the program sends CR LF itself). ISIG stays, so that
    // Ctrl+C, Ctrl+Z and Ctrl+\ stay signals; IEXTEN goes, so that Ctrl+V
    // and Ctrl+O arrive as keys.
    g_rawTerminal = g_savedTerminal;
    g_rawTerminal.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    g_rawTerminal.c_oflag &= ~OPOST;
    g_rawTerminal.c_lflag &= ~(ECHO | ICANON | IEXTEN);
    g_rawTerminal.c_cc[VMIN] = 1;
    g_rawTerminal.c_cc[VTIME] = 0;
  }
  g_handleSuspend = taken;
  g_resumed = 0;
  g_resized = 0;
  g_screenIsOurs = terminal && g_outputIsTerminal;
  if (taken || g_screenIsOurs) openWakePipe();
  {
    SignalsBlocked blocked;
    installSignalActions();
    if (taken) enterRawMode();
  }
  if (taken) {
    termios now;
    if (tcgetattr(kInput, &now) != 0 || (now.c_lflag & (ECHO | ICANON)) != 0) {
      int error = errno;
      undoChanges();
      throw std::runtime_error(std::string("cannot set up the terminal: ") + strerror(error));
    }
  }
  return taken;
}

void noteMidLine(bool midLine) { g_midLine = midLine; }

}  // namespace mondlst::posix
