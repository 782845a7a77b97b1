// "Write regions" on a session made by an independent tool (sox): the files
// it writes, what it reports, Cancel, and what happens when the folder or the
// disk refuses the files.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "ExportFixtures.h"
#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "export/ExportLoop.h"
#include "platform/FileStream.h"
#include "export/RiffChunks.h"

namespace km {
namespace {

using test::Bytes;

// Five tones of 0.2 s after 0.3 s of silence each, 16-bit stereo at 44.1 kHz
// (110250 frames). With 250 overview cells a cell is 441 frames (1764 bytes),
// and tone k lies in cells 30 + 50k .. 50 + 50k.
class SoxSession : public ::testing::Test {
 protected:
  // Makes the session with sox, lifts the sample bytes out of the file and sets the regions by
  // hand, so these tests do not depend on the detection. A new fixture is built for each test, so
  // none sees the files or the progress calls of another.
  void SetUp() override {
    // The session gets a folder of its own inside the temporary one, so a test can list the parent
    // and see whether a file landed outside.
    folder = dir.path() + "/session folder";
    std::filesystem::create_directory(folder);
    sessionPath = folder + "/sess.wav";
    // "repeat 4" plays the padded tone five times in all: 5 * (0.3 + 0.2) s at 44100 Hz are the
    // 110250 frames expected below.
    int rc = test::runProgram({"sox", "-D",   "-n",  "-r",  "44100", "-b",  "16",  "-c", "2",      sessionPath, "synth",
                               "0.2", "sine", "440", "vol", "0.5",   "pad", "0.3", "0",  "repeat", "4"});
    if (rc != 0) GTEST_SKIP() << "sox is not available";

    FileStream f;
    ASSERT_TRUE(f.openRead(sessionPath));
    const int64_t data = GetDATAHeaderPosition(f);
    ASSERT_GT(data, 0);
    Bytes file = test::readAll(sessionPath);
    // The four bytes before the sample data are the size field of its chunk. Copying just that
    // many bytes keeps out whatever may follow the data.
    const int64_t length = test::get32(file, static_cast<size_t>(data - 4));
    sessionBytes = Bytes(file.begin() + data, file.begin() + data + length);
    ASSERT_EQ(sessionBytes.size(), 110250u * 4);
    sessionFile = file;

    model = test::makeSession(16, 2, sessionBytes, sessionPath);
    // Each region reaches one cell past its tone on both sides, 29 to 51 for a tone in cells 30 to
    // 50, so the export has silence to trim at the start. The last region ends at cell 251, one
    // past the 250 cells of the overview, which tests the limit at the end of the session.
    for (int k = 0; k < 5; ++k) {
      regions.startpunkte.push_back(29 + 50 * k);
      regions.endpunkte.push_back(51 + 50 * k);
    }
    inputs.lastCell = 250;
    // The value is a percentage of full scale: 10^(-70/20) is 0.000316, or 0.0316 percent.
    inputs.xTreshold = 0.0316227766;  // -70 dB
  }

  ExportOutcome run() { return ExportCodeAllRegions(model, regions, inputs, range, progress); }

  // The expected listing in the sorted order of listFolder: "sess.wav" comes first because a dot
  // sorts before an underscore. The fixed "00" makes it right for counts up to 9.
  std::vector<std::string> regionFiles(int count) {
    std::vector<std::string> names = {"sess.wav"};
    for (int i = 1; i <= count; ++i) names.push_back("sess_00" + std::to_string(i) + ".wav");
    return names;
  }

