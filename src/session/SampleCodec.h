#pragma once
// Sample access on raw bytes in WAV sample layout (little-endian; 24 bit as
// three bytes, lowest first, two's complement), and the in-place rewrites that
// turn AIFF sample bytes into that layout. Callers keep every access inside
// the buffer.

#include <cstdint>
#include <cstring>

#include "platform/Endian.h"

namespace km {

inline int32_t loadI16(const uint8_t* p) { return int16_t(loadLE16(p)); }
inline void storeI16(uint8_t* p, int16_t v) { storeLE16(p, uint16_t(v)); }

inline int32_t loadI24(const uint8_t* p) { return signExtend24(loadLE24(p)); }
// Writes the low 24 bits of v (its two's complement for negative values).
inline void storeI24(uint8_t* p, int32_t v) { storeLE24(p, uint32_t(v)); }

// Bytes per sample of the bit depths a session holds: 8, 16 and 24 bits take
// 1, 2 and 3 bytes; any other depth 0 (no samples to read).
inline int64_t sessionSampleBytes(int64_t bitDepth) {
  return bitDepth == 8 ? 1 : bitDepth == 16 ? 2 : bitDepth == 24 ? 3 : 0;
}

// Bytes per sample of the widths a PCM WAV file may carry: 8, 16, 20 (in
// three bytes), 24 and 32 bits; any other width 0.
inline int64_t wavContainerBytes(int64_t bitsPerSample) {
  switch (bitsPerSample) {
    case 8: return 1;
    case 16: return 2;
    case 20:
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// One sample of `width` bytes (1, 2 or 3) in WAV layout as a signed whole
// number: 8 bit unsigned around 128 (-128..127), 16 and 24 bit two's
// complement. Any other width reads 0.
inline int32_t decodeSample(const uint8_t* p, int64_t width) {
  switch (width) {
    case 1: return int32_t(p[0]) - 128;
    case 2: return loadI16(p);
    case 3: return loadI24(p);
    default: return 0;
  }
}
// Stores the low bits of `value` as one sample of `width` bytes in WAV layout
// (8 bit with 128 added). Any other width stores nothing.
inline void encodeSample(uint8_t* p, int64_t width, int64_t value) {
  const auto u = static_cast<uint32_t>(static_cast<uint64_t>(value));
  switch (width) {
    case 1: p[0] = uint8_t(u + 128); break;
    case 2: storeLE16(p, u); break;
    case 3: storeLE24(p, u); break;
    default: break;
  }
}

// AIFF to WAV sample layout, in place, over `count` bytes starting at `p`;
// only whole samples are rewritten (a trailing partial sample is left alone).
// 8 bit: signed to unsigned (the top bit flipped).
void aiffToWav8(uint8_t* p, int64_t count);
// 16 bit: the two bytes of each sample swapped.
void aiffToWav16(uint8_t* p, int64_t count);
// 24 bit (20-bit sources too): the three bytes of each sample reversed.
void aiffToWav24(uint8_t* p, int64_t count);

}  // namespace km
