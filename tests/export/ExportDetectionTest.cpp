// From a session file to region files: the overview and the region detection
// with their defaults, then "Write regions", on a session that sox made with
// five tones, so the number of files and where they begin are known.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "detection/Detection.h"
#include "detection/OverviewBuild.h"
#include "detection/ZoomGeometry.h"
#include "export/ExportLoop.h"
#include "platform/FileStream.h"
#include "export/RiffChunks.h"

namespace km {
namespace {

using test::Bytes;

TEST(ExportAfterDetection, WritesOneFilePerToneFromItsFirstSample) {
  test::TempDir dir;
  const std::string path = dir.file("tones.wav");
  // Five 0.2 s tones, each after 0.3 s of silence, 16-bit mono 44.1 kHz.
  if (test::runProgram({"sox", "-D",   "-n",  "-r",  "44100", "-b",  "16",  "-c", "1",      path, "synth",
                        "0.2", "sine", "440", "vol", "0.5",   "pad", "0.3", "0",  "repeat", "4"}) != 0)
    GTEST_SKIP() << "sox is not available";
  FileStream f;
  ASSERT_TRUE(f.openRead(path));
  const int64_t data = GetDATAHeaderPosition(f);
  ASSERT_GT(data, 0);
  const Bytes file = test::readAll(path);
  const Bytes samples(file.begin() + data, file.end());
  ASSERT_EQ(samples.size(), 110250u * 2);
  SessionModel session = test::makeSession(16, 1, samples, path);

  ZoomGeometry geometry;
  ZoomEinstellungen(geometry, false);
  DetectionParameters params;
  RegionList regions;
  OverviewBuffers buffers;
  int64_t selected = 0;
  test::RecordingProgress progress;
  StandardEinstellungen(geometry, params, regions, buffers, session, selected, false, false, "", 0);
  FuelleGrafikPuffer(geometry, session, buffers, progress);
  StandardEinstellungen(geometry, params, regions, buffers, session, selected, false, false, "", 0);
  ASSERT_EQ(regions.count(), 5);

  ExportInputs inputs;
  inputs.lastCell = buffers.lastCell();
  inputs.xTreshold = params.xTreshold;
  RegionByteRange range;
  test::RecordingProgress exportProgress;
  ExportOutcome out = ExportCodeAllRegions(session, regions, inputs, range, exportProgress);
  EXPECT_EQ(out.message, "OK!");
  EXPECT_EQ(test::listFolder(dir.path()),
            (std::vector<std::string>{"tones.wav", "tones_001.wav", "tones_002.wav", "tones_003.wav", "tones_004.wav",
                                      "tones_005.wav"}));
  const double needed = 327.685 * params.xTreshold;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE("region " + std::to_string(k));
    test::SndfileRead sf = test::readWithSndfile(dir.file("tones_00" + std::to_string(k) + ".wav"));
    ASSERT_TRUE(sf.ok);
    // The first sample at the threshold after the silence before tone k.
    int64_t onset = 22050 * (k - 1) + 6000;
    while (onset < 110250 && std::abs(static_cast<int16_t>(test::get16(samples, 2 * onset))) < needed) ++onset;
    // The file begins where the detection's coarser overview first saw the
    // tone, at most a millisecond later, and holds the session's samples from there.
    int64_t begin = onset;
    auto sessionAt = [&](int64_t frame) { return test::leftAligned(samples, static_cast<size_t>(2 * frame), 16); };
    while (begin < onset + 44 && !(sessionAt(begin) == sf.samples[0] && sessionAt(begin + 1) == sf.samples[1] &&
                                   sessionAt(begin + 2) == sf.samples[2]))
      ++begin;
    ASSERT_LT(begin, onset + 44);
    ASSERT_LE(begin + sf.info.frames, 110250);
    int mismatches = 0;
    for (size_t i = 0; i < sf.samples.size(); ++i)
      if (sf.samples[i] != sessionAt(begin + static_cast<int64_t>(i))) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(sf.info.frames, 8000);  // the whole tone of 8820 frames, less its quiet first samples
  }
}

}  // namespace
}  // namespace km
