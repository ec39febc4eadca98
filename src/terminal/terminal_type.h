// What the terminal's type, TERM, says of the screens: they are drawn by
// moving the cursor, which some terminals cannot do.
#pragma once

#include <string>

namespace mondlst {

/// Why a terminal of type `term` (TERM's value, or null when it is not set)
/// cannot show the screens, as one line for the error stream; empty when
/// it can. Only an unset or empty TERM and "dumb" say that it cannot: the
/// screens need nothing but the cursor moves of every other terminal.
std::string whyScreensCannotBeShown(const char* term);

}  // namespace mondlst
