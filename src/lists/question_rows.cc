/*
 * Runs a RowMaker over the lines of one marked piece, and grows the buffer that takes its rows.
 */
#include "lists/question_rows.h"

#include <cstring>

namespace mondlst {

void Rows::reserve(size_t bytes) {
  // Room never shrinks; growing moves the rows, so pointers from an earlier end() no longer hold.
  if (room_ >= bytes) return;
  std::unique_ptr<char[]> larger(new char[bytes]);
  if (size_ > 0) std::memcpy(larger.get(), bytes_.get(), size_);
  bytes_ = std::move(larger);
  room_ = bytes;
}

int64_t makeRows(const char* bytes, const PieceMarks& marks, int64_t before, RowMaker* maker,
                 Rows* rows) {
  MarkedLines lines(bytes, marks);
  std::string_view line;
  for (;;) {
    if (!maker->inQuestion()) lines.passPlainLines();
    // Noted after the skip and before take() moves on, as the line's number is counted from its
    // start.
    size_t start = lines.position();
    if (!lines.take(&line)) {
      maker->endPiece();
      return before + marks.lines();
    }
    // A line's number is counted only where a row needs it.
    maker->take(
        line, [&] { return before + marks.linesBefore(start) + 1; }, *rows);
  }
}

}  // namespace mondlst
