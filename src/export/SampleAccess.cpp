#include "export/SampleAccess.h"

#include "platform/Progress.h"

namespace km {
namespace {

// The bytes at [offset, offset + width) through the buffer object, or null.
uint8_t* bufferBytes(const SessionModel& m, int64_t offset, int64_t width) {
  if (!m.hasBuffer() || !m.dataalsmemoryblock->contains(offset, width)) return nullptr;
  return m.dataalsmemoryblock->data() + offset;
}

// The same through the raw view, which must still be the buffer's.
uint8_t* viewBytes(const SessionModel& m, int64_t offset, int64_t width) {
  if (!m.hasBuffer() || m.dataalsmemoryblockpointer == nullptr ||
      m.dataalsmemoryblockpointer != m.dataalsmemoryblock->data())
    return nullptr;
  if (!m.dataalsmemoryblock->contains(offset, width)) return nullptr;
  return m.dataalsmemoryblockpointer + offset;
}

int64_t widthOf(int64_t bitDepth) { return bitDepth == 8 ? 1 : bitDepth == 16 ? 2 : bitDepth == 24 ? 3 : 0; }

int64_t decode(const uint8_t* p, int64_t width) {
  switch (width) {
    case 1: return static_cast<int64_t>(p[0]) - 128;
    case 2: return static_cast<int16_t>(p[0] | (p[1] << 8));
    case 3: {
      int64_t v = p[0] + 256 * p[1] + 65536 * p[2];
      return v >= 8388608 ? v - 16777216 : v;
    }
    default: return 0;
  }
}

void encode(uint8_t* p, int64_t width, int64_t value) {
  const auto u = static_cast<uint64_t>(value);
  switch (width) {
    case 1: p[0] = static_cast<uint8_t>(u + 128); break;
    case 2:
      p[0] = static_cast<uint8_t>(u);
      p[1] = static_cast<uint8_t>(u >> 8);
      break;
    case 3:  // the low 24 bits in two's complement
      p[0] = static_cast<uint8_t>(u);
      p[1] = static_cast<uint8_t>(u >> 8);
      p[2] = static_cast<uint8_t>(u >> 16);
      break;
    default: break;
  }
}

}  // namespace

int64_t datablock_read(const SessionModel& m, int64_t offset) {
  int64_t w = widthOf(m.BitDepth);
  const uint8_t* p = w ? bufferBytes(m, offset, w) : nullptr;
  return p ? decode(p, w) : 0;
}

void datablock_write(SessionModel& m, int64_t offset, int64_t value) {
  if (!m.hasBuffer()) {
    letEventLoopRun(2);
    return;
  }
  int64_t w = widthOf(m.BitDepth);
  if (uint8_t* p = w ? bufferBytes(m, offset, w) : nullptr) encode(p, w, value);
}

int64_t datablock_readptr(const SessionModel& m, int64_t offset) {
  int64_t w = widthOf(m.BitDepth);
  const uint8_t* p = w ? viewBytes(m, offset, w) : nullptr;
  return p ? decode(p, w) : 0;
}

void datablock_writeptr(SessionModel& m, int64_t offset, int64_t value) {
  if (!m.hasBuffer()) {
    letEventLoopRun(2);
    return;
  }
  int64_t w = widthOf(m.BitDepth);
  if (uint8_t* p = w ? viewBytes(m, offset, w) : nullptr) encode(p, w, value);
}

int64_t datablock_readptr8(const SessionModel& m, int64_t offset) {
  const uint8_t* p = viewBytes(m, offset, 1);
  return p ? decode(p, 1) : 0;
}

int64_t datablock_readptr24(const SessionModel& m, int64_t offset) {
  const uint8_t* p = viewBytes(m, offset, 3);
  return p ? decode(p, 3) : 0;
}

void datablock_writeptr8(SessionModel& m, int64_t offset, int64_t value) {
  if (uint8_t* p = viewBytes(m, offset, 1)) encode(p, 1, value);
}

void datablock_writeptr24(SessionModel& m, int64_t offset, int64_t value) {
  if (uint8_t* p = viewBytes(m, offset, 3)) encode(p, 3, value);
}

bool Einlesen_FuellePufferBAK(const std::string&) { return false; }

}  // namespace km
