#include "lists/question_rows.h"

#include <cstring>

namespace mondlst {

void Rows::reserve(size_t bytes) {
  if (room_ >= bytes) return;
  std::unique_ptr<char[]> room(new char[bytes]);
  if (size_ > 0) std::memcpy(room.get(), bytes_.get(), size_);
  bytes_ = std::move(room);
  room_ = bytes;
}

inline void QuestionState::startQuestion(std::string_view marker, int32_t line,
                                         RisingNumberFormatter& numbers) {
  start.clear();
  start.appendNumber(numbers, line + 1);
  number.clear();
  number.appendPiece<4>(marker.data() + 2, marker.size() - 2);
}

inline void RowMaker::addRow(int32_t number, Rows& rows) {
  // Each field is taken as one copy of fixed size, and the row cut where it
  // ends: 16 + 1 + 11 + 1 + 16 + 1 + 80 bytes are written at most.
  const QuestionState& s = state;
  char* row = rows.end(128);
  size_t length = s.start.size();
  std::memcpy(row, s.start.data(), 16);
  row[length++] = ',';
  length += numbers_.formatTo(row + length, number + 1);
  row[length++] = ',';
  std::memcpy(row + length, s.number.data(), 16);
  length += s.number.size();
  row[length++] = ',';
  std::memcpy(row + length, s.text.data(), 80);
  length += std::min<size_t>(s.text.size(), 74);
  rows.added(std::min<size_t>(length, 77));
}

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(MONDLST_ONE_BUILD_OF_ROWS)
// Built twice, and the one for the processor chosen when the program
// starts: with the bit instructions of today's processors (BMI, POPCNT) a
// line takes a third fewer instructions. The other build runs where they
// are missing, and in the sanitizer build of the tests.
[[gnu::target_clones("arch=x86-64-v3", "default")]]
#endif
int32_t makeRows(const char* bytes, const PieceMarks& marks, int32_t before, RowMaker* maker,
                 Rows* rows) {
  MarkedLines lines(bytes, marks);
  std::string_view line;
  for (;;) {
    // Outside a question only markers matter.
    if (!maker->state.inQuestion) lines.passPlainLines();
    size_t start = lines.position();
    if (!lines.take(&line)) return before + marks.lines();
    // A line's number is counted only where a row needs it.
    maker->take(line, [&] { return before + marks.linesBefore(start) + 1; }, *rows);
  }
}

}  // namespace mondlst
