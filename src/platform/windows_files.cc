// The Windows platform's files: opened by their UTF-16 names, read and
// written in large blocks, and each created file made under a temporary
// name that replaces the file of the target name only when it is closed.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/windows_paths.h"
#include "platform/windows_platform.h"
#include "platform/windows_restore.h"
#include "text/sjis_codec.h"

namespace mondlst::windows {

namespace {

// The system's message for an error, in Shift-JIS like every text of the
// program, without the full stop and the line end that it comes with.
std::string wordsOf(DWORD error) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  LocalFree(text);
  words.erase(words.find_last_not_of(L"\r\n .") + 1);  // all of it when npos
  if (words.empty()) return "error " + std::to_string(error);
  return sjis::fromUtf8(utf8Of(words));
}

bool isMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return true;
    default: return false;
  }
}

bool fail(FileError* err, DWORD error) {
  *err = errorOf(error);
  return false;
}

// The failures that the platform decides itself, worded as POSIX words
// them, since Windows has no message for them.
bool failIsADirectory(FileError* err) {
  *err = {FileError::Kind::other, "Is a directory"};
  return false;
}

bool failNotADirectory(FileError* err) {
  *err = {FileError::Kind::notADirectory, "Not a directory"};
  return false;
}

}  // namespace

FileError errorOf(DWORD error) {
  return {isMissing(error) ? FileError::Kind::notFound : FileError::Kind::other, wordsOf(error)};
}

FileHandle WindowsPlatform::keep(OpenFile file) {
  FileHandle handle = nextHandle_++;
  files_[handle] = std::move(file);
  return handle;
}

WindowsPlatform::OpenFile* WindowsPlatform::fileOf(FileHandle handle) {
  if (handle == recentHandle_ && recentFile_ != nullptr) return recentFile_;
  auto it = files_.find(handle);
  if (it == files_.end()) return nullptr;
  recentHandle_ = handle;
  recentFile_ = &it->second;
  return recentFile_;
}

bool WindowsPlatform::openFile(std::string_view name, FileHandle* handle, FileError* err) {
  // The screen shows what the program printed before anything that may block.
  flushOutput();
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, ERROR_NO_UNICODE_TRANSLATION);
  if (name.empty()) return fail(err, ERROR_FILE_NOT_FOUND);
  std::wstring systemPath = systemName(*path, path->components.size());
  // Backup semantics let a directory be opened too, so that it can be
  // reported as a directory.
  HANDLE file = CreateFileW(
      systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(err, GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    DWORD error = GetLastError();
    CloseHandle(file);
    return fail(err, error);
  }
  bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (directory || path->endsInSeparator) {
    CloseHandle(file);
    return directory ? failIsADirectory(err) : failNotADirectory(err);
  }
  OpenFile opened;
  opened.system = file;
  *handle = keep(std::move(opened));
  return true;
}

std::wstring WindowsPlatform::tempNameBeside(const std::wstring& target) {
  size_t slash = target.find_last_of(L"\\:");
  std::wstring dir = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
  static constexpr wchar_t kLetters[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = dir + L"." + base + L".";
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[random_() % (std::size(kLetters) - 1)]);
  return name;
}

