#include "lists/question_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mondlst {

void Rows::reserve(size_t bytes) {
  if (room_ >= bytes) return;
  std::unique_ptr<char[]> room(new char[bytes]);
  if (size_ > 0) std::memcpy(room.get(), bytes_.get(), size_);
  bytes_ = std::move(room);
  room_ = bytes;
}

void Rows::add(const char* row, size_t length) {
  if (room_ < size_ + length + 2) reserve(2 * (size_ + length + 2) + 4096);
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

void QuestionState::startQuestion(std::string_view marker, int32_t number,
                                  RisingNumberFormatter& numbers) {
  start.clear();
  start.appendNumber(numbers, number + 1);
  this->number.clear();
  this->number.appendPiece<4>(marker.data() + 2, marker.size() - 2);
}

void RowMaker::take(std::string_view line, int32_t number, Rows& rows) {
  char kind = markerKind(line);
  QuestionState& s = state;
  if (kind == 'Q') {
    ++questions;
    s.startQuestion(line, number, numbers_);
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

namespace {

int bitCount(uint64_t x) {
  // Without a popcount instruction in the baseline instruction set the
  // library's count is a call; this is a handful of instructions.
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

void PieceMarks::reserve(size_t size) {
  size_t words = (size + 63) / 64;
  if (room_ >= words) return;
  room_ = words;
  ends_.reset(new uint64_t[room_]);
  stops_.reset(new uint64_t[room_]);
}

int32_t PieceMarks::mark(const char* bytes, size_t size) {
  reserve(size);
  words_ = (size + 63) / 64;
  int64_t lines = 0;
  for (size_t w = 0; w < words_; ++w) {
    const char* p = bytes + w * 64;
    uint64_t ends = 0, stops = 0;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i hashes = _mm_set1_epi8('#');
    for (int i = 0; i < 64; i += 16) {
      auto at = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + offset)); };
      __m128i here = at(0);
      // An LF, or a CR that no LF follows; a possible marker two bytes on.
      __m128i end = _mm_or_si128(_mm_cmpeq_epi8(here, lfs),
                                 _mm_andnot_si128(_mm_cmpeq_epi8(at(1), lfs), _mm_cmpeq_epi8(here, crs)));
      __m128i stop = _mm_and_si128(end, _mm_cmpeq_epi8(at(2), hashes));
      ends |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(end))} << i;
      stops |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(stop))} << i;
    }
#else
    for (int i = 0; i < 64; ++i) {
      bool end = p[i] == '\n' || (p[i] == '\r' && p[i + 1] != '\n');
      ends |= uint64_t{end} << i;
      stops |= uint64_t{end && p[i + 2] == '#'} << i;
    }
#endif
    if (w + 1 == words_ && size % 64 != 0) {
      uint64_t inPiece = (uint64_t{1} << (size % 64)) - 1;
      ends &= inPiece;
      stops &= inPiece;
    }
    ends_[w] = ends;
    stops_[w] = stops;
    lines += bitCount(ends);
  }
  return static_cast<int32_t>(lines);
}

namespace {

// The lines of a marked piece.
class MarkedLines {
 public:
  MarkedLines(const char* bytes, const PieceMarks& marks) : bytes_(bytes), marks_(marks) {}

  /// Sets `*line` to the line that starts at position(); false when no
  /// line end follows.
  bool take(std::string_view* line) {
    size_t end;
    if (!firstBit(marks_.ends(), pos_, &end)) return false;
    size_t length = end - pos_ - (bytes_[end] == '\n' && end > pos_ && bytes_[end - 1] == '\r');
    *line = std::string_view(bytes_ + pos_, std::min(length, kLongestListLine));
    pos_ = end + 1;
    return true;
  }
  /// Passes the lines before the next one that may be a marker, or all the
  /// rest; returns how many.
  int32_t passPlainLines() {
    if (bytes_[pos_ + 1] == '#' || marks_.words() == 0) return 0;
    size_t stop;
    if (!firstBit(marks_.stops(), pos_, &stop)) stop = marks_.words() * 64 - 1;
    return passEndsUpTo(stop);
  }
  size_t position() const { return pos_; }

 private:
  // The first bit set at `from` or after it.
  bool firstBit(const uint64_t* words, size_t from, size_t* at) const {
    size_t w = from / 64;
    if (w >= marks_.words()) return false;
    uint64_t bits = words[w] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++w == marks_.words()) return false;
      bits = words[w];
    }
    *at = w * 64 + static_cast<size_t>(std::countr_zero(bits));
    return true;
  }
  // The line ends from position() up to and including `last`: moves
  // position() past the last of them and returns how many there are.
  int32_t passEndsUpTo(size_t last) {
    const uint64_t* ends = marks_.ends();
    size_t w = pos_ / 64;
    size_t lastWord = last / 64;
    if (w > lastWord) return 0;
    uint64_t bits = ends[w] & (~uint64_t{0} << (pos_ % 64));
    int32_t count = 0;
    for (;;) {
      if (w == lastWord) bits &= ~uint64_t{0} >> (63 - last % 64);
      if (bits != 0) {
        count += bitCount(bits);
        pos_ = w * 64 + 64 - static_cast<size_t>(std::countl_zero(bits));
      }
      if (w == lastWord) return count;
      bits = ends[++w];
    }
  }

  const char* bytes_;
  const PieceMarks& marks_;
  size_t pos_ = 0;
};

}  // namespace

int32_t makeRows(const char* bytes, const PieceMarks& marks, int32_t before, RowMaker* maker,
                 Rows* rows) {
  MarkedLines lines(bytes, marks);
  std::string_view line;
  int32_t number = before;
  for (;;) {
    // Outside a question only markers matter.
    if (!maker->state.inQuestion) number += lines.passPlainLines();
    if (!lines.take(&line)) return number;
    maker->take(line, ++number, *rows);
  }
}

}  // namespace mondlst
