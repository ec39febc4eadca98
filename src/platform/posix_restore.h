// What the POSIX platform changes, and gives back on every way out: the
// terminal's settings and the signal actions (undone in reverse order of
// their change, from terminate(), the platform's destructor, the handlers
// of the signals that end the process, and Ctrl+Z, after which the terminal
// is taken again once the process is back in the foreground), and the
// temporary files of lists not yet closed. The stop after Ctrl+Z lets the
// signals that end the process through, so that `kill %1` of a stopped job
// ends it. The state lies in plain static storage, so that a signal handler
// needs no lock and no allocation.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace mondlst::posix {

inline constexpr int kInput = 0;
inline constexpr int kOutput = 1;
inline constexpr int kErrors = 2;

/// Installs the handlers of the signals that end the process, and, when
/// `terminal` and standard input is a terminal, saves the terminal's
/// settings and takes it into the program's mode, with a handler for the
/// stop from the terminal. With `terminal` and standard output a terminal,
/// the resumption after a stop and the changes of the window's size are
/// watched (takeTerminalEvents). Returns whether the terminal was taken.
/// Throws std::runtime_error, with nothing left changed, when it cannot be
/// set up.
bool takeOver(bool terminal);

/// Gives back what takeOver changed, the latest first, after a CR LF when
/// the output left the cursor mid-line on a terminal. Safe in a signal
/// handler.
void leaveTerminal();

/// What befell the terminal since the last look: the process resumed after
/// a stop (with the terminal in the program's mode again), or the window
/// changed its size.
struct TerminalEvents {
  bool resumed = false;
  bool resized = false;
};
/// Takes the events, if any. A resumption is taken only once the process
/// is in the foreground, which is when the terminal is taken again.
TerminalEvents takeTerminalEvents();
/// A descriptor that becomes readable when an event comes, for the wait for
/// keys; -1 when they are not watched. Whoever finds it readable drains it
/// with drainWakes() before taking the events.
int wakeDescriptor();
void drainWakes();

/// Whether the output written so far leaves the cursor mid-line.
void noteMidLine(bool midLine);

/// Writes all `size` bytes; returns 0, or the error number of the write that
/// failed (ENOSPC for one that stored nothing and named none). Safe in a
/// signal handler.
int writeAll(int fd, const char* data, size_t size);

/// The temporary files that a handler removes: claimTempSlot records a
/// name (-1 when there is no room), releaseTempSlot forgets it again.
int claimTempSlot(const std::string& name);
void releaseTempSlot(int slot);
/// Removes every file recorded. Safe in a signal handler.
void unlinkTempFiles();

/// Keeps the signals of the handlers off while the temporary files change
/// hands, so that a handler never removes a name that is being renamed.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace mondlst::posix
