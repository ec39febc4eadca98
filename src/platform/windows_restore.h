// What the Windows platform changes and restores on every exit path, the
// console control handler included (Ctrl+C, Ctrl+Break, closing the
// window): the console's modes, and the temporary files of created files
// not yet closed, which are deleted. The handler runs on a thread of its
// own, so the state it shares is guarded by one lock.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mondlst::windows {

/// Installs the control handler and, when `console` is true and standard
/// input is a console, saves the input and output modes and sets the
/// program's. Returns whether the console was taken over. Throws
/// std::runtime_error, with the modes unchanged, when it cannot be set up.
bool takeOver(bool console);

/// Restores what takeOver changed, after writing CR LF when the output left
/// the cursor mid-line, and discards the keys typed and not read. May be
/// called from any thread.
void leaveConsole();

/// Records whether the output written so far leaves the cursor mid-line,
/// for leaveConsole.
void noteMidLine(bool midLine);

/// Writes all of a UTF-8 text: as UTF-16 to a console, unchanged elsewhere.
/// Returns 0 or the system's error code (ERROR_HANDLE_DISK_FULL for a
/// write that stored nothing).
DWORD writeText(HANDLE handle, std::string_view utf8);

/// The temporary files that the handler deletes: claimTempName records
/// one and returns its slot, releaseTempName forgets it again, and
/// removeTempFiles deletes every one recorded. Call each while a
/// TempFilesLock exists.
int claimTempName(const std::wstring& name);
void releaseTempName(int slot);
void removeTempFiles();

/// Takes the lock shared with the control handler for as long as it lives,
/// so that the handler never deletes a temporary file being renamed.
class TempFilesLock {
 public:
  TempFilesLock();
  ~TempFilesLock();
  TempFilesLock(const TempFilesLock&) = delete;
  TempFilesLock& operator=(const TempFilesLock&) = delete;
};

}  // namespace mondlst::windows
