/*
 * Walks chunk headers by offset alone: next() reads eight bytes, judges the size, fills the
 * caller's chunk and moves pos_ past the payload. Payload bytes are not read here. The first
 * failed check is kept in ending_, so later calls return false at once.
 */
#include "session/RiffCursor.h"

#include <cstring>

namespace km {
namespace {

char lowerAscii(uint8_t b) { return b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : char(b); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

const uint8_t* MemorySource::at(int64_t pos, int64_t count) const {
  // Subtracting from size_ avoids the overflow that pos + count could cause.
  if (pos < 0 || count < 0 || pos > size_ || count > size_ - pos) return nullptr;
  return bytes_ + pos;
}

bool MemorySource::readAt(int64_t pos, uint8_t* dst, int64_t count) {
  const uint8_t* p = at(pos, count);
  if (!p) return false;
  if (count > 0) std::memcpy(dst, p, static_cast<size_t>(count));
  return true;
}

bool fourCCIs(const uint8_t* bytes, const char* tag) {
  for (int i = 0; i < 4; ++i)
    if (lowerAscii(bytes[i]) != lowerAscii(static_cast<uint8_t>(tag[i]))) return false;
  return true;
}

bool formIs(ByteSource& source, const char* formId, const char* formType) {
  uint8_t head[12];
  return source.readAt(0, head, 12) && fourCCIs(head, formId) && fourCCIs(head + 8, formType);
}

RiffCursor::RiffCursor(ByteSource& source, ByteOrder sizes, int64_t first)
    : source_(source), sizes_(sizes), pos_(first), length_(source.length()) {}

bool RiffCursor::next(RiffChunk& chunk) {
  if (ending_ != RiffEnd::Walking) return false;
  if (length_ < 0) return finish(RiffEnd::ReadError);
  // A missing final pad byte leaves pos_ one past length_ and still ends Clean, because overran_
  // ignores the pad.
  if (pos_ >= length_) return finish(overran_ ? RiffEnd::Overrun : RiffEnd::Clean);
  if (length_ - pos_ < 8) return finish(RiffEnd::CutOffHeader);
  uint8_t h[8];
  if (!source_.readAt(pos_, h, 8)) return finish(RiffEnd::ReadError);
  const int64_t size = static_cast<int32_t>(load32(h + 4, sizes_));
  if (size < 0) return finish(RiffEnd::NegativeSize);

  // The caller's chunk is written only from here on, so a call that returns false leaves the
  // previous chunk intact.
  std::memcpy(chunk.rawId, h, 4);
  for (int i = 0; i < 4; ++i) chunk.lower_[i] = lowerAscii(h[i]);
  // An id of four blanks ends with begin at 4 and length 0, so id() is empty.
  int begin = 0, end = 4;
  while (begin < end && isBlank(chunk.lower_[begin])) ++begin;
  while (end > begin && isBlank(chunk.lower_[end - 1])) --end;
  chunk.idBegin_ = static_cast<uint8_t>(begin);
  chunk.idLength_ = static_cast<uint8_t>(end - begin);
  chunk.size = size;
  chunk.header = pos_;
  chunk.payload = pos_ + 8;
  const int64_t room = length_ - chunk.payload;
  chunk.present = size <= room ? size : room;
  overran_ = size > room;
  // With a header at 12 and size 5, the payload starts at 20 and the next header at 26.
  pos_ = chunk.payload + size + (size & 1);  // the pad byte after an odd size
  return true;
}

}  // namespace km
