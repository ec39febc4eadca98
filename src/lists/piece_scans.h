// Scans of a marked piece that find the lines and line starts the check of
// a DATA file looks at, beside the lines it takes as the builder does.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "lists/line_slips.h"
#include "text/line_marks.h"

namespace mondlst {

/// The start of the line that holds the byte at `position`.
size_t lineStartOf(const PieceMarks& marks, size_t position);

/// The position of the line end that ends the line holding `position`.
size_t lineEndOf(const PieceMarks& marks, size_t position);

/// Calls `mark`(start) for the start of each line of the piece that may be
/// a marker written otherwise (mayBeMarkerLike()).
template <typename Mark>
void forEachMarkerLikeLine(const LinePieces& pieces, Mark mark) {
  const PieceMarks& marks = pieces.marks();
  const char* bytes = pieces.bytes();
  if (mayBeMarkerLike(bytes)) mark(size_t{0});
  for (size_t w = 0; w < marks.words(); ++w) {
    // A line starts after each line end; its first byte alone passes
    // nearly every line, and is all that most lines cost.
    const auto* after = reinterpret_cast<const uint8_t*>(bytes + w * 64 + 1);
    for (uint64_t ends = marks.ends()[w]; ends != 0; ends &= ends - 1) {
      auto at = static_cast<unsigned>(std::countr_zero(ends));
      if (kMayStartMarkerLike[after[at]]) [[unlikely]] {
        if (mayBeMarkerLike(bytes + w * 64 + 1 + at)) mark(w * 64 + 1 + at);
      }
    }
  }
}

/// No line, for firstLineNotUtf8().
inline constexpr size_t kNoLine = SIZE_MAX;

/// The start of the piece's first line, of those that end before `read`,
/// whose bytes read (its first kLongestLine) are not UTF-8, or kNoLine. A
/// character that those bytes leave unfinished counts as whole.
size_t firstLineNotUtf8(const LinePieces& pieces, size_t read);

}  // namespace mondlst
