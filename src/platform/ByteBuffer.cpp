#include "platform/ByteBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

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

// Handing a block's pages back is the kernel's work, page by page; on
// several threads at once it takes well under half the time. Only whole
// pages inside the block are given back, never the allocator's own
// bookkeeping in front of it, and free() then returns the rest.
void ByteBuffer::release(WorkerPool& pool) {
  const auto threads = static_cast<uintptr_t>(pool.threads());
  if (data_ && size_ >= kParallelRelease && threads > 1) {
    const PageSpan pages = wholePages(data_, size_);
    const uintptr_t begin = pages.begin, end = pages.end, page = pages.page;
    if (end > begin) {
      const uintptr_t share = ((end - begin) / threads + page - 1) / page * page;
      std::vector<int64_t> tasks;
      try {
        tasks.reserve(threads + 1);
        for (uintptr_t at = begin; at < end; at += share) {
          const uintptr_t length = std::min(share, end - at);
          tasks.push_back(pool.run([at, length] { ::madvise(reinterpret_cast<void*>(at), length, MADV_DONTNEED); }));
        }
      } catch (const std::bad_alloc&) {
        // No memory to hand out more: free() gives the rest back.
      }
      for (const int64_t task : tasks) pool.waitFor(task);
    }
  }
  resize(0);
}

}  // namespace km
