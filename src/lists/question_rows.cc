#include "lists/question_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mondlst {

void Rows::add(const char* row, size_t length) {
  if (room_ < size_ + length + 2) {
    size_t room = 2 * (size_ + length + 2) + 4096;
    std::unique_ptr<char[]> bytes(new char[room]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    room_ = room;
  }
  std::memcpy(bytes_.get() + size_, row, length);
  std::memcpy(bytes_.get() + size_ + length, "\r\n", 2);
  size_ += length + 2;
  longest_ = std::max(longest_, length);
}

char markerKind(std::string_view line) {
  // The bytes are tested together rather than one after the other: which
  // lines are markers follows no pattern that a processor could guess.
  size_t n = line.size();
  const char* p = line.data();
  uint16_t head;  // the first two bytes, the first in the low byte
  std::memcpy(&head, p, 2);
  // "A" and "Q" differ in one bit only; both are followed by "#".
  bool marker = ((head | 0x10) == ('#' << 8 | 'Q')) & (n >= 2) & (p[(n - 1) % kPieceStep] == '#');
  return marker ? p[0] : 0;
}

void RowMaker::take(std::string_view line, int32_t number, Rows& rows) {
  char kind = markerKind(line);
  QuestionState& s = state;
  if (kind == 'Q') {
    ++questions;
    s.start.clear();
    s.start.appendNumber(numbers_, number + 1);
    s.number.clear();
    s.number.appendPiece<4>(line.data() + 2, line.size() - 2);
    s.inQuestion = true;
    return;
  }
  if (kind != 'A') {
    if (s.inQuestion) {
      s.text.appendSpacedLine(line.data(), line.size());
      if (s.text.size() > 75) s.inQuestion = false;
    }
    return;
  }
  s.inQuestion = false;
  // The row is put together with its length held apart from its bytes (it
  // is never longer than its room: 16 + 1 + 11 + 1 + 16 + 1 + 74).
  char row[128];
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
  rows.add(row, std::min<size_t>(length, 77));
  s.text.clear();
}

bool PieceLines::next(std::string_view* line) {
  // The first CR or LF from the line's start; the LF past the piece stops
  // the search there.
  const char* start = bytes_ + pos_;
  const char* p = start;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  for (;;) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, crs), _mm_cmpeq_epi8(v, lfs))));
    if (ends != 0) {
      p += std::countr_zero(ends);
      break;
    }
    p += 16;
  }
#else
  while (*p != '\r' && *p != '\n') ++p;
#endif
  auto end = static_cast<size_t>(p - bytes_);
  if (end >= size_) return false;
  *line = std::string_view(start, std::min(static_cast<size_t>(p - start), kLongestListLine));
  pos_ = end + 1 + (*p == '\r' && end + 1 < size_ && p[1] == '\n');
  return true;
}

int32_t countLineEnds(const char* bytes, size_t size) {
  // Every LF and every CR, less the CRs that an LF follows.
  int64_t ends = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // Counted in bytes, each up to 255 before they are added up.
  while (i + 17 <= size) {
    __m128i counts = zero;
    for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
      __m128i cr = _mm_cmpeq_epi8(v, crs);
      __m128i lf = _mm_cmpeq_epi8(v, lfs);
      __m128i crLf = _mm_and_si128(cr, _mm_cmpeq_epi8(after, lfs));
      // Each compare gives 0xFF, that is -1, where it holds.
      counts = _mm_sub_epi8(counts, _mm_andnot_si128(crLf, _mm_or_si128(cr, lf)));
    }
    __m128i sums = _mm_sad_epu8(counts, zero);
    ends += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; i < size; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < size && bytes[i + 1] == '\n'))) ++ends;
  }
  return static_cast<int32_t>(ends);
}

void makeLaterRows(const char* bytes, size_t size, int32_t before, PieceRows* piece) {
  PieceLines lines(bytes, size);
  RowMaker maker;
  QuestionState& s = maker.state;
  piece->rows.clear();
  piece->settled = false;
  std::string_view line;
  int32_t number = before;
  int32_t questions = 0;
  // Up to the first answer to a question of the piece, only the fields of
  // that question are kept; the rest waits for the state before the piece.
  bool question = false;
  RisingNumberFormatter numbers;
  while (lines.next(&line)) {
    ++number;
    char kind = markerKind(line);
    if (kind == 'Q') {
      ++questions;
      question = true;
      s.start.clear();
      s.start.appendNumber(numbers, number + 1);
      s.number.clear();
      s.number.appendPiece<4>(line.data() + 2, line.size() - 2);
    } else if (kind == 'A' && question) {
      piece->settled = true;
      piece->firstBytes = lines.position();
      break;
    }
  }
  if (!piece->settled) {
    piece->firstBytes = size;
  } else {
    // The answer leaves no question open and no text.
    s.inQuestion = false;
    s.text.clear();
    while (lines.next(&line)) maker.take(line, ++number, piece->rows);
    piece->after = s;
  }
  piece->lines = number - before;
  piece->questions = questions + maker.questions;
}

void makeFirstRows(const char* bytes, const PieceRows& piece, int32_t before,
                   QuestionState* state, Rows* rows) {
  rows->clear();
  // The first lines all end before firstBytes: the search for the end of
  // the line after them stops later, at that line's end or past the piece.
  PieceLines lines(bytes, piece.firstBytes);
  RowMaker maker;
  maker.state = *state;
  std::string_view line;
  int32_t number = before;
  while (lines.next(&line)) maker.take(line, ++number, *rows);
  *state = piece.settled ? piece.after : maker.state;
}

}  // namespace mondlst
