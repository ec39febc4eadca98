// The arguments of a Windows program: its command line split, and the
// wildcards in it expanded, as the C runtime of that system does for a
// program that asks for it. Windows hands a program its command line as
// one string, and its shells (cmd, PowerShell) leave "*" and "?" in it for
// the program, so that `mondlst-batch --check *.DAT` gets "*.DAT" itself.
// Pure: the names of a folder come from the caller (the platform lists
// them). Every text is UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mondlst::wildcards {

/// One argument of a command line.
struct Argument {
  std::string text;
  /// True when a "*" or "?" of it stood inside double quotes: then it is
  /// a name as it is, not a pattern.
  bool quotedWildcard = false;

  friend bool operator==(const Argument&, const Argument&) = default;
};

/// Splits a command line as CommandLineToArgvW does. The first argument,
/// the program's name, ends at the next blank, or after the closing quote
/// when it starts with one; no backslash escapes there. In the others:
/// blanks (space, tab) outside double quotes separate arguments; a double
/// quote starts or ends a quoted part and is dropped; 2n backslashes
/// before a double quote are n backslashes, 2n+1 of them n and a literal
/// double quote; other backslashes are themselves; a run of double quotes
/// gives one literal double quote for every three (counting the one that
/// opened a quoted part). Empty for an empty line.
std::vector<Argument> splitCommandLine(std::string_view line);

/// True when `name` matches `pattern` whatever the case of its letters, as
/// Windows compares names: "*" matches any run of characters, "?" one
/// character (a code point: a Japanese character is one). As on Windows, a
/// pattern that ends in ".*" also matches the same name without them, so
/// that "*.*" matches every name, a name without a dot among them.
bool matches(std::string_view pattern, std::string_view name);

/// True when `a` comes before `b` in the order that NTFS keeps a folder
/// in: by the upper-case forms of the names, UTF-16 unit by unit (names
/// that differ only in case, which no Windows folder holds, by their
/// bytes). The letters with a case are those of ASCII, Latin-1, Greek and
/// Cyrillic, the Roman numerals and the full-width Latin letters: among
/// them every letter with a case that Shift-JIS holds.
bool comesBefore(std::string_view a, std::string_view b);

/// A name in a folder.
struct FolderEntry {
  std::string name;
  bool directory = false;
};

/// The entries of a folder, given as an argument spells it: "" for the
/// current one, otherwise ending in "\", "/" or a drive prefix ("C:").
/// Nothing when it cannot be read.
using FolderLister =
    std::function<std::optional<std::vector<FolderEntry>>(std::string_view folder)>;

/// The arguments as the program takes them. An argument with a "*" or "?"
/// that was not quoted, in its last component only, is replaced by the
/// names of the files (not the directories) of its folder that match that
/// component, in the order of comesBefore(), each with the folder part as
/// typed ("words\*.dat" gives "words\Colours.dat"). An argument that
/// matches nothing, or that has a wildcard in a folder part, stays as it
/// is. Neither the first argument (the program's name) nor "/?" (the
/// switch that asks a Windows program for its help) is a pattern.
std::vector<std::string> expandArguments(const std::vector<Argument>& arguments,
                                         const FolderLister& list);

}  // namespace mondlst::wildcards
