/*
 * Stands in for the console, the file system and process exit with strings and maps in memory, so
 * that a test can script the input and inspect the results. Key bytes wait in one queue, which a
 * waiting keyboardStatus refills from laterKeys when it is empty. Each handle leads to a record
 * with a key and a position: reads take their data from `files`, while created files collect in
 * `unclosed` and reach `files` only when closeFile succeeds. peekFile leaves the position alone,
 * so takeFile must follow it to move on.
 */
#include "platform/scripted_platform.h"

#include <algorithm>

#include "terminal/path_names.h"
#include "text/sjis_codec.h"

namespace mondlst {

// Does not block: with nothing queued, a waiting call moves one entry of laterKeys into the queue,
// and it returns false when no entry is left.
bool ScriptedPlatform::keyboardStatus(bool wait) {
  if (keys_.empty() && wait && !laterKeys.empty()) {
    keys_ = laterKeys.front();
    laterKeys.pop_front();
  }
  return !keys_.empty();
}

std::optional<uint8_t> ScriptedPlatform::directConsoleInput() {
  if (keys_.empty()) return std::nullopt;
  auto b = static_cast<uint8_t>(keys_[0]);
  keys_.erase(0, 1);
  return b;
}

long ScriptedPlatform::bufferedKeyboardInput(char* buffer, size_t capacity) {
  // Brings in at most one later entry, so a line typed later needs its CR in that same entry.
  // Without a CR the result is -1 and the queued bytes stay.
  if (keys_.empty()) keyboardStatus(true);
  size_t cr = keys_.find('\r');
  if (cr == std::string::npos) return -1;
  // Bytes past the capacity are refused, as the line editor refuses them.
  size_t count = std::min(cr, capacity);
  // With "AB", a CR and "C" queued and a capacity of 1, the buffer gets "A", the screen "A" and a
  // CR, "C" stays queued and 1 is returned. No terminating zero is written.
  keys_.copy(buffer, count);
  screen.append(keys_, 0, count);
  screen.push_back('\r');
  keys_.erase(0, cr + 1);
  return static_cast<long>(count);
}

std::string ScriptedPlatform::keyOf(std::string_view name) { return paths::foldName(name); }

bool ScriptedPlatform::openFile(std::string_view name, FileHandle* handle, FileError* err) {
  std::string key = keyOf(name);
  if (files.count(key) == 0) {
    *err = {FileError::Kind::notFound, "No such file or directory"};
    return false;
  }
  *handle = nextHandle_++;
  open_[*handle] = Open{key, false, 0, {}};
  return true;
}

bool ScriptedPlatform::createFile(std::string_view name, FileHandle* handle, FileError* err) {
  // Recorded before the checks, so refused names are listed too.
  createdNames.emplace_back(name);
  std::string key = keyOf(name);
  if (uncreatable.count(key) != 0) {
    *err = {FileError::Kind::notFound, "No such file or directory"};
    return false;
  }
  // A file where the directory of the name should be, as a file named temp.
  std::string_view dir = name.substr(0, name.size() - paths::lastComponent(name).size());
  // `dir` still ends in its separator, which is cut off to form the key to look up. A prefix
  // without a separator at its end skips this check.
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/') &&
      files.count(keyOf(dir.substr(0, dir.size() - 1))) != 0) {
    *err = {FileError::Kind::notADirectory, "Not a directory"};
    return false;
  }
  *handle = nextHandle_++;
  open_[*handle] = Open{key, true, 0, std::string(name)};
  // Contents from an earlier close stay in `files`, and can be opened, until this file is closed.
  unclosed[key].clear();
  return true;
}

long ScriptedPlatform::readFile(FileHandle handle, char* buffer, size_t count, FileError* err) {
  readSizes.push_back(count);
  Open& f = open_.at(handle);
  const std::string& data = files.at(f.name);
  // Judged by the bytes asked for, not by those present: with the limit at 100, a read of 128
  // bytes from position 0 fails even on a file of 50.
  if (failReadAtByte && f.position + count > *failReadAtByte) {
    *err = {FileError::Kind::other, "Input/output error"};
    return -1;
  }
  size_t got = f.position >= data.size() ? 0 : std::min(count, data.size() - f.position);
  data.copy(buffer, got, f.position);
  f.position += got;
  return static_cast<long>(got);
}

