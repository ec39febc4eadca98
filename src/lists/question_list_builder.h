// The question list of a DATA file: a header row, a row for every answer
// marker and a summary row, written to "temp\<base name>csv".
#pragma once

#include <string_view>

#include "lists/list_pieces.h"
#include "text/text.h"

namespace mondlst {

class Console;
class EndOfDataHandler;
class LineReader;
class ListWriter;

/// The directory, under the current one, that the lists are written to.
inline constexpr std::string_view kListFolder = "temp";

/// The list file's name without its directory: the last component of
/// `dataFileName` (after "\", "/" or a drive's ":"; never the second byte of
/// a double-byte character) up to and including its first ".", then "csv";
/// a component without "." gets ".csv".
Text listBaseName(const Text& dataFileName);

/// The DATA file's name that a name as given stands for: up to its first
/// space.
Text dataFileNameFor(const Text& givenName);

/// The names of one list: the DATA file's name cut at its first space, the
/// base name and the list file's name: kListFolder, a backslash and the
/// base name.
struct ListNames {
  Text dataFileName;
  Text baseName;
  Text listFileName;
};
ListNames listNamesFor(const Text& dataFileName);

/// Writes the list file of one DATA file: reads it block after block, in
/// pieces of `pieceBytes`, and prints the header row, the
/// question rows and the summary row on the list channel, whose bytes the
/// list writer collects. Raises "F", "E" and "M"; a failure after the list
/// file was created leaves the earlier list file of that name as it was.
void writeQuestionList(LineReader& reader, ListWriter& writer, Console& console,
                       EndOfDataHandler& endOfData, const Text& dataFileName,
                       const Text& listFileName, size_t pieceBytes = kPieceBytes);

}  // namespace mondlst
