// The program's fixed limits, one name each.
#pragma once

#include <cstddef>

namespace mondlst {

/// The longest line of a text file that is given whole: the reader's line
/// buffer of 128 bytes holds it and its end mark. A longer line is given as
/// its first kLongestLine bytes.
inline constexpr size_t kLongestLine = 127;

/// The longest typed line: the buffer of 128 bytes holds it and its closing
/// CR. A file's name is at most that long.
inline constexpr size_t kLongestTypedLine = 127;

}  // namespace mondlst
