#include "text/kernels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "text/sjis_codec.h"

// The only code that names a processor's instructions. On x86-64, SSE2 is
// in every processor and AVX2 is asked for when the program starts; GCC and
// Clang build a function for AVX2 by its target attribute alone. This holds
// on Windows too: GCC for mingw-w64 cannot align its stack to 32 bytes, but
// it moves the vectors it spills there with unaligned instructions
// (scripts/test-windows checks the programs for an aligned one), and wine
// runs the AVX2 kernels of the tests on the processor itself.
#if defined(__x86_64__) && defined(__GNUC__)
#define MONDLST_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace mondlst::kernels {

namespace {

// The lines that end before each word, and in all but the last, counted
// by `count`: a set that has a popcount instruction passes one that uses it.
template <typename Count>
[[gnu::always_inline]] inline void countLines(const uint64_t* ends, size_t words, int32_t* before,
                                              Count count) {
  int32_t lines = 0;
  for (size_t w = 0; w < words; ++w) {
    before[w] = lines;
    lines += count(ends[w]);
  }
}

// --- Marking the line ends ---------------------------------------------------

void markWordsPortable(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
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
  countLines(ends, words, before, bitCount);
}

#if defined(MONDLST_X86_KERNELS)
void markWordsSse2(const char* bytes, size_t words, uint64_t* ends, uint64_t* stops,
                   int32_t* before) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i hashes = _mm_set1_epi8('#');
  for (size_t w = 0; w < words; ++w) {
    uint64_t wordEnds = 0, wordStops = 0;
    for (int i = 0; i < 64; i += 16) {
      const char* p = bytes + w * 64 + i;
      auto at = [&](int offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset));
      };
      __m128i here = at(0);
      // An LF, or a CR that no LF follows; a possible marker two bytes on.
      __m128i end =
          _mm_or_si128(_mm_cmpeq_epi8(here, lfs),
                       _mm_andnot_si128(_mm_cmpeq_epi8(at(1), lfs), _mm_cmpeq_epi8(here, crs)));
      __m128i stop = _mm_and_si128(end, _mm_cmpeq_epi8(at(2), hashes));
      wordEnds |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(end))} << i;
      wordStops |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(stop))} << i;
    }
    ends[w] = wordEnds;
    stops[w] = wordStops;
  }
  countLines(ends, words, before, bitCount);
}

// What every AVX2 kernel is built of.
#define MONDLST_AVX2 gnu::target("avx2"), gnu::always_inline

[[MONDLST_AVX2]] inline __m256i load32(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

[[MONDLST_AVX2]] inline uint64_t maskOf(__m256i v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}

// The same, 32 bytes at a time; a processor with AVX2 has a popcount
// instruction as well, which the count of the lines takes.
[[gnu::target("avx2,popcnt")]] void markWordsAvx2(const char* bytes, size_t words, uint64_t* ends,
                                                  uint64_t* stops, int32_t* before) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i hashes = _mm256_set1_epi8('#');
  for (size_t w = 0; w < words; ++w) {
    uint64_t halves[2][2];
    for (int i = 0; i < 2; ++i) {
      const char* p = bytes + w * 64 + i * 32;
      __m256i here = load32(p);
      __m256i end = _mm256_or_si256(
          _mm256_cmpeq_epi8(here, lfs),
          _mm256_andnot_si256(_mm256_cmpeq_epi8(load32(p + 1), lfs), _mm256_cmpeq_epi8(here, crs)));
      __m256i stop = _mm256_and_si256(end, _mm256_cmpeq_epi8(load32(p + 2), hashes));
      halves[i][0] = maskOf(end);
      halves[i][1] = maskOf(stop);
    }
    ends[w] = halves[0][0] | halves[1][0] << 32;
    stops[w] = halves[0][1] | halves[1][1] << 32;
  }
  countLines(ends, words, before, [](uint64_t x) { return __builtin_popcountll(x); });
}
#endif

// --- The first byte that is not Shift-JIS ------------------------------------

// Code page 932 as the scans ask it, from the conversion's own table: a byte
// alone, and a lead byte with the byte after it.
class Characters {
 public:
  Characters() {
    for (unsigned b = 0; b < 256; ++b) {
      single_[b] = sjis::toUnicode(static_cast<uint16_t>(b)) != 0;
      if (!sjis::isLeadByte(static_cast<uint8_t>(b))) continue;
      for (unsigned code = b << 8; code < (b + 1) << 8; ++code) {
        codes_[code] = sjis::toUnicode(static_cast<uint16_t>(code)) != 0;
      }
    }
  }
  // The character that starts at `p`: true if it is one.
  bool startsOne(const char* p) const {
    auto b = static_cast<uint8_t>(*p);
    if (!sjis::isLeadByte(b)) return single_[b];
    return codes_[unsigned{b} << 8 | static_cast<uint8_t>(p[1])] != 0;
  }

 private:
  bool single_[256] = {};
  // A byte for each code, not a bit: a load and no shift.
  uint8_t codes_[65536] = {};
};

const Characters& characters() {
  static const Characters kCharacters;
  return kCharacters;
}

