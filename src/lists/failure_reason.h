// How both programs name a failure on the error stream.
#pragma once

#include <string>
#include <string_view>

#include "text/failure.h"

namespace mondlst {

/// Why `failure` happened, in Shift-JIS, as both programs say it on the
/// error stream: for a list that has no folder to go in, which folder is
/// missing and how to make it, or that a file has the folder's name;
/// otherwise the failure's detail, empty when it has none. `shownList` is
/// the list being made, as shownFileName shows it.
std::string failureReason(const Failure& failure, std::string_view shownList);

}  // namespace mondlst
