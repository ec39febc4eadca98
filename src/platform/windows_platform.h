// The Windows platform's class, shared by its implementation files: the
// console and keys in windows_platform.cc, the files in windows_files.cc.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_platform.h"
#include "platform/read_blocks.h"
#include "platform/write_blocks.h"
#include "terminal/key_decoder.h"
#include "terminal/window_events.h"

namespace mondlst::windows {

/// A system error code as a FileError: its kind, and the system's message.
FileError errorOf(DWORD error);

class WindowsPlatform final : public ConsolePlatform {
 public:
  explicit WindowsPlatform(bool takeConsole);
  ~WindowsPlatform() override;

  bool keyboardStatus(bool wait) override;
  bool openFile(std::string_view name, FileHandle* handle, FileError* err) override;
  bool createFile(std::string_view name, FileHandle* handle, FileError* err) override;
  long readFile(FileHandle handle, char* buffer, size_t count, FileError* err) override;
  long peekFile(FileHandle handle, char* into, size_t count, FileError* err) override;
  void takeFile(FileHandle handle, size_t count) override;
  bool writeFile(FileHandle handle, const char* buffer, size_t count, FileError* err) override;
  bool closeFile(FileHandle handle, FileError* err) override;
  void discardFile(FileHandle handle) override;
  std::string createdName(FileHandle handle) const override;
  [[noreturn]] void terminate(int status, std::string_view diagnostic) override;
  bool outputIsTerminal() const override;
  bool writeStandard(StandardStream stream, std::string_view utf8, FileError* err) override;

 private:
  struct OpenFile {
    HANDLE system = INVALID_HANDLE_VALUE;
    bool created = false;
    ReadBlocks reading;
    // A created file: its name once closed, and its temporary name until then.
    std::wstring target;
    std::wstring tempName;
    int slot = -1;
    WriteBlocks writing;
  };

  // Console and keys.
  void flushOutput() override;
  void attendWindow();
  // Returns 0, or the error of the write that failed.
  DWORD carryOut(std::string_view output);
  bool waitForInput(DWORD timeoutMs);
  void readConsoleKeys();
  void readPipedKeys();
  void passTime();
  void collectKeys();
  void endInput();

  // Files.
  OpenFile* fileOf(FileHandle handle);
  OpenFile* openForReading(FileHandle handle, FileError* err);
  long readSome(OpenFile& file, char* into, size_t count, FileError* err);
  bool writeOut(OpenFile& file, const char* data, size_t size, FileError* err);
  void discardCreated(OpenFile& file);
  void releaseFiles();
  std::wstring tempNameBeside(const std::wstring& target);
  FileHandle keep(OpenFile file);

  HANDLE input_, output_, errors_;
  bool consoleOutput_ = false;  // the screen is drawn by console API calls
  bool watchWindow_ = false;    // the screen is the console's, of the window's size
  bool outputLost_ = false;     // a write of the console output failed
  ConsoleEvents consoleEvents_;
  KeyDecoder pipedKeys_{TerminalEncoding::utf8};
  ULONGLONG timeMark_ = 0;
  bool inputEnded_ = false;
  std::map<FileHandle, OpenFile> files_;
  FileHandle nextHandle_ = 3;
  // The file of the last call, found without the map: the program reads and
  // writes a file in many small blocks.
  FileHandle recentHandle_ = -1;
  OpenFile* recentFile_ = nullptr;
  std::minstd_rand random_;
};

}  // namespace mondlst::windows
