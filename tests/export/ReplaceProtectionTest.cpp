// Every writer that replaces a file goes through the safe writer's rule: a
// file whose owner made it unwritable stays as it is, a replaced file keeps
// its permission bits, a new file gets the usual ones. Run as an ordinary
// user; ./test.sh runs it so when the suite itself runs as root. And no
// writer writes the session file, whatever it is called by now and also when
// it is renamed to the writer's target while the file is written, nor takes
// another file for it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "ExportFixtures.h"
#include "common/FaultAction.h"
#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "common/ThreadCount.h"
#include "export/ExportLoop.h"
#include "export/FadeTool.h"
#include "export/RegionWriter.h"
#include "platform/SafeFileWriter.h"
#include "export/WavTools.h"
#include "session/SessionReader.h"
#include "naming/file/NamesFile.h"

namespace km {
namespace {
namespace fs = std::filesystem;

using test::Bytes;
using test::WavBuilder;

unsigned modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

unsigned currentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<unsigned>(mask);
}

const Bytes kSamples = test::samples16({100, -200, 300, -400, 500, -600, 700, -800});

// What stands at the target before a tool runs: a WAV file it can work on
// (a loop for the truncate tool, an extra chunk for the chunk filter).
Bytes toolInput() { return WavBuilder().fmt(1, 16).data(kSamples).chunk("LIST", Bytes(6, 1)).smpl({{0, 4}}).finish(); }

struct Writer {
  const char* name;
  bool createsFiles;  // false: a tool that only rewrites an existing file
  std::function<bool(const std::string& target, const SessionModel& session)> write;
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"Write regions (region writer)", true,
       [](const std::string& target, const SessionModel& session) {
         return writeRegionFile(session, 0, session.bufferSize(), target, 16, {}).written();
       }},
      {"Export region (faded)", true,
       [](const std::string& target, const SessionModel& session) {
         FadeSettings fade;
         fade.fade = true;
         fade.fadeIn = "2";
         return writeRegionFile(session, 2, session.bufferSize(), target, 16, fade).written();
       }},
      {"Save Textfile", true,
       [](const std::string& target, const SessionModel& session) {
         return writeNamesFile(target, "c3 d3 e3", session.sessionFile()).ok;
       }},
      {"chunk filter", false,
       [](const std::string& target, const SessionModel& session) {
         return HeaderReduce(target, true, session.sessionFile());
       }},
      {"truncate", false,
       [](const std::string& target, const SessionModel& session) {
         return TruncateTool(target, session.sessionFile());
       }},
      {"fade", false,
       [](const std::string& target, const SessionModel& session) {
         return FadeTool(target, 2, 2, false, session.sessionFile());
       }},
      {"normalise", false,
       [](const std::string& target, const SessionModel& session) {
         test::RecordingProgress progress;
         return NewNormalizeTool(target, session, progress);
       }},
  };
  return all;
}

TEST(ReplaceProtection, EveryWriterKeepsModesAndLeavesUnwritableFilesAlone) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "run as root: the write bits mean nothing to root's own access checks, so this runs as an "
                    "ordinary user (./test.sh does so when it runs as root)";
  for (const Writer& writer : writers()) {
    SCOPED_TRACE(writer.name);
    test::TempDir dir;
    SessionModel session = test::makeSession(16, 1, kSamples, dir.file("session.wav"));
    session.LautestesSampleInSession = 800;

    // Made unwritable by its owner: refused, bytes and mode as they were.
    const std::string locked = dir.write("locked.wav", toolInput());
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(writer.write(locked, session));
    EXPECT_EQ(test::readAll(locked), toolInput());
    EXPECT_EQ(modeOf(locked), 0444u);
    EXPECT_TRUE(test::noTempFiles(dir.path()));

    // Private to its owner: replaced, and still private.
    const std::string own = dir.write("own.wav", toolInput());
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    EXPECT_TRUE(writer.write(own, session));
    EXPECT_NE(test::readAll(own), toolInput());
    EXPECT_EQ(modeOf(own), 0600u);

    // Odd bits of a writable file are kept too.
    const std::string shared = dir.write("shared.wav", toolInput());
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    EXPECT_TRUE(writer.write(shared, session));
    EXPECT_EQ(modeOf(shared), 0640u);

    // A new file: the usual mode, 0666 less the umask.
    if (writer.createsFiles) {
      const std::string fresh = dir.file("fresh.wav");
      EXPECT_TRUE(writer.write(fresh, session));
      EXPECT_EQ(modeOf(fresh), 0666u & ~currentUmask());
    }
    EXPECT_TRUE(test::noTempFiles(dir.path()));
  }
}

