#pragma once
// The one walk over the chunks of a RIFF/WAVE (little-endian sizes) or
// FORM/AIFF (big-endian sizes) file, whether the bytes are in memory or read
// from a file. Every chunk is a 4-byte id, a signed 32-bit size, the payload
// and one pad byte after an odd size. The walk runs from offset 12 to the
// physical end of the bytes (not to the end the form's size field gives).
//
// All bounds checks live in RiffCursor::next:
//  - fewer than 8 bytes left for a chunk header ends the walk (a cut-off
//    header), and so does a size that reads negative (2 GiB and up); that
//    chunk is not given out, while every chunk before it was;
//  - a chunk whose payload runs past the end is given out, with the bytes
//    actually present, and the walk ends after it;
//  - the pad byte is added in this one place.
// What a caller reads inside a payload never moves the walk.

#include <cstdint>
#include <string_view>

#include "platform/Endian.h"

namespace km {

// Where a walk reads its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Length in bytes; below 0 when it cannot be told.
  virtual int64_t length() = 0;
  // All `count` bytes at `pos` into `dst`; false when they do not all lie
  // inside the source or could not be read.
  virtual bool readAt(int64_t pos, uint8_t* dst, int64_t count) = 0;
};

// Bytes held in memory.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* bytes, int64_t size) : bytes_(bytes), size_(bytes ? size : 0) {}
  int64_t length() override { return size_; }
  bool readAt(int64_t pos, uint8_t* dst, int64_t count) override;
  // The `count` bytes at `pos` in place, or null when they are not all there.
  const uint8_t* at(int64_t pos, int64_t count) const;

 private:
  const uint8_t* bytes_;
  int64_t size_;
};

// True when the four bytes spell `tag` (four characters) in any letter case.
bool fourCCIs(const uint8_t* bytes, const char* tag);

// True when the source begins with `formId`, a size and `formType`, each
// compared in any letter case ("RIFF" ... "WAVE").
bool formIs(ByteSource& source, const char* formId, const char* formType);

struct RiffChunk {
  uint8_t rawId[4] = {0, 0, 0, 0};
  int64_t size = 0;     // as the size field says: 0 .. 2^31 - 1
  int64_t header = 0;   // offset of the id
  int64_t payload = 0;  // offset of the first payload byte
  int64_t present = 0;  // payload bytes inside the source: `size`, or fewer at the end
  bool fits() const { return present == size; }
  // The id's bytes as characters, lower-cased (ASCII letters only), white
  // space trimmed at both ends: "fmt " and " FMT" both read "fmt".
  std::string_view id() const { return std::string_view(lower_ + idBegin_, idLength_); }
  // The four id bytes spell `tag` in any letter case, untrimmed.
  bool rawIdIs(const char* tag) const { return fourCCIs(rawId, tag); }

 private:
  friend class RiffCursor;
  char lower_[4] = {0, 0, 0, 0};
  uint8_t idBegin_ = 0;
  uint8_t idLength_ = 0;
};

enum class RiffEnd {
  Walking,       // the walk has not ended yet
  Clean,         // the last chunk, pad byte included, reached the end of the bytes
  Overrun,       // the last chunk given out ran past the end (present < size)
  CutOffHeader,  // fewer than 8 bytes were left for the next chunk header
  NegativeSize,  // the next chunk's size field read negative
  ReadError,     // the bytes could not be read, or their length told
};

class RiffCursor {
 public:
  explicit RiffCursor(ByteSource& source, ByteOrder sizes = ByteOrder::Little, int64_t first = 12);

  // The next chunk; false once the walk has ended (ending() tells how).
  bool next(RiffChunk& chunk);
  RiffEnd ending() const { return ending_; }
  // The walk ended at a cut-off header, a negative size or a read error.
  bool endedAtBadHeader() const {
    return ending_ == RiffEnd::CutOffHeader || ending_ == RiffEnd::NegativeSize || ending_ == RiffEnd::ReadError;
  }
  int64_t length() const { return length_; }
  // Where the next chunk header starts; once the walk has ended at a cut-off
  // header or a negative size, that of the chunk it ended at.
  int64_t position() const { return pos_; }

 private:
  bool finish(RiffEnd how) {
    ending_ = how;
    return false;
  }
  ByteSource& source_;
  ByteOrder sizes_;
  int64_t pos_;
  int64_t length_;
  bool overran_ = false;
  RiffEnd ending_ = RiffEnd::Walking;
};

}  // namespace km
