#include "platform/posix_system_faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <string>

#include "terminal/path_names.h"

#if defined(MONDLST_NO_WRAPPED_CALLS)
// The linker has no --wrap: no call can be made to fail, and the tests that
// need it are skipped.
namespace mondlst::testing_support {
FaultsArmed::FaultsArmed(SystemFaults&) {}
FaultsArmed::~FaultsArmed() {}
bool systemFaultsWork() { return false; }
}  // namespace mondlst::testing_support
#else
extern "C" {
ssize_t __real_read(int fd, void* buffer, size_t count);
ssize_t __real_write(int fd, const void* buffer, size_t count);
int __real_close(int fd);
int __real_linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int __real_rename(const char* from, const char* to);
int __real_lstat(const char* path, struct stat* st);
int __real_open(const char* path, int flags, ...);
DIR* __real_opendir(const char* path);
}

namespace mondlst::testing_support {
namespace {

// Null while nothing is armed, and then the wrappers pass calls straight on. The struct belongs to
// the test and must outlive its FaultsArmed. Arming does not nest: the end of any FaultsArmed
// clears the pointer.
SystemFaults* armed = nullptr;
bool wrapperCalled = false;

// Counts the call; true when it is the one to fail, with errno set.
bool failsNow(Call call) {
  size_t i = static_cast<size_t>(call);
  // Counted before the comparison, so the first call is number 1 and a failAt of 0 never matches.
  // With failAt 2 the first call passes, the second fails and the third passes again.
  long n = ++armed->made[i];
  if (armed->failAt[i] != n && armed->failAt[i] != SystemFaults::kEveryCall) return false;
  errno = armed->error[i];
  return true;
}

bool interrupted() {
  if (!armed->interrupts || armed->random() % 4 != 0) return false;
  errno = EINTR;
  return true;
}

size_t shortened(size_t count) {
  if (!armed->shortTransfers || count <= 1) return count;
  // The remainder runs from 0 to count - 1, so a count of 5 gives 1 to 5. It must not give 0,
  // which a reader would take for the end of the file.
  return 1 + armed->random() % count;
}

// For a call on `path` that found nothing: the path with its last component
// spelled as an entry of its directory that differs from it only in the
// case of ASCII letters, when the names are to be found so; else "".
std::string spelledAsFound(const char* path) {
  if (armed == nullptr || !armed->namesIgnoreCase) return "";
  std::string name = path;
  size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // The real opendir, so that this search is neither counted among the listings nor made to fail.
  DIR* d = __real_opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(d)) {
    if (mondlst::paths::sameIgnoringAsciiCase(entry->d_name, base)) found = entry->d_name;
  }
  closedir(d);
  if (found.empty()) return "";
  return slash == std::string::npos ? found : dir + found;
}

}  // namespace

FaultsArmed::FaultsArmed(SystemFaults& faults) { armed = &faults; }
FaultsArmed::~FaultsArmed() { armed = nullptr; }

bool systemFaultsWork() {
  // The close below sets the flag only if the linker sent it to __wrap_close. While faults are
  // armed that close is counted like another, so ask before arming.
  wrapperCalled = false;
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return wrapperCalled;
}

}  // namespace mondlst::testing_support

using mondlst::testing_support::Call;
namespace faults = mondlst::testing_support;

extern "C" {

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  if (faults::armed == nullptr || fd <= 2) return __real_read(fd, buffer, count);
  // Tried before failsNow, so an interrupted call is not counted and the n-th call is the n-th
  // that got past interruption.
  if (faults::interrupted()) return -1;
  if (faults::failsNow(Call::read)) return -1;
  return __real_read(fd, buffer, faults::shortened(count));
}

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
  if (faults::armed == nullptr || fd <= 2) return __real_write(fd, buffer, count);
  if (faults::interrupted()) return -1;
  if (faults::failsNow(Call::write)) return -1;
  return __real_write(fd, buffer, faults::shortened(count));
}

int __wrap_close(int fd) {
  faults::wrapperCalled = true;
  if (faults::armed == nullptr || fd <= 2) return __real_close(fd);
  // Closes first, whatever is reported afterwards, so that an injected failure leaks no
  // descriptor.
  int result = __real_close(fd);
  int error = errno;
  if (faults::failsNow(Call::close)) return -1;
  errno = error;
  return result;
}

int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (faults::armed != nullptr && faults::failsNow(Call::linkat)) return -1;
  return __real_linkat(fromDir, from, toDir, to, flags);
}

int __wrap_rename(const char* from, const char* to) {
  if (faults::armed != nullptr && faults::armed->killAtRename) raise(SIGKILL);
  if (faults::armed != nullptr && faults::failsNow(Call::rename)) return -1;
  return __real_rename(from, to);
}

int __wrap_lstat(const char* path, struct stat* st) {
  int result = __real_lstat(path, st);
  if (result == 0 || errno != ENOENT) return result;
  std::string found = faults::spelledAsFound(path);
  if (found.empty()) {
    // The search makes calls of its own that may change errno; the caller must see the reason of
    // the first attempt.
    errno = ENOENT;
    return -1;
  }
  return __real_lstat(found.c_str(), st);
}

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The mode argument is there only for these flags, and reading it otherwise is undefined.
  // O_TMPFILE holds more than one bit, among them O_DIRECTORY's, so the whole mask is compared.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  int fd = __real_open(path, flags, mode);
  if (fd >= 0 || errno != ENOENT) return fd;
  std::string found = faults::spelledAsFound(path);
  if (found.empty()) {
    errno = ENOENT;
    return -1;
  }
  return __real_open(found.c_str(), flags, mode);
}

DIR* __wrap_opendir(const char* path) {
  if (faults::armed != nullptr && faults::failsNow(Call::opendir)) return nullptr;
  return __real_opendir(path);
}

}  // extern "C"
#endif
