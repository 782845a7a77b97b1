#pragma once
// A binary file opened by native path, read and written at byte positions in
// large runs, with a current position for the chunk walks.
// Every read and write reports whether it moved all of its bytes; a short read
// is never mistaken for data.

#include <cstdint>
#include <string>

namespace km {

class FileStream {
 public:
  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;

  // Opens a regular file (folders, FIFOs and devices are refused without
  // blocking). False when it cannot be opened; error() tells why.
  bool openRead(const std::string& nativePath);
  bool openReadWrite(const std::string& nativePath);
  // Takes ownership of an open descriptor.
  void adopt(int fd);
  // Gives up the descriptor without closing it.
  int release();
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // The file's length as the file system reports it now; -1 on an error.
  int64_t length() const;

  int64_t position() const { return pos_; }
  void seek(int64_t pos) { pos_ = pos; }

  // Exact reads and full writes at a position: false unless every byte moved.
  bool readAt(int64_t pos, void* dst, int64_t count);
  bool writeAt(int64_t pos, const void* src, int64_t count);
  // The same at the current position, which moves on by `count` on success.
  bool read(void* dst, int64_t count);
  bool write(const void* src, int64_t count);

  // Copies `count` bytes from `src` at `srcPos` to this file at `dstPos`
  // inside the kernel where it can, through a block buffer otherwise.
  bool copyFrom(FileStream& src, int64_t srcPos, int64_t dstPos, int64_t count);

  // errno of the last failure (0 after a short read at the end of the file).
  int error() const { return error_; }

 private:
  bool openWith(const std::string& nativePath, int flags);
  int fd_ = -1;
  int64_t pos_ = 0;
  int error_ = 0;
};

}  // namespace km
