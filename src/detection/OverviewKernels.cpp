/*
 * Finds the smallest and the largest sample of a run, with one entry point per bit depth. Each
 * entry point asks haveAvx2() and takes either the vector loop or the plain loop. A vector loop
 * consumes whole blocks, folds its registers down to one lo/hi pair and hands the leftover samples
 * to the plain loop of the same depth, so both routes give the same span. For a count of zero each
 * route returns its start values, with lo above hi.
 */
#include "detection/OverviewKernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Says only that the target is x86; whether the running CPU has AVX2 is asked at run time by
// haveAvx2().
#define KM_HAVE_AVX2_PATH 1
#endif

namespace km::detail {

SampleSpan spanU8Plain(const uint8_t* p, int64_t count) {
  // The start values are the opposite extremes, so the first sample replaces both: a run of just 7
  // gives {7, 7}.
  uint8_t lo = 255, hi = 0;
  for (int64_t i = 0; i < count; ++i) {
    lo = std::min(lo, p[i]);
    hi = std::max(hi, p[i]);
  }
  return {lo, hi};
}

SampleSpan spanI16Plain(const uint8_t* p, int64_t count) {
  int32_t lo = 32767, hi = -32768;
  for (int64_t i = 0; i < count; ++i) {
    const int32_t s = loadI16(p + 2 * i);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return {lo, hi};
}

SampleSpan spanI24Plain(const uint8_t* p, int64_t count) {
  int32_t lo = 8388607, hi = -8388608;
  for (int64_t i = 0; i < count; ++i) {
    const int32_t s = loadI24(p + 3 * i);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return {lo, hi};
}

#ifdef KM_HAVE_AVX2_PATH
namespace {

bool haveAvx2() {
  // The CPU is asked on the first call only; C++ makes this initialisation safe when several
  // threads arrive together.
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Folds eight lanes to one by halving: upper four against lower four, then 0x4E swaps the 64-bit
// halves, then 0xB1 swaps the neighbours within each half. After that lane 0 holds the result.
__attribute__((target("avx2"))) int32_t reduceMax32(__m256i v) {
  __m128i x = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_max_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_max_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  return _mm_cvtsi128_si32(x);
}
__attribute__((target("avx2"))) int32_t reduceMin32(__m256i v) {
  __m128i x = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  x = _mm_min_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_min_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  return _mm_cvtsi128_si32(x);
}

// The target attribute allows AVX2 instructions in this function alone, so it may be entered only
// after haveAvx2() returned true; another CPU would stop on an illegal instruction.
__attribute__((target("avx2"))) SampleSpan spanU8Avx2(const uint8_t* p, int64_t count) {
  int64_t i = 0;
  SampleSpan out{255, 0};
  if (count >= 64) {
    // As an unsigned byte -1 is 255, the neutral start for a minimum. The two register pairs each
    // see one half of every 64-byte block and are merged after the loop.
    __m256i lo0 = _mm256_set1_epi8(-1), lo1 = lo0, hi0 = _mm256_setzero_si256(), hi1 = hi0;
    for (; i + 64 <= count; i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
      lo0 = _mm256_min_epu8(lo0, a);
      hi0 = _mm256_max_epu8(hi0, a);
      lo1 = _mm256_min_epu8(lo1, b);
      hi1 = _mm256_max_epu8(hi1, b);
    }
    alignas(32) uint8_t l[32], h[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), _mm256_min_epu8(lo0, lo1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), _mm256_max_epu8(hi0, hi1));
    for (int k = 0; k < 32; ++k) {
      out.lo = std::min<int32_t>(out.lo, l[k]);
      out.hi = std::max<int32_t>(out.hi, h[k]);
    }
  }
  // At most 63 samples are left after the blocks, or the entire run when it is shorter than 64.
  if (i < count) {
    const SampleSpan t = spanU8Plain(p + i, count - i);
    out.lo = std::min(out.lo, t.lo);
    out.hi = std::max(out.hi, t.hi);
  }
  return out;
}

__attribute__((target("avx2"))) SampleSpan spanI16Avx2(const uint8_t* p, int64_t count) {
  int64_t i = 0;
  SampleSpan out{32767, -32768};
  if (count >= 32) {
    __m256i lo0 = _mm256_set1_epi16(32767), lo1 = lo0;
    __m256i hi0 = _mm256_set1_epi16(-32768), hi1 = hi0;
    for (; i + 32 <= count; i += 32) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i));
      // Offsets are in bytes while `i` counts samples: 32 bytes further on is sample i + 16, so
      // one round covers 32 samples.
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i + 32));
      lo0 = _mm256_min_epi16(lo0, a);
      hi0 = _mm256_max_epi16(hi0, a);
      lo1 = _mm256_min_epi16(lo1, b);
      hi1 = _mm256_max_epi16(hi1, b);
    }
    alignas(32) int16_t l[16], h[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), _mm256_min_epi16(lo0, lo1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), _mm256_max_epi16(hi0, hi1));
    for (int k = 0; k < 16; ++k) {
      out.lo = std::min<int32_t>(out.lo, l[k]);
      out.hi = std::max<int32_t>(out.hi, h[k]);
    }
  }
  if (i < count) {
    const SampleSpan t = spanI16Plain(p + 2 * i, count - i);
    out.lo = std::min(out.lo, t.lo);
    out.hi = std::max(out.hi, t.hi);
  }
  return out;
}

