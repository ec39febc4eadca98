#include "text/block_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mondlst {

void markBlock(const char* block, BlockMarks* marks) {
  uint64_t cr[2] = {0, 0}, lf[2] = {0, 0}, zero[2] = {0, 0};
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i zeros = _mm_setzero_si128();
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
    }
  }
#else
  for (size_t i = 0; i < kMarkedBlockSize; ++i) {
    uint64_t bit = uint64_t{1} << (i % 64);
    switch (block[i]) {
      case '\r': cr[i / 64] |= bit; break;
      case '\n': lf[i / 64] |= bit; break;
      case '\0': zero[i / 64] |= bit; break;
      default: break;
    }
  }
#endif
  Marks128 crBits = joinWords(cr), lfBits = joinWords(lf);
  // The LF of a CR LF ends no line of its own.
  Marks128 crLfs = crBits & (lfBits >> 1);
  Marks128 ends = (crBits | lfBits | joinWords(zero)) & ~(crLfs << 1);
  marks->ends[0] = static_cast<uint64_t>(ends);
  marks->ends[1] = static_cast<uint64_t>(ends >> 64);
}

}  // namespace mondlst
