// The program's file names in the form Windows takes: UTF-16 (from the
// UTF-8 components that paths::splitName makes with the program's own
// Shift-JIS table), the drive prefix kept, "\" between the components.
// Windows itself matches names regardless of case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/path_names.h"

namespace mondlst::windows {

/// UTF-8 to UTF-16 and back.
std::wstring wide(std::string_view utf8);
std::string utf8Of(std::wstring_view wide);

/// The first `count` components of `path` as one name for the system, with
/// the drive prefix and the root as given; "." when that leaves nothing.
std::wstring systemName(const paths::PathName& path, size_t count);

/// For an existing file or directory `name`: its name as its directory
/// spells it, and whether it is a directory. Nothing when it does not
/// exist.
struct Entry {
  std::wstring spelling;
  bool directory = false;
};
std::optional<Entry> entryOf(const std::wstring& name);

/// `dir` (as systemName gives it) and a name in it, joined.
std::wstring joinName(const std::wstring& dir, const std::wstring& name);

}  // namespace mondlst::windows
