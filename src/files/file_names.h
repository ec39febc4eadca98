#pragma once

#include <string>

#include "text/text.h"

namespace mondlst {

/// The name as it reaches the file system: ASCII lower-case letters folded
/// to upper case, except a byte right after a byte of 0x80 or above (the
/// second byte of a double-byte character). Raises "F" for an empty name.
std::string normaliseFileName(const Text& name);

}  // namespace mondlst
