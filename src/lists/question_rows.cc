#include "lists/question_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
  size_t words = (size + 63) / 64 + 1;
  if (room_ >= words) return;
  room_ = words;
  ends_.reset(new uint64_t[room_]);
  stops_.reset(new uint64_t[room_]);
  before_.reset(new int32_t[room_]);
}

namespace {

// The lines that end before each word, and in all but the last.
void countLines(const uint64_t* ends, size_t words, int32_t* before) {
  int32_t lines = 0;
  for (size_t w = 0; w < words; ++w) {
    before[w] = lines;
    lines += bitCount(ends[w]);
  }
}

// The three ways of marking, by the instructions they use.

void markWordsOneByOne(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
                       int32_t* before) {
  for (size_t w = 0; w < words; ++w) {
    const char* p = bytes + w * 64;
    uint64_t wordEnds = 0, wordStops = 0;
    for (int i = 0; i < 64; ++i) {
      bool end = p[i] == '\n' || (p[i] == '\r' && p[i + 1] != '\n');
      wordEnds |= uint64_t{end} << i;
      wordStops |= uint64_t{end && p[i + 2] == '#'} << i;
    }
    ends[w] = wordEnds;
    stops[w] = wordStops;
  }
  countLines(ends, words, before);
}

#if defined(__SSE2__)
void markWords16(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
                 int32_t* before) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i hashes = _mm_set1_epi8('#');
  for (size_t w = 0; w < words; ++w) {
    uint64_t wordEnds = 0, wordStops = 0;
    for (int i = 0; i < 64; i += 16) {
      const char* p = bytes + w * 64 + i;
      auto at = [&](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)); };
      __m128i here = at(0);
      // An LF, or a CR that no LF follows; a possible marker two bytes on.
      __m128i end = _mm_or_si128(_mm_cmpeq_epi8(here, lfs),
                                 _mm_andnot_si128(_mm_cmpeq_epi8(at(1), lfs), _mm_cmpeq_epi8(here, crs)));
      __m128i stop = _mm_and_si128(end, _mm_cmpeq_epi8(at(2), hashes));
      wordEnds |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(end))} << i;
      wordStops |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(stop))} << i;
    }
    ends[w] = wordEnds;
    stops[w] = wordStops;
  }
  countLines(ends, words, before);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same, 32 bytes at a time, where the processor has AVX2 (and so a
// popcount instruction): marking is the largest part of a large file's
// work but for the rows.
[[gnu::target("avx2,popcnt")]] void markWords32(const char* bytes, size_t words, uint64_t* ends,
                                                uint64_t* stops, int32_t* before) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i hashes = _mm256_set1_epi8('#');
  for (size_t w = 0; w < words; ++w) {
    uint64_t halves[2][2];
    for (int i = 0; i < 2; ++i) {
      const auto* p = reinterpret_cast<const __m256i*>(bytes + w * 64 + i * 32);
      __m256i here = _mm256_loadu_si256(p);
      __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + w * 64 + i * 32 + 1));
      __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + w * 64 + i * 32 + 2));
      __m256i end = _mm256_or_si256(_mm256_cmpeq_epi8(here, lfs),
                                    _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lfs),
                                                        _mm256_cmpeq_epi8(here, crs)));
      __m256i stop = _mm256_and_si256(end, _mm256_cmpeq_epi8(after, hashes));
      halves[i][0] = static_cast<uint32_t>(_mm256_movemask_epi8(end));
      halves[i][1] = static_cast<uint32_t>(_mm256_movemask_epi8(stop));
    }
    ends[w] = halves[0][0] | halves[1][0] << 32;
    stops[w] = halves[0][1] | halves[1][1] << 32;
  }
  int32_t lines = 0;
  for (size_t w = 0; w < words; ++w) {
    before[w] = lines;
    lines += __builtin_popcountll(ends[w]);
  }
}
#endif

std::vector<MarkWords> waysOfThisProcessor() {
  std::vector<MarkWords> ways = {markWordsOneByOne};
#if defined(__SSE2__)
  ways.push_back(markWords16);
#endif
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) ways.push_back(markWords32);
#endif
  return ways;
}

const MarkWords kMarkWords = waysOfThisProcessor().back();

}  // namespace

std::vector<MarkWords> markingWays() { return waysOfThisProcessor(); }

int32_t PieceMarks::mark(const char* bytes, size_t size) {
  reserve(size);
  words_ = (size + 63) / 64;
  kMarkWords(bytes, words_, ends_.get(), stops_.get(), before_.get());
  // The last word's bits past the piece are not the piece's; the counts
  // before it take none of them.
  if (size % 64 != 0) {
    uint64_t inPiece = (uint64_t{1} << (size % 64)) - 1;
    ends_[words_ - 1] &= inPiece;
    stops_[words_ - 1] &= inPiece;
  }
  ends_[words_] = stops_[words_] = 0;
  lines_ = words_ == 0 ? 0 : before_[words_ - 1] + bitCount(ends_[words_ - 1]);
  return lines_;
}

namespace {

// The lines of a marked piece, from its start.
class MarkedLines {
 public:
  MarkedLines(const char* bytes, const PieceMarks& marks) : bytes_(bytes), marks_(marks) {}

  /// Sets `*line` to the line that starts at position(); false when no
  /// line end follows.
  bool take(std::string_view* line) {
    size_t end;
    if (!firstBit(marks_.ends(), pos_, &end)) return false;
    size_t length = end - pos_ - (bytes_[end] == '\n' && end > pos_ && bytes_[end - 1] == '\r');
    *line = std::string_view(bytes_ + pos_, std::min(length, kLongestLine));
    pos_ = end + 1;
    return true;
  }
  /// Passes the lines before the next one that may be a marker (whose
  /// second byte is "#"), or all the rest.
  void passPlainLines() {
    if (bytes_[pos_ + 1] == '#') return;
    size_t stop;
    pos_ = firstBit(marks_.stops(), pos_, &stop) ? stop + 1 : marks_.words() * 64;
  }
  size_t position() const { return pos_; }

 private:
  // The first bit set at `from` or after it. The usual one is in the word
  // of `from` or the next (past the last word is one of no bits), and
  // which of the two follows no pattern, so it is chosen without a branch.
  bool firstBit(const uint64_t* words, size_t from, size_t* at) const {
    size_t w = from / 64;
    if (w >= marks_.words()) return false;
    uint64_t here = words[w] & (~uint64_t{0} << (from % 64));
    uint64_t next = words[w + 1];
    if ((here | next) == 0) [[unlikely]] {
      for (w += 2; w < marks_.words(); ++w) {
        if (words[w] != 0) {
          *at = w * 64 + static_cast<size_t>(std::countr_zero(words[w]));
          return true;
        }
      }
      return false;
    }
    bool inNext = here == 0;
    *at = (w + inNext) * 64 + static_cast<size_t>(std::countr_zero(inNext ? next : here));
    return true;
  }

  const char* bytes_;
  const PieceMarks& marks_;
  size_t pos_ = 0;
};

}  // namespace

int32_t PieceMarks::linesBefore(size_t position) const {
  size_t w = position / 64;
  return before_[w] + bitCount(ends_[w] & ((uint64_t{1} << (position % 64)) - 1));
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
