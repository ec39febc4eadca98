#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace mondlst {

/// The name as it reaches the file system: ASCII lower-case letters folded
/// to upper case, except a byte right after a byte of 0x80 or above (the
/// second byte of a double-byte character). Raises "F" for an empty name.
std::string normaliseFileName(const Text& name);

/// A file's name as messages show it: Shift-JIS as given, but with the
/// separator between directories that the system writes
/// (Platform::nameSeparator).
std::string shownFileName(std::string_view name);

}  // namespace mondlst
