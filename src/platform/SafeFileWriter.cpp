#include "platform/SafeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_set>

#include "platform/FaultHook.h"

namespace km {
namespace {

constexpr std::string_view kTempPrefix = ".kerfmill-";
constexpr std::string_view kTempSuffix = ".tmp";

// The process id in a name ".kerfmill-<pid>-<16 hex digits>.tmp", or 0 for
// any other name (older temporary names carry no id and are left alone).
pid_t writerOf(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() + 17 ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix || name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const size_t dash = name.size() - 17;
  if (name[dash] != '-') return 0;
  for (char c : name.substr(dash + 1))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
  const std::string_view digits = name.substr(0, dash);
  if (digits.empty() || digits.size() > 9) return 0;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<pid_t>(pid);
}

// True unless the system says that no process of this id exists.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

bool isUnwritableFile(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0; }

std::atomic<unsigned> missingFeatures{0};

// The folders swept within the operations under way (OneSweepPerFolder).
struct SweptFolders {
  std::mutex mutex;
  int operations = 0;
  std::unordered_set<std::string> folders;
};
SweptFolders& swept() {
  static SweptFolders all;
  return all;
}

// True unless an operation under way has swept `folder` already.
bool sweepDue(const std::string& folder) {
  SweptFolders& all = swept();
  const std::lock_guard<std::mutex> lock(all.mutex);
  return all.operations == 0 || all.folders.insert(folder).second;
}

bool lacks(FileSystemFeature feature) { return (missingFeatures.load() & static_cast<unsigned>(feature)) != 0; }

}  // namespace

bool ownerMadeUnwritable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && isUnwritableFile(st);
}

OneSweepPerFolder::OneSweepPerFolder() {
  const std::lock_guard<std::mutex> lock(swept().mutex);
  ++swept().operations;
}

OneSweepPerFolder::~OneSweepPerFolder() {
  const std::lock_guard<std::mutex> lock(swept().mutex);
  if (--swept().operations == 0) swept().folders.clear();
}

unsigned setMissingFileSystemFeatures(unsigned features) { return missingFeatures.exchange(features); }

void removeStaleTemporaries(const std::string& folder, bool writersSeen) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = writerOf(entry->d_name);
    if (writer <= 0 || (writersSeen && (writer == self || processRuns(writer)))) continue;
    // The id alone could belong to a process this one cannot see (another
    // process namespace or another machine on the same folder): a file still
    // locked is in use. On a network file system an exclusive lock needs a
    // descriptor open for writing (NFS takes it as a lock on the whole file's
    // bytes); a file this process may only read is tested as well as it can be.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(dfd, entry->d_name, O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(dfd, entry->d_name, O_RDONLY | kFlags);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dfd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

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
  if (file_.isOpen() || committed_) return false;
  if (target_.empty() || target_.back() == '/') return fail(EINVAL);
  if (ownerMadeUnwritable(target_)) return fail(EACCES);
  std::string folder = folderOf(target_);
  if (sweepDue(folder)) removeStaleTemporaries(folder);
  // A short name of our own, whatever the target's name: a target near the
  // name length limit must not make the temporary name too long.
  const auto pid = static_cast<long long>(::getpid());
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(pid));
  const std::string prefix = folder == "/" ? std::string("/") : folder + "/";
  const auto nextName = [&] {
    char name[64];
    std::snprintf(name, sizeof name, ".kerfmill-%lld-%016llx.tmp", pid, static_cast<unsigned long long>(gen()));
    return prefix + name;
  };
  // The lock tells a live writer's file from a stale one. It is taken before
  // the file has a name where the file system makes files without one, so
  // that no sweep ever sees the file unlocked; elsewhere just after the file
  // is made. A second descriptor of the same open file holds it, so that it
  // lasts past the close before the rename until the rename is done. A file
  // that cannot be locked could be swept while it is written: no write goes
  // into it.
  const auto lock = [this](int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return lock_ >= 0;
  };
  const int unnamed = lacks(FileSystemFeature::UnnamedFiles)
                          ? (errno = EOPNOTSUPP, -1)
                          : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    file_.adopt(unnamed);
    end_ = 0;
    if (!lock(unnamed)) return fail(errno);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    for (int attempt = 0; attempt < 64; ++attempt) {
      std::string candidate = nextName();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp_ = std::move(candidate);
        faultPoint(FaultPoint::TempFileMade);
        return true;
      }
      if (errno != EEXIST) break;
    }
    // No name could be given to it this way (no /proc, say): made with one.
    file_.close();
    ::close(lock_);
    lock_ = -1;
  }
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string candidate = nextName();
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      temp_ = std::move(candidate);
      file_.adopt(fd);
      end_ = 0;
      if (!lock(fd)) return fail(errno);
      faultPoint(FaultPoint::TempFileMade);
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

