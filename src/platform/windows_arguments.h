// The program's arguments on Windows: the wide command line, split and
// with its wildcards expanded against the file tree (terminal/wildcards.h
// has the rules).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/wildcards.h"

namespace mondlst::windows {

/// The entries of a folder as an argument spells it, for
/// wildcards::FolderLister: "." and ".." left out, in the order that the
/// system gives them. Nothing when it cannot be read.
std::optional<std::vector<wildcards::FolderEntry>> folderEntries(std::string_view folder);

/// The arguments of a command line in UTF-8, the program's name first,
/// their wildcards expanded. Empty for an empty line.
std::vector<std::string> argumentsOf(std::wstring_view commandLine);

}  // namespace mondlst::windows
