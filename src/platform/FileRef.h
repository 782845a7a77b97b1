#pragma once
// A reference to a place in the file system by its native path. Queries look
// at the file system each time they are asked; nothing is cached.

#include <cstdint>
#include <string>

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

}  // namespace km
