#pragma once
// The inner loops of the overview build: the smallest and the largest sample
// value of a run of whole samples of one bit depth. Channels need no telling
// apart, since every channel of a frame goes into the same overview cell.
// Internal to the detection library.

#include <cstdint>

#include "session/SampleCodec.h"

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

}  // namespace km::detail
