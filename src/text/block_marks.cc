#include "text/block_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MONDLST_AVX2 1
#endif

namespace mondlst {

namespace block_marks_detail {

namespace {

// The marks from where the block holds CR, LF, 0x00 and "#".
inline void derive(const uint64_t cr[2], const uint64_t lf[2], const uint64_t zero[2],
                   const uint64_t hash[2], BlockMarks* marks) {
  Marks128 crBits = joinWords(cr), lfBits = joinWords(lf), hashBits = joinWords(hash);
  Marks128 crLfs = crBits & (lfBits >> 1);
  Marks128 ends = (crBits | lfBits | joinWords(zero)) & ~(crLfs << 1);
  // The line after an end starts one byte on, or two after a CR LF; its
  // second byte is one further.
  Marks128 stops = ends & ((crLfs & (hashBits >> 3)) | (~crLfs & (hashBits >> 2)));
  marks->ends[0] = static_cast<uint64_t>(ends);
  marks->ends[1] = static_cast<uint64_t>(ends >> 64);
  marks->stops[0] = static_cast<uint64_t>(stops);
  marks->stops[1] = static_cast<uint64_t>(stops >> 64);
  marks->holdsZero = (zero[0] | zero[1]) != 0;
}

}  // namespace

void markPortably(const char* block, BlockMarks* marks) {
  uint64_t cr[2] = {0, 0}, lf[2] = {0, 0}, zero[2] = {0, 0}, hash[2] = {0, 0};
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i zeros = _mm_setzero_si128();
  const __m128i hashes = _mm_set1_epi8('#');
  for (size_t half = 0; half < 2; ++half) {
    for (size_t i = 0; i < 64; i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + half * 64 + i));
      auto bits = [&](__m128i of) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, of))))
               << i;
      };
      cr[half] |= bits(crs);
      lf[half] |= bits(lfs);
      zero[half] |= bits(zeros);
      hash[half] |= bits(hashes);
    }
  }
#else
  for (size_t i = 0; i < kMarkedBlockSize; ++i) {
    uint64_t bit = uint64_t{1} << (i % 64);
    switch (block[i]) {
      case '\r': cr[i / 64] |= bit; break;
      case '\n': lf[i / 64] |= bit; break;
      case '\0': zero[i / 64] |= bit; break;
      case '#': hash[i / 64] |= bit; break;
      default: break;
    }
  }
#endif
  derive(cr, lf, zero, hash, marks);
}

#if defined(MONDLST_AVX2)

// The same marks with the compares made 32 bytes at a time. The bits are
// put together as the portable way does: moving bytes between a vector's
// halves instead takes the one unit of the processor that can, and is slower.
__attribute__((target("avx2"))) void markAvx2(const char* block, BlockMarks* marks) {
  uint64_t cr[2] = {0, 0}, lf[2] = {0, 0}, zero[2] = {0, 0}, hash[2] = {0, 0};
  for (size_t i = 0; i < kMarkedBlockSize; i += 32) {
    // Loaded as the halves that the block was stored in: a load of 32
    // bytes that spans two stores of 16 waits until both have left for the
    // cache, and the block has only just been stored.
    const char* at = block + i;
    __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 16),
                                        reinterpret_cast<const __m128i*>(at));
    auto bits = [&](__m256i of) __attribute__((target("avx2"))) {
      return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, of)))}
             << (i % 64);
    };
    cr[i / 64] |= bits(_mm256_set1_epi8('\r'));
    lf[i / 64] |= bits(_mm256_set1_epi8('\n'));
    zero[i / 64] |= bits(_mm256_setzero_si256());
    hash[i / 64] |= bits(_mm256_set1_epi8('#'));
  }
  derive(cr, lf, zero, hash, marks);
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

bool markWithAvx2(const char* block, BlockMarks* marks) {
  if (!kHasAvx2) return false;
  markAvx2(block, marks);
  return true;
}

#else

bool markWithAvx2(const char*, BlockMarks*) { return false; }

#endif

}  // namespace block_marks_detail

void markBlock(const char* block, BlockMarks* marks) {
#if defined(MONDLST_AVX2)
  if (block_marks_detail::kHasAvx2) {
    block_marks_detail::markAvx2(block, marks);
    return;
  }
#endif
  block_marks_detail::markPortably(block, marks);
}

}  // namespace mondlst
