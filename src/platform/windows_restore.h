// What the Windows platform changes, and gives back on every way out: the
// console's input and output modes (from terminate(), the platform's
// destructor and the console's control handler, which Ctrl+C, Ctrl+Break
// and the closing of the console window reach), and the temporary files
// of lists not yet closed. The handler runs on a thread of its own that the
// system starts, so the state it shares is kept under one lock.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mondlst::windows {

/// Installs the control handler, and, when `console` and standard input is
/// a console, saves the input and output modes and sets the program's.
/// Returns whether the console was taken. Throws std::runtime_error, with
/// nothing left changed, when it cannot be set up.
bool takeOver(bool console);

/// Gives back what takeOver changed, after a CR LF when the output left the
/// cursor mid-line, and drops the keys typed and not read. Any thread.
void leaveConsole();

/// Whether the output written so far leaves the cursor mid-line.
void noteMidLine(bool midLine);

/// Writes UTF-8 text whole: as UTF-16 to a console, as it is elsewhere.
/// Returns 0 or the system's error code (ERROR_HANDLE_DISK_FULL for a
/// write that stored nothing).
DWORD writeText(HANDLE handle, std::string_view utf8);

/// The temporary files that the handler removes: claimTempName records
/// one and returns its slot, releaseTempName forgets it again, and
/// removeTempFiles removes every one recorded. Each is called while a
/// TempFilesHeld is held.
int claimTempName(const std::wstring& name);
void releaseTempName(int slot);
void removeTempFiles();

/// Keeps the handler out while a temporary file changes hands, so that it
/// never removes a name that is being renamed.
class TempFilesHeld {
 public:
  TempFilesHeld();
  ~TempFilesHeld();
  TempFilesHeld(const TempFilesHeld&) = delete;
  TempFilesHeld& operator=(const TempFilesHeld&) = delete;
};

}  // namespace mondlst::windows
