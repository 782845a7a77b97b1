/*
 * Reads and stores single samples in the session buffer by byte offset. An accessor settles the
 * sample width, asks bufferBytes or viewBytes for a pointer, and passes it to the codec. Both
 * helpers answer null unless the full width fits, and null becomes a 0 or a skipped store.
 */
#include "export/SampleAccess.h"

#include "platform/Progress.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

// The bytes at [offset, offset + width) through the buffer object, or null.
uint8_t* bufferBytes(const SessionModel& m, int64_t offset, int64_t width) {
  if (!m.hasBuffer() || !m.dataalsmemoryblock->contains(offset, width)) return nullptr;
  return m.dataalsmemoryblock->data() + offset;
}

// The same through the raw view, which must still be the buffer's.
uint8_t* viewBytes(const SessionModel& m, int64_t offset, int64_t width) {
  // Comparing with data() rejects a raw view left over from a buffer that has since moved, before
  // an offset is added to it.
  if (!m.hasBuffer() || m.dataalsmemoryblockpointer == nullptr ||
      m.dataalsmemoryblockpointer != m.dataalsmemoryblock->data())
    return nullptr;
  if (!m.dataalsmemoryblock->contains(offset, width)) return nullptr;
  return m.dataalsmemoryblockpointer + offset;
}

}  // namespace

int64_t datablock_read(const SessionModel& m, int64_t offset) {
  int64_t w = sessionSampleBytes(m.BitDepth);
  // Width 0 marks an unsupported BitDepth and skips the lookup, so decodeSample does not get it.
  const uint8_t* p = w ? bufferBytes(m, offset, w) : nullptr;
  return p ? decodeSample(p, w) : 0;
}

void datablock_write(SessionModel& m, int64_t offset, int64_t value) {
  if (!m.hasBuffer()) {
    // Events may be handled inside this call, so a write without a buffer can run other code.
    letEventLoopRun(2);
    return;
  }
  int64_t w = sessionSampleBytes(m.BitDepth);
  if (uint8_t* p = w ? bufferBytes(m, offset, w) : nullptr) encodeSample(p, w, value);
}

int64_t datablock_readptr(const SessionModel& m, int64_t offset) {
  int64_t w = sessionSampleBytes(m.BitDepth);
  const uint8_t* p = w ? viewBytes(m, offset, w) : nullptr;
  return p ? decodeSample(p, w) : 0;
}

void datablock_writeptr(SessionModel& m, int64_t offset, int64_t value) {
  if (!m.hasBuffer()) {
    letEventLoopRun(2);
    return;
  }
  int64_t w = sessionSampleBytes(m.BitDepth);
  if (uint8_t* p = w ? viewBytes(m, offset, w) : nullptr) encodeSample(p, w, value);
}

int64_t datablock_readptr8(const SessionModel& m, int64_t offset) {
  // BitDepth is not consulted; the caller must know that samples are one byte wide.
  const uint8_t* p = viewBytes(m, offset, 1);
  return p ? decodeSample(p, 1) : 0;
}

int64_t datablock_readptr24(const SessionModel& m, int64_t offset) {
  // In a 300-byte buffer offset 297 is the last that reads; 298 gives 0.
  const uint8_t* p = viewBytes(m, offset, 3);
  return p ? decodeSample(p, 3) : 0;
}

void datablock_writeptr8(SessionModel& m, int64_t offset, int64_t value) {
  if (uint8_t* p = viewBytes(m, offset, 1)) encodeSample(p, 1, value);
}

void datablock_writeptr24(SessionModel& m, int64_t offset, int64_t value) {
  if (uint8_t* p = viewBytes(m, offset, 3)) encodeSample(p, 3, value);
}

bool Einlesen_FuellePufferBAK(const std::string&) { return false; }

}  // namespace km
