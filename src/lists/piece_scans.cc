/*
 * Finds line bounds in a bitmap of line ends, one bit per byte, and uses them to name a piece's
 * first line that is not UTF-8.
 */
#include "lists/piece_scans.h"

#include <algorithm>

#include "text/limits.h"
#include "text/utf8_scan.h"

namespace mondlst {

size_t lineStartOf(const PieceMarks& marks, size_t position) {
  size_t w = position / 64;
  // Only bits below `position` stay, so a line end belongs to the line it ends. For position 70
  // with the nearest end at 67, word 1 has bit 3 highest, 60 leading zeros, and the start is 64 +
  // 64 - 60 = 68.
  uint64_t word = marks.ends()[w] & ((uint64_t{1} << (position % 64)) - 1);
  while (word == 0 && w > 0) word = marks.ends()[--w];
  return word == 0 ? 0 : w * 64 + static_cast<size_t>(64 - std::countl_zero(word));
}

size_t lineEndOf(const PieceMarks& marks, size_t position) {
  size_t w = position / 64;
  // The bit at `position` itself counts. The search has no bound, so a line end must exist there
  // or later.
  uint64_t word = marks.ends()[w] & (~uint64_t{0} << (position % 64));
  while (word == 0) word = marks.ends()[++w];
  return w * 64 + static_cast<size_t>(std::countr_zero(word));
}

size_t firstLineNotUtf8(const LinePieces& pieces, size_t read) {
  const PieceMarks& marks = pieces.marks();
  const char* bytes = pieces.bytes();
  MarkedLines lines(bytes, marks);
  for (size_t from = 0; from < read;) {
    size_t at = utf8::firstInvalid(bytes, from, read);
    if (at >= read) break;
    size_t start = lineStartOf(marks, at);
    size_t lineEnd = lineEndOf(marks, at);
    size_t whole = lines.lengthOf(start, lineEnd) + (start == 0 ? pieces.droppedOfFirstLine() : 0);
    size_t readEnd = start + std::min(whole, kLongestLine);
    // Past the bytes read the line may be anything; and the first line
    // goes on there with the bytes after those that a piece dropped.
    size_t size = 0;
    // A cut character is excused only where kLongestLine, not the line's own end, cut it.
    if (at < readEnd && !(whole > kLongestLine && utf8::sequenceAt(bytes + at, readEnd - at,
                                                                   &size) == utf8::Sequence::cut)) {
      return start;
    }
    from = lineEnd + 1;
  }
  return kNoLine;
}

}  // namespace mondlst
