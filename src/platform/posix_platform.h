// The POSIX platform's class, shared by its implementation files: the
// console and keys in posix_platform.cc, the files in posix_files.cc.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/read_blocks.h"
#include "platform/write_blocks.h"
#include "terminal/display.h"
#include "terminal/key_decoder.h"
#include "terminal/key_queue.h"
#include "terminal/terminal_encoding.h"

namespace mondlst::posix {

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(bool takeTerminal);
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  void fastConsoleOutput(std::string_view bytes) override;
  void directConsoleOutput(std::string_view bytes) override;
  bool keyboardStatus(bool wait) override { return pumpKeys(wait); }
  std::optional<uint8_t> directConsoleInput() override;
  long bufferedKeyboardInput(char* buffer, size_t capacity) override;
  bool openFile(std::string_view name, FileHandle* handle, FileError* err) override;
  bool createFile(std::string_view name, FileHandle* handle, FileError* err) override;
  long readFile(FileHandle handle, char* buffer, size_t count, FileError* err) override;
  long peekFile(FileHandle handle, char* into, size_t count, FileError* err) override;
  void takeFile(FileHandle handle, size_t count) override;
  bool writeFile(FileHandle handle, const char* buffer, size_t count, FileError* err) override;
  bool closeFile(FileHandle handle, FileError* err) override;
  void discardFile(FileHandle handle) override;
  std::string createdName(FileHandle handle) const override {
    auto it = files_.find(handle);
    return it == files_.end() ? std::string() : it->second.target;
  }
  [[noreturn]] void terminate(int status, std::string_view diagnostic) override;
  bool outputIsTerminal() const override;
  bool writeStandard(StandardStream stream, std::string_view utf8, FileError* err) override;

 private:
  struct OpenFile {
    bool created = false;
    ReadBlocks reading;
    // A created file: its name once closed, and its temporary name until then.
    std::string target;
    std::string tempName;
    int slot = -1;
    bool unnamed = false;  // made with O_TMPFILE: no name until it is closed
    FileError failure;     // set when a write fails; the file is then discarded
    WriteBlocks writing;
  };

  void flushOutput();
  void readWindowSize();
  void attendTerminal();
  bool pumpKeys(bool wait);
  void readKeys();
  void passTime();
  void collectKeys();
  void endInput();
  void discardCreated(OpenFile& file);
  void releaseFiles();
  long readWhole(FileHandle handle, char* into, size_t count, FileError* err);
  OpenFile* openForReading(FileHandle handle, FileError* err);  // or null, with *err set
  bool writeOut(FileHandle handle, OpenFile& file, const char* data, size_t size, FileError* err);
  bool failWrite(OpenFile& file, int error, FileError* err);
  int giveName(FileHandle handle, OpenFile& file);

  TerminalEncoding encoding_;
  bool terminal_ = false;
  bool screenOnTerminal_ = false;
  Display display_;
  std::string output_;
  bool outputLost_ = false;  // a write of the console output failed
  KeyDecoder decoder_;
  KeyQueue keys_;
  std::chrono::steady_clock::time_point timeMark_;
  bool inputEnded_ = false;
  std::string lastLine_;
  std::map<FileHandle, OpenFile> files_;
  OpenFile* findFile(FileHandle handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
  }
  std::minstd_rand random_;
  std::set<std::string> tidied_;  // the directories whose leftovers are removed
};

}  // namespace mondlst::posix
