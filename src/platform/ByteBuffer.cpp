#include "platform/ByteBuffer.h"

#include <cstdlib>
#include <utility>

namespace km {

// calloc gives large blocks as fresh zero pages straight from the kernel, so a
// session buffer costs no zero-fill pass before the file is read into it.
ByteBuffer::ByteBuffer(int64_t size) {
  if (size < 0) throw BufferRangeError("negative byte buffer size");
  if (size > 0) {
    data_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (!data_) throw BufferAllocError();
  }
  size_ = size;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ByteBuffer::resize(int64_t newSize) {
  if (newSize < 0) throw BufferRangeError("negative byte buffer size");
  if (newSize == size_) return;
  if (newSize == 0) {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    return;
  }
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(newSize)));
  if (!grown) throw BufferAllocError();
  if (newSize > size_) std::memset(grown + size_, 0, static_cast<size_t>(newSize - size_));
  data_ = grown;
  size_ = newSize;
}

void ByteBuffer::store(int64_t offset, const void* src, int64_t count) {
  check(offset, count);
  if (count > 0) std::memcpy(data_ + offset, src, static_cast<size_t>(count));
}

}  // namespace km
