#pragma once
// Reading and storing one sample of the session buffer at a byte offset,
// converting between the WAV sample layout and a signed whole number
// (-128..127, -32768..32767, -8388608..8388607). An offset whose bytes do not
// all lie inside the buffer reads 0 and stores nothing; so does a raw view
// that is no longer the buffer's current one.

#include <cstdint>
#include <string>

#include "session/SessionModel.h"

namespace km {

// Width chosen by BitDepth (8, 16 or 24; any other depth reads 0, stores nothing).
int64_t datablock_read(const SessionModel& model, int64_t offset);
void datablock_write(SessionModel& model, int64_t offset, int64_t value);
// The same through the raw view dataalsmemoryblockpointer.
int64_t datablock_readptr(const SessionModel& model, int64_t offset);
void datablock_writeptr(SessionModel& model, int64_t offset, int64_t value);
// Fixed widths through the raw view.
int64_t datablock_readptr8(const SessionModel& model, int64_t offset);
int64_t datablock_readptr24(const SessionModel& model, int64_t offset);
void datablock_writeptr8(SessionModel& model, int64_t offset, int64_t value);
void datablock_writeptr24(SessionModel& model, int64_t offset, int64_t value);

// Kept for its name only: reads nothing, changes nothing, returns false.
bool Einlesen_FuellePufferBAK(const std::string& path);

}  // namespace km
