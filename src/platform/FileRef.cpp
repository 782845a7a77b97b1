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
  if (slash == 0) return FileRef("/");
  return FileRef(p.substr(0, slash));
}

FileRef FileRef::child(const std::string& childName) const {
  if (path_.empty() || path_.back() == '/') return FileRef(path_ + childName);
  return FileRef(path_ + "/" + childName);
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool leadsTo(const std::string& path, const ProtectedFile& file) {
  if (sameFile(path, file.path)) return true;
  struct stat st;
  return file.identity.known && statOf(path, st) && identityOf(st) == file.identity;
}

}  // namespace km
