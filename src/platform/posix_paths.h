// Looks up names in the file tree. The program's names were written for a
// file system that ignores the case of letters: a name that exists as
// written is that file, and any other is looked up ignoring the case of its
// ASCII letters.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "terminal/path_names.h"

namespace mondlst::posix {

/// `dir` and `name` joined by "/" ("" for the current directory).
std::string joinPath(const std::string& dir, const std::string& name);

/// A directory and the time of its last change: equal at two moments when
/// nothing was added to it, removed or renamed in it in between.
struct DirectoryState {
  bool known = false;  ///< false when the directory could not be examined
  dev_t device = 0;
  ino_t inode = 0;
  long long changeSeconds = 0;
  long changeNanoseconds = 0;
  friend bool operator==(const DirectoryState&, const DirectoryState&) = default;
};

/// The state of `dir` ("" for the current directory) now.
DirectoryState stateOf(const std::string& dir);

/// Finds names in the file tree. The listing of a directory is read only
/// for a name that exists neither as written nor folded to upper case, and
/// then kept for later names while the directory stays unchanged.
class NameFinder {
 public:
  /// What a name is looked up for. A file to read is any name the system
  /// finds; a file to create needs the tree's own spelling of an existing
  /// one, which a file system that ignores case (FAT, APFS, ext4 with
  /// casefold) finds under every spelling.
  enum class Purpose { read, create };

  /// Finds in `dir` ("" for the current directory) the entry that the
  /// component `written` means; `folded` is the same component from the
  /// name folded to upper case (paths::foldName). The entry spelled as
  /// written, else the one spelled as folded, else the one that differs only
  /// in the case of ASCII letters (the smallest byte-wise of several).
  /// Returns 0 and its spelling, or an errno.
  int lookUp(const std::string& dir, const std::string& written, const std::string& folded,
             Purpose purpose, std::string* found);

  /// Looks up the first `count` components of `written` one after another;
  /// `folded` is the same name folded to upper case, split, which has the
  /// same components but for case. Returns 0 and the path as the file tree
  /// spells it, or an errno.
  int walk(const paths::PathName& written, const paths::PathName& folded, size_t count,
           Purpose purpose, std::string* resolved);

  /// Tells that the program has made the entry `name` in `dir`, whose state
  /// before the program changed it was `before`, so that a kept listing of
  /// it is brought up to date rather than read again.
  void noteCreated(const std::string& dir, const std::string& name, const DirectoryState& before);

 private:
  struct Listing {
    DirectoryState state;  // when it was read, or brought up to date
    // The entries by their names with ASCII letters in upper case.
    std::unordered_map<std::string, std::vector<std::string>> byKey;
  };
  // Sets `*variants` to the entries of `dir` that differ from `name` at most
  // in the case of ASCII letters. Returns 0 or an errno.
  int variantsOf(const std::string& dir, const std::string& name,
                 std::vector<std::string>* variants);

  std::map<std::pair<dev_t, ino_t>, Listing> listings_;
};

}  // namespace mondlst::posix
