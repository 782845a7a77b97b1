#pragma once
// Writes a file so that it appears only when it is complete: the bytes go to a
// fresh temporary file in the target's own folder, which is renamed over the
// target at the end. A failure at any step removes the temporary file and
// leaves whatever stood at the target untouched.
//
// A file that stands at the target is replaced only while its owner may write
// it: one whose owner-write bit is clear is refused (EACCES), at the start and
// again just before the rename. The new file takes the permission bits of the
// file it replaces; a new target gets 0666 less the umask.
//
// A writer may be given a file it must never replace (the session file).
// The target is checked against it right before the rename, and where the
// file system has the flags of renameat2 (ext4, xfs, btrfs, tmpfs) no moment
// is left in which it could get there unchecked: where nothing stands at the
// target, the rename is one that never replaces (a file met there is checked,
// and the rename tried again if it went); a file that stands there is set
// aside by such a rename first, then checked, and put back under its name,
// never removed, if it is the file kept off. Only without those flags is the
// target checked a moment before a plain rename.
//
// A temporary file is named ".kerfmill-<process id>-<random>.tmp" and held
// under an exclusive lock from its creation until it has been renamed: the
// file is made without a name, locked and only then linked under its name,
// where the file system can do that, and locked just after it is made
// elsewhere (a writer that cannot lock its file fails), so that one left
// behind by a program that was killed can be told from one in use: every
// write removes the temporary files in its folder whose process no longer
// runs and that nobody holds locked (see OneSweepPerFolder). Another running
// program's file is never touched. Writers share nothing but the record of
// the folders swept within one operation; any number may run at once.

#include <cstdint>
#include <string>

#include "platform/FileRef.h"
#include "platform/FileStream.h"

namespace km {

class SafeFileWriter {
 public:
  // `keepOff`: a file that the commit must not replace (none by default).
  explicit SafeFileWriter(std::string targetPath, ProtectedFile keepOff = {})
      : target_(std::move(targetPath)), keepOff_(std::move(keepOff)) {}
  ~SafeFileWriter();  // a writer that was not committed removes its temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates the temporary file (new, exclusive, mode 0666 less the umask)
  // and locks it, after removing stale ones of this folder. Fails with
  // EACCES, creating nothing, for a target made unwritable, and removes the
  // file again when its lock cannot be taken.
  bool begin();
  // Appends at the end of what was written so far.
  bool append(const void* src, int64_t count);
  // The temporary file, open for reading and writing, for fix-ups in place.
  FileStream& stream() { return file_; }
  // Gives the temporary file the permission bits of the file at the target
  // (when one is there), closes it (optionally after fsync) and renames it
  // over the target. On failure, for a target made unwritable meanwhile, and
  // for a target that leads to the file kept off (refusedKeptOff), the
  // temporary file is removed.
  bool commit(bool sync = false);
  // Removes the temporary file; nothing reaches the target.
  void abort();

  const std::string& target() const { return target_; }
  const std::string& tempPath() const { return temp_; }
  int error() const { return error_; }
  // True when the commit failed because the target leads to the file kept off.
  bool refusedKeptOff() const { return refusedKeptOff_; }

 private:
  bool fail(int err);
  bool refuseKeptOff();
  bool renameIntoPlace();
  void endAside(bool placed);
  void putAsideBack();
  std::string target_;
  ProtectedFile keepOff_;
  std::string temp_;
  std::string aside_;  // where the file that stood at the target was set aside during the commit
  FileStream file_;
  int lock_ = -1;  // a second descriptor of the temporary file: holds its lock until the rename is done
  int64_t end_ = 0;
  int error_ = 0;
  bool committed_ = false;
  bool refusedKeptOff_ = false;
};

// True when a regular file stands at `path` (links followed) whose owner has
// taken away its own write permission: such a file is never replaced.
bool ownerMadeUnwritable(const std::string& path);

// Within one operation that writes many files into a folder ("Write
// regions"), the writers sweep that folder once between them, before the
// first file, and not again before each: while an object of this class
// lives, a folder swept once is not read again. Everywhere else every write
// sweeps.
class OneSweepPerFolder {
 public:
  OneSweepPerFolder();
  ~OneSweepPerFolder();
  OneSweepPerFolder(const OneSweepPerFolder&) = delete;
  OneSweepPerFolder& operator=(const OneSweepPerFolder&) = delete;
};

// What the writer takes of the file system where it is there.
enum class FileSystemFeature : unsigned {
  UnnamedFiles = 1u << 0,  // a file made without a name (O_TMPFILE), linked later
  RenameFlags = 1u << 1,   // the rename that never replaces (renameat2's RENAME_NOREPLACE)
};
// For tests: the writers act as on a file system without the features whose
// bits `features` holds (0: use all that are there). Returns the bits before.
unsigned setMissingFileSystemFeatures(unsigned features);

// Removes the temporary files in `folder` left by programs that no longer
// run (see above). The lock is tested through a descriptor open for writing
// where the file allows one, as an exclusive lock on a network file system
// needs. `writersSeen` false sweeps as a program in another process
// namespace does, one that sees no writer's process running: then only the
// lock tells a live writer's file.
void removeStaleTemporaries(const std::string& folder, bool writersSeen = true);

// The folder a path lies in ("." for a bare name).
std::string folderOf(const std::string& path);
// Text of an errno value for messages.
std::string errorText(int err);

// What the user is told when a file named `name` would be written over the
// session file (every writer refuses that, through links too).
std::string sessionFileRefusal(const std::string& name);

}  // namespace km
