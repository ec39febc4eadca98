// Reading "index.dat" into the index table.
#pragma once

#include <cstdint>
#include <string_view>

#include "lists/index_table.h"

namespace mondlst {

class EndOfDataHandler;
class LineReader;

/// The place of an entry's field in its line: `bytes` bytes from byte
/// `first` (the first byte is 1), or fewer where the line ends first.
struct IndexField {
  int first = 0;
  int bytes = 0;
};

/// Where the fields of an entry of one kind are.
struct EntryLayout {
  IndexField code;
  IndexField file;    ///< the DATA file's name, up to its first space
  IndexField label;   ///< the label, or the first column of an "L" entry's
  IndexField second;  ///< an "L" entry's second column; 0 bytes for "#"
};

/// What the index reader finds in the file, line by line, for a caller that
/// reports on it; the screens pass none. The reader's work is the same
/// with or without one.
class IndexObserver {
 public:
  virtual ~IndexObserver() = default;
  /// Each line that the reader takes, comments and header lines too,
  /// before what it is found to be. The bytes are valid during the call.
  virtual void line(std::string_view /*bytes*/) {}
  /// The last line given is the second header line, which gives this
  /// screen line count.
  virtual void secondHeaderLine(int16_t /*screenLines*/) {}
  /// The last line given is entry `number` (the first is 1), cut as
  /// `layout` says; `kept` is it in the table, or null past its capacity.
  virtual void entry(int64_t /*number*/, const EntryLayout& /*layout*/,
                     const IndexEntry* /*kept*/) {}
  /// The last line given is of no known kind, and the read ends there.
  virtual void formatError() {}
};

/// Opens "index.dat" in `reader` and reads its two header lines, passing over
/// comment lines; returns the screen line count of the second (its bytes 16
/// and 17). Raises "F" when the file cannot be opened and "D" when it ends
/// before its header does.
int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData);

/// As above, for the index of name `name`, reporting to `observer`.
int16_t readIndexHeader(LineReader& reader, EndOfDataHandler& endOfData, const Text& name,
                        IndexObserver& observer);

/// Reads the entry lines after the header into `table`, to the end of the
/// file, passing over comment lines; entries past the table's capacity are
/// checked but not kept. Returns false at the first line of no known kind,
/// with the file still open (the table then holds what came before it).
bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table);

/// As above, reporting to `observer`.
bool readIndexEntries(LineReader& reader, EndOfDataHandler& endOfData, IndexTable* table,
                      IndexObserver& observer);

}  // namespace mondlst
