// What the POSIX platform changes, and gives back on every way out: the
// terminal's settings and the signal actions (undone in reverse order of
// their change, from terminate(), the platform's destructor, the handlers
// of the signals that end the process, and Ctrl+Z, after which they are
// taken again on resuming), and the temporary files of lists not yet
// closed. The state lies in plain static storage, so that a signal handler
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
/// stop from the terminal. Returns whether the terminal was taken. Throws
/// std::runtime_error, with nothing left changed, when it cannot be set up.
bool takeOver(bool terminal);

/// Gives back what takeOver changed, the latest first, after a CR LF when
/// the output left the cursor mid-line on a terminal. Safe in a signal
/// handler.
void leaveTerminal();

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