bool WindowsPlatform::createFile(std::string_view name, FileHandle* handle, FileError* err) {
  flushOutput();
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, ERROR_NO_UNICODE_TRANSLATION);
  if (name.empty()) return fail(err, ERROR_FILE_NOT_FOUND);
  const std::vector<std::string>& parts = path->components;
  if (parts.empty() || parts.back() == "." || parts.back() == ".." || path->endsInSeparator) {
    return failIsADirectory(err);
  }
  std::wstring dir = systemName(*path, parts.size() - 1);
  DWORD dirAttributes = GetFileAttributesW(dir.c_str());
  if (dirAttributes == INVALID_FILE_ATTRIBUTES) return fail(err, GetLastError());
  if (!(dirAttributes & FILE_ATTRIBUTE_DIRECTORY)) return failNotADirectory(err);
  // An existing file whose name differs only in case is the one replaced,
  // and keeps its spelling; a new file is spelled as given.
  std::wstring target = joinName(dir, wide(parts.back()));
  if (std::optional<Entry> earlier = entryOf(target)) {
    if (earlier->directory) return failIsADirectory(err);
    target = joinName(dir, earlier->spelling);
  }
  // An earlier creation of the same file that was never closed is discarded.
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.created && it->second.target == target) {
      discardCreated(it->second);
      recentFile_ = nullptr;
      it = files_.erase(it);
    } else {
      ++it;
    }
  }
  OpenFile file;
  file.created = true;
  file.target = target;
  TempFilesLock lock;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0;
       attempt < 100 && file.system == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS;
       ++attempt) {
    file.tempName = tempNameBeside(target);
    // Shared for deletion only, so that the control handler can delete it
    // while it is open; it disappears when the exiting process closes it.
    file.system = CreateFileW(file.tempName.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.system == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (file.system == INVALID_HANDLE_VALUE) return fail(err, error);
  file.slot = claimTempName(file.tempName);
  *handle = keep(std::move(file));
  return true;
}

void WindowsPlatform::discardCreated(OpenFile& file) {
  TempFilesLock lock;
  if (file.system != INVALID_HANDLE_VALUE) CloseHandle(file.system);
  file.system = INVALID_HANDLE_VALUE;
  if (file.slot >= 0) {
    DeleteFileW(file.tempName.c_str());
    releaseTempName(file.slot);
  }
  file.slot = -1;
}

void WindowsPlatform::releaseFiles() {
  for (auto& [handle, file] : files_) {
    if (file.created) {
      discardCreated(file);
    } else {
      CloseHandle(file.system);
    }
  }
  files_.clear();
  recentFile_ = nullptr;
}

std::string WindowsPlatform::createdName(FileHandle handle) const {
  auto it = files_.find(handle);
  return it == files_.end() ? std::string() : utf8Of(it->second.target);
}

WindowsPlatform::OpenFile* WindowsPlatform::openForReading(FileHandle handle, FileError* err) {
  OpenFile* file = fileOf(handle);
  if (file == nullptr || file->created) {
    fail(err, ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return file;
}

long WindowsPlatform::readSome(OpenFile& file, char* into, size_t count, FileError* err) {
  // Repeated until the count or the end of the file, so that the caller gets
  // whole blocks however little a pipe returns at a time. A read may block,
  // so the screen is flushed first.
  size_t got = 0;
  flushOutput();
  while (got < count) {
    DWORD n = 0;
    DWORD ask = static_cast<DWORD>(std::min<size_t>(count - got, 1u << 30));
    if (!ReadFile(file.system, into + got, ask, &n, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      fail(err, error);
      return -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<long>(got);
}

long WindowsPlatform::readFile(FileHandle handle, char* buffer, size_t count, FileError* err) {
  OpenFile* file = openForReading(handle, err);
  if (file == nullptr) return -1;
  return file->reading.read(
      buffer, count, [&](char* into, size_t most) { return readSome(*file, into, most, err); });
}

long WindowsPlatform::peekFile(FileHandle handle, char* into, size_t count, FileError* err) {
  OpenFile* file = openForReading(handle, err);
  if (file == nullptr) return -1;
  return file->reading.peek(
      into, count, [&](char* buffer, size_t most) { return readSome(*file, buffer, most, err); });
}

void WindowsPlatform::takeFile(FileHandle handle, size_t count) {
  FileError ignored;
  if (OpenFile* found = openForReading(handle, &ignored)) found->reading.take(count);
}

bool WindowsPlatform::writeFile(FileHandle handle, const char* buffer, size_t count,
                                FileError* err) {
  OpenFile* file = fileOf(handle);
  if (file == nullptr || !file->created) return fail(err, ERROR_INVALID_HANDLE);
  return file->writing.put(buffer, count, err, [&](const char* data, size_t size, FileError* e) {
    return writeOut(*file, data, size, e);
  });
}

bool WindowsPlatform::writeOut(OpenFile& file, const char* data, size_t size, FileError* err) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file.system, data, static_cast<DWORD>(size), &written, nullptr) ||
        written == 0) {
      DWORD error =
          written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
      // What was written is of no use now, and may fill the disk.
      discardCreated(file);
      return fail(err, error);
    }
    data += written;
    size -= written;
  }
  return true;
}

void WindowsPlatform::discardFile(FileHandle handle) {
  auto it = files_.find(handle);
  if (it == files_.end() || !it->second.created) return;
  discardCreated(it->second);
  recentFile_ = nullptr;
  files_.erase(it);
}

bool WindowsPlatform::closeFile(FileHandle handle, FileError* err) {
  auto it = files_.find(handle);
  if (it == files_.end()) return fail(err, ERROR_INVALID_HANDLE);
  OpenFile file = std::move(it->second);
  recentFile_ = nullptr;
  files_.erase(it);
  if (!file.created) {
    if (!CloseHandle(file.system)) return fail(err, GetLastError());
    return true;
  }
  bool written = file.writing.flush(err, [&](const char* data, size_t size, FileError* e) {
    return writeOut(file, data, size, e);
  });
  if (!written) {
    discardCreated(file);
    return false;
  }
  TempFilesLock lock;
  DWORD error = 0;
  if (!CloseHandle(file.system)) error = GetLastError();
  file.system = INVALID_HANDLE_VALUE;
  if (error == 0 &&
      !MoveFileExW(file.tempName.c_str(), file.target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(file.tempName.c_str());
  releaseTempName(file.slot);
  if (error != 0) return fail(err, error);
  return true;
}

}  // namespace mondlst::windows
