// The program's names as Windows takes them: UTF-16 through the program's
// own Shift-JIS table, a drive prefix kept, "\" between the components.
// The file system finds names whatever their case by itself.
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

/// The first `count` components of `path` as one name for the system: the
/// drive prefix and the root as given, "." for none at all.
std::wstring systemName(const paths::PathName& path, size_t count);

/// The name that `name` has in its directory, as the directory spells it,
/// when it exists; and whether it is a directory.
struct Entry {
  std::wstring spelling;
  bool directory = false;
};
std::optional<Entry> entryOf(const std::wstring& name);

/// `dir` (as systemName gives it) and a name in it, joined.
std::wstring joinName(const std::wstring& dir, const std::wstring& name);

}  // namespace mondlst::windows
