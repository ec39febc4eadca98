// The POSIX platform's class, shared by its implementation files: the
// console and keys in posix_platform.cc, the files in posix_files.cc.
#pragma once

#include <sys/stat.h>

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

#include "platform/console_platform.h"
#include "platform/posix_paths.h"
#include "platform/read_blocks.h"
#include "platform/write_blocks.h"
#include "terminal/key_decoder.h"

namespace mondlst::posix {

class PosixPlatform final : public ConsolePlatform {
 public:
  explicit PosixPlatform(bool takeTerminal);
  ~PosixPlatform() override;

  bool keyboardStatus(bool wait) override;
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
    // A created file: its name once closed, and the name it has until then
    // (the same one for an unnamed file that replaces none).
    std::string target;
    std::string dir;           // of the target ("" for the current directory)
    std::string entry;         // the target's name in it
    DirectoryState dirBefore;  // of `dir` before the file was made there
    std::string tempName;
    int slot = -1;
    bool unnamed = false;  // made with O_TMPFILE: no name until it is closed
    // Whether a file of the target name existed when it was created.
    bool replaces = false;
    WriteBlocks writing;
  };

  void flushOutput() override;
  void readWindowSize();
  void attendTerminal();
  void readKeys();
  void passTime();
  void collectKeys();
  void endInput();
  void discardCreated(OpenFile& file);
  void releaseFiles();
  long readWhole(FileHandle handle, char* into, size_t count, FileError* err);
  OpenFile* openForReading(FileHandle handle, FileError* err);  // or null, with *err set
  bool writeOut(FileHandle handle, OpenFile& file, const char* data, size_t size, FileError* err);
  void discardCreations(const std::string& target);
  // Opens the temporary file of `file` in `dir` as `*fd`, with the mode and
  // group of `earlier`, the file it replaces. Returns 0 or an errno.
  int openTemp(const std::string& dir, const std::optional<struct stat>& earlier, OpenFile& file,
               int* fd);
  int giveName(FileHandle handle, OpenFile& file);

  bool screenOnTerminal_ = false;
  bool outputLost_ = false;  // a write of the console output failed
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point timeMark_;
  bool inputEnded_ = false;
  std::map<FileHandle, OpenFile> files_;
  OpenFile* findFile(FileHandle handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
  }
  std::minstd_rand random_;
  std::set<std::string> tidied_;  // the directories whose leftovers are removed
  NameFinder names_;
};

}  // namespace mondlst::posix
