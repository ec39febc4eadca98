#include "text/sjis_scan.h"

#include <bit>

#include "text/sjis_codec.h"

// Not on Windows, where GCC keeps vectors it spills on a stack that it
// does not align for them.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define MONDLST_SCAN_WIDE 1
#include <immintrin.h>
#endif

namespace mondlst::sjis {

namespace {

// Code page 932 as the scans ask it, from the conversion's own table: a byte
// alone, a lead byte with the byte after it, and for each lead byte the
// longest run of second bytes that all make characters (but 0x7F, which
// makes none and is tested apart), so that most characters of a text are
// known good without a lookup.
class Characters {
 public:
  Characters() {
    for (unsigned b = 0; b < 256; ++b) {
      single_[b] = toUnicode(static_cast<uint16_t>(b)) != 0;
      if (!isLeadByte(static_cast<uint8_t>(b))) continue;
      for (unsigned t = 0; t < 256; ++t) {
        unsigned code = b << 8 | t;
        codes_[code] = toUnicode(static_cast<uint16_t>(code)) != 0;
      }
      // Past the lead bytes' rows nothing is sure: lowest 1, highest 0.
      unsigned best = 0, bestFrom = 1, from = 0x40;
      for (unsigned t = 0x40; t <= 0xFD; ++t) {
        if (t <= 0xFC && (t == 0x7F || codes_[b << 8 | t] != 0)) continue;
        if (t - from > best) {
          best = t - from;
          bestFrom = from;
        }
        from = t + 1;
      }
      sureFrom_[b] = static_cast<uint8_t>(bestFrom);
      sureTo_[b] = static_cast<uint8_t>(best == 0 ? 0 : bestFrom + best - 1);
    }
    // The same for a byte alone from 0x80 on that begins no double-byte
    // character: the half-width katakana.
    unsigned best = 0, from = 0x80;
    for (unsigned b = 0x80; b <= 0x100; ++b) {
      if (b < 0x100 && single_[b] && !isLeadByte(static_cast<uint8_t>(b))) continue;
      if (b - from > best) {
        best = b - from;
        singleFrom_ = static_cast<uint8_t>(from);
      }
      from = b + 1;
    }
    singleTo_ = static_cast<uint8_t>(best == 0 ? 0 : singleFrom_ + best - 1);
    if (best == 0) singleFrom_ = 1;
  }
  bool single(uint8_t b) const { return single_[b]; }
  /// A lead byte (high) and the byte after it.
  bool code(unsigned code) const { return codes_[code] != 0; }
  // The character that starts at `p`: true if it is one.
  bool startsOne(const char* p) const {
    auto b = static_cast<uint8_t>(*p);
    return isLeadByte(b) ? code(unsigned{b} << 8 | static_cast<uint8_t>(p[1])) : single(b);
  }
  uint8_t sureFrom(uint8_t lead) const { return sureFrom_[lead]; }
  uint8_t sureTo(uint8_t lead) const { return sureTo_[lead]; }
  uint8_t singleFrom() const { return singleFrom_; }
  uint8_t singleTo() const { return singleTo_; }

 private:
  bool single_[256] = {};
  // A byte for each code, not a bit: a load and no shift.
  uint8_t codes_[65536] = {};
  uint8_t sureFrom_[256] = {}, sureTo_[256] = {};
  uint8_t singleFrom_ = 1, singleTo_ = 0;
};

const Characters& characters() {
  static const Characters kCharacters;
  return kCharacters;
}

size_t firstInvalidOneByOne(const char* bytes, size_t from, size_t to) {
  const Characters& c = characters();
  for (size_t i = from; i < to;) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      ++i;
    } else if (!c.startsOne(bytes + i)) {
      return i;
    } else {
      i += isLeadByte(b) ? 2 : 1;
    }
  }
  return to;
}

#if defined(MONDLST_SCAN_WIDE)
// 64 bytes at a time, where the processor has AVX2: which bytes are second
// bytes follows from the runs of lead bytes alone (in a run, every other
// one from its first is a lead), found for all 64 at once with one add; and
// only the characters outside the sure runs are looked up.
struct Block {
  uint64_t leads, sure;
};

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t highOf(const char* p) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))));
}

// The sure runs of the lead bytes (their first byte, and how many follow
// it), by the lead's low four bits, in one table for each of its high four
// bits (8, 9, E and F).
struct SureRuns {
  __m256i from[4], more[4];
  __m256i singleFrom, singleMore;
};

