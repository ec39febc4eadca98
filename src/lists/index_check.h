// What the selection screen will make of an index.dat that its author may
// not mean: the file read as the index reader reads it, by the same code,
// its bytes checked as those of a DATA file are, and the DATA file of each
// entry looked for as the program looks for it. No screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/data_check.h"
#include "lists/list_pieces.h"

namespace mondlst {

class EndOfDataHandler;
class LineReader;
class Text;

/// What the check of an index found, for the checks that follow it.
struct IndexCheck {
  int64_t warnings = 0;
  /// The DATA files that the entries name and that could be opened, each
  /// once, in the order of the entries: their names as the builder cuts
  /// them from the file field (Shift-JIS, as the index has them).
  std::vector<std::string> dataFiles;
};

/// Whether the last component of the Shift-JIS name `name` is "index.dat",
/// in any case.
bool isIndexName(std::string_view name);

/// Reads the index of name `name` through `reader` and reports what is
/// wrong in it, in the order of its lines; each entry's DATA file is opened
/// through `reader` too, from the current directory, and closed again.
/// Raises "F" when the index cannot be opened and "E" as the reader does;
/// leaves no file open. `pieceBytes` (whole blocks) is for tests that cut
/// the file small.
IndexCheck checkIndexFile(LineReader& reader, EndOfDataHandler& endOfData, const Text& name,
                          CheckReport& report, size_t pieceBytes = kPieceBytes);

}  // namespace mondlst
