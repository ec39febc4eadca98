// The POSIX platform's files: names matched regardless of case, reads and
// writes in large blocks, and each created file made under a temporary name
// that replaces the file of the target name only when it is closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix_paths.h"
#include "platform/posix_platform.h"
#include "platform/posix_restore.h"
#include "platform/posix_temp_names.h"
#include "terminal/path_names.h"

namespace mondlst::posix {

namespace {

// The error of a system call, as the platform reports it.
FileError errorOf(int error) {
  FileError::Kind kind = error == ENOENT    ? FileError::Kind::notFound
                         : error == ENOTDIR ? FileError::Kind::notADirectory
                                            : FileError::Kind::other;
  return {kind, strerror(error)};
}

bool fail(FileError* err, int error) {
  *err = errorOf(error);
  return false;
}

// The name folded to upper case, split; `written` itself should folding
// ever change how the name splits, which it never should.
paths::PathName foldedOf(std::string_view name, const paths::PathName& written) {
  std::optional<paths::PathName> folded = paths::splitName(paths::foldName(name));
  if (!folded || folded->components.size() != written.components.size()) return written;
  return *folded;
}

// The entry that a file created as `written` (`folded` when folded to upper
// case) in `dir` replaces: an existing file found by that name, which keeps its spelling,
// or else a new file spelled as written. Returns 0 or an errno.
int findTarget(NameFinder& names, const std::string& dir, const std::string& written,
               const std::string& folded, std::string* entry, std::optional<struct stat>* earlier) {
  int error = names.lookUp(dir, written, folded, NameFinder::Purpose::create, entry);
  if (error == ENOENT) {
    *entry = written;
    return 0;
  }
  if (error != 0) return error;
  struct stat st;
  if (stat(joinPath(dir, *entry).c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  *earlier = st;
  return 0;
}

}  // namespace

bool PosixPlatform::openFile(std::string_view name, FileHandle* handle, FileError* err) {
  // The screen shows what the program printed before anything that may block.
  flushOutput();
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, EILSEQ);
  if (name.empty()) return fail(err, ENOENT);
  std::string resolved;
  if (int error = names_.walk(*path, foldedOf(name, *path), path->components.size(),
                              NameFinder::Purpose::read, &resolved)) {
    return fail(err, error);
  }
  int fd = open(resolved.empty() ? "." : resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(err, errno);
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (path->endsInSeparator) {
    error = ENOTDIR;
  }
  if (error != 0) {
    close(fd);
    return fail(err, error);
  }
  files_[fd] = OpenFile{};
  *handle = fd;
  return true;
}

bool PosixPlatform::createFile(std::string_view name, FileHandle* handle, FileError* err) {
  flushOutput();
  std::optional<paths::PathName> path = paths::splitName(name);
  if (!path) return fail(err, EILSEQ);
  if (name.empty()) return fail(err, ENOENT);
  const std::vector<std::string>& parts = path->components;
  if (parts.empty() || parts.back() == "." || parts.back() == ".." || path->endsInSeparator) {
    return fail(err, EISDIR);
  }
  paths::PathName folded = foldedOf(name, *path);
  OpenFile file;
  file.created = true;
  if (int error =
          names_.walk(*path, folded, parts.size() - 1, NameFinder::Purpose::create, &file.dir)) {
    return fail(err, error);
  }
  std::optional<struct stat> earlier;
  if (int error = findTarget(names_, file.dir, parts.back(), folded.components.back(), &file.entry,
                             &earlier)) {
    return fail(err, error);
  }
  file.target = joinPath(file.dir, file.entry);
  file.replaces = earlier.has_value();
  discardCreations(file.target);
  int fd;
  if (int error = openTemp(file.dir, earlier, file, &fd)) return fail(err, error);
  files_[fd] = std::move(file);
  *handle = fd;
  return true;
}

void PosixPlatform::discardCreations(const std::string& target) {
  // An earlier creation of the same file that was never closed is discarded.
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.created && it->second.target == target) {
      discardCreated(it->second);
      close(it->first);
      it = files_.erase(it);
    } else {
      ++it;
    }
  }
}

int PosixPlatform::openTemp(const std::string& dir, const std::optional<struct stat>& earlier,
                            OpenFile& file, int* fd) {
  *fd = -1;
  // A SIGKILL, which no handler sees, leaves a temporary name behind: with
  // O_TMPFILE one linked for the instant before its rename, without it the
  // one the whole list is written under. Before its first list in a
  // directory, a run removes the leftovers there that are its own and old:
  // named as tempNameBeside names them, of a process id that no longer runs
  // here, and unchanged for longer than any live run leaves its file.
  if (tidied_.insert(dir).second) removeLeftovers(dir);
  // As the directory is before this file changes it, for its kept listing.
  file.dirBefore = stateOf(dir);
  SignalsBlocked blocked;
#if defined(MONDLST_HAVE_O_TMPFILE)
  // Where the file system allows it, the file has no name until it is
  // complete, so that a SIGKILL while it is written leaves nothing behind;
  // closeFile names it through /proc.
  static const bool kNamedThroughProc = access("/proc/self/fd", X_OK) == 0;
  if (kNamedThroughProc) {
    *fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    file.unnamed = *fd >= 0;
  }
#endif
  for (int attempt = 0; attempt < 100 && *fd < 0; ++attempt) {
    file.tempName = tempNameBeside(file.target, random_);
    // 0644 as for any new file, minus the umask.
    *fd = open(file.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (*fd < 0 && errno != EEXIST) break;
  }
  if (*fd < 0) return errno;
  if (earlier) {
    // A file that replaces an existing one keeps that file's mode and, where
    // the process may set it, its group; after the rename it would otherwise
    // have the new file's.
    fchmod(*fd, earlier->st_mode & 07777);
    if (fchown(*fd, static_cast<uid_t>(-1), earlier->st_gid) != 0) {
      // Ignored on purpose: a group the process is not in stays the
      // process's own.
    }
  }
  if (file.unnamed) return 0;
  file.slot = claimTempSlot(file.tempName);
  if (file.slot >= 0) return 0;
  unlink(file.tempName.c_str());
  close(*fd);
  return EMFILE;
}

int PosixPlatform::giveName(FileHandle handle, OpenFile& file) {
  // Links the unnamed file and records the name, so that the signal
  // handlers remove it until it is closed. A file that replaces none is
  // linked under the target's own name, so that no kill leaves a temporary
  // name behind; linkat fails with EEXIST if a file of that name appeared
  // meanwhile. That file, or the earlier one, is replaced as always: the
  // link is made under a temporary name beside the target, which the
  // rename then moves over it.
  std::string self = "/proc/self/fd/" + std::to_string(handle);
  auto linkAs = [&](const std::string& name) {
    file.tempName = name;
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  bool linked = false;
  if (!file.replaces) {
    linked = linkAs(file.target);
    if (!linked && errno != EEXIST) return errno;
  }
  for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
    linked = linkAs(tempNameBeside(file.target, random_));
    if (!linked && errno != EEXIST) return errno;
  }
  if (!linked) return EEXIST;
  file.slot = claimTempSlot(file.tempName);
  if (file.slot >= 0) return 0;
  unlink(file.tempName.c_str());
  return EMFILE;
}

void PosixPlatform::discardCreated(OpenFile& file) {
  SignalsBlocked blocked;
  if (file.slot >= 0) unlink(file.tempName.c_str());
  releaseTempSlot(file.slot);
  file.slot = -1;
}

PosixPlatform::OpenFile* PosixPlatform::openForReading(FileHandle handle, FileError* err) {
  OpenFile* found = findFile(handle);
  if (found == nullptr || found->created) {
    fail(err, EBADF);
    return nullptr;
  }
  return found;
}

long PosixPlatform::readFile(FileHandle handle, char* buffer, size_t count, FileError* err) {
  OpenFile* found = openForReading(handle, err);
  if (found == nullptr) return -1;
  return found->reading.read(
      buffer, count, [&](char* into, size_t most) { return readWhole(handle, into, most, err); });
}

long PosixPlatform::readWhole(FileHandle handle, char* into, size_t count, FileError* err) {
  // Repeated until the count or the end of the file, so that the caller gets
  // whole blocks however little a pipe returns at a time. A read may block,
  // so the screen is flushed first.
  size_t got = 0;
  flushOutput();
  while (got < count) {
    ssize_t n = read(handle, into + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(err, errno);
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

long PosixPlatform::peekFile(FileHandle handle, char* into, size_t count, FileError* err) {
  OpenFile* found = openForReading(handle, err);
  if (found == nullptr) return -1;
  return found->reading.peek(
      into, count, [&](char* buffer, size_t most) { return readWhole(handle, buffer, most, err); });
}

void PosixPlatform::takeFile(FileHandle handle, size_t count) {
  FileError ignored;
  if (OpenFile* found = openForReading(handle, &ignored)) found->reading.take(count);
}

bool PosixPlatform::writeFile(FileHandle handle, const char* buffer, size_t count, FileError* err) {
  OpenFile* file = findFile(handle);
  if (file == nullptr || !file->created) return fail(err, EBADF);
  return file->writing.put(buffer, count, err, [&](const char* data, size_t size, FileError* e) {
    return writeOut(handle, *file, data, size, e);
  });
}

bool PosixPlatform::writeOut(FileHandle handle, OpenFile& file, const char* data, size_t size,
                             FileError* err) {
  int failed = writeAll(handle, data, size);
  if (failed == 0) return true;
  // What was written is of no use now, and may fill the disk.
  discardCreated(file);
  return fail(err, failed);
}

void PosixPlatform::discardFile(FileHandle handle) {
  auto it = files_.find(handle);
  if (it == files_.end() || !it->second.created) return;
  discardCreated(it->second);
  close(handle);
  files_.erase(it);
}

bool PosixPlatform::closeFile(FileHandle handle, FileError* err) {
  auto it = files_.find(handle);
  if (it == files_.end()) return fail(err, EBADF);
  OpenFile file = std::move(it->second);
  files_.erase(it);
  if (!file.created) {
    if (close(handle) != 0) return fail(err, errno);
    return true;
  }
  bool written = file.writing.flush(err, [&](const char* data, size_t size, FileError* e) {
    return writeOut(handle, file, data, size, e);
  });
  if (!written) {
    close(handle);
    return false;
  }
  if (file.unnamed) {
    SignalsBlocked blocked;
    if (int failed = giveName(handle, file)) {
      close(handle);
      return fail(err, failed);
    }
  }
  int error = close(handle) != 0 ? errno : 0;
  SignalsBlocked blocked;
  // A file linked under the target's own name needs no rename; should its
  // close fail, it is removed like a temporary one, as it replaced none.
  bool needsRename = file.tempName != file.target;
  if (error == 0 && needsRename && rename(file.tempName.c_str(), file.target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) unlink(file.tempName.c_str());
  releaseTempSlot(file.slot);
  if (error != 0) return fail(err, error);
  names_.noteCreated(file.dir, file.entry, file.dirBefore);
  return true;
}

}  // namespace mondlst::posix
