// Reading "index.dat" into the index table.
#pragma once

#include <cstdint>

#include "lists/index_table.h"

namespace mondlst {

class EndOfDataHandler;
class LineReader;

/// Opens "index.dat" in `reader` and reads its two header lines, passing over
/// comment lines; returns the screen line count of the second (its bytes 16
/// and 17). Raises "F" when the file cannot be opened and "D" when it ends
/// before its header does.
int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData);

/// Reads the entry lines after the header into `table`, to the end of the
/// file, passing over comment lines; entries past the table's capacity are
/// checked but not kept. Returns false at the first line of no known kind,
/// with the file still open (the table then holds what came before it).
bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table);

}  // namespace mondlst
