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

int lookUp(const std::string& dir, const std::string& name, std::string* found) {
  if (name == "." || name == "..") {
    *found = name;
    return 0;
  }
  struct stat st;
  if (lstat(joinPath(dir, name).c_str(), &st) == 0) {
    *found = name;
    return 0;
  }
  if (errno != ENOENT) return errno;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno;
  std::vector<std::string> variants;
  int error = 0;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(d);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (paths::sameIgnoringAsciiCase(entry->d_name, name)) variants.emplace_back(entry->d_name);
  }
  closedir(d);
  if (error != 0) return error;
  std::optional<std::string> pick = paths::pickEntry(name, variants);
  if (!pick) return ENOENT;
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
