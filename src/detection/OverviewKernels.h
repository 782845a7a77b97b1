#pragma once
// The inner loops of the overview build: the smallest and the largest sample
// value of a run of whole samples of one bit depth. Channels need no telling
// apart, since every channel of a frame goes into the same overview cell.
// Internal to the detection library.

#include <cstdint>

namespace km::detail {

struct SampleSpan {
  int32_t lo;  // smallest sample value of the run
  int32_t hi;  // largest sample value of the run
};

// `count` >= 1 samples starting at `p`, in WAV sample layout.
SampleSpan spanU8(const uint8_t* p, int64_t count);   // raw unsigned bytes 0..255
SampleSpan spanI16(const uint8_t* p, int64_t count);  // signed 16-bit little-endian
SampleSpan spanI24(const uint8_t* p, int64_t count);  // signed 24-bit little-endian in 3 bytes

// The plain loops the vector versions must agree with; tests compare the two.
SampleSpan spanU8Plain(const uint8_t* p, int64_t count);
SampleSpan spanI16Plain(const uint8_t* p, int64_t count);
SampleSpan spanI24Plain(const uint8_t* p, int64_t count);

// The 24-bit value of the three bytes at p: b0 + 256 b1 + 65536 b2, minus 2^24
// from 2^23 on.
inline int32_t sampleI24(const uint8_t* p) {
  const int32_t u = static_cast<int32_t>(p[0]) | (static_cast<int32_t>(p[1]) << 8) | (static_cast<int32_t>(p[2]) << 16);
  return u >= 8388608 ? u - 16777216 : u;
}
inline int32_t sampleI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace km::detail
