#pragma once
// Reading a file in large blocks: positioned reads into caller memory or
// straight into a ByteBuffer at an offset. Never byte by byte.

#include <cstdint>
#include <string>

#include "platform/ByteBuffer.h"
#include "platform/FileRef.h"

namespace km {

class BinaryReader {
 public:
  BinaryReader() = default;
  ~BinaryReader();
  BinaryReader(const BinaryReader&) = delete;
  BinaryReader& operator=(const BinaryReader&) = delete;

  // Opens a regular file for reading; false when it cannot be opened or is
  // no regular file (folders, FIFOs and devices are refused without blocking).
  bool open(const std::string& nativePath);
  void close();
  // Hands the open file over to be held beyond the read, and is closed.
  HeldFile hold();
  bool isOpen() const { return fd_ >= 0; }
  int64_t length() const { return length_; }

  // Reads up to `count` bytes at file position `pos` into `dst`; returns the
  // number read (short only at the end of the file), or -1 on an I/O error.
  int64_t readAt(int64_t pos, void* dst, int64_t count);
  // Reads up to `count` bytes at `pos` into `buffer` at `offset`; the target
  // range must lie inside the buffer (BufferRangeError otherwise).
  int64_t readInto(int64_t pos, ByteBuffer& buffer, int64_t offset, int64_t count);

 private:
  int fd_ = -1;
  int64_t length_ = 0;
};

}  // namespace km