// The rule itself, which holds for every user: the owner's write bit decides,
// not whether someone else could write the file.
TEST(ReplaceProtection, TheOwnersWriteBitDecides) {
  test::TempDir dir;
  const std::string target = dir.write("t.txt", Bytes{'o', 'l', 'd'});
  for (const unsigned mode : {0444u, 0466u, 0044u, 0000u}) {
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    EXPECT_TRUE(ownerMadeUnwritable(target)) << std::oct << mode;
    SafeFileWriter w(target);
    EXPECT_FALSE(w.begin()) << std::oct << mode;
    EXPECT_EQ(w.error(), EACCES);
  }
  ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
  EXPECT_FALSE(ownerMadeUnwritable(target));
  EXPECT_FALSE(ownerMadeUnwritable(dir.file("missing.txt")));
  EXPECT_FALSE(ownerMadeUnwritable(dir.path()));  // folders are not files the writer replaces

  // Made unwritable while the new file was being written: still refused.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  SafeFileWriter late(target);
  ASSERT_TRUE(late.begin());
  ASSERT_TRUE(late.append("new", 3));
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_FALSE(late.commit());
  EXPECT_EQ((Bytes{'o', 'l', 'd'}), test::readAll(target));
  EXPECT_TRUE(test::noTempFiles(dir.path()));
}

// The session file is known by the file the load read, not by its name:
// renamed, moved, or reached through a link or a hard link made after the
// load, every writer still refuses it and leaves its bytes as they are.
TEST(ReplaceProtection, EveryWriterRefusesTheSessionFileUnderANameItGotAfterTheLoad) {
  struct Move {
    const char* what;
    std::function<std::string(const test::TempDir& dir, const std::string& session)> apply;  // gives the target
  };
  const std::vector<Move> moves = {
      {"renamed",
       [](const test::TempDir& dir, const std::string& session) {
         EXPECT_EQ(std::rename(session.c_str(), dir.file("moved.wav").c_str()), 0);
         return dir.file("moved.wav");
       }},
      {"moved to another folder",
       [](const test::TempDir& dir, const std::string& session) {
         fs::create_directory(dir.file("elsewhere"));
         EXPECT_EQ(std::rename(session.c_str(), dir.file("elsewhere/moved.wav").c_str()), 0);
         return dir.file("elsewhere/moved.wav");
       }},
      {"renamed, then a link made to it",
       [](const test::TempDir& dir, const std::string& session) {
         EXPECT_EQ(std::rename(session.c_str(), dir.file("moved.wav").c_str()), 0);
         fs::create_symlink(dir.file("moved.wav"), dir.file("link.wav"));
         return dir.file("link.wav");
       }},
      {"hard-linked, then its old name removed",
       [](const test::TempDir& dir, const std::string& session) {
         fs::create_hard_link(session, dir.file("other.wav"));
         fs::remove(session);
         return dir.file("other.wav");
       }},
  };
  for (const Writer& writer : writers()) {
    for (const Move& move : moves) {
      SCOPED_TRACE(std::string(writer.name) + ", session file " + move.what);
      test::TempDir dir;
      const std::string path = dir.write("take.wav", toolInput());
      SessionModel session;
      test::RecordingProgress quiet;
      ASSERT_TRUE(Einlesen_FuellePuffer(path, session, quiet, {path, false, false, false}).ok);
      session.LautestesSampleInSession = 800;
      // Converted in memory: the normaliser may no longer write the session's file either.
      session.convertiondone = true;
      const std::string target = move.apply(dir, path);
      EXPECT_FALSE(writer.write(target, session));
      EXPECT_TRUE(test::readAll(target) == toolInput()) << "the session file was changed";
      EXPECT_TRUE(test::noTempFiles(dir.path()));
    }
  }
}

