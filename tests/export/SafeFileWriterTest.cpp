// The temporary-file-and-rename writer under the region files and the tools.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "ExportFixtures.h"
#include "common/FaultAction.h"
#include "common/TempDir.h"
#include "platform/SafeFileWriter.h"

namespace km {
namespace {

using test::Bytes;

TEST(SafeFileWriter, TheTargetAppearsOnlyOnCommit) {
  test::TempDir dir;
  const std::string target = dir.file("out.wav");
  test::writeAll(target, Bytes(10, 1));
  {
    SafeFileWriter w(target);
    ASSERT_TRUE(w.begin());
    const Bytes payload(5000, 7);
    ASSERT_TRUE(w.append(payload.data(), 5000));
    EXPECT_EQ(test::readAll(target), Bytes(10, 1)) << "old contents until the commit";
    EXPECT_EQ(folderOf(w.tempPath()), dir.path());
    ASSERT_TRUE(w.commit());
  }
  EXPECT_EQ(test::readAll(target), Bytes(5000, 7));
  EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"out.wav"});
}

TEST(SafeFileWriter, AnUncommittedWriterLeavesNothing) {
  test::TempDir dir;
  {
    SafeFileWriter w(dir.file("a.wav"));
    ASSERT_TRUE(w.begin());
    ASSERT_TRUE(w.append("abc", 3));
  }
  {
    SafeFileWriter w(dir.file("b.wav"));
    ASSERT_TRUE(w.begin());
    w.abort();
  }
  EXPECT_TRUE(test::listFolder(dir.path()).empty());
}

TEST(SafeFileWriter, FailuresRemoveTheTemporaryFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("folder.wav"));
  {
    // the target is a folder: the rename fails
    SafeFileWriter w(dir.file("folder.wav"));
    ASSERT_TRUE(w.begin());
    ASSERT_TRUE(w.append("abc", 3));
    EXPECT_FALSE(w.commit());
    EXPECT_NE(w.error(), 0);
  }
  EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"folder.wav"});

  SafeFileWriter missing(dir.file("no such folder/x.wav"));
  EXPECT_FALSE(missing.begin());
  EXPECT_EQ(missing.error(), ENOENT);
  SafeFileWriter empty("");
  EXPECT_FALSE(empty.begin());
}

TEST(SafeFileWriter, TemporaryNamesStayShortForLongTargetNames) {
  test::TempDir dir;
  const std::string longName(250, 'n');
  SafeFileWriter w(dir.file(longName + ".wav"));  // 254 characters, just under the limit
  ASSERT_TRUE(w.begin());
  ASSERT_TRUE(w.append("x", 1));
  EXPECT_TRUE(w.commit());
  EXPECT_TRUE(std::filesystem::exists(dir.file(longName + ".wav")));
}

// A child that holds `path` locked as a writer does, until it is ended.
struct LockHolder {
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      const int fd = open(path.c_str(), O_RDONLY);
      const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    char ok = 'n';
    locked = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  bool locked = false;
};