size_t firstInvalidPortable(const char* bytes, size_t from, size_t to) {
  const Characters& c = characters();
  for (size_t i = from; i < to;) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      ++i;
    } else if (!c.startsOne(bytes + i)) {
      return i;
    } else {
      i += sjis::isLeadByte(b) ? 2 : 1;
    }
  }
  return to;
}

#if defined(MONDLST_X86_KERNELS)
// 64 bytes at a time: which bytes are second bytes follows from the runs of
// lead bytes alone (in a run, every other one from its first is a lead),
// found for all 64 at once with one add; and only the characters outside
// the sure runs are looked up.

// The sure runs of the lead bytes: for each, the longest run of second
// bytes that all make characters (but 0x7F, which makes none and is tested
// apart), so that most characters of a text are known good without a
// lookup. As their first byte and how many follow it, by the lead's low
// four bits, in one table for each of its high four bits (8, 9, E and F);
// and the sure run of the bytes alone from 0x80 on that begin no
// double-byte character, the half-width katakana.
struct SureRuns {
  alignas(32) uint8_t from[4][32];
  alignas(32) uint8_t more[4][32];
  uint8_t singleFrom, singleMore;
};

// The first of the longest runs from `first` to `last` of values that are
// `good` (every use has one), as its lowest value and how many follow it.
template <typename Good>
void longestRun(unsigned first, unsigned last, uint8_t& from, uint8_t& more, Good good) {
  unsigned best = 0, bestFrom = 1, runFrom = first;
  for (unsigned v = first; v <= last + 1; ++v) {
    if (v <= last && good(v)) continue;
    if (v - runFrom > best) {
      best = v - runFrom;
      bestFrom = runFrom;
    }
    runFrom = v + 1;
  }
  from = static_cast<uint8_t>(bestFrom);
  more = static_cast<uint8_t>(best - 1);
}

SureRuns sureRunsOf(const Characters& c) {
  SureRuns runs = {};
  const uint8_t highs[4] = {0x8, 0x9, 0xE, 0xF};
  for (int k = 0; k < 4; ++k) {
    for (unsigned i = 0; i < 32; ++i) {
      auto lead = static_cast<uint8_t>(highs[k] << 4 | (i % 16));
      if (!sjis::isLeadByte(lead)) continue;
      longestRun(0x40, 0xFC, runs.from[k][i], runs.more[k][i], [&](unsigned t) {
        const char pair[] = {static_cast<char>(lead), static_cast<char>(t)};
        return t == 0x7F || c.startsOne(pair);
      });
    }
  }
  longestRun(0x80, 0xFF, runs.singleFrom, runs.singleMore, [&](unsigned b) {
    const char alone = static_cast<char>(b);
    return !sjis::isLeadByte(static_cast<uint8_t>(b)) && c.startsOne(&alone);
  });
  return runs;
}

// Whether each byte of `v` is `from` or one of the `more` after it.
[[MONDLST_AVX2]] inline __m256i inRun(__m256i v, __m256i from, __m256i more) {
  __m256i past = _mm256_sub_epi8(v, from);
  return _mm256_cmpeq_epi8(_mm256_min_epu8(past, more), past);
}

// A table by the low four bits; then 8 or 9 and E or F by bit 4, and the
// two by bit 5 (blends go by each byte's top bit).
[[MONDLST_AVX2]] inline __m256i pick(const uint8_t (*tables)[32], __m256i low, __m256i bit4,
                                     __m256i bit5) {
  __m256i in[4];
  for (int k = 0; k < 4; ++k) in[k] = _mm256_shuffle_epi8(load32(tables[k]), low);
  __m256i eightOrNine = _mm256_blendv_epi8(in[0], in[1], bit4);
  __m256i eOrF = _mm256_blendv_epi8(in[2], in[3], bit4);
  return _mm256_blendv_epi8(eightOrNine, eOrF, bit5);
}

struct Block {
  uint64_t leads, sure;
};

[[MONDLST_AVX2]] inline Block halfBlock(const char* p, const SureRuns& runs) {
  __m256i v = load32(p);
  __m256i next = load32(p + 1);
  // The lead bytes: 0x81 to 0x9F, and 0xE0 to 0xFC.
  __m256i leads = _mm256_or_si256(
      inRun(v, _mm256_set1_epi8(static_cast<char>(0x81)), _mm256_set1_epi8(0x9F - 0x81)),
      inRun(v, _mm256_set1_epi8(static_cast<char>(0xE0)), _mm256_set1_epi8(0xFC - 0xE0)));
  __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  __m256i bit4 = _mm256_slli_epi16(v, 3), bit5 = _mm256_slli_epi16(v, 2);
  // A lead byte whose next byte is in its sure run, or a byte alone in the
  // sure run of those.
  __m256i pairRun = inRun(next, pick(runs.from, low, bit4, bit5), pick(runs.more, low, bit4, bit5));
  __m256i surePair = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(0x7F)), pairRun);
  __m256i single = inRun(v, _mm256_set1_epi8(static_cast<char>(runs.singleFrom)),
                         _mm256_set1_epi8(static_cast<char>(runs.singleMore)));
  return Block{maskOf(leads), maskOf(_mm256_blendv_epi8(single, surePair, leads))};
}

