#pragma once
// The one set of little- and big-endian loads and stores on raw bytes. Every
// place that takes a number out of file bytes or puts one in goes through
// these; the byte buffer's typed accesses are these behind a range check.
// Callers keep every access inside their memory.

#include <cstdint>

namespace km {

enum class ByteOrder { Little, Big };

inline uint16_t loadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint16_t loadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t loadLE24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline uint32_t loadBE24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]); }
inline uint32_t loadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t loadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A 24-bit two's complement value (the low 24 bits of `u`) as a signed number.
inline int32_t signExtend24(uint32_t u) { return u < 0x800000u ? int32_t(u) : int32_t(u) - 0x1000000; }

inline uint16_t load16(const uint8_t* p, ByteOrder order) {
  return order == ByteOrder::Little ? loadLE16(p) : loadBE16(p);
}
inline uint32_t load24(const uint8_t* p, ByteOrder order) {
  return order == ByteOrder::Little ? loadLE24(p) : loadBE24(p);
}
inline uint32_t load32(const uint8_t* p, ByteOrder order) {
  return order == ByteOrder::Little ? loadLE32(p) : loadBE32(p);
}

// Stores write the low bits of `v`: 16, 24 or 32 of them.
inline void storeLE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void storeBE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void storeLE24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
}
inline void storeBE24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}
inline void storeLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void storeBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline void store16(uint8_t* p, uint32_t v, ByteOrder order) {
  order == ByteOrder::Little ? storeLE16(p, v) : storeBE16(p, v);
}
inline void store24(uint8_t* p, uint32_t v, ByteOrder order) {
  order == ByteOrder::Little ? storeLE24(p, v) : storeBE24(p, v);
}
inline void store32(uint8_t* p, uint32_t v, ByteOrder order) {
  order == ByteOrder::Little ? storeLE32(p, v) : storeBE32(p, v);
}

}  // namespace km
