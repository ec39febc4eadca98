// The question rows of a whole DATA file, made piece by piece: the file is
// read in large spans of whole blocks and cut into pieces at line starts,
// and the rows of each piece are printed in one go.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "files/line_reader.h"
#include "text/line_marks.h"

namespace mondlst {

class Console;

/// A piece is closed at the last line start within this many bytes: the
/// size of the platform's own reads, and small enough for a processor's
/// second-level cache.
inline constexpr size_t kPieceBytes = 64 * 1024;

struct ListTotals {
  int64_t questions = 0;
  int64_t lines = 0;  // one more than the lines read, as the summary counts
};

/// Reads the file open in `reader` to the end of its data, making one read
/// of a block for every block up to there, in pieces of whole lines of
/// `pieceBytes` at most (whole blocks), and hands each to `take`(pieces,
/// what the read gave); the last is the one whose data ended. Raises "E" as
/// the reader does.
template <typename Take>
void readPieces(LineReader& reader, size_t pieceBytes, Take take) {
  size_t most = std::max(pieceBytes / LineReader::kBlockSize, size_t{1}) * LineReader::kBlockSize;
  LinePieces pieces(most);
  for (bool ended = false; !ended;) {
    LineReader::Blocks got = reader.readBlocks(pieces.freeSpace(), most);
    ended = got.ended;
    pieces.cut(got.size, got.ended);
    take(static_cast<const LinePieces&>(pieces), got);
    pieces.next();
  }
}

/// Reads the file open in `reader` to the end of its data (the end of the
/// file or a 0x00 byte), making one read of a block for every block up to
/// there, and prints a row for each answer marker on the console's list
/// channel. Closes the file. Raises "E" as the reader does, and "F" as the
/// list writer does. `pieceBytes` (whole blocks) is for tests that cut the
/// file small.
ListTotals printQuestionRows(LineReader& reader, Console& console, size_t pieceBytes = kPieceBytes);

}  // namespace mondlst