constexpr size_t kNone = ~size_t{0};

// In a block of 64 bytes at `i` whose bytes from 0x80 on are `high`, whose
// bytes of lead byte values are `leads` and whose characters known good
// start at `sure`, the first byte that begins no character, or kNone.
// `secondAtStart`: 1 when the block's first byte is a second byte; it
// becomes that of the next block.
size_t firstInBlock(const Characters& c, const char* bytes, size_t i, uint64_t high, uint64_t leads,
                    uint64_t sure, uint64_t& secondAtStart) {
  // The second bytes: those after a run of lead bytes of odd length, the
  // run counted from the first that is not itself a second byte.
  constexpr uint64_t kEven = 0x5555555555555555ull;
  leads &= ~secondAtStart;
  uint64_t followsLead = leads << 1 | secondAtStart;
  uint64_t oddStarts = leads & ~kEven & ~followsLead;
  uint64_t evenRuns;
  secondAtStart = __builtin_add_overflow(oddStarts, leads, &evenRuns);
  uint64_t seconds = (kEven ^ (evenRuns << 1)) & followsLead;
  // The bytes that begin a character (high ones: the rest are ASCII) and
  // are not known good.
  for (uint64_t doubt = high & ~seconds & ~sure; doubt != 0; doubt &= doubt - 1) {
    size_t at = i + static_cast<size_t>(std::countr_zero(doubt));
    if (!c.startsOne(bytes + at)) return at;
  }
  return kNone;
}

[[gnu::target("avx2")]] size_t firstInvalidAvx2(const char* bytes, size_t from, size_t to) {
  const Characters& c = characters();
  static const SureRuns kRuns = sureRunsOf(c);
  uint64_t secondAtStart = 0;  // 1 when the next block's first byte is a second byte
  for (size_t i = from; i < to; i += 64) {
    const char* p = bytes + i;
    uint64_t high = maskOf(load32(p)) | maskOf(load32(p + 32)) << 32;
    if ((high | secondAtStart) == 0) continue;
    Block a = halfBlock(p, kRuns), b = halfBlock(p + 32, kRuns);
    uint64_t inBlock = to - i >= 64 ? ~uint64_t{0} : (uint64_t{1} << (to - i)) - 1;
    high &= inBlock;
    uint64_t leads = (a.leads | b.leads << 32) & inBlock;
    uint64_t sure = a.sure | b.sure << 32;
    size_t at = firstInBlock(c, bytes, i, high, leads, sure, secondAtStart);
    if (at != kNone) return at;
  }
  return to;
}
#undef MONDLST_AVX2
#endif

// --- The sets, and the choice of one -----------------------------------------

constexpr KernelSet kPortable{"portable", markWordsPortable, firstInvalidPortable};
#if defined(MONDLST_X86_KERNELS)
// No scan for bytes that are not Shift-JIS was built for SSE2 alone.
constexpr KernelSet kSse2{"sse2", markWordsSse2, firstInvalidPortable};
constexpr KernelSet kAvx2{"avx2", markWordsAvx2, firstInvalidAvx2};
#endif

// Every set's name, also of those this build has none of, for the reason
// of a refusal.
constexpr std::string_view kNames[] = {"portable", "sse2", "avx2"};

const KernelSet*& current() {
  static const KernelSet* set = supported().back();
  return set;
}

}  // namespace

std::vector<const KernelSet*> supported() {
  std::vector<const KernelSet*> sets = {&kPortable};
#if defined(MONDLST_X86_KERNELS)
  sets.push_back(&kSse2);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) sets.push_back(&kAvx2);
#endif
  return sets;
}

const KernelSet* choose(const std::vector<const KernelSet*>& sets, const char* forced,
                        std::string* error) {
  std::string_view name = forced == nullptr ? "" : forced;
  auto named = [&](const KernelSet* set) { return name.empty() || set->name == name; };
  if (auto found = std::find_if(sets.rbegin(), sets.rend(), named); found != sets.rend()) {
    return *found;
  }
  if (error == nullptr) return nullptr;
  std::string had, all;
  for (const KernelSet* set : sets) had.append(had.empty() ? "" : " ").append(set->name);
  for (std::string_view each : kNames) all.append(all.empty() ? "" : " ").append(each);
  bool known = std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
  *error = known ? "this processor has no " + std::string(name) + " (it has: " + had + ")"
                 : "no kernel set is named " + std::string(name) + " (there are: " + all + ")";
  return nullptr;
}

bool select(const char* forced, std::string* error) {
  const KernelSet* set = choose(supported(), forced, error);
  if (set != nullptr) current() = set;
  return set != nullptr;
}

bool selectFromEnvironment(std::string* error) {
  const char* forced = std::getenv("MONDLST_KERNELS");
  if (select(forced, error)) return true;
  *error = "MONDLST_KERNELS=" + std::string(forced) + ": " + *error;
  return false;
}

const KernelSet& active() { return *current(); }

}  // namespace mondlst::kernels
