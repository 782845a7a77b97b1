/*
 * Answers questions about a path by asking the system anew each time, and derives names, parents
 * and children from the path text alone. Identity rests on the device and inode pair: sameFile
 * compares it for two paths, HeldFile reads it from its open descriptor, and leadsTo matches a
 * path against a stored one. A failed system call comes out as false, 0 or an unknown identity,
 * not as an exception.
 */
#include "platform/FileRef.h"

#include <sys/stat.h>
#include <unistd.h>

namespace km {
namespace {
bool statOf(const std::string& p, struct stat& st) { return !p.empty() && ::stat(p.c_str(), &st) == 0; }

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}
}  // namespace

bool FileRef::exists() const {
  struct stat st;
  return statOf(path_, st);
}

bool FileRef::isRegularFile() const {
  struct stat st;
  return statOf(path_, st) && S_ISREG(st.st_mode);
}

bool FileRef::isFolder() const {
  struct stat st;
  return statOf(path_, st) && S_ISDIR(st.st_mode);
}

bool FileRef::isReadable() const { return !path_.empty() && ::access(path_.c_str(), R_OK) == 0; }
bool FileRef::isWritable() const { return !path_.empty() && ::access(path_.c_str(), W_OK) == 0; }

int64_t FileRef::length() const {
  struct stat st;
  return statOf(path_, st) && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

std::string FileRef::name() const {
  // Trailing slashes are dropped first, so "/a/b/" gives "b"; the size test keeps a lone "/",
  // whose name comes out empty.
  std::string p = path_;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

FileRef FileRef::parent() const {
  std::string p = path_;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return FileRef(".");
  // With the only slash at index 0, as in "/a", substr(0, 0) would give an empty path instead of
  // the root.
  if (slash == 0) return FileRef("/");
  return FileRef(p.substr(0, slash));
}

FileRef FileRef::child(const std::string& childName) const {
  // An empty path yields the bare child name; adding a slash would turn it into a path under the
  // root.
  if (path_.empty() || path_.back() == '/') return FileRef(path_ + childName);
  return FileRef(path_ + "/" + childName);
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  // Equal texts count as the same file even when nothing exists there.
  if (a == b) return true;
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far must be closed before it is overwritten, or it would leak.
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileIdentity HeldFile::identity() const {
  struct stat st;
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? identityOf(st) : FileIdentity{};
}

void HeldFile::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool leadsTo(const std::string& path, const ProtectedFile& file) {
  // The path text says nothing about a file of known identity: another file
  // may stand at its old name by now, and it may have a name of its own.
  if (!file.identity.known) return sameFile(path, file.path);
  struct stat st;
  // A path where nothing exists yet fails the stat and so leads to no file of known identity.
  return statOf(path, st) && identityOf(st) == file.identity;
}

}  // namespace km
