// How both programs name a failure on the error stream.
#pragma once

#include <string>
#include <string_view>

#include "text/failure.h"
#include "text/text.h"

namespace mondlst {

/// A list file's name as listNamesFor makes it (kListFolder, a backslash
/// and the base name) as messages show it: with "/" after the folder, as a
/// name is typed on the command line of every system. Shift-JIS. Any other
/// name is returned as it is.
std::string shownListName(const Text& listFileName);

/// Why `failure` happened, in Shift-JIS, as both programs say it on the
/// error stream: for a list that has no folder to go in, which folder is
/// missing and how to make it; otherwise the failure's detail, empty when
/// it has none. `shownList` is the list being made, as shownListName
/// shows it.
std::string failureReason(const Failure& failure, std::string_view shownList);

}  // namespace mondlst
