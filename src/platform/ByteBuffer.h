#pragma once
// A contiguous, resizable block of bytes with typed little- and big-endian
// access (the loads and stores of platform/Endian.h behind a range check). The whole recording of a session lives in
// one of these, so the buffer never zero-fills more than it must and never copies on its own.

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/Endian.h"

namespace km {

class WorkerPool;

// Thrown by typed accesses that would touch bytes outside the buffer and by
// allocations that the machine cannot satisfy.
class BufferRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};
class BufferAllocError : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "byte buffer allocation failed"; }
};

class ByteBuffer {
 public:
  ByteBuffer() = default;
  // A buffer of `size` zero bytes. Throws BufferAllocError when memory is short.
  explicit ByteBuffer(int64_t size);
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;

  int64_t size() const { return size_; }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }

  // Changes the size in place: leading bytes are kept, new bytes are zero.
  // The raw address may change. Throws BufferAllocError when memory is short.
  void resize(int64_t newSize);

  // True when [offset, offset + count) lies inside the buffer.
  bool contains(int64_t offset, int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
  }

  uint8_t u8(int64_t offset) const {
    check(offset, 1);
    return data_[offset];
  }
  int8_t i8(int64_t offset) const { return static_cast<int8_t>(u8(offset)); }
  uint16_t u16(int64_t offset, ByteOrder order = ByteOrder::Little) const {
    check(offset, 2);
    return load16(data_ + offset, order);
  }
  int16_t i16(int64_t offset, ByteOrder order = ByteOrder::Little) const {
    return static_cast<int16_t>(u16(offset, order));
  }
  // 24-bit two's complement in three bytes.
  int32_t i24(int64_t offset, ByteOrder order = ByteOrder::Little) const {
    check(offset, 3);
    return signExtend24(load24(data_ + offset, order));
  }
  uint32_t u32(int64_t offset, ByteOrder order = ByteOrder::Little) const {
    check(offset, 4);
    return load32(data_ + offset, order);
  }
  int32_t i32(int64_t offset, ByteOrder order = ByteOrder::Little) const {
    return static_cast<int32_t>(u32(offset, order));
  }

  void setU8(int64_t offset, uint8_t v) {
    check(offset, 1);
    data_[offset] = v;
  }
  void setU16(int64_t offset, uint16_t v, ByteOrder order = ByteOrder::Little) {
    check(offset, 2);
    store16(data_ + offset, v, order);
  }
  void setI16(int64_t offset, int16_t v, ByteOrder order = ByteOrder::Little) {
    setU16(offset, static_cast<uint16_t>(v), order);
  }
  void setI24(int64_t offset, int32_t v, ByteOrder order = ByteOrder::Little) {
    check(offset, 3);
    store24(data_ + offset, static_cast<uint32_t>(v), order);
  }
  void setU32(int64_t offset, uint32_t v, ByteOrder order = ByteOrder::Little) {
    check(offset, 4);
    store32(data_ + offset, v, order);
  }
  void setI32(int64_t offset, int32_t v, ByteOrder order = ByteOrder::Little) {
    setU32(offset, static_cast<uint32_t>(v), order);
  }

  // Copies `count` bytes from `src` into the buffer at `offset`.
  void store(int64_t offset, const void* src, int64_t count);

  // Empties the buffer, as resize(0) does, but a large block first gives its
  // pages back to the system with the workers of `pool`: for an operation that
  // drops a recording while it has a pool anyway (one thread needs about a
  // third of a second for 2 GiB). Waits for its own tasks only, so an error
  // the pool holds stays there for wait().
  void release(WorkerPool& pool);
  // The size from which release() hands pages back on several threads.
  static constexpr int64_t kParallelRelease = int64_t(64) << 20;

 private:
  void check(int64_t offset, int64_t count) const {
    if (!contains(offset, count)) throw BufferRangeError("byte buffer access out of range");
  }
  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace km
