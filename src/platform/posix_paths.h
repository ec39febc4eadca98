// Looks up names in the file tree ignoring the case of their ASCII letters,
// since the program's names were written for a file system that ignores it.
#pragma once

#include <cstddef>
#include <string>

#include "terminal/path_names.h"

namespace mondlst::posix {

/// `dir` and `name` joined by "/" ("" for the current directory).
std::string joinPath(const std::string& dir, const std::string& name);

/// Finds `name` in `dir` ("" for the current directory), ignoring the case
/// of its ASCII letters. Returns 0 and the entry's own spelling, or an errno.
int lookUp(const std::string& dir, const std::string& name, std::string* found);

/// Looks up the first `count` components of `path` one after another;
/// returns 0 and the path as the file tree spells it, or an errno.
int walk(const paths::PathName& path, size_t count, std::string* resolved);

}  // namespace mondlst::posix