// The writers that report why say so in the words of the refusal under the
// session's own name, and a region file named like the renamed session is
// refused too.
TEST(ReplaceProtection, AWriteOverTheRenamedSessionFileSaysWhy) {
  test::TempDir dir;
  const std::string path = dir.write("take.wav", toolInput());
  SessionModel session;
  test::RecordingProgress quiet;
  ASSERT_TRUE(Einlesen_FuellePuffer(path, session, quiet, {path, false, false, false}).ok);
  ASSERT_EQ(std::rename(path.c_str(), dir.file("moved.wav").c_str()), 0);
  EXPECT_EQ(writeRegionFile(session, 0, session.bufferSize(), dir.file("moved.wav"), 16, {}).message,
            sessionFileRefusal("moved.wav"));
  EXPECT_EQ(writeNamesFile(dir.file("moved.wav"), "c3", session.sessionFile()).error, sessionFileRefusal("moved.wav"));

  // Renamed to the name of its first region file: "Write regions" leaves it alone.
  ASSERT_EQ(std::rename(dir.file("moved.wav").c_str(), dir.file("take_001.wav").c_str()), 0);
  const WriteResult region = WriteWavRegion(session, {}, 0, session.bufferSize(), 1);
  EXPECT_TRUE(region.failed());
  EXPECT_EQ(region.message, sessionFileRefusal("take_001.wav"));
  EXPECT_EQ(test::readAll(dir.file("take_001.wav")), toolInput());
  EXPECT_TRUE(test::noTempFiles(dir.path()));

  // Closed, the session is no file to keep safe any more.
  session.closeSession();
  EXPECT_FALSE(session.sessionFile().identity.known);
}

// The session file as loaded, with samples of its own, so that it is told
// from the file it must not replace (toolInput): same format and length, as
// the normaliser needs.
Bytes sessionInput() {
  return WavBuilder()
      .fmt(1, 16)
      .data(test::samples16({1, 2, 3, 4, 5, 6, 7, 8}))
      .chunk("LIST", Bytes(6, 1))
      .smpl({{0, 4}})
      .finish();
}

// Loads the session file at `path` as the program does.
void load(const std::string& path, SessionModel& session) {
  test::RecordingProgress quiet;
  ASSERT_TRUE(Einlesen_FuellePuffer(path, session, quiet, {path, false, false, false}).ok);
  session.LautestesSampleInSession = 800;
}

// Another program renames the session file to the very name a writer is
// about to put its file at, after the writer began: at the last moment before
// the rename. Every writer refuses it then too, whether a file stood at that
// name before or none did, also on a file system without the renames that
// leave no moment (there it is checked once more), and the recording stays
// whole under its new name.
TEST(ReplaceProtection, EveryWriterRefusesTheSessionFileRenamedToItsTargetRightBeforeItsRename) {
  for (const test::FileSystemKind& kind : test::fileSystemKinds()) {
    const test::WithoutFileSystemFeatures limits(kind.missing);
    for (const Writer& writer : writers()) {
      for (const bool targetWasThere : {true, false}) {
        if (!targetWasThere && !writer.createsFiles) continue;
        SCOPED_TRACE(std::string(writer.name) + (targetWasThere ? ", over a file, " : ", at a new name, ") + kind.what);
        test::TempDir dir;
        const std::string path = dir.write("take.wav", sessionInput());
        SessionModel session;
        load(path, session);
        // Converted in memory: the normaliser may no longer write the session's file either.
        session.convertiondone = true;
        const std::string target = dir.file("take_005.wav");
        if (targetWasThere) dir.write("take_005.wav", toolInput());
        test::FaultAction rename(FaultPoint::BeforeRename, [&] { fs::rename(path, target); });
        EXPECT_FALSE(writer.write(target, session));
        EXPECT_TRUE(test::FaultAction::ran()) << "the write did not reach its rename";
        EXPECT_TRUE(test::readAll(target) == sessionInput()) << "the session file was replaced";
        EXPECT_TRUE(test::noTempFiles(dir.path()));
      }
    }
  }
}

// Whether the file system of the temporary folder renames a file to a new
// name with a rename that never replaces (a FUSE mount may not).
bool renamesThatNeverReplace() {
  test::TempDir dir;
  const std::string from = dir.write("from", Bytes(3, 1));
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, dir.file("to").c_str(), RENAME_NOREPLACE) == 0;
}

