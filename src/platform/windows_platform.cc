// The Windows platform: the console, the keys and the end of the program
// (the files are in windows_files.cc). Only the system calls live here;
// what the bytes mean is decided by the pure parts in src/terminal.
//
// The console is driven by API calls: Display's UTF-8 goes out as UTF-16
// through WriteConsoleW, and its three escape sequences (screen_commands.h)
// act on the visible window of a console that may have scrollback; other
// outputs get Display's bytes unchanged. Keys come as console records,
// mapped to the bytes that the POSIX platform delivers, or from a pipe or a
// file through KeyDecoder. Ctrl+C is left to the system, and reaches the
// control handler in windows_restore.cc.
#include "platform/windows_platform.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/windows_arguments.h"
#include "platform/windows_restore.h"
#include "terminal/screen_commands.h"

namespace mondlst {
namespace windows {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

ConsoleWindow windowOf(const SMALL_RECT& window) {
  return {window.Left, window.Top, window.Right, window.Bottom};
}

void showWindow(Display& display, const ConsoleWindow& window, std::string& out) {
  display.setWindow(window.columns(), window.rows());
  display.show(out);
}

ConsoleInputRecord recordOf(const INPUT_RECORD& record) {
  ConsoleInputRecord taken;
  switch (record.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      taken.key = {key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                   static_cast<char16_t>(key.uChar.UnicodeChar)};
      break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      taken.type = ConsoleInputRecord::Type::windowBufferSize;
      taken.bufferColumns = record.Event.WindowBufferSizeEvent.dwSize.X;
      taken.bufferRows = record.Event.WindowBufferSizeEvent.dwSize.Y;
      break;
    case MOUSE_EVENT: taken.type = ConsoleInputRecord::Type::mouse; break;
    case MENU_EVENT: taken.type = ConsoleInputRecord::Type::menu; break;
    default: taken.type = ConsoleInputRecord::Type::focus; break;
  }
  return taken;
}

}  // namespace

WindowsPlatform::WindowsPlatform(bool takeConsole)
    : ConsolePlatform(TerminalEncoding::utf8),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      errors_(GetStdHandle(STD_ERROR_HANDLE)),
      timeMark_(GetTickCount64()),
      random_(std::random_device()()) {
  // What the programs print through the C library goes out unchanged, with
  // no LF to CR LF translation: names end in LF or NUL, as the script that
  // reads them expects.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  consoleTaken_ = takeOver(takeConsole);
  keys_.setScript(!consoleTaken_);
  consoleOutput_ = isConsole(output_);
  // As on POSIX: a program that leaves the console alone writes no screen
  // there, and one too small from the start shows the notice until the
  // window is larger.
  watchWindow_ = takeConsole && consoleOutput_;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (watchWindow_ && GetConsoleScreenBufferInfo(output_, &info)) {
    ConsoleWindow window = windowOf(info.srWindow);
    if (consoleEvents_.start(window) != WindowAction::none) {
      showWindow(display_, window, pendingOutput_);
    }
  }
}

WindowsPlatform::~WindowsPlatform() {
  flushOutput();
  leaveConsole();
  releaseFiles();
}

// --- Console output --------------------------------------------------------

void WindowsPlatform::flushOutput() {
  attendWindow();
  if (!pendingOutput_.empty() && !outputLost_) {
    DWORD failed = consoleOutput_ ? carryOut(pendingOutput_) : writeText(output_, pendingOutput_);
    if (failed != 0) {
      // terminate() flushes too, and finds nothing more to write.
      outputLost_ = true;
      pendingOutput_.clear();
      terminate(1, "mondlst: cannot write the screen: " + errorOf(failed).text);
    }
  }
  pendingOutput_.clear();
  noteMidLine(!display_.atLineStart());
}

// The window is looked at before every write, not only after a record
// that reports a new size: a console may change its window's height
// within a taller buffer without one.
void WindowsPlatform::attendWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!watchWindow_ || !GetConsoleScreenBufferInfo(output_, &info)) return;
  ConsoleWindow window = windowOf(info.srWindow);
  if (consoleEvents_.look(window) != WindowAction::none) {
    showWindow(display_, window, pendingOutput_);
  }
}

DWORD WindowsPlatform::carryOut(std::string_view output) {
  for (const ScreenCommand& command : screenCommandsOf(output)) {
    if (command.kind == ScreenCommand::Kind::text) {
      if (DWORD failed = writeText(output_, command.text); failed != 0) return failed;
      continue;
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) continue;
    const SMALL_RECT& window = info.srWindow;
    if (command.kind == ScreenCommand::Kind::clear) {
      auto width = static_cast<DWORD>(window.Right - window.Left + 1);
      for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        DWORD done;
        FillConsoleOutputCharacterW(output_, L' ', width, COORD{window.Left, row}, &done);
        FillConsoleOutputAttribute(output_, info.wAttributes, width, COORD{window.Left, row},
                                   &done);
      }
      continue;
    }
    // A position past the window's edge is clamped to its last cell, as a
    // terminal does.
    auto row = static_cast<SHORT>(std::min<int>(window.Top + command.row, window.Bottom));
    auto column = static_cast<SHORT>(std::min<int>(window.Left + command.column, window.Right));
    SetConsoleCursorPosition(output_, COORD{column, row});
  }
  return 0;
}

