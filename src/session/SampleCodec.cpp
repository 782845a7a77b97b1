#include "session/SampleCodec.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KM_HAVE_X86_SIMD 1
#endif

namespace km {

void aiffToWav8(uint8_t* p, int64_t count) {
  for (int64_t i = 0; i < count; ++i) p[i] ^= 0x80;
}

void aiffToWav16(uint8_t* p, int64_t count) {
  const int64_t samples = count / 2;
  for (int64_t i = 0; i < samples; ++i) {
    uint16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    v = uint16_t((v << 8) | (v >> 8));
    std::memcpy(p + 2 * i, &v, 2);
  }
}

namespace {

void reverse24Scalar(uint8_t* p, int64_t samples) {
  for (int64_t i = 0; i < samples; ++i) {
    uint8_t* s = p + 3 * i;
    const uint8_t first = s[0];
    s[0] = s[2];
    s[2] = first;
  }
}

#ifdef KM_HAVE_X86_SIMD
// Byte selectors for 16 samples (48 bytes) at a time: output vector v takes
// byte g = 16v + j from byte 3 * (g / 3) + 2 - g % 3 of the input, which lies
// in input vector src / 16. bytes[3v + in] picks the bytes that output
// vector v takes from input vector in (0x80 zeroes a byte).
struct Selectors {
  alignas(16) uint8_t bytes[9][16];
};
constexpr Selectors makeSelectors() {
  Selectors s{};
  for (int v = 0; v < 3; ++v) {
    for (int in = 0; in < 3; ++in) {
      for (int j = 0; j < 16; ++j) {
        const int g = 16 * v + j;
        const int src = 3 * (g / 3) + 2 - g % 3;
        s.bytes[3 * v + in][j] = src / 16 == in ? uint8_t(src % 16) : uint8_t(0x80);
      }
    }
  }
  return s;
}
constexpr Selectors kSelectors = makeSelectors();

// Three loads, then three stores, over blocks that do not overlap, so no load
// ever waits on a store that it partly overlaps.
__attribute__((target("ssse3"))) int64_t reverse24Ssse3(uint8_t* p, int64_t samples) {
  auto sel = [](int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kSelectors.bytes[k])); };
  const __m128i s00 = sel(0), s01 = sel(1), s10 = sel(3), s11 = sel(4), s12 = sel(5), s21 = sel(7), s22 = sel(8);
  int64_t i = 0;
  for (; i + 16 <= samples; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(p + 3 * i);
    const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1), c = _mm_loadu_si128(at + 2);
    const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(a, s00), _mm_shuffle_epi8(b, s01));
    const __m128i o1 =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, s10), _mm_shuffle_epi8(b, s11)), _mm_shuffle_epi8(c, s12));
    const __m128i o2 = _mm_or_si128(_mm_shuffle_epi8(b, s21), _mm_shuffle_epi8(c, s22));
    _mm_storeu_si128(at, o0);
    _mm_storeu_si128(at + 1, o1);
    _mm_storeu_si128(at + 2, o2);
  }
  return i;
}

bool haveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

}  // namespace

void aiffToWav24(uint8_t* p, int64_t count) {
  const int64_t samples = count / 3;
  int64_t done = 0;
#ifdef KM_HAVE_X86_SIMD
  if (haveSsse3()) done = reverse24Ssse3(p, samples);
#endif
  reverse24Scalar(p + 3 * done, samples - done);
}

}  // namespace km