// The moments inside the commit, after its last check of the target: the
// session file renamed to the target between that check and the rename, or
// there, away again before the file met there is checked, and there once
// more before the rename is tried again. No writer replaces it: the new file
// takes the name only by a rename that never replaces, and a file set aside
// from the target is checked and put back. The session keeps its bytes and
// its place, and nothing of the write is left.
TEST(ReplaceProtection, NoMomentOfTheCommitLetsAWriterReplaceTheSessionFile) {
  if (!renamesThatNeverReplace())
    GTEST_SKIP() << "the temporary folder's file system has no rename that never replaces: there the moment "
                    "before a plain rename remains, and the writers check the target right before it";
  struct Step {
    FaultPoint at;
    int nth;           // the how-manieth time the point is reached
    bool toTheTarget;  // the session renamed to the target, or back to its name
  };
  struct Moves {
    const char* what;
    bool overAFile;  // a file stood at the target before the write
    std::vector<Step> steps;
  };
  const std::vector<Moves> all = {
      {"renamed to a new target right after the check", false, {{FaultPoint::TargetChecked, 1, true}}},
      {"renamed over the target right after the check", true, {{FaultPoint::TargetChecked, 1, true}}},
      {"renamed to the target right after the file that stood there was set aside",
       true,
       {{FaultPoint::TargetChecked, 2, true}}},
      {"renamed to the target and back, and there again right before the rename is tried again",
       false,
       {{FaultPoint::TargetChecked, 1, true}, {FaultPoint::TargetMet, 1, false}, {FaultPoint::TargetChecked, 2, true}}},
  };
  for (const Writer& writer : writers()) {
    for (const Moves& moves : all) {
      if (!moves.overAFile && !writer.createsFiles) continue;
      SCOPED_TRACE(std::string(writer.name) + ", session file " + moves.what);
      test::TempDir dir;
      const std::string path = dir.write("take.wav", sessionInput());
      SessionModel session;
      load(path, session);
      session.convertiondone = true;
      const FileIdentity held = session.sessionFile().identity;
      const std::string target = dir.file("take_005.wav");
      if (moves.overAFile) dir.write("take_005.wav", toolInput());
      size_t played = 0;
      {
        test::FaultScript script([&](FaultPoint at, int n) {
          for (const Step& step : moves.steps) {
            if (step.at != at || step.nth != n) continue;
            fs::rename(step.toTheTarget ? path : target, step.toTheTarget ? target : path);
            ++played;
          }
        });
        EXPECT_FALSE(writer.write(target, session));
      }
      EXPECT_EQ(played, moves.steps.size()) << "the write did not reach every moment";
      EXPECT_TRUE(test::readAll(target) == sessionInput()) << "the session file was replaced";
      EXPECT_TRUE(leadsTo(target, {path, held})) << "the session file is not where it was put";
      EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"take_005.wav"});
    }
  }
}

// A refusal at the rename says what a refusal at the start says, and "Write
// regions" how far it got, also when a worker pool writes the next regions
// while region 5 waits for its turn to take its place.
TEST(ReplaceProtection, ARefusalRightBeforeTheRenameSaysWhatARefusalAtTheStartSays) {
  struct Case {
    const char* what;
    int threads;
    const char* target;  // what the session is renamed to, at this writer's only or fifth rename
    int renameAt;
    std::function<std::string(const test::TempDir& dir, SessionModel& session)> write;  // gives the message
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Export region", 1, "region.wav", 1,
       [](const test::TempDir& dir, SessionModel& session) {
         return writeRegionFile(session, 0, session.bufferSize(), dir.file("region.wav"), 16, {}).message;
       },
       sessionFileRefusal("region.wav")},
      {"Save Textfile", 1, "Names.txt", 1,
       [](const test::TempDir& dir, SessionModel& session) {
         return writeNamesFile(dir.file("Names.txt"), "c3 d3", session.sessionFile()).error;
       },
       sessionFileRefusal("Names.txt")},
  };
  std::vector<Case> all = cases;
  for (const int threads : {1, 7}) {
    all.push_back({"Write regions", threads, "take_005.wav", 5,
                   [](const test::TempDir&, SessionModel& session) {
                     RegionList regions;
                     for (int64_t k = 0; k < 8; ++k) {
                       regions.startpunkte.push_back(1 + 2 * k);
                       regions.endpunkte.push_back(2 + 2 * k);
                     }
                     ExportInputs inputs;
                     inputs.lastCell = 16;
                     inputs.xTreshold = 0.00001;
                     RegionByteRange range;
                     test::RecordingProgress progress;
                     const ExportOutcome out = ExportCodeAllRegions(session, regions, inputs, range, progress);
                     EXPECT_FALSE(session.schonexportiert);
                     return out.message;
                   },
                   sessionFileRefusal("take_005.wav") + " 4 of 8 regions written."});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.threads) + " thread(s)");
    test::ScopedThreadCount threads(c.threads);
    test::TempDir dir;
    // 64 frames of a tone that never rests, so that every region is written.
    std::vector<int16_t> tone;
    for (int i = 0; i < 64; ++i) tone.push_back(static_cast<int16_t>(i % 2 ? 9000 : -9000));
    const Bytes recording = WavBuilder().fmt(1, 16).data(test::samples16(tone)).finish();
    const std::string path = dir.write("take.wav", recording);
    SessionModel session;
    load(path, session);
    const std::string target = dir.file(c.target);
    test::FaultAction rename(
        FaultPoint::BeforeRename, [&] { fs::rename(path, target); }, c.renameAt);
    EXPECT_EQ(c.write(dir, session), c.message);
    EXPECT_TRUE(test::FaultAction::ran());
    EXPECT_TRUE(test::readAll(target) == recording) << "the session file was replaced";
    EXPECT_TRUE(test::noTempFiles(dir.path()));
  }
}