  test::TempDir dir;
  std::string folder, sessionPath;
  Bytes sessionBytes, sessionFile;
  SessionModel model;
  RegionList regions;
  ExportInputs inputs;
  RegionByteRange range;
  test::RecordingProgress progress;
};

TEST_F(SoxSession, WritesEveryRegionAndReportsOK) {
  ExportOutcome out = run();
  EXPECT_TRUE(out.ran);
  EXPECT_EQ(out.regions, 5);
  EXPECT_EQ(out.written, 5);
  EXPECT_FALSE(out.cancelled);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(out.message, "OK!");
  EXPECT_TRUE(model.schonexportiert);

  EXPECT_EQ(test::listFolder(folder), regionFiles(5));
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("region " + std::to_string(k));
    // The file is held against the byte range that mapRegionToBytes gives for the same cells and
    // threshold. The range ends before xend, and a stereo frame takes 4 bytes, hence the division
    // for the frame count.
    RegionByteRange r = mapRegionToBytes(model, 250, regions.startpunkte[k], regions.endpunkte[k], inputs.xTreshold);
    test::SndfileRead sf = test::readWithSndfile(folder + "/sess_00" + std::to_string(k) + ".wav");
    ASSERT_TRUE(sf.ok);
    ASSERT_EQ(sf.info.frames, (r.xend - r.xstart) / 4);
    EXPECT_EQ(sf.info.samplerate, 44100);
    int mismatches = 0;
    // The index counts single samples, left and right in turn, so sample i lies 2 * i bytes after
    // xstart. Mismatches are counted so that a shifted file gives one failure and not thousands.
    for (size_t i = 0; i < sf.samples.size(); ++i)
      if (sf.samples[i] != test::leftAligned(sessionBytes, static_cast<size_t>(r.xstart) + 2 * i, 16)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // The file begins at the tone, not at the cell boundary before it.
    EXPECT_GT(r.xstart, regions.startpunkte[k] * 1764);
    // The bitwise or is zero only if both channels of the first frame are silent.
    EXPECT_NE(sf.samples[0] | sf.samples[1], 0);
  }
  // The range is the last region's, whose end cell lies past the last cell.
  EXPECT_EQ(range.xend, 441000);

  // Status, progress and Cancel in order.
  ASSERT_EQ(progress.statuses.size(), 6u);
  EXPECT_EQ(progress.statuses[0], "Writing file 001 to disk... Please wait...");
  EXPECT_EQ(progress.statuses[4], "Writing file 005 to disk... Please wait...");
  EXPECT_EQ(progress.statuses[5], "OK!");
  EXPECT_EQ(progress.calls.front().what, "cancel-on");
  EXPECT_EQ(progress.calls.back().what, "cancel-off");
  std::vector<std::pair<int64_t, int64_t>> reports;
  for (const auto& c : progress.calls)
    if (c.what == "progress") reports.emplace_back(c.total, c.done);
  // One report for each region as it is taken up, then 0 of 0 as the closing report.
  EXPECT_EQ(reports, (std::vector<std::pair<int64_t, int64_t>>{{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {0, 0}}));

  EXPECT_EQ(test::readAll(sessionPath), sessionFile);
  EXPECT_TRUE(test::noTempFiles(folder));
}

TEST_F(SoxSession, StopsThePreviewsPlaybackBeforeTheFirstRegion) {
  // Starts at a value that the callback cannot record here, so the test also fails if the callback
  // is never called.
  size_t callsWhenStopped = 99;
  // No progress call has been made when the callback runs, so playback stops even before Cancel is
  // shown.
  ExportCodeAllRegions(model, regions, inputs, range, progress, [&] { callsWhenStopped = progress.calls.size(); });
  EXPECT_EQ(callsWhenStopped, 0u);
}

TEST_F(SoxSession, CancelReportsWhatWasWrittenAndLeavesTheSessionUnexported) {
  progress.cancelAfterProgress = 2;  // Cancel is clicked while region 2 is reported
  ExportOutcome out = run();
  EXPECT_TRUE(out.cancelled);
  // Cancel takes effect between regions: region 2, already reported, is still finished, and region
  // 3 is not begun.
  EXPECT_EQ(out.written, 2);
  EXPECT_EQ(out.message, "Cancelled: 2 of 5 regions written.");
  EXPECT_EQ(progress.statuses.back(), "Cancelled: 2 of 5 regions written.");
  EXPECT_FALSE(model.schonexportiert);
  EXPECT_EQ(test::listFolder(folder), regionFiles(2));
  // The Cancel button has to go away on this path too, not just after a complete run.
  EXPECT_EQ(progress.calls.back().what, "cancel-off");
  EXPECT_FALSE(progress.cancelShown);
}

TEST_F(SoxSession, ACancelAfterTheLastRegionStillCompletes) {
  // By the fifth report no region is left to skip, so the click has no effect and the run counts
  // as complete.
  progress.cancelAfterProgress = 5;
  ExportOutcome out = run();
  EXPECT_FALSE(out.cancelled);
  EXPECT_EQ(out.message, "OK!");
  EXPECT_TRUE(model.schonexportiert);
}

TEST_F(SoxSession, WithoutASessionNothingHappens) {
  // An empty file name is how the model says that no session is open. The export then has to
  // return before it touches the progress, the playback or the exported flag.
  model.longfilename.clear();
  bool stopped = false;
  ExportOutcome out = ExportCodeAllRegions(model, regions, inputs, range, progress, [&] { stopped = true; });
  EXPECT_FALSE(out.ran);
  EXPECT_TRUE(progress.calls.empty());
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(model.schonexportiert);
  EXPECT_EQ(test::listFolder(folder), regionFiles(0));
}

TEST_F(SoxSession, WithoutRegionsItReportsOK) {
  // With an open session but no regions the run completes: the session counts as exported, yet
  // Cancel is never shown and the playback is left alone.
  regions.reset();
  bool stopped = false;
  ExportOutcome out = ExportCodeAllRegions(model, regions, inputs, range, progress, [&] { stopped = true; });
  EXPECT_EQ(out.message, "OK!");
  EXPECT_TRUE(model.schonexportiert);
  EXPECT_FALSE(stopped);
  for (const auto& c : progress.calls) EXPECT_NE(c.what, "cancel-on");
  EXPECT_EQ(progress.statuses, std::vector<std::string>{"OK!"});
  EXPECT_EQ(test::listFolder(folder), regionFiles(0));
}

TEST_F(SoxSession, AOneFrameRegionIsReportedButNotWritten) {
  regions.reset();
  // Entry 0 of both lists is the unused one, so these are two regions: cells 100 to 100 and cells
  // 29 to 51.
  regions.startpunkte = {0, 100, 29};
  regions.endpunkte = {0, 100, 51};  // region 1: one cell that maps to no frame at all
  ExportOutcome out = run();
  EXPECT_EQ(out.written, 1);
  EXPECT_EQ(out.message, "OK!");
  EXPECT_EQ(progress.statuses[0], "Writing file 001 to disk... Please wait...");
  // A region that is not written still uses up its number: the second region stays 002 and does
  // not move up to 001.
  EXPECT_EQ(test::listFolder(folder), (std::vector<std::string>{"sess.wav", "sess_002.wav"}));
}

TEST_F(SoxSession, WordsWithPathSeparatorsStayInTheSessionFolder) {
  inputs.namesInUse = true;
  // The names are split at spaces, one word for each region. Slashes and backslashes turn into
  // underscores, and so does a leading dot: "../up" becomes "_._up", and ".." becomes "_.", which
  // with the extension gives "sess_004__..wav".
  inputs.SampleCDNames = "a/b ../up c\\d .. e";
  ExportOutcome out = run();
  EXPECT_EQ(out.message, "OK!");
  // The parent still holds nothing but the session folder, so "../up" did not climb out of it.
  EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"session folder"});
  EXPECT_EQ(test::listFolder(folder),
            (std::vector<std::string>{"sess.wav", "sess_001_a_b.wav", "sess_002__._up.wav", "sess_003_c_d.wav",
                                      "sess_004__..wav", "sess_005_e.wav"}));
}

TEST_F(SoxSession, ARegionNamedLikeALinkToTheSessionIsRefused) {
  // The first region's file name now leads to the session itself; writing through the link would
  // destroy the recording being exported.
  std::filesystem::create_symlink(sessionPath, folder + "/sess_001.wav");
  ExportOutcome out = run();
  EXPECT_TRUE(out.failed);
  // Regions under way beside the refused one finish, but none after it takes its place.
  EXPECT_EQ(out.written, 0);
  // The session and the link, with no region file and no temporary file beside them.
  EXPECT_EQ(test::listFolder(folder).size(), static_cast<size_t>(2));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/sess_001.wav"));
  EXPECT_NE(out.message.find("session file"), std::string::npos);
  EXPECT_FALSE(model.schonexportiert);
  EXPECT_EQ(test::readAll(sessionPath), sessionFile);
  EXPECT_FALSE(progress.cancelShown);
}

// A run that stops at a region it cannot write (a folder stands at its
// file's name) says how far it got, in the words of Cancel: the regions
// before it are written, none after it.
TEST_F(SoxSession, AFailedRunSaysHowManyRegionsWereWritten) {
  struct Case {
    int failing;  // the region whose file name a folder holds
    const char* message;
  };
  const Case cases[] = {
      {1, "Sorry, could not write sess_001.wav. 0 of 5 regions written."},
      {3, "Sorry, could not write sess_003.wav. 2 of 5 regions written."},
      {5, "Sorry, could not write sess_005.wav. 4 of 5 regions written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // All cases share one folder, so the region files and the blocking folder of the case before
    // are cleared first. The blocking folder is why remove_all is used.
    for (const std::string& name : test::listFolder(folder))
      if (name != "sess.wav") std::filesystem::remove_all(folder + "/" + name);
    const std::string blocked = folder + "/sess_00" + std::to_string(c.failing) + ".wav";
    std::filesystem::create_directory(blocked);
    // Emptied so that the last status checked below must come from this run.
    progress.statuses.clear();
    const ExportOutcome out = run();
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(progress.statuses.back(), c.message);
    EXPECT_EQ(out.written, c.failing - 1);
    EXPECT_FALSE(model.schonexportiert);
    for (int i = 1; i <= 5; ++i) {
      const std::string file = folder + "/sess_00" + std::to_string(i) + ".wav";
      // True just for the regions before the failing one: at the failing name stands a folder,
      // which is not a regular file, and nothing may exist after it, even if later regions were
      // already under way.
      EXPECT_EQ(std::filesystem::is_regular_file(file), i < c.failing) << file;
    }
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_TRUE(test::noTempFiles(folder));
  }
}

TEST_F(SoxSession, AReadOnlyFolderIsReportedAndLeavesNoFile) {
  // Root may write anywhere; the export then runs as an unprivileged user.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  // Read and search rights without write: files in the folder can be opened, but none can be
  // created. The parent was opened to others above, so that the unprivileged user can still reach
  // this folder.
  std::filesystem::permissions(folder, std::filesystem::perms(0555));
  // Asked after the write permission is gone, so a yes means that this process is not bound by
  // permissions, as root is not.
  const bool privileged = ::access(folder.c_str(), W_OK) == 0;
  // Giving up user rights cannot be undone, so it happens in a child process. The checks report
  // through its result: 0 is success, 77 asks for a skip, and 1 to 4 tell which check failed.
  int code = test::runInChild([&] {
    // The group has to change first, because after setuid the process no longer has the right to
    // change it.
    if (privileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 77;
    if (::access(folder.c_str(), W_OK) == 0) return 77;
    ExportOutcome out = run();
    if (!out.failed) return 1;
    if (out.message != "Sorry, could not write sess_001.wav. 0 of 5 regions written.") return 2;
    if (out.written != 0 || model.schonexportiert) return 3;
    if (progress.statuses.back() != out.message || progress.cancelShown) return 4;
    return 0;
  });
  // Restored before the possible skip, so that the temporary folder can be emptied however the
  // test ends.
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  if (code == 77) GTEST_SKIP() << "cannot make a folder read-only for this process";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::listFolder(folder), regionFiles(0));
}

TEST_F(SoxSession, AFullDiskIsReportedAndLeavesTheOldFileInPlace) {
  // A file-size limit of 20000 bytes: every region file (about 37 KB) hits it.
  const Bytes old(1000, 0xAA);
  // An earlier export's file under the first region's name. It must survive byte for byte, so the
  // writer may not truncate it before the new file is complete.
  test::writeAll(folder + "/sess_001.wav", old);
  int code = test::runInChild([&] {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, much as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      20000, 20000
    };
    // The hard limit is lowered too, and an ordinary process cannot raise it again; the child
    // keeps this away from the other tests.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
    ExportOutcome out = run();
    if (!out.failed) return 1;
    if (out.message != "Sorry, could not write sess_001.wav. 0 of 5 regions written.") return 2;
    if (out.written != 0 || model.schonexportiert) return 3;
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "cannot limit the file size";
  EXPECT_EQ(code, 0);
  // The one region file listed is the old one; a partly written temporary file would show up here
  // as well.
  EXPECT_EQ(test::listFolder(folder), regionFiles(1));
  EXPECT_EQ(test::readAll(folder + "/sess_001.wav"), old);
  EXPECT_EQ(test::readAll(sessionPath), sessionFile);
}

// A file left by a writer that died goes before the regions are written,
// also when it came after the last write into that folder.
TEST_F(SoxSession, EveryRunSweepsTheFolderOfADeadWritersFiles) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string stale = folder + "/" + test::tempName(test::deadProcess());
    test::writeAll(stale, Bytes(3, 1));
    EXPECT_EQ(this->run().message, "OK!");
    EXPECT_FALSE(std::filesystem::exists(stale));
  }
}

TEST(ExportLoop, NumbersFrom1000OnHaveFourDigits) {
  test::TempDir dir;
  // 16-bit mono, 4 bytes per cell: regions of two cells, four frames each.
  SessionModel m = test::makeSession(16, 1, Bytes(4 * 2100, 0), dir.file("t.wav"));
  RegionList regions;
  // Region k + 1 covers cells 2k to 2k + 2, which is 8 bytes or four frames, and begins where the
  // one before ends. The last ends at cell 2002, inside the 2100 cells.
  for (int k = 0; k < 1001; ++k) {
    regions.startpunkte.push_back(2 * k);
    regions.endpunkte.push_back(2 * k + 2);
  }
  ExportInputs in;
  in.lastCell = 2100;
  in.xTreshold = 1;
  RegionByteRange range;
  test::RecordingProgress progress;
  ExportOutcome out = ExportCodeAllRegions(m, regions, in, range, progress);
  EXPECT_EQ(out.written, 1001);
  // Statuses count from 0, so entry 999 belongs to region 1000. Three digits are the least width,
  // not a limit: 1 is written as 001, and 1000 in full.
  EXPECT_EQ(progress.statuses[999], "Writing file 1000 to disk... Please wait...");
  EXPECT_TRUE(std::filesystem::exists(dir.file("t_1001.wav")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("t_001.wav")));
}

}  // namespace
}  // namespace km