// --- Keys ------------------------------------------------------------------

bool WindowsPlatform::keyboardStatus(bool wait) {
  flushOutput();
  // Without `wait`, the input is polled once and no more.
  for (bool first = true;; first = false) {
    if (keys_.holdsKeys()) return keys_.ready(wait);
    if (inputEnded_ || (!wait && !first)) return false;
    DWORD timeoutMs = INFINITE;
    if (!wait) {
      timeoutMs = 0;
    } else if (pipedKeys_.holding()) {
      timeoutMs = static_cast<DWORD>(pipedKeys_.timeLeft().count());
    }
    if (waitForInput(timeoutMs)) {
      if (consoleTaken_) {
        readConsoleKeys();
      } else {
        readPipedKeys();
      }
    }
    passTime();
  }
}

bool WindowsPlatform::waitForInput(DWORD timeoutMs) {
  if (consoleTaken_) {
    DWORD result = WaitForSingleObject(input_, timeoutMs);
    if (result == WAIT_FAILED) endInput();
    return result == WAIT_OBJECT_0;
  }
  // A pipe says how much is waiting; a file or a device is always ready.
  DWORD waiting = 0;
  if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &waiting, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) endInput();
    return !inputEnded_;
  }
  if (waiting > 0 || timeoutMs == INFINITE) return true;
  // A pipe offers nothing to wait on, so a timed wait sleeps briefly and
  // polls again; only a lone Esc waiting for the rest of a sequence needs
  // one.
  if (timeoutMs > 0) Sleep(std::min<DWORD>(timeoutMs, 5));
  return false;
}

void WindowsPlatform::readConsoleKeys() {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records, 64, &count)) return endInput();
  for (DWORD i = 0; i < count; ++i) consoleEvents_.add(recordOf(records[i]));
  collectKeys();
  // A new size is shown at once, also while the program waits for a key.
  if (watchWindow_ && consoleEvents_.sizeReported()) flushOutput();
}

void WindowsPlatform::readPipedKeys() {
  char bytes[4096];
  DWORD n = 0;
  if (!ReadFile(input_, bytes, sizeof bytes, &n, nullptr) || n == 0) return endInput();
  for (DWORD i = 0; i < n; ++i) pipedKeys_.add(static_cast<uint8_t>(bytes[i]));
  timeMark_ = GetTickCount64();
  collectKeys();
}

void WindowsPlatform::passTime() {
  if (!pipedKeys_.holding()) return;
  ULONGLONG now = GetTickCount64();
  pipedKeys_.timeout(std::chrono::milliseconds(now - timeMark_));
  timeMark_ = now;
  collectKeys();
}

void WindowsPlatform::collectKeys() {
  while (std::optional<KeyEvent> key = consoleEvents_.take()) keys_.push(std::move(*key));
  while (std::optional<KeyEvent> key = pipedKeys_.take()) keys_.push(std::move(*key));
}

void WindowsPlatform::endInput() {
  pipedKeys_.end();
  collectKeys();
  inputEnded_ = true;
}

// --- The end ---------------------------------------------------------------

void WindowsPlatform::terminate(int status, std::string_view diagnostic) {
  display_.finish(pendingOutput_);
  flushOutput();
  releaseFiles();  // a run that failed may leave its files open
  leaveConsole();
  {
    TempFilesLock lock;
    removeTempFiles();
  }
  if (!diagnostic.empty()) writeText(errors_, diagnosticLine(diagnostic));
  _exit(status);
}

bool WindowsPlatform::outputIsTerminal() const { return isConsole(output_); }

bool WindowsPlatform::writeStandard(StandardStream stream, std::string_view utf8, FileError* err) {
  DWORD failed = writeText(stream == StandardStream::output ? output_ : errors_, utf8);
  if (failed == 0) return true;
  *err = errorOf(failed);
  return false;
}

}  // namespace windows

bool Platform::asksForHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h" || argument == "/?";
}

// The manuals come in the programs' zip as HTML files beside them.
std::string Platform::manualOf(std::string_view program) { return std::string(program) + ".html"; }

bool Platform::manualsBesidePrograms() { return true; }

char Platform::nameSeparator() { return '\\'; }

std::vector<std::string> Platform::arguments(int argc, char** argv) {
  // The wide command line, not the code page's argv, which loses every
  // character the code page lacks; its wildcards are the program's to
  // expand, as the shells of Windows leave them.
  std::vector<std::string> args = windows::argumentsOf(GetCommandLineW());
  if (args.empty()) return std::vector<std::string>(argv, argv + argc);
  return args;
}

std::unique_ptr<Platform> Platform::create(Terminal terminal) {
  return std::make_unique<windows::WindowsPlatform>(terminal == Terminal::take);
}

}  // namespace mondlst