// The inode number of the file at `path` (0 when there is none).
ino_t inodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

constexpr int kNewFiles = 32;

// Whether the file system gives the number of a removed file to one of the
// next files made in its folder, as ext4 does. Tried a few times: a test
// running beside this one may take the number first.
bool numbersAreHandedOutAgain() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    test::TempDir dir;
    const std::string first = dir.write("first", Bytes(3, 1));
    const ino_t number = inodeOf(first);
    fs::remove(first);
    for (int i = 0; i < kNewFiles; ++i)
      if (inodeOf(dir.write("new" + std::to_string(i), Bytes(3, 1))) == number) return true;
  }
  return false;
}

// The session is known by the file held open since the load, not by a name
// nor by a number that another file may get: a file that is not the session
// file is written by every writer, also the one now at the session's old
// name, and also the new files made once the session file is gone from the
// folder (its number could pass to one of them were it not held). Not of the
// ReplaceProtection suite, which must run unskipped as an ordinary user: a
// file system that hands out no number again has nothing to show here.
TEST(SessionFileIdentity, NoWriterTakesAnotherFileForTheSessionFile) {
  if (!numbersAreHandedOutAgain())
    GTEST_SKIP() << "this file system gives no removed file's number to a new one within " << kNewFiles << " files";
  struct Change {
    const char* what;
    // Changes the folder after the load; gives the files to write, which are not the session file.
    std::function<std::vector<std::string>(const test::TempDir& dir, const std::string& session)> apply;
  };
  const auto newFiles = [](const test::TempDir& dir) {
    std::vector<std::string> made;
    for (int i = 0; i < kNewFiles; ++i) made.push_back(dir.write("new" + std::to_string(i) + ".wav", toolInput()));
    return made;
  };
  const std::vector<Change> changes = {
      {"renamed to keep.wav, another file put at its name",
       [](const test::TempDir& dir, const std::string& session) {
         fs::rename(session, dir.file("keep.wav"));
         return std::vector<std::string>{dir.write("take.wav", toolInput())};
       }},
      {"saved anew by another program (a new file renamed over it)",
       [&](const test::TempDir& dir, const std::string& session) {
         fs::rename(dir.write("take.wav.new", toolInput()), session);
         std::vector<std::string> targets = newFiles(dir);
         targets.push_back(session);
         return targets;
       }},
      {"deleted",
       [&](const test::TempDir& dir, const std::string& session) {
         fs::remove(session);
         return newFiles(dir);
       }},
  };
  for (const Writer& writer : writers()) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(writer.name) + ", session file " + change.what);
      test::TempDir dir;
      const std::string path = dir.write("take.wav", sessionInput());
      SessionModel session;
      load(path, session);
      session.convertiondone = true;
      for (const std::string& target : change.apply(dir, path)) EXPECT_TRUE(writer.write(target, session)) << target;
      if (fs::exists(dir.file("keep.wav"))) {
        EXPECT_TRUE(test::readAll(dir.file("keep.wav")) == sessionInput()) << "the session file was changed";
      }
      EXPECT_TRUE(test::noTempFiles(dir.path()));
    }
  }
}

}  // namespace
}  // namespace km
