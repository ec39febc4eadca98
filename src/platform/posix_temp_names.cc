#include "platform/posix_temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

namespace mondlst::posix {

namespace {

constexpr std::string_view kMark = ".mondlst-";
constexpr size_t kRandomLetters = 6;
// A run writes its list without pause, so a file of a live run has always
// just changed. The age also keeps a run from removing the file of a run
// on another machine that shares the directory, whose process id means
// nothing here.
constexpr time_t kLeftoverAge = 10 * 60;

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The process id in a name that tempNameBeside made, or 0 for any other.
pid_t creatorOf(std::string_view name) {
  size_t mark = name.rfind(kMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + kMark.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
  if (rest.size() - dash - 1 != kRandomLetters) return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1)) {
    if (!isLetterOrDigit(c)) return 0;
  }
  return static_cast<pid_t>(pid);
}

bool runs(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string tempNameBeside(const std::string& target, std::minstd_rand& random) {
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = dir + "." + base + std::string(kMark) + std::to_string(getpid()) + "-";
  for (size_t i = 0; i < kRandomLetters; ++i) {
    name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  }
  return name;
}

void removeLeftovers(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  time_t now = time(nullptr);
  while (dirent* entry = readdir(d)) {
    pid_t pid = creatorOf(entry->d_name);
    if (pid <= 0 || runs(pid)) continue;
    struct stat st;
    if (fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && now - st.st_mtime > kLeftoverAge) {
      unlinkat(dirfd(d), entry->d_name, 0);
    }
  }
  closedir(d);
}

}  // namespace mondlst::posix