[[gnu::target("avx2")]] SureRuns sureRunsOf(const Characters& c) {
  SureRuns runs;
  const uint8_t highs[4] = {0x8, 0x9, 0xE, 0xF};
  for (int k = 0; k < 4; ++k) {
    alignas(32) uint8_t from[32], more[32];
    for (unsigned i = 0; i < 16; ++i) {
      auto lead = static_cast<uint8_t>(highs[k] << 4 | i);
      from[i] = from[i + 16] = c.sureFrom(lead);
      more[i] = more[i + 16] = static_cast<uint8_t>(c.sureTo(lead) - c.sureFrom(lead));
    }
    runs.from[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(from));
    runs.more[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(more));
  }
  runs.singleFrom = _mm256_set1_epi8(static_cast<char>(c.singleFrom()));
  runs.singleMore = _mm256_set1_epi8(static_cast<char>(c.singleTo() - c.singleFrom()));
  return runs;
}

// Whether each byte of `v` is `from` or one of the `more` after it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i inRun(__m256i v, __m256i from, __m256i more) {
  __m256i past = _mm256_sub_epi8(v, from);
  return _mm256_cmpeq_epi8(_mm256_min_epu8(past, more), past);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pick(const __m256i* tables, __m256i low, __m256i bit4,
                                                               __m256i bit5) {
  __m256i eightOrNine =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(tables[0], low), _mm256_shuffle_epi8(tables[1], low), bit4);
  __m256i eOrF = _mm256_blendv_epi8(_mm256_shuffle_epi8(tables[2], low), _mm256_shuffle_epi8(tables[3], low), bit4);
  return _mm256_blendv_epi8(eightOrNine, eOrF, bit5);
}

[[gnu::target("avx2"), gnu::always_inline]] inline Block halfBlock(const char* p, const SureRuns& runs) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  __m256i leads = _mm256_or_si256(
      inRun(v, _mm256_set1_epi8(static_cast<char>(0x81)), _mm256_set1_epi8(0x9F - 0x81)),
      inRun(v, _mm256_set1_epi8(static_cast<char>(0xE0)), _mm256_set1_epi8(0xFC - 0xE0)));
  // A table by the low four bits; then 8 or 9 and E or F by bit 4, and the
  // two by bit 5 (blends go by each byte's top bit).
  __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  __m256i bit4 = _mm256_slli_epi16(v, 3), bit5 = _mm256_slli_epi16(v, 2);
  // A lead byte whose next byte is in its sure run, or a byte alone in the
  // sure run of those.
  __m256i surePair = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(0x7F)),
                                         inRun(next, pick(runs.from, low, bit4, bit5), pick(runs.more, low, bit4, bit5)));
  __m256i sure = _mm256_blendv_epi8(inRun(v, runs.singleFrom, runs.singleMore), surePair, leads);
  return Block{static_cast<uint32_t>(_mm256_movemask_epi8(leads)),
               static_cast<uint32_t>(_mm256_movemask_epi8(sure))};
}

constexpr size_t kNone = ~size_t{0};

// In a block of 64 bytes at `i` whose bytes from 0x80 on are `high`, whose
// bytes of lead byte values are `leads` and whose characters known good
// start at `sure`, the first byte that begins no character, or kNone.
// `carried`: 1 when the block's first byte is a second byte; it becomes
// that of the next block.
inline size_t firstInBlock(const Characters& c, const char* bytes, size_t i, uint64_t high, uint64_t leads,
                           uint64_t sure, uint64_t& carried) {
  // The second bytes: those after a run of lead bytes of odd length, the
  // run counted from the first that is not itself a second byte.
  constexpr uint64_t kEven = 0x5555555555555555ull;
  leads &= ~carried;
  uint64_t followsLead = leads << 1 | carried;
  uint64_t oddStarts = leads & ~kEven & ~followsLead;
  uint64_t evenRuns;
  carried = __builtin_add_overflow(oddStarts, leads, &evenRuns);
  uint64_t seconds = (kEven ^ (evenRuns << 1)) & followsLead;
  // The bytes that begin a character (high ones: the rest are ASCII) and
  // are not known good.
  for (uint64_t doubt = high & ~seconds & ~sure; doubt != 0; doubt &= doubt - 1) {
    size_t at = i + static_cast<size_t>(std::countr_zero(doubt));
    if (!c.startsOne(bytes + at)) return at;
  }
  return kNone;
}

