// mondlst-batch: the question lists of many DATA files at once, for
// scripts, or the check of each file. Each list is the one the
// interactive program writes for the same name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace mondlst {

/// Runs the batch tool on `platform` for its arguments (UTF-8, the
/// program's name first, as Platform::arguments gives them) and returns
/// its exit status: 0 when every list was written or no file has a
/// warning, 1 when any file failed or has one, when a list was made twice
/// (two files of one base name), or when the names, the help or the
/// version could not be written; 2 for a usage error. `version` is what
/// --version prints.
int runBatch(Platform& platform, const std::vector<std::string>& arguments,
             std::string_view version);

}  // namespace mondlst