bool SafeFileWriter::commit(bool sync) {
  if (!file_.isOpen()) return fail(EBADF);
  // The file at the target as it is now: it may have changed since begin().
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (isUnwritableFile(st)) return fail(EACCES);
    if (S_ISREG(st.st_mode) && ::fchmod(file_.fd(), st.st_mode & 07777) != 0) return fail(errno);
  }
  if (sync && ::fsync(file_.fd()) != 0) return fail(errno);
  // close() reports delayed write errors on some file systems.
  int fd = file_.release();
  if (::close(fd) != 0) return fail(errno);
  faultPoint(FaultPoint::BeforeRename);
  if (!renameIntoPlace()) return false;
  committed_ = true;
  temp_.clear();
  ::close(lock_);
  lock_ = -1;
  return true;
}

// Where the file system has the flags of renameat2, no moment lies between
// the last check of the target and the rename in which a file put at the
// target could be replaced unchecked: the new file takes the target's name
// only by a rename that never replaces. A file that stands there is first
// set aside, by a rename that never replaces either, to a name of this
// writer's (".kerfmill-<process id>-<random>.old", which no sweep takes), and
// checked there, where it can no longer change: the file kept off goes back
// under its name and the write is refused; any other file is removed once
// the new one is in place. While the target is free, a rename of the file
// kept off that meant to move it from there finds nothing to move. Without
// those flags the target is checked a moment before a plain rename.
bool SafeFileWriter::renameIntoPlace() {
  const auto unsupported = [](int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; };
  bool plain = lacks(FileSystemFeature::RenameFlags);
  // A rename of the file kept off there and back, over and over, is met
  // again each time round; so many turns end the write.
  for (int attempt = 0; !plain && attempt < 64; ++attempt) {
    // Whether a file stands there is asked first: the file kept off, renamed
    // there after the check, is then set aside only when it came in the
    // moment between the check and the rename.
    struct stat st;
    const bool seen = ::lstat(target_.c_str(), &st) == 0;
    const bool there = seen || errno != ENOENT;
    if (leadsTo(target_, keepOff_)) return endAside(false), refuseKeptOff();
    faultPoint(FaultPoint::TargetChecked);
    if (!there) {
      if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0)
        return endAside(true), true;
      if (errno == EEXIST) {
        // A file got there after all: checked at the top, and if it is gone
        // again, the rename that never replaces is tried again.
        faultPoint(FaultPoint::TargetMet);
        continue;
      }
    } else if (seen && S_ISDIR(st.st_mode)) {
      return endAside(false), fail(EISDIR);  // a rename never puts a file in a folder's place
    } else if (!aside_.empty()) {
      // Another file came after one was set aside: a rename over that one
      // would have taken it.
      ::unlink(aside_.c_str());
      aside_.clear();
      continue;
    } else {
      const std::string aside = temp_.substr(0, temp_.size() - kTempSuffix.size()) + ".old";
      if (::renameat2(AT_FDCWD, target_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        aside_ = aside;
        struct stat was;
        const bool keptOff = leadsTo(aside_, keepOff_);
        if (keptOff || (::lstat(aside_.c_str(), &was) == 0 && S_ISDIR(was.st_mode))) {
          putAsideBack();
          return keptOff ? refuseKeptOff() : fail(EISDIR);
        }
        continue;  // the target is free now
      }
      if (errno == ENOENT) continue;  // the file went meanwhile
    }
    if (!unsupported(errno)) return endAside(false), fail(errno);
    plain = true;  // the file system has no such rename
  }
  if (!plain) return endAside(false), fail(EBUSY);
  // Without those renames: the check a moment before a plain rename.
  if (leadsTo(target_, keepOff_)) return endAside(false), refuseKeptOff();
  faultPoint(FaultPoint::TargetChecked);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return endAside(false), fail(errno);
  return endAside(true), true;
}

bool SafeFileWriter::refuseKeptOff() {
  refusedKeptOff_ = true;
  return fail(EPERM);
}

// The file set aside, which was checked and is not the file kept off, goes
// once the new file has taken its name (`placed`); otherwise it goes back
// under its name, or where another file has come there meanwhile, it goes as
// a rename over it would have taken it.
void SafeFileWriter::endAside(bool placed) {
  if (aside_.empty()) return;
  if (placed || ::renameat2(AT_FDCWD, aside_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0)
    ::unlink(aside_.c_str());
  aside_.clear();
}

// The file kept off (or a folder), set aside, goes back under its name by a
// rename that never replaces. Where another file has come there meanwhile, it
// keeps the name it was set aside to: it is never removed.
void SafeFileWriter::putAsideBack() {
  ::renameat2(AT_FDCWD, aside_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
  aside_.clear();
}

void SafeFileWriter::abort() {
  file_.close();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  // The lock goes with the file, not before.
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

std::string sessionFileRefusal(const std::string& name) {
  return "Sorry, " + name + " would replace the session file. It was not written.";
}

}  // namespace km
