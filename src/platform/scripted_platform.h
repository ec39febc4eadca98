// A platform for tests: keys are queued in advance, console bytes recorded,
// files kept in memory, and file failures injected on demand.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace mondlst {

/// Thrown by ScriptedPlatform::terminate, so that a test gets control back.
struct ProgramEnded {
  int status;
  std::string diagnostic;
};

class ScriptedPlatform : public Platform {
 public:
  /// Queues key bytes, as if typed. A typed line is its bytes and a CR.
  void type(std::string_view keys) { keys_.append(keys); }
  /// Keys typed later: each entry arrives when the program waits for a key
  /// and none is waiting, as if the user typed it at that prompt.
  std::deque<std::string> laterKeys;
  /// The queued key bytes not yet read.
  const std::string& pendingKeys() const { return keys_; }

  /// Every byte that reached the console, fast and direct output in order,
  /// the echo of typed lines included.
  std::string screen;

  /// What reached each standard stream; whether the output passes for a
  /// terminal; and, when set, the reason every write to the output fails.
  std::string standardOutput;
  std::string standardErrors;
  bool outputTerminal = false;
  std::optional<std::string> failStandardOutput;

  /// The files by their name with ASCII letters in upper case (names are
  /// matched regardless of case, as on a file system that ignores it), with
  /// their contents as of their last close.
  std::map<std::string, std::string> files;
  /// Files created and not (yet) closed, with what was written to them, by
  /// the same key.
  std::map<std::string, std::string> unclosed;
  /// Each name passed to createFile, as passed.
  std::vector<std::string> createdNames;

  /// The key of `name` in `files`.
  static std::string keyOf(std::string_view name);

  /// Injected failures. Besides these, a file is not created in a
  /// directory that is one of `files`, as a file named temp.
  std::set<std::string> uncreatable;     ///< create fails for these keys
  std::optional<size_t> failReadAtByte;  ///< a read that reaches this offset fails
  std::optional<int> failWriteNumber;    ///< the n-th write (from 1) fails
  bool failCloseOfCreated = false;

  /// The most bytes that one peekFile returns, in whole blocks (at least one).
  size_t peekBytes = 4096;

  /// The size of each read asked for and of each write made, in order, one
  /// block at a time: the bytes that takeFile marks as read, and a write of
  /// several blocks, are recorded as one read or write per block.
  std::vector<size_t> readSizes;
  std::vector<size_t> writeSizes;

  void fastConsoleOutput(std::string_view bytes) override { screen.append(bytes); }
  void directConsoleOutput(std::string_view bytes) override { screen.append(bytes); }
  bool keyboardStatus(bool wait) override;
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
  /// The name as given, in UTF-8.
  std::string createdName(FileHandle handle) const override;
  [[noreturn]] void terminate(int status, std::string_view diagnostic) override;
  bool outputIsTerminal() const override { return outputTerminal; }
  bool writeStandard(StandardStream stream, std::string_view utf8, FileError* err) override;

 private:
  struct Open {
    std::string name;
    bool created;
    size_t position = 0;
    std::string given;  // the name as passed to createFile
  };
  std::string keys_;
  std::map<FileHandle, Open> open_;
  FileHandle nextHandle_ = 3;
  int writes_ = 0;
};

}  // namespace mondlst