[[gnu::target("avx2")]] size_t firstInvalid32(const char* bytes, size_t from, size_t to) {
  const Characters& c = characters();
  static const SureRuns kRuns = sureRunsOf(c);
  uint64_t carried = 0;  // 1 when the next block's first byte is a second byte
  for (size_t i = from; i < to; i += 64) {
    const char* p = bytes + i;
    uint64_t high = highOf(p) | highOf(p + 32) << 32;
    if ((high | carried) == 0) continue;
    Block a = halfBlock(p, kRuns), b = halfBlock(p + 32, kRuns);
    uint64_t inBlock = to - i >= 64 ? ~uint64_t{0} : (uint64_t{1} << (to - i)) - 1;
    high &= inBlock;
    uint64_t leads = (a.leads | b.leads << 32) & inBlock;
    uint64_t sure = a.sure | b.sure << 32;
    if (size_t at = firstInBlock(c, bytes, i, high, leads, sure, carried); at != kNone) return at;
  }
  return to;
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline uint64_t inRun64(__m512i v, __m512i from,
                                                                                  __m512i more) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, from), more);
}

// The same with AVX-512 and its byte permutes, where the processor has
// them: a lead byte's low six bits tell it from every other lead byte, so
// its sure run is one lookup in a table of 64, for 64 bytes at once.
[[gnu::target("avx512f,avx512bw,avx512vbmi,bmi")]] size_t firstInvalid64(const char* bytes, size_t from,
                                                                        size_t to) {
  const Characters& c = characters();
  static const auto kTables = [&c] {
    struct {
      alignas(64) uint8_t from[64];
      alignas(64) uint8_t more[64];
    } tables = {};
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!isLeadByte(static_cast<uint8_t>(lead))) continue;
      tables.from[lead & 63] = c.sureFrom(static_cast<uint8_t>(lead));
      tables.more[lead & 63] = static_cast<uint8_t>(c.sureTo(static_cast<uint8_t>(lead)) - c.sureFrom(static_cast<uint8_t>(lead)));
    }
    return tables;
  }();
  const __m512i runFrom = _mm512_load_si512(kTables.from), runMore = _mm512_load_si512(kTables.more);
  const __m512i singleFrom = _mm512_set1_epi8(static_cast<char>(c.singleFrom()));
  const __m512i singleMore = _mm512_set1_epi8(static_cast<char>(c.singleTo() - c.singleFrom()));
  uint64_t carried = 0;  // 1 when the next block's first byte is a second byte
  for (size_t i = from; i < to; i += 64) {
    const char* p = bytes + i;
    // No block is passed for being ASCII: which blocks are follows no
    // pattern that a processor could guess, and a wrong guess costs more
    // than looking.
    __m512i v = _mm512_loadu_si512(p);
    uint64_t high = _mm512_movepi8_mask(v);
    __m512i next = _mm512_loadu_si512(p + 1);
    uint64_t inBlock = to - i >= 64 ? ~uint64_t{0} : (uint64_t{1} << (to - i)) - 1;
    high &= inBlock;
    uint64_t leads = (inRun64(v, _mm512_set1_epi8(static_cast<char>(0x81)), _mm512_set1_epi8(0x9F - 0x81)) |
                      inRun64(v, _mm512_set1_epi8(static_cast<char>(0xE0)), _mm512_set1_epi8(0xFC - 0xE0))) &
                     inBlock;
    // (The zeroing form: the plain one leaves the compiler warning of bytes
    // it does not know are set.)
    const __mmask64 all = ~__mmask64{0};
    uint64_t surePairs = inRun64(next, _mm512_maskz_permutexvar_epi8(all, v, runFrom),
                                 _mm512_maskz_permutexvar_epi8(all, v, runMore)) &
                         _mm512_cmpneq_epi8_mask(next, _mm512_set1_epi8(0x7F));
    uint64_t sure = (leads & surePairs) | (~leads & inRun64(v, singleFrom, singleMore));
    if (size_t at = firstInBlock(c, bytes, i, high, leads, sure, carried); at != kNone) return at;
  }
  return to;
}
#endif

std::vector<FindInvalid> waysOfThisProcessor() {
  std::vector<FindInvalid> ways = {firstInvalidOneByOne};
#if defined(MONDLST_SCAN_WIDE)
  if (__builtin_cpu_supports("avx2")) ways.push_back(firstInvalid32);
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi")) ways.push_back(firstInvalid64);
#endif
  return ways;
}

const FindInvalid kFirstInvalid = waysOfThisProcessor().back();

}  // namespace

std::vector<FindInvalid> invalidFindingWays() { return waysOfThisProcessor(); }

size_t firstInvalid(const char* bytes, size_t from, size_t to) { return kFirstInvalid(bytes, from, to); }

}  // namespace mondlst::sjis
