#pragma once
// Sample access on raw bytes in WAV sample layout (little-endian; 24 bit as
// three bytes, lowest first, two's complement), and the in-place rewrites that
// turn AIFF sample bytes into that layout. Callers keep every access inside
// the buffer.

#include <cstdint>
#include <cstring>

namespace km {

inline int32_t loadI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline void storeI16(uint8_t* p, int16_t v) {
  const auto u = uint16_t(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
}

inline int32_t loadI24(const uint8_t* p) {
  const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  return u < 0x800000u ? int32_t(u) : int32_t(u) - 0x1000000;
}
// Writes the low 24 bits of v (its two's complement for negative values).
inline void storeI24(uint8_t* p, int32_t v) {
  const auto u = uint32_t(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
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
