/*
 * Wraps one file descriptor and moves bytes in loops until the whole run is done or a call fails.
 * Both open methods go through openWith, which admits regular files only, while adopt takes a
 * descriptor unchecked. Sequential read and write are the positioned calls plus pos_, so the
 * descriptor's own offset plays no part. Failed opens and transfers return false and leave the
 * cause in error_; a later successful transfer does not clear it.
 */
#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace km {
namespace {
// One system call moves at most this much; Linux caps a call near 2 GiB anyway.
constexpr int64_t kMaxIo = int64_t(1) << 30;
}  // namespace

FileStream::~FileStream() { close(); }

// The source keeps its position and error but gives up the descriptor, so its destructor closes
// nothing.
FileStream::FileStream(FileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pos_(other.pos_), error_(other.error_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    pos_ = other.pos_;
    error_ = other.error_;
  }
  return *this;
}

bool FileStream::openRead(const std::string& nativePath) { return openWith(nativePath, O_RDONLY); }
bool FileStream::openReadWrite(const std::string& nativePath) { return openWith(nativePath, O_RDWR); }

bool FileStream::openWith(const std::string& nativePath, int flags) {
  // The earlier file is closed before the new one is tried, so a failed open leaves the stream
  // closed.
  close();
  error_ = 0;
  if (nativePath.empty()) {
    error_ = ENOENT;
    return false;
  }
  // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again below.
  int fd = ::open(nativePath.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // The type is asked of the open descriptor, not of the path, so the object checked is the one
  // later read, even if the name changes hands meanwhile.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return false;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  fd_ = fd;
  pos_ = 0;
  return true;
}

void FileStream::adopt(int fd) {
  close();
  fd_ = fd;
  pos_ = 0;
  error_ = 0;
}

int FileStream::release() {
  int fd = std::exchange(fd_, -1);
  pos_ = 0;
  return fd;
}

void FileStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = 0;
}

int64_t FileStream::length() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FileStream::readAt(int64_t pos, void* dst, int64_t count) {
  if (fd_ < 0 || pos < 0 || count < 0) {
    error_ = EINVAL;
    return false;
  }
  auto* out = static_cast<uint8_t*>(dst);
  while (count > 0) {
    // One call may return fewer bytes than asked, so the loop goes on from where it stopped; a 3
    // GiB read takes at least three calls of up to 1 GiB.
    ssize_t got = ::pread(fd_, out, static_cast<size_t>(std::min(count, kMaxIo)), pos);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (got == 0) {  // end of file before the run was complete
      // Zero tells the end of the file apart from an I/O error. Bytes read before the end are
      // already in dst.
      error_ = 0;
      return false;
    }
    out += got;
    pos += got;
    count -= got;
  }
  return true;
}

bool FileStream::writeAt(int64_t pos, const void* src, int64_t count) {
  if (fd_ < 0 || pos < 0 || count < 0) {
    error_ = EINVAL;
    return false;
  }
  const auto* in = static_cast<const uint8_t*>(src);
  while (count > 0) {
    ssize_t put = ::pwrite(fd_, in, static_cast<size_t>(std::min(count, kMaxIo)), pos);
    if (put < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    // Trying again after a write that moved nothing could loop forever, so it ends as a full disk.
    if (put == 0) {
      error_ = ENOSPC;
      return false;
    }
    in += put;
    pos += put;
    count -= put;
  }
  return true;
}

bool FileStream::read(void* dst, int64_t count) {
  // On failure the position stays put, although part of dst may already be filled.
  if (!readAt(pos_, dst, count)) return false;
  pos_ += count;
  return true;
}

bool FileStream::write(const void* src, int64_t count) {
  if (!writeAt(pos_, src, count)) return false;
  pos_ += count;
  return true;
}

bool FileStream::copyFrom(FileStream& src, int64_t srcPos, int64_t dstPos, int64_t count) {
  if (fd_ < 0 || src.fd_ < 0 || srcPos < 0 || dstPos < 0 || count < 0) {
    error_ = EINVAL;
    return false;
  }
  while (count > 0) {
    // The call advances the offsets it is given, so it gets copies; srcPos, dstPos and count
    // change only by what was really moved.
    loff_t in = srcPos, out = dstPos;
    ssize_t moved = ::copy_file_range(src.fd_, &in, fd_, &out, static_cast<size_t>(std::min(count, kMaxIo)), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;  // not supported here, or the source ended: finish by hand
    srcPos += moved;
    dstPos += moved;
    count -= moved;
  }
  if (count == 0) return true;
  // The remainder continues from the positions reached: if the kernel moved 3 of 5 MiB, two blocks
  // of 1 MiB follow.
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(block.size()));
    if (!src.readAt(srcPos, block.data(), n)) {
      // A source that ends early reports 0, which becomes EIO here so that this failure carries a
      // nonzero error.
      error_ = src.error_ ? src.error_ : EIO;
      return false;
    }
    if (!writeAt(dstPos, block.data(), n)) return false;
    srcPos += n;
    dstPos += n;
    count -= n;
  }
  return true;
}

}  // namespace km
