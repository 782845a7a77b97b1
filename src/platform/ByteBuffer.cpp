#include "platform/ByteBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/Pages.h"
#include "platform/WorkerPool.h"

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

namespace {

// Gives a large block's pages back to the system with several threads before
// it is freed: handing back a gigabyte of pages takes the kernel a good part
// of a second on one thread. Only whole pages inside the block are given
// back, never the allocator's own bookkeeping in front of it.
void releaseBlock(uint8_t* data, int64_t size) {
  constexpr int64_t kParallelFrom = int64_t(64) << 20;
  if (data && size >= kParallelFrom) {
    const PageSpan pages = wholePages(data, size);
    const uintptr_t begin = pages.begin, end = pages.end, page = pages.page;
    try {
      WorkerPool pool;
      const auto threads = static_cast<uintptr_t>(pool.threads());
      if (threads > 1 && end > begin) {
        const uintptr_t share = ((end - begin) / threads + page - 1) / page * page;
        for (uintptr_t at = begin; at < end; at += share) {
          const uintptr_t length = std::min(share, end - at);
          pool.run([at, length] { ::madvise(reinterpret_cast<void*>(at), length, MADV_DONTNEED); });
        }
        pool.wait();
      }
    } catch (...) {
      // No threads to spare: free() alone gives the pages back.
    }
  }
  std::free(data);
}

}  // namespace

ByteBuffer::~ByteBuffer() { releaseBlock(data_, size_); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    releaseBlock(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ByteBuffer::resize(int64_t newSize) {
  if (newSize < 0) throw BufferRangeError("negative byte buffer size");
  if (newSize == size_) return;
  if (newSize == 0) {
    releaseBlock(data_, size_);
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
