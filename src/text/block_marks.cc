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

void markPortably(const char* block, BlockMarks* marks) {
  using Mask = unsigned __int128;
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
  auto join = [](const uint64_t halves[2]) {
    return static_cast<Mask>(halves[0]) | (static_cast<Mask>(halves[1]) << 64);
  };
  Mask crBits = join(cr), lfBits = join(lf), hashBits = join(hash);
  Mask crLfs = crBits & (lfBits >> 1);
  Mask ends = (crBits | lfBits | join(zero)) & ~(crLfs << 1);
  // The line after an end starts one byte on, or two after a CR LF; its
  // second byte is one further.
  Mask stops = ends & ((crLfs & (hashBits >> 3)) | (~crLfs & (hashBits >> 2)));
  marks->ends[0] = static_cast<uint64_t>(ends);
  marks->ends[1] = static_cast<uint64_t>(ends >> 64);
  marks->stops[0] = static_cast<uint64_t>(stops);
  marks->stops[1] = static_cast<uint64_t>(stops >> 64);
  marks->holdsZero = (zero[0] | zero[1]) != 0;
}

#if defined(MONDLST_AVX2)

namespace {

// Byte j of the result is byte j + k of `x`, continued into `after`.
template <int k>
__attribute__((target("avx2"))) __m256i following(__m256i x, __m256i after) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, after, 0x21), x, k);
}

// Byte j of the result is byte j - 1 of `x`, continued back into `before`.
__attribute__((target("avx2"))) __m256i preceding(__m256i x, __m256i before) {
  return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(before, x, 0x21), 15);
}

}  // namespace

// The same marks, 32 bytes at a time, each found in the vector unit before
// its bits are taken out.
__attribute__((target("avx2"))) void markAvx2(const char* block, BlockMarks* marks) {
  constexpr int kVectors = kMarkedBlockSize / 32;
  __m256i cr[kVectors], lf[kVectors], zero[kVectors], hash[kVectors];
  for (int i = 0; i < kVectors; ++i) {
    // Loaded as the halves that the block was stored in: a load of 32
    // bytes that spans two stores of 16 waits until both have left for the
    // cache, and the block has only just been stored.
    const char* at = block + 32 * i;
    __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 16),
                                        reinterpret_cast<const __m128i*>(at));
    cr[i] = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
    lf[i] = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
    zero[i] = _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256());
    hash[i] = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('#'));
  }
  const __m256i none = _mm256_setzero_si256();
  uint64_t ends[2] = {0, 0}, stops[2] = {0, 0};
  __m256i zeros = none;
  for (int i = 0; i < kVectors; ++i) {
    __m256i lfAfter = i + 1 < kVectors ? lf[i + 1] : none;
    __m256i hashAfter = i + 1 < kVectors ? hash[i + 1] : none;
    __m256i crLf = _mm256_and_si256(cr[i], following<1>(lf[i], lfAfter));
    __m256i lfAlone = _mm256_andnot_si256(preceding(cr[i], i > 0 ? cr[i - 1] : none), lf[i]);
    __m256i end = _mm256_or_si256(_mm256_or_si256(cr[i], lfAlone), zero[i]);
    __m256i secondHash = _mm256_blendv_epi8(following<2>(hash[i], hashAfter),
                                            following<3>(hash[i], hashAfter), crLf);
    __m256i stop = _mm256_and_si256(end, secondHash);
    int shift = 32 * (i % 2);
    ends[i / 2] |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(end))} << shift;
    stops[i / 2] |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(stop))} << shift;
    zeros = _mm256_or_si256(zeros, zero[i]);
  }
  marks->ends[0] = ends[0];
  marks->ends[1] = ends[1];
  marks->stops[0] = stops[0];
  marks->stops[1] = stops[1];
  marks->holdsZero = !_mm256_testz_si256(zeros, zeros);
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
