// File names as the program writes them, and how they map onto the file
// tree.
//
// The program names files as its original system did: Shift-JIS bytes,
// "\" or "/" between directories, perhaps a drive prefix "X:", ASCII
// letters in any case, which that system folded to upper case. The file
// tree is UTF-8 and may be case-sensitive, so a component is taken as
// written where it exists so, and is otherwise looked up ignoring the case
// of its ASCII letters. This file has the rules; the platform looks the
// components up in the directories.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mondlst::paths {

struct PathName {
  /// The letter of a drive prefix "X:" as given, 0 for none. A file tree
  /// without drives has only the one root.
  char drive = 0;
  /// True for a name that starts at the root of the file tree: "\..." or
  /// "X:\...".
  bool fromRoot = false;
  /// The components in UTF-8, "." and ".." among them; empty ones (from
  /// doubled separators) are dropped.
  std::vector<std::string> components;
  /// True when the name ends in a separator, so it can only be a directory.
  bool endsInSeparator = false;
};

/// A name as the program passes it to the file services: ASCII lower-case
/// letters folded to upper case, except a byte right after a byte of 0x80
/// or above (the second byte of a double-byte character, or the byte after
/// a half-width kana).
std::string foldName(std::string_view sjisName);

/// The file's own name in a Shift-JIS name: what follows its drive prefix
/// ("X:") and its last separator ("\" or "/", never the second byte of a
/// double-byte character).
std::string_view lastComponent(std::string_view sjisName);

/// A Shift-JIS name with each of its separators ("\" or "/", never the
/// second byte of a double-byte character) replaced by `separator`.
std::string withSeparator(std::string_view sjisName, char separator);

/// Splits a Shift-JIS name into UTF-8 components. A 0x5C that is the second
/// byte of a double-byte character belongs to it and separates nothing.
/// "X:" without a separator after it stays in the current directory. Returns
/// nothing for a name that does not convert (a lone lead byte, a code with
/// no character, a NUL byte).
std::optional<PathName> splitName(std::string_view sjisName);

/// True when two names are the same but for the case of ASCII letters.
/// Bytes of 0x80 and above compare exactly: in UTF-8 they never stand for
/// ASCII.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b);

/// The entry among `entries` (the names in a directory) that `name` means:
/// the one spelled exactly so, or else the byte-wise smallest of those that
/// differ only in case, so that the choice does not depend on the order of
/// the directory. Nothing when there is none.
std::optional<std::string> pickEntry(std::string_view name,
                                     const std::vector<std::string>& entries);

}  // namespace mondlst::paths
