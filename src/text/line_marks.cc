#include "text/line_marks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace mondlst {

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


MarkedLines::MarkedLines(const LinePieces& pieces) : MarkedLines(pieces.bytes(), pieces.marks()) {}

namespace {

// The position after the last line end in [0, size) that is known to be
// one, or 0: an LF, or a CR whose next byte is in the piece and no LF.
size_t lastLineStart(const char* bytes, size_t size) {
  for (size_t p = size; p > 0; --p) {
    char c = bytes[p - 1];
    if (c == '\n' || (c == '\r' && p < size && bytes[p] != '\n')) return p;
  }
  return 0;
}

}  // namespace

LinePieces::LinePieces(size_t most) : bytes_(new char[kMostCarried + most + kPieceSlack]) {
  marks_.reserve(kMostCarried + most);
}

void LinePieces::cut(size_t count, bool ended) {
  char* bytes = bytes_.get();
  size_t size = carried_ + count;
  size_ = ended ? size : lastLineStart(bytes, size);
  // The line carried in is this piece's first; the one carried out goes on
  // the line carried in when no line ends here.
  dropped_ = carriedDropped_;
  size_t tail = size - size_;
  carry(bytes + size_, tail);
  carriedDropped_ = (size_ == 0 ? dropped_ : 0) + tail - carried_;
  // The search for a line's end stops past the piece (at a CR, which ends
  // no line of the piece before it); what is read past it, and counts for
  // nothing, is not left unset.
  bytes[size_] = '\r';
  std::memset(bytes + size_ + 1, 0, kPieceSlack - 1);
  marks_.mark(bytes, size_);
}

void LinePieces::next() { std::memcpy(bytes_.get(), carry_, carried_); }

void LinePieces::carry(const char* tail, size_t size) {
  // No line end is in the tail but for a CR as its last byte, whose LF may
  // come next.
  carried_ = std::min(size, kLongestLine);
  std::memcpy(carry_, tail, carried_);
  if (size > carried_ && tail[size - 1] == '\r') carry_[carried_++] = '\r';
}

}  // namespace mondlst
