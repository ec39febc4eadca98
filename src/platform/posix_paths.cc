#include "platform/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace mondlst::posix {

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

namespace {

// Whether `name`, which exists in `dir`, is found as well with the case of
// its ASCII letters swapped. Then the file system may ignore case there
// (vfat, APFS and HFS+ as macOS makes them, ext4 with casefold), and the
// directory may spell the entry otherwise than it was typed; elsewhere the
// two names are seldom both there. (Some file systems give the two names
// different inode numbers, so that the numbers cannot tell.)
bool foundInEveryCase(const std::string& dir, const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) c = static_cast<char>(c ^ 0x20);
  }
  if (swapped == name) return false;
  struct stat st;
  return lstat(joinPath(dir, swapped).c_str(), &st) == 0;
}

// The entries of `dir` that differ from `name` at most in the case of
// ASCII letters. Returns 0 or an errno.
int entriesLike(const std::string& dir, const std::string& name,
                std::vector<std::string>* variants) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(d);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (paths::sameIgnoringAsciiCase(entry->d_name, name)) variants->emplace_back(entry->d_name);
  }
  closedir(d);
  return error;
}

}  // namespace

int lookUp(const std::string& dir, const std::string& name, std::string* found) {
  if (name == "." || name == "..") {
    *found = name;
    return 0;
  }
  struct stat st;
  bool exists = lstat(joinPath(dir, name).c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && !foundInEveryCase(dir, name)) {
    *found = name;
    return 0;
  }
  std::vector<std::string> variants;
  int error = entriesLike(dir, name, &variants);
  std::optional<std::string> pick;
  if (error == 0) pick = paths::pickEntry(name, variants);
  // An existing name is taken as typed where the directory cannot be read,
  // or where the file system also takes as the same names that differ
  // otherwise (in the case of letters beyond ASCII, or in Unicode
  // normalisation).
  if (!pick && exists) pick = name;
  if (!pick) return error != 0 ? error : ENOENT;
  *found = *pick;
  return 0;
}

int walk(const paths::PathName& path, size_t count, std::string* resolved) {
  std::string dir = path.fromRoot ? "/" : "";
  for (size_t i = 0; i < count; ++i) {
    std::string found;
    if (int error = lookUp(dir, path.components[i], &found)) return error;
    dir = joinPath(dir, found);
  }
  *resolved = dir;
  return 0;
}

}  // namespace mondlst::posix
