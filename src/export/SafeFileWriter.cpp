/*
 * Builds a file's new contents under a random temporary name in the target's folder and swaps them
 * in with a rename, so the target path holds the old contents until the new ones are complete. The
 * order is begin, then the writes and setMode, then commit. An error in these steps goes through
 * fail, which records it and removes the temporary; the destructor removes it too when nothing was
 * committed.
 */
#include "export/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace km {

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string errorText(int err) { return err ? std::string(std::strerror(err)) : std::string("short write"); }

SafeFileWriter::~SafeFileWriter() {
  if (!committed_) abort();
}

bool SafeFileWriter::fail(int err) {
  error_ = err ? err : EIO;
  abort();
  return false;
}

bool SafeFileWriter::begin() {
  // A second begin is refused without abort(), so a temporary file already being written survives.
  if (file_.isOpen() || committed_) return false;
  if (target_.empty() || target_.back() == '/') return fail(EINVAL);
  std::string folder = folderOf(target_);
  // A short name of our own, whatever the target's name: a target near the
  // name length limit must not make the temporary name too long.
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::getpid()));
  for (int attempt = 0; attempt < 64; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".kerfmill-%016llx.tmp", static_cast<unsigned long long>(gen()));
    std::string candidate = (folder == "/" ? std::string("/") : folder + "/") + name;
    // O_EXCL refuses a name that exists, so no other file is opened here; EEXIST then leads to a
    // new name.
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      temp_ = candidate;
      file_.adopt(fd);
      end_ = 0;
      return true;
    }
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
}

bool SafeFileWriter::append(const void* src, int64_t count) {
  if (!file_.isOpen()) return fail(EBADF);
  if (!file_.writeAt(end_, src, count)) return fail(file_.error());
  end_ += count;
  return true;
}

bool SafeFileWriter::setMode(unsigned mode) {
  if (!file_.isOpen()) return fail(EBADF);
  if (::fchmod(file_.fd(), static_cast<mode_t>(mode & 07777)) != 0) return fail(errno);
  return true;
}

bool SafeFileWriter::commit(bool sync) {
  if (!file_.isOpen()) return fail(EBADF);
  if (sync && ::fsync(file_.fd()) != 0) return fail(errno);
  // close() reports delayed write errors on some file systems.
  int fd = file_.release();
  // The descriptor was released first, so abort() does not close the same number again when this
  // close fails.
  if (::close(fd) != 0) return fail(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
  committed_ = true;
  // With the name cleared, a later abort() has nothing to unlink.
  temp_.clear();
  return true;
}

void SafeFileWriter::abort() {
  file_.close();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace km
