// Restoring what the program changes, on every exit path, the console
// control handler included.
#include "platform/windows_restore.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/windows_paths.h"

namespace mondlst::windows {

namespace {

// Guarded by g_lock: what the handler restores and deletes.
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_consoleTaken = false;
DWORD g_savedInputMode = 0, g_savedOutputMode = 0;
bool g_outputIsConsole = false;
bool g_midLine = false;
std::map<int, std::wstring> g_tempNames;
int g_nextSlot = 0;
bool g_handlerInstalled = false;

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void leaveConsoleLocked() {
  if (g_outputIsConsole && g_midLine) writeText(output(), "\r\n");
  g_midLine = false;
  if (!g_consoleTaken) return;
  g_consoleTaken = false;
  // The keys typed at the last screen would otherwise reach the shell.
  FlushConsoleInputBuffer(input());
  SetConsoleMode(input(), g_savedInputMode);
  SetConsoleMode(output(), g_savedOutputMode);
}

// Ctrl+C and Ctrl+Break, closing the window, the end of the session: each
// ends the process with the exit status of the system's own handler. The
// lock waits while the main thread creates, renames or deletes a temporary
// file. TerminateProcess, not ExitProcess, whose cleanup could wait for a
// lock that the main thread owned when the handler interrupted it.
BOOL WINAPI onControl(DWORD) {
  AcquireSRWLockExclusive(&g_lock);
  leaveConsoleLocked();
  removeTempFiles();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

}  // namespace

DWORD writeText(HANDLE handle, std::string_view utf8) {
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring text = wide(utf8);
    auto n = static_cast<int>(text.size());
    // A console takes a limited amount in one call.
    constexpr int kMostAtOnce = 8192;
    for (int at = 0; at < n;) {
      DWORD written = 0;
      int count = std::min(n - at, kMostAtOnce);
      if (!WriteConsoleW(handle, text.data() + at, static_cast<DWORD>(count), &written, nullptr)) {
        return GetLastError();
      }
      if (written == 0) return ERROR_HANDLE_DISK_FULL;
      at += static_cast<int>(written);
    }
    return 0;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    auto count = static_cast<DWORD>(std::min<size_t>(utf8.size(), 0x40000000));
    if (!WriteFile(handle, utf8.data(), count, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_HANDLE_DISK_FULL;
    utf8.remove_prefix(written);
  }
  return 0;
}

bool takeOver(bool console) {
  TempFilesLock lock;
  DWORD mode;
  g_outputIsConsole = GetConsoleMode(output(), &mode) != 0;
  g_midLine = false;
  if (!g_handlerInstalled) {
    // Installed once for the process: a second platform would otherwise
    // install a second handler, which the system would call first.
    g_handlerInstalled = SetConsoleCtrlHandler(onControl, TRUE) != 0;
  }
  DWORD inputMode = 0, outputMode = 0;
  bool taken = console && GetConsoleMode(input(), &inputMode) != 0;
  if (!taken) return false;
  if (!GetConsoleMode(output(), &outputMode)) outputMode = 0;
  g_savedInputMode = inputMode;
  g_savedOutputMode = outputMode;
  // Keys one at a time and without echo; Ctrl+C is still handled by the
  // system, as ISIG keeps it a signal on POSIX; changes of the window's
  // size come as records among the keys, as SIGWINCH comes on POSIX.
  DWORD raw =
      (inputMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                       ENABLE_VIRTUAL_TERMINAL_INPUT)) |
      ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  if (!SetConsoleMode(input(), raw)) {
    DWORD error = GetLastError();
    throw std::runtime_error("cannot set up the console (error " + std::to_string(error) + ")");
  }
  g_consoleTaken = true;
  if (g_outputIsConsole) {
    // CR, LF and BS move the cursor; no wrap at the last column, since the
    // program breaks its lines itself and a wrap would add an empty row
    // after every full one.
    SetConsoleMode(output(), ENABLE_PROCESSED_OUTPUT);
  }
  return true;
}

void leaveConsole() {
  TempFilesLock lock;
  leaveConsoleLocked();
}

void noteMidLine(bool midLine) {
  TempFilesLock lock;
  g_midLine = midLine;
}

int claimTempName(const std::wstring& name) {
  int slot = g_nextSlot++;
  g_tempNames[slot] = name;
  return slot;
}

void releaseTempName(int slot) { g_tempNames.erase(slot); }

void removeTempFiles() {
  for (const auto& [slot, name] : g_tempNames) DeleteFileW(name.c_str());
}

TempFilesLock::TempFilesLock() { AcquireSRWLockExclusive(&g_lock); }
TempFilesLock::~TempFilesLock() { ReleaseSRWLockExclusive(&g_lock); }

}  // namespace mondlst::windows
