// What the POSIX platform changes and restores on every exit path, signal
// handlers included: the terminal's settings, the signal actions, and the
// temporary files of created files not yet closed, which are removed.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace mondlst::posix {

inline constexpr int kInput = 0;
inline constexpr int kOutput = 1;
inline constexpr int kErrors = 2;

/// Installs handlers for the signals that end the process. When `terminal`
/// is true and standard input is a terminal, also saves the terminal's
/// settings, switches it to the program's mode and handles Ctrl+Z, which
/// gives the terminal back until the process is in the foreground again.
/// Resumption is watched for (takeTerminalEvents) when the terminal is taken
/// over or when `terminal` is true and standard output is a terminal, and
/// resizes in the latter case. Returns whether the terminal was taken over.
/// Throws std::runtime_error, with nothing left changed, when the terminal
/// cannot be set up.
bool takeOver(bool terminal);

/// Restores what takeOver changed, the latest change first, after writing
/// CR LF when the output left the cursor mid-line on a terminal. Safe in a
/// signal handler.
void leaveTerminal();

/// What happened to the terminal since the last call: the process resumed
/// after a stop (and the terminal is in the program's mode again), or the
/// window was resized.
struct TerminalEvents {
  bool resumed = false;
  bool resized = false;
};
/// Returns and clears the events. A resumption is reported only once the
/// process is in the foreground, which is also when the terminal taken over
/// is set to the program's mode again, after any stop.
TerminalEvents takeTerminalEvents();
/// A descriptor that becomes readable when an event arrives, for the wait
/// for keys to poll; -1 when events are not watched. Whoever finds it
/// readable calls drainWakes() before takeTerminalEvents().
int wakeDescriptor();
void drainWakes();

/// Records whether the output written so far leaves the cursor mid-line,
/// for leaveTerminal.
void noteMidLine(bool midLine);

/// Writes all `size` bytes; returns 0, or the error number of the write that
/// failed (ENOSPC for a write that stored nothing and reported no error).
/// Safe in a signal handler.
int writeAll(int fd, const char* data, size_t size);

/// The temporary files that a handler removes: claimTempSlot records a
/// name and returns its slot (-1 when every slot is taken), releaseTempSlot
/// forgets it again.
int claimTempSlot(const std::string& name);
void releaseTempSlot(int slot);
/// Removes every file recorded. Safe in a signal handler.
void unlinkTempFiles();

/// Blocks the signals that have handlers for as long as it lives, so that a
/// handler never removes a temporary file that is being renamed.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace mondlst::posix
