#pragma once
// A reference to a place in the file system by its native path. Queries look
// at the file system each time they are asked; nothing is cached.

#include <cstdint>
#include <string>
#include <utility>

namespace km {

class FileRef {
 public:
  FileRef() = default;
  explicit FileRef(std::string nativePath) : path_(std::move(nativePath)) {}

  const std::string& nativePath() const { return path_; }
  bool isNull() const { return path_.empty(); }

  bool exists() const;         // anything is there (a dangling link counts as absent)
  bool isRegularFile() const;  // a plain file, following links
  bool isFolder() const;
  bool isReadable() const;  // the process may open it for reading
  bool isWritable() const;  // the process may open it for writing
  int64_t length() const;   // bytes of a regular file, 0 otherwise

  std::string name() const;  // last path component
  FileRef parent() const;    // the containing folder ("" for a bare name's parent is ".")
  FileRef child(const std::string& name) const;

 private:
  std::string path_;
};

// True when both paths name the same file: the same text, or the same file
// system object once links are followed. False when either is empty.
bool sameFile(const std::string& a, const std::string& b);

// Which file system object a file is: its device and inode. A file keeps its
// identity when it is renamed or moved within its file system, and all its
// hard links share it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity&) const = default;
};

// A file kept open for reading, so that it stays one and the same file
// system object while it is held: its inode number cannot pass to another
// file, not even once every name of it is gone (its disk space is freed only
// when it is let go). Closed when let go.
class HeldFile {
 public:
  HeldFile() = default;
  // Takes ownership of an open descriptor.
  explicit HeldFile(int descriptor) : fd_(descriptor) {}
  ~HeldFile() { reset(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  HeldFile& operator=(HeldFile&& other) noexcept;

  bool isHeld() const { return fd_ >= 0; }
  // The identity of the file held, asked of the open descriptor; not known
  // when none is held.
  FileIdentity identity() const;
  // Lets the file go.
  void reset();

 private:
  int fd_ = -1;
};

// A file that no writer may write. Known by its identity, it is that file
// and no other: recognised under any name it has now (renamed, moved, linked),
// and never taken for another file that stands at its old path. Made from a
// path alone, it is known by that path only.
struct ProtectedFile {
  ProtectedFile() = default;
  ProtectedFile(std::string nativePath, FileIdentity id = {}) : path(std::move(nativePath)), identity(id) {}
  // The file held open, by the identity of the held descriptor.
  ProtectedFile(std::string nativePath, const HeldFile& held)
      : path(std::move(nativePath)), identity(held.identity()) {}
  std::string path;
  FileIdentity identity;
};

// True when writing at `path` would reach `file`. For a file of known
// identity: what `path` leads to once links are followed has that identity,
// whatever the file is called now. For a file known by its path only:
// `path` names it (sameFile).
bool leadsTo(const std::string& path, const ProtectedFile& file);

}  // namespace km
