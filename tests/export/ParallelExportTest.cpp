// "Write regions" with worker threads: the same files, outcome and sequence
// of status and progress calls as with one thread; a Cancel leaves exactly the
// first K regions and no temporary file; a full disk in one worker stops the
// hand-out, is reported, and leaves exactly the regions before the failed one.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <map>
#include <random>

#include "ExportFixtures.h"
#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "common/ThreadCount.h"
#include "export/ExportLoop.h"

namespace km {
namespace {

using test::Bytes;

constexpr int64_t kCells = 2000;

// Noise in every cell, so that each region starts at its first cell.
Bytes noise(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng() | 0x40);
  return b;
}

// Regions 1 .. count of `cells` cells each, one cell apart.
RegionList evenRegions(int64_t count, int64_t cells) {
  RegionList r;
  for (int64_t k = 0; k < count; ++k) {
    r.startpunkte.push_back(1 + k * (cells + 1));
    r.endpunkte.push_back(1 + k * (cells + 1) + cells);
  }
  return r;
}

struct ExportRun {
  ExportOutcome out;
  std::map<std::string, Bytes> files;
  std::vector<std::string> calls;
  RegionByteRange range;
  bool exported = false;
};

ExportRun exportWith(int threads, int64_t bitDepth, int64_t channels, bool is20bit, const Bytes& samples,
                     const RegionList& regions, const FadeSettings& fade, int64_t cancelAt = -1) {
  test::ScopedThreadCount count(threads);
  test::TempDir dir;
  SessionModel model = test::makeSession(bitDepth, channels, samples, dir.file("take.wav"));
  model.is20bitfile = is20bit;
  ExportInputs inputs;
  inputs.lastCell = kCells;
  inputs.xTreshold = 0.001;
  inputs.fade = fade;
  test::RecordingProgress progress;
  progress.cancelAfterProgress = cancelAt;
  ExportRun run;
  run.out = ExportCodeAllRegions(model, regions, inputs, run.range, progress);
  run.exported = model.schonexportiert;
  for (const std::string& name : test::listFolder(dir.path())) run.files[name] = test::readAll(dir.file(name));
  run.calls = progress.callTexts();
  return run;
}

TEST(ParallelExport, SameFilesOutcomeAndReportsWithEveryThreadCount) {
  struct Shape {
    const char* name;
    int64_t bitDepth, channels;
    bool is20bit;
    FadeSettings fade;
  };
  const Shape shapes[] = {
      {"16-bit stereo, linear fades", 16, 2, false, {true, "100", "250.5", false}},
      {"20-bit mono held as 24, squared fades", 24, 1, true, {true, "1000", "3", true}},
      {"8-bit three channels, no fade", 8, 3, false, {}},
  };
  const RegionList regions = evenRegions(60, 20);
  uint64_t seed = 3;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const int64_t frame = shape.bitDepth / 8 * shape.channels;
    const Bytes samples = noise(static_cast<size_t>(kCells * 50 * frame), seed++);
    const ExportRun one = exportWith(1, shape.bitDepth, shape.channels, shape.is20bit, samples, regions, shape.fade);
    ASSERT_EQ(one.out.message, "OK!");
    ASSERT_EQ(one.out.written, 60);
    ASSERT_EQ(one.files.size(), 60u);  // the session itself is only in memory
    for (int threads : test::kThreadCounts) {
      if (threads == 1) continue;
      const ExportRun many =
          exportWith(threads, shape.bitDepth, shape.channels, shape.is20bit, samples, regions, shape.fade);
      EXPECT_EQ(many.out.message, "OK!") << threads << " threads";
      EXPECT_EQ(many.out.written, one.out.written);
      EXPECT_TRUE(many.exported);
      EXPECT_EQ(many.calls, one.calls) << threads << " threads";
      EXPECT_TRUE(many.files == one.files) << threads << " threads";
      EXPECT_EQ(many.range.xstart, one.range.xstart);
      EXPECT_EQ(many.range.xend, one.range.xend);
    }
  }
}

TEST(ParallelExport, CancelLeavesExactlyTheFirstRegionsAndNoTemporaryFile) {
  const Bytes samples = noise(static_cast<size_t>(kCells * 50 * 4), 11);
  const RegionList regions = evenRegions(80, 20);
  for (int threads : test::kThreadCounts) {
    for (int64_t k : {1, 9, 79}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, Cancel at region " << k);
      const ExportRun run = exportWith(threads, 16, 2, false, samples, regions, {true, "10", "10", false}, k);
      EXPECT_TRUE(run.out.cancelled);
      EXPECT_FALSE(run.exported);
      EXPECT_EQ(run.out.written, k);
      EXPECT_EQ(run.out.message, "Cancelled: " + std::to_string(k) + " of 80 regions written.");
      std::vector<std::string> expected;
      for (int64_t i = 1; i <= k; ++i)
        expected.push_back("take_" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".wav");
      std::vector<std::string> names;
      for (const auto& [name, bytes] : run.files) names.push_back(name);
      EXPECT_EQ(names, expected);  // regions 1 .. K, whole, and no temporary file
      for (const auto& [name, bytes] : run.files) EXPECT_EQ(bytes.size(), 44u + 20 * 50 * 4) << name;
    }
  }
}

TEST(ParallelExport, AFullDiskInOneWorkerStopsTheOthersAndIsReported) {
  // 16-bit mono, 100 bytes a cell. Region 5 spans 1000 cells (100 KB) and
  // passes the file-size limit of 64 KiB; every other region is 2 cells.
  const Bytes samples = noise(static_cast<size_t>(kCells * 100), 5);
  RegionList regions;
  for (int64_t k = 1; k <= 2000; ++k) {
    regions.startpunkte.push_back(k == 5 ? 100 : (k * 3) % 1990);
    regions.endpunkte.push_back(k == 5 ? 1100 : (k * 3) % 1990 + 2);
  }
  for (int threads : test::kThreadCounts) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    test::TempDir dir;
    const std::string session = dir.file("take.wav");
    const int code = test::runInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {
        64 * 1024, 64 * 1024
      };
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 77;
      test::ScopedThreadCount count(threads);
      SessionModel model = test::makeSession(16, 1, samples, session);
      ExportInputs inputs;
      inputs.lastCell = kCells;
      inputs.xTreshold = 0.001;
      RegionByteRange range;
      test::RecordingProgress progress;
      const ExportOutcome out = ExportCodeAllRegions(model, regions, inputs, range, progress);
      if (!out.failed || out.cancelled) return 1;
      if (out.message != "Sorry, could not write take_005.wav. 4 of 2000 regions written.") return 2;
      if (progress.statuses.back() != out.message || progress.cancelShown) return 3;
      if (model.schonexportiert) return 4;
      // Regions under way beside the failed one finish, but only those before
      // it take their places.
      if (out.written != 4) return 5;
      return 0;
    });
    if (code == 77) GTEST_SKIP() << "cannot limit the file size";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(test::noTempFiles(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("take_005.wav")));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(std::filesystem::exists(dir.file("take_00" + std::to_string(i) + ".wav")));
    EXPECT_EQ(test::listFolder(dir.path()).size(), 4u);
  }
}

}  // namespace
}  // namespace km
