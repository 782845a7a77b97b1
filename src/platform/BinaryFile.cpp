#include "platform/BinaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Pages.h"

namespace km {

BinaryReader::~BinaryReader() { close(); }

bool BinaryReader::open(const std::string& nativePath) {
  close();
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  length_ = static_cast<int64_t>(st.st_size);
  return true;
}

void BinaryReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  length_ = 0;
}

HeldFile BinaryReader::hold() {
  HeldFile held(fd_);
  fd_ = -1;
  close();
  return held;
}

int64_t BinaryReader::readAt(int64_t pos, void* dst, int64_t count) {
  if (fd_ < 0 || pos < 0 || count < 0) return -1;
  auto* out = static_cast<uint8_t*>(dst);
  int64_t done = 0;
  while (done < count) {
    // pread moves at most ~2 GiB per call on Linux; ask for 1 GiB at a time.
    int64_t want = count - done < (int64_t(1) << 30) ? count - done : (int64_t(1) << 30);
    ssize_t got = ::pread(fd_, out + done, static_cast<size_t>(want), pos + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

namespace {

// The pages of a large target range are made present before the read, in
// one call, instead of one page fault after the other while the kernel copies
// into fresh memory; a kernel without that request simply faults them in.
void populateForWriting([[maybe_unused]] uint8_t* data, [[maybe_unused]] int64_t count) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr int64_t kWorthIt = 64 * 1024;
  if (count < kWorthIt) return;
  const PageSpan pages = wholePages(data, count);
  if (pages.end > pages.begin)
    ::madvise(reinterpret_cast<void*>(pages.begin), pages.end - pages.begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace

int64_t BinaryReader::readInto(int64_t pos, ByteBuffer& buffer, int64_t offset, int64_t count) {
  if (!buffer.contains(offset, count)) throw BufferRangeError("read past the end of the byte buffer");
  populateForWriting(buffer.data() + offset, count);
  return readAt(pos, buffer.data() + offset, count);
}

}  // namespace km