// Eight 24-bit samples (24 bytes) per step: the bytes 0..15 go to the low lane
// and 12..27 to the high lane, then each lane spreads its first 12 bytes into
// four 32-bit words with the sample in the top three bytes (the value times
// 256, so signed order is kept). A step reads 32 bytes.
__attribute__((target("avx2"))) SampleSpan spanI24Avx2(const uint8_t* p, int64_t count) {
  int64_t i = 0;
  SampleSpan out{8388607, -8388608};
  // One round reads 56 bytes but uses only 48, so 19 samples (57 bytes) are the smallest run that
  // enters. With 18 samples (54 bytes) the second load would pass the end of the run.
  if (3 * count >= 32 + 24) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    // An index of -128 has its top bit set, which makes the shuffle write a zero into the lowest
    // byte of that word.
    const __m256i spread = _mm256_setr_epi8(-128, 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                                            -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11);
    __m256i lo0 = _mm256_set1_epi32(INT32_MAX), lo1 = lo0;
    __m256i hi0 = _mm256_set1_epi32(INT32_MIN), hi1 = hi0;
    // Two steps per round; the second reads up to byte 3 * i + 24 + 32.
    for (; 3 * (i + 8) + 32 <= 3 * count; i += 16) {
      const __m256i a = _mm256_shuffle_epi8(
          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * i)), lanes), spread);
      const __m256i b = _mm256_shuffle_epi8(
          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * i + 24)), lanes),
          spread);
      lo0 = _mm256_min_epi32(lo0, a);
      hi0 = _mm256_max_epi32(hi0, a);
      lo1 = _mm256_min_epi32(lo1, b);
      hi1 = _mm256_max_epi32(hi1, b);
    }
    // The arithmetic shift takes the factor 256 out again and keeps the sign: bytes FF FF FF
    // become the word -256, which shifts back to -1.
    out.lo = reduceMin32(_mm256_min_epi32(lo0, lo1)) >> 8;
    out.hi = reduceMax32(_mm256_max_epi32(hi0, hi1)) >> 8;
  }
  if (i < count) {
    const SampleSpan t = spanI24Plain(p + 3 * i, count - i);
    out.lo = std::min(out.lo, t.lo);
    out.hi = std::max(out.hi, t.hi);
  }
  return out;
}

}  // namespace
#endif

SampleSpan spanU8(const uint8_t* p, int64_t count) {
#ifdef KM_HAVE_AVX2_PATH
  if (haveAvx2()) return spanU8Avx2(p, count);
#endif
  return spanU8Plain(p, count);
}

SampleSpan spanI16(const uint8_t* p, int64_t count) {
#ifdef KM_HAVE_AVX2_PATH
  if (haveAvx2()) return spanI16Avx2(p, count);
#endif
  return spanI16Plain(p, count);
}

SampleSpan spanI24(const uint8_t* p, int64_t count) {
#ifdef KM_HAVE_AVX2_PATH
  if (haveAvx2()) return spanI24Avx2(p, count);
#endif
  return spanI24Plain(p, count);
}

}  // namespace km::detail