long ScriptedPlatform::peekFile(FileHandle handle, char* into, size_t count, FileError* err) {
  Open& f = open_.at(handle);
  const std::string& data = files.at(f.name);
  // Only the blocks before the first one whose read fails, as reading them
  // one at a time would return.
  size_t most = std::min(count, std::max(peekBytes / kFileBlock, size_t{1}) * kFileBlock);
  if (failReadAtByte) {
    // Counts the whole blocks that end at or before the failing offset, the same test as in
    // readFile. With blocks of B bytes, position 0 and the offset at 3B + 10, this is (2B + 10) /
    // B + 1 = 3. The comparison comes first because the unsigned subtraction would wrap.
    size_t blocks = *failReadAtByte >= f.position + kFileBlock
                        ? (*failReadAtByte - f.position - kFileBlock) / kFileBlock + 1
                        : 0;
    if (blocks == 0) {
      readSizes.push_back(kFileBlock);
      *err = {FileError::Kind::other, "Input/output error"};
      return -1;
    }
    most = std::min(most, blocks * kFileBlock);
  }
  if (f.position >= data.size()) {
    readSizes.push_back(kFileBlock);  // the read that finds the end
    return 0;
  }
  size_t got = std::min(most, data.size() - f.position);
  data.copy(into, got, f.position);
  return static_cast<long>(got);
}

void ScriptedPlatform::takeFile(FileHandle handle, size_t count) {
  open_.at(handle).position += count;
  for (size_t i = 0; i < count; i += kFileBlock) readSizes.push_back(kFileBlock);
}

bool ScriptedPlatform::writeFile(FileHandle handle, const char* buffer, size_t count,
                                 FileError* err) {
  std::string& file = unclosed.at(open_.at(handle).name);
  // The body runs once even for a count of 0, which is thus recorded and numbered as a write.
  // Blocks stored before a failing one stay in `unclosed`.
  do {
    size_t block = std::min(count, kFileBlock);
    ++writes_;
    writeSizes.push_back(block);
    if (failWriteNumber && writes_ == *failWriteNumber) {
      *err = {FileError::Kind::other, "No space left on device"};
      return false;
    }
    file.append(buffer, block);
    buffer += block;
    count -= block;
  } while (count > 0);
  return true;
}

std::string ScriptedPlatform::createdName(FileHandle handle) const {
  return sjis::toUtf8(open_.at(handle).given);
}

void ScriptedPlatform::discardFile(FileHandle handle) {
  Open f = open_.at(handle);
  if (f.created) unclosed.erase(f.name);
  open_.erase(handle);
}

bool ScriptedPlatform::closeFile(FileHandle handle, FileError* err) {
  Open f = open_.at(handle);
  if (f.created) {
    // The handle stays open and the data stays in `unclosed`, so discardFile can still be called
    // after the failure.
    if (failCloseOfCreated) {
      *err = {FileError::Kind::other, "Input/output error"};
      return false;
    }
    files[f.name] = unclosed[f.name];
    unclosed.erase(f.name);
  }
  open_.erase(handle);
  return true;
}

bool ScriptedPlatform::writeStandard(StandardStream stream, std::string_view utf8, FileError* err) {
  if (stream == StandardStream::errors) {
    standardErrors.append(utf8);
    return true;
  }
  if (failStandardOutput) {
    *err = {FileError::Kind::other, *failStandardOutput};
    return false;
  }
  standardOutput.append(utf8);
  return true;
}

void ScriptedPlatform::terminate(int status, std::string_view diagnostic) {
  throw ProgramEnded{status, std::string(diagnostic)};
}

}  // namespace mondlst