TEST(SafeFileWriter, AWriteRemovesStaleTemporaryFilesOfEndedProgramsOnly) {
  test::TempDir dir;
  const pid_t dead = test::deadProcess();
  ASSERT_NE(kill(dead, 0), 0) << "the ended child's id is free";
  const std::string stale = test::tempName(dead);
  const std::string lockedStale = test::tempName(dead, "fedcba9876543210");
  const std::vector<std::string> kept = {
      test::tempName(getppid()),                 // a running program's file
      test::tempName(getpid()),                  // this program's own
      lockedStale,                               // an id this process cannot see, but still locked
      ".kerfmill-0123456789abcdef.tmp",          // an older name without an id
      test::tempName(dead, "not-hex-digits!!"),  // not one of our names
      "take.wav",
  };
  for (const std::string& name : kept) test::writeAll(dir.file(name), Bytes(3, 1));
  test::writeAll(dir.file(stale), Bytes(3, 1));
  std::filesystem::create_directory(
      dir.file(test::tempName(dead, "00000000000000aa")));  // a folder is no temporary file
  LockHolder holder(dir.file(lockedStale));
  ASSERT_TRUE(holder.locked);

  SafeFileWriter w(dir.file("note.wav"));
  ASSERT_TRUE(w.begin());
  ASSERT_TRUE(w.append("abc", 3));
  ASSERT_TRUE(w.commit());

  std::vector<std::string> expected = kept;
  expected.push_back("note.wav");
  expected.push_back(test::tempName(dead, "00000000000000aa"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test::listFolder(dir.path()), expected);
}

TEST(SafeFileWriter, TemporaryNamesCarryTheWritersProcessId) {
  test::TempDir dir;
  SafeFileWriter w(dir.file("a.wav"));
  ASSERT_TRUE(w.begin());
  const std::string name = w.tempPath().substr(dir.path().size() + 1);
  EXPECT_EQ(name.rfind(".kerfmill-" + std::to_string(getpid()) + "-", 0), 0u) << name;
  EXPECT_EQ(name.size(), test::tempName(getpid()).size()) << name;
}

// A program that cannot see this process (in another process namespace, or
// on another machine) tells a live writer's temporary file by its lock alone.
// The lock holds from the file's creation until its rename is done, so a
// sweep at any moment of the write leaves the file alone, and no other
// program can take the lock, not even the moment the file gets its name. On
// a file system that makes no file without a name, the file is locked just
// after it is made, and from then on the same holds.
TEST(SafeFileWriter, AProgramThatCannotSeeTheWriterTakesNoLiveFile) {
  enum class Other { Sweeps, TakesTheLock };
  struct Moment {
    const char* what;
    std::optional<FaultPoint> at;  // none: between the last append and the commit
    Other other;
  };
  const std::vector<Moment> moments = {
      {"while the file is written", std::nullopt, Other::Sweeps},
      {"after the file is closed, before its rename", FaultPoint::BeforeRename, Other::Sweeps},
      {"the moment the file gets its name", FaultPoint::TempFileMade, Other::Sweeps},
      {"the moment the file gets its name", FaultPoint::TempFileMade, Other::TakesTheLock},
  };
  for (const test::FileSystemKind& kind : test::fileSystemKinds()) {
    const test::WithoutFileSystemFeatures limits(kind.missing);
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(m.what) + ", " + kind.what);
      test::TempDir dir;
      const std::string target = dir.file("out.wav");
      test::writeAll(target, Bytes(10, 1));
      int held = -1;
      const auto other = [&] {
        if (m.other == Other::Sweeps) {
          removeStaleTemporaries(dir.path(), false);
          return;
        }
        for (const std::string& name : test::listFolder(dir.path())) {
          if (name.rfind(".kerfmill-", 0) != 0) continue;
          held = open(dir.file(name).c_str(), O_RDWR | O_CLOEXEC);
          ASSERT_GE(held, 0);
          EXPECT_NE(flock(held, LOCK_EX | LOCK_NB), 0) << "another program took the writer's lock";
        }
      };
      std::optional<test::FaultAction> action;
      if (m.at) action.emplace(*m.at, other);
      const Bytes payload(5000, 7);
      bool ok = false;
      {
        SafeFileWriter w(target);
        ok = w.begin() && w.append(payload.data(), 5000);
        if (ok && !m.at) other();
        ok = ok && w.commit();
        EXPECT_EQ(w.error(), 0);
      }
      if (held >= 0) close(held);
      EXPECT_TRUE(ok);
      EXPECT_TRUE(!m.at || test::FaultAction::ran()) << "the write did not reach that moment";
      EXPECT_EQ(test::readAll(target), payload);
      EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"out.wav"});
    }
  }
}

// Whatever the file system offers, a write ends the same: a new name is
// made, a file or a link at the target is replaced (the link itself, not the
// file it leads to), a folder there stays and the write fails.
TEST(SafeFileWriter, EveryFileSystemGetsTheSameFiles) {
  for (const test::FileSystemKind& kind : test::fileSystemKinds()) {
    SCOPED_TRACE(kind.what);
    const test::WithoutFileSystemFeatures limits(kind.missing);
    test::TempDir dir;
    test::writeAll(dir.file("old.wav"), Bytes(10, 1));
    test::writeAll(dir.file("other.wav"), Bytes(10, 2));
    std::filesystem::create_symlink("other.wav", dir.file("link.wav"));
    std::filesystem::create_symlink("nothing.wav", dir.file("dangling.wav"));
    std::filesystem::create_directory(dir.file("folder.wav"));
    for (const char* name : {"new.wav", "old.wav", "link.wav", "dangling.wav", "folder.wav"}) {
      SCOPED_TRACE(name);
      SafeFileWriter w(dir.file(name));
      ASSERT_TRUE(w.begin());
      ASSERT_TRUE(w.append("abc", 3));
      const bool folder = std::string(name) == "folder.wav";
      EXPECT_EQ(w.commit(), !folder);
      if (folder) {
        EXPECT_EQ(w.error(), EISDIR);
      } else {
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name)));
        EXPECT_EQ(test::readAll(dir.file(name)), (Bytes{'a', 'b', 'c'}));
      }
    }
    EXPECT_EQ(test::readAll(dir.file("other.wav")), Bytes(10, 2)) << "the file a replaced link led to was changed";
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.wav")));
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::vector<std::string>{"dangling.wav", "folder.wav", "link.wav", "new.wav", "old.wav", "other.wav"}));
  }
}

// Not only the first write into a folder sweeps it: a file left by a writer
// that died after the program's last write there goes at the next one.
TEST(SafeFileWriter, EveryWriteSweepsItsFolder) {
  test::TempDir dir;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string stale = dir.file(test::tempName(test::deadProcess()));
    test::writeAll(stale, Bytes(3, 1));
    SafeFileWriter w(dir.file("note.wav"));
    ASSERT_TRUE(w.begin());
    EXPECT_FALSE(std::filesystem::exists(stale)) << "a dead writer's file was left";
    ASSERT_TRUE(w.append("abc", 3));
    ASSERT_TRUE(w.commit());
  }
}

}  // namespace
}  // namespace km
