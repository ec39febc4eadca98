#include "platform/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace mondlst::posix {

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// By the status change time rather than the modification time: a program
// may set the latter back, and both move when an entry is added or goes.
DirectoryState stateOf(const std::string& dir) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return {};
#if defined(__APPLE__)
  const struct timespec& changed = st.st_ctimespec;
#else
  const struct timespec& changed = st.st_ctim;
#endif
  return {true, st.st_dev, st.st_ino, static_cast<long long>(changed.tv_sec),
          static_cast<long>(changed.tv_nsec)};
}

namespace {

// The key of a name among the entries of a listing: its ASCII letters in
// upper case, as paths::sameIgnoringAsciiCase compares names.
std::string keyOf(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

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

// Reads the entries of `dir` into `byKey`. Returns 0 or an errno.
int readListing(const std::string& dir,
                std::unordered_map<std::string, std::vector<std::string>>* byKey) {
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
    std::string name = entry->d_name;
    (*byKey)[keyOf(name)].push_back(std::move(name));
  }
  closedir(d);
  return error;
}

}  // namespace

int NameFinder::variantsOf(const std::string& dir, const std::string& name,
                           std::vector<std::string>* variants) {
  DirectoryState now = stateOf(dir);
  const Listing* listing = nullptr;
  Listing read;
  if (now.known) {
    auto kept = listings_.find({now.device, now.inode});
    if (kept != listings_.end() && kept->second.state == now) listing = &kept->second;
  }
  if (listing == nullptr) {
    if (int error = readListing(dir, &read.byKey)) return error;
    // The state from before the read: a change made while it was read shows
    // as a change the next time. A directory whose state cannot be had is
    // read each time.
    read.state = now;
    listing = &read;
    if (now.known) {
      listing = &listings_.insert_or_assign({now.device, now.inode}, std::move(read)).first->second;
    }
  }
  auto found = listing->byKey.find(keyOf(name));
  if (found != listing->byKey.end()) *variants = found->second;
  return 0;
}

int NameFinder::lookUp(const std::string& dir, const std::string& written,
                       const std::string& folded, Purpose purpose, std::string* found) {
  if (written == "." || written == "..") {
    *found = written;
    return 0;
  }
  // A name spelled as it exists is that file (only a file to be created on
  // a file system that ignores case wants the directory's own spelling).
  std::optional<std::string> existing;
  for (const std::string* name : {&written, &folded}) {
    if (name == &folded && folded == written) break;
    struct stat st;
    if (lstat(joinPath(dir, *name).c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      continue;
    }
    if (purpose == Purpose::read || !foundInEveryCase(dir, *name)) {
      *found = *name;
      return 0;
    }
    existing = *name;
    break;
  }
  std::vector<std::string> variants;
  int error = variantsOf(dir, written, &variants);
  std::optional<std::string> pick;
  if (error == 0) {
    bool asWritten = std::find(variants.begin(), variants.end(), written) != variants.end();
    bool asFolded = std::find(variants.begin(), variants.end(), folded) != variants.end();
    pick = !asWritten && asFolded ? folded : paths::pickEntry(written, variants);
  }
  // An existing name is taken as it was found where the directory cannot
  // be read, or where the file system also takes as the same names that
  // differ otherwise (in the case of letters beyond ASCII, or in Unicode
  // normalisation).
  if (!pick) pick = existing;
  if (!pick) return error != 0 ? error : ENOENT;
  *found = *pick;
  return 0;
}

int NameFinder::walk(const paths::PathName& written, const paths::PathName& folded, size_t count,
                     Purpose purpose, std::string* resolved) {
  std::string dir = written.fromRoot ? "/" : "";
  for (size_t i = 0; i < count; ++i) {
    std::string found;
    const std::string& part = written.components[i];
    if (int error = lookUp(dir, part, folded.components[i], purpose, &found)) return error;
    dir = joinPath(dir, found);
  }
  *resolved = dir;
  return 0;
}

void NameFinder::noteCreated(const std::string& dir, const std::string& name,
                             const DirectoryState& before) {
  if (!before.known) return;
  auto it = listings_.find({before.device, before.inode});
  if (it == listings_.end()) return;
  // Brought up to date only when nothing else changed the directory since
  // the listing was read; else it is read again when it is next needed.
  DirectoryState now = stateOf(dir);
  if (it->second.state != before || now.device != before.device || now.inode != before.inode) {
    listings_.erase(it);
    return;
  }
  std::vector<std::string>& variants = it->second.byKey[keyOf(name)];
  if (std::find(variants.begin(), variants.end(), name) == variants.end()) {
    variants.push_back(name);
  }
  it->second.state = now;
}

}  // namespace mondlst::posix
