// The question rows of a whole DATA file, made piece by piece. The file is
// read on the calling thread, block after block as the line reader reads it,
// and cut into pieces at line starts; the pieces are worked on by a few
// threads side by side, and their rows printed in order on the calling
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mondlst {

class Console;
class LineReader;

/// How the file is cut and worked on.
struct Piecing {
  /// A piece is closed at the first line start from this many bytes on.
  size_t pieceBytes = 32 * 1024;
  /// Threads beside the calling one; with none, or for a file of one piece,
  /// every piece is worked on by the calling thread.
  unsigned workers = 0;

  /// What suits the processors of this machine.
  static Piecing forThisMachine();
};

struct ListTotals {
  int32_t questions = 0;
  int32_t lines = 0;  // one more than the lines read, as the summary counts
};

/// Reads the file open in `reader` to the end of its data (the end of the
/// file or a 0x00 byte), making one read of a block for every block up to
/// there, and prints a row for each answer marker on the console's list
/// channel. Closes the file. Raises "E" as the reader does, and "F" as the
/// list writer does.
ListTotals printQuestionRows(LineReader& reader, Console& console, const Piecing& piecing);

}  // namespace mondlst
