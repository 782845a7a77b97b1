// The mapping of a region's cells to its frame-aligned byte range and the
// start search that moves the start to the first loud sample.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "common/TempDir.h"
#include "export/RegionRange.h"
#include "export/RegionWriter.h"

namespace km {
namespace {

using test::Bytes;

// A session of `size` silent bytes (128 for 8 bit, 0 otherwise).
Bytes silence(int64_t bitDepth, int64_t size) { return Bytes(static_cast<size_t>(size), bitDepth == 8 ? 128 : 0); }

// Stores one raw sample at byte offset `at`, low byte first, so 16-bit 328 (0x0148) becomes 48 01.
// An 8-bit value is the stored unsigned byte itself, with 128 as silence. Nothing checks bounds:
// the caller must keep `at` plus the sample width within `b`.
void poke(Bytes& b, int64_t bitDepth, int64_t at, int32_t value) {
  if (bitDepth == 8) {
    b[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
    return;
  }
  // The shift carries the sign along, so -1 fills every byte with FF and a negative sample keeps
  // its two's complement form.
  for (int64_t i = 0; i < bitDepth / 8; ++i) b[static_cast<size_t>(at + i)] = static_cast<uint8_t>(value >> (8 * i));
}

// One search over a mono session: `start`, `limit` and `expected` are byte offsets and `threshold`
// is a percentage. When no sample qualifies, `expected` equals `start`, except where `start`
// itself lies beyond the buffer.
struct StartCase {
  const char* what;
  int64_t bitDepth;
  int64_t size;
  std::vector<std::pair<int64_t, int32_t>> samples;  // byte offset, raw stored value
  int64_t start, limit;
  double threshold;
  int64_t expected;
};

// At 50 % an 8-bit sample needs 64.25: byte 200 is 72 away from 128 and is found, byte 192 is only
// 64 away, so the search returns its start, 10.
TEST(StartSearch, FindsTheFirstSampleThatReachesTheThreshold) {
  // Pairs of rows sit just on either side of a limit. At 99.6 % the 8-bit bound is 127.986, which
  // only byte 0 reaches. The last row has 301 bytes: steps of 3 from 290 reach 299, whose third
  // byte would be at 301, one past the final index of 300.
  const std::vector<StartCase> cases = {
      // 8 bit: |byte - 128| against 1.285 x threshold; 50 % needs 64.25
      {"8-bit hit", 8, 100, {{30, 200}}, 10, 60, 50, 30},
      {"8-bit just below", 8, 100, {{30, 192}}, 10, 60, 50, 10},
      {"8-bit byte 0 has magnitude 128", 8, 100, {{20, 0}}, 0, 60, 99.6, 20},
      {"8-bit byte 255 has magnitude 127", 8, 100, {{20, 255}}, 0, 60, 99.6, 0},
      // 16 bit: 327.685 x threshold; 1 % needs 327.685
      {"16-bit 328 reaches 1 %", 16, 200, {{40, 328}}, 0, 100, 1, 40},
      {"16-bit 327 does not", 16, 200, {{40, 327}}, 0, 100, 1, 0},
      {"16-bit negative values count by magnitude", 16, 200, {{42, -328}}, 0, 100, 1, 42},
      {"16-bit first of two loud samples", 16, 200, {{60, 5000}, {44, 5000}}, 0, 100, 1, 44},
      {"16-bit a sample at the limit is examined", 16, 200, {{100, 5000}}, 0, 100, 1, 100},
      {"16-bit a sample after the limit is not", 16, 200, {{102, 5000}}, 0, 100, 1, 0},
      // 24 bit: 83886.085 x threshold
      {"24-bit 83887 reaches 1 %", 24, 300, {{30, 83887}}, 0, 150, 1, 30},
      {"24-bit 83886 does not", 24, 300, {{30, 83886}}, 0, 150, 1, 0},
      {"24-bit bytes 00 00 80 have magnitude 8388608", 24, 300, {{33, -8388608}}, 0, 150, 99.9, 33},
      {"24-bit bytes FF FF FF have magnitude 1", 24, 300, {{33, -1}}, 0, 150, 0.0000119, 33},
      // bounds
      {"a start beyond the buffer gives its size", 16, 200, {}, 300, 400, 1, 200},
      {"a limit not after the start gives the start", 16, 200, {{40, 5000}}, 40, 40, 1, 40},
      {"a limit beyond the buffer is cut to it", 16, 200, {{198, 5000}}, 100, 5000, 1, 198},
      {"no hit near the end gives the start", 16, 200, {}, 190, 5000, 1, 190},
      {"24-bit walk stops before a cut-off sample", 24, 301, {}, 290, 400, 1, 290},
  };
  // Each row starts from silence with only its listed samples set, so those samples alone decide
  // where the search stops.
  for (const auto& c : cases) {
    Bytes b = silence(c.bitDepth, c.size);
    for (auto [at, v] : c.samples) poke(b, c.bitDepth, at, v);
    SessionModel m = test::makeSession(c.bitDepth, 1, b);
    EXPECT_EQ(GetKorrektStartRegion(m, c.start, c.limit, c.threshold), c.expected) << c.what;
  }
}

TEST(StartSearch, OtherBitDepthsNeverQualify) {
  SessionModel m = test::makeSession(12, 1, Bytes(100, 0xFF));
  EXPECT_EQ(GetKorrektStartRegion(m, 10, 50, 0.001), 10);
  SessionModel none = test::makeSession(0, 1, Bytes(100, 0xFF));
  EXPECT_EQ(GetKorrektStartRegion(none, 10, 50, 0.001), 10);
}

// One mapping: a session of `size` bytes is divided evenly over `lastCell` cells, and `startCell`
// and `endCell` become the byte offsets `xstart` and `xend`.
struct MapCase {
  const char* what;
  int64_t bitDepth, channels, size, lastCell, startCell, endCell;
  std::vector<std::pair<int64_t, int32_t>> samples;
  int64_t xstart, xend;
};

// In the stereo rows cell 3 starts at 46.875, cut to 46 and rounded up to the 4-byte frame at 48,
// and cell 9 ends at 140.625, cut to 140. A hit at byte 50 is the second channel of frame 48, so
// the start moves on to 52. The region's end does not bound the search: with cells 3 to 3 the hit
// at 100 is still taken, and the start lands past the end at 48.
TEST(RegionMapping, MapsCellsToFrameAlignedBytes) {
  // 16-bit stereo, 1000 bytes, U = 64: 15.625 bytes per cell.
  const std::vector<MapCase> cases = {
      {"hit on the second channel moves to the next frame", 16, 2, 1000, 64, 3, 9, {{50, 5000}}, 52, 140},
      {"hit on the first channel keeps its frame", 16, 2, 1000, 64, 3, 9, {{56, 5000}}, 56, 140},
      {"no hit: the start rounded up to a frame", 16, 2, 1000, 64, 3, 9, {}, 48, 140},
      {"a hit beyond the search window is not taken", 16, 2, 1000, 64, 3, 9, {{116, 5000}}, 48, 140},
      {"a region ending at the last cell ends at the buffer's end", 16, 2, 1000, 64, 60, 64, {}, 940, 1000},
      {"a corrected start beyond the end gives an empty range", 16, 2, 1000, 64, 3, 3, {{100, 5000}}, 100, 48},
      {"a region in the last four cells searches to the buffer's end", 16, 2, 1000, 64, 62, 64, {}, 968, 1000},
      // 24-bit stereo (6-byte frames), 600 bytes, U = 10: 60 bytes per cell
      {"24-bit stereo second channel", 24, 2, 600, 10, 1, 2, {{63, 100000}}, 66, 120},
      // 8-bit mono, 1000 bytes, U = 300: 3.333 bytes per cell
      {"8-bit mono", 8, 1, 1000, 300, 10, 20, {{40, 255}}, 40, 66},
      // 24-bit mono, 999 bytes (333 frames), U = 7: the end is rounded up to 429
      {"24-bit mono end rounded up to a frame", 24, 1, 999, 7, 2, 3, {}, 285, 429},
  };
  for (const auto& c : cases) {
    Bytes b = silence(c.bitDepth, c.size);
    for (auto [at, v] : c.samples) poke(b, c.bitDepth, at, v);
    SessionModel m = test::makeSession(c.bitDepth, c.channels, b);
    // The threshold is fixed at 1 %, which every poked value exceeds, so a row's result depends on
    // position and not on loudness.
    RegionByteRange r = mapRegionToBytes(m, c.lastCell, c.startCell, c.endCell, 1.0);
    EXPECT_EQ(r.xstart, c.xstart) << c.what;
    EXPECT_EQ(r.xend, c.xend) << c.what;
  }
}

// Zero cells would leave nothing to divide the bytes by, and zero channels would leave no frame
// size; either must give an empty range. The second check passes a valid cell count, so only the
// missing channels can empty it.
TEST(RegionMapping, WithoutAnOverviewOrFormatTheRangeIsEmpty) {
  SessionModel m = test::makeSession(16, 2, Bytes(1000, 0));
  RegionByteRange r = mapRegionToBytes(m, 0, 3, 9, 1.0);
  EXPECT_TRUE(r.empty());
  m.Channels = 0;
  EXPECT_TRUE(mapRegionToBytes(m, 64, 3, 9, 1.0).empty());
}

// The frame is channels times bits / 8: 7 rounds up to 12 for 6-byte frames, and multiples,
// including 0, stay put. 1073741825 is 2^30 + 1, which neither a byte count turned into 32-bit
// bits nor a single-precision float could carry exactly. Zero channels give 0 instead of a
// division by zero.
TEST(RegionMapping, RoundsUpToWholeFrames) {
  EXPECT_EQ(roundUpToFrame(46, 2, 16), 48);
  EXPECT_EQ(roundUpToFrame(48, 2, 16), 48);
  EXPECT_EQ(roundUpToFrame(0, 2, 16), 0);
  EXPECT_EQ(roundUpToFrame(7, 2, 24), 12);
  EXPECT_EQ(roundUpToFrame(1073741825, 1, 8), 1073741825);
  EXPECT_EQ(roundUpToFrame(5, 0, 16), 0);
}

// The session is silent, so no hit shifts a start and each offset is simply four times its cell.
TEST(ExportRegion, WritesOnlyRangesLongerThanOneFrame) {
  test::TempDir dir;
  // 16-bit stereo, U = 250: exactly 4 bytes (one frame) per cell.
  SessionModel m = test::makeSession(16, 2, Bytes(1000, 0), dir.file("take.wav"));
  ExportInputs in;
  in.lastCell = 250;
  in.xTreshold = 1.0;
  RegionByteRange range;

  // Cells 10 to 11 span bytes 40 to 44, a single frame. The range is still reported through
  // `range`, but no file appears.
  WriteResult one = ExportRegion(m, in, range, 10, 11, 1, true);
  EXPECT_EQ(range.xstart, 40);
  EXPECT_EQ(range.xend, 44);
  EXPECT_FALSE(one.written());
  EXPECT_FALSE(std::filesystem::exists(dir.file("take_001.wav")));

  // One cell more makes 8 bytes, which is enough: the file is the 44-byte header plus those 8.
  WriteResult two = ExportRegion(m, in, range, 10, 12, 2, true);
  EXPECT_TRUE(two.written());
  EXPECT_EQ(two.path, dir.file("take_002.wav"));
  EXPECT_EQ(std::filesystem::file_size(dir.file("take_002.wav")), 44u + 8u);

  // With the last argument false only the mapping is done: `range` is refreshed to 80 and 160
  // although the region is long enough to write.
  WriteResult off = ExportRegion(m, in, range, 20, 40, 3, false);
  EXPECT_FALSE(off.written());
  EXPECT_EQ(range.xstart, 80);
  EXPECT_EQ(range.xend, 160);
  EXPECT_FALSE(std::filesystem::exists(dir.file("take_003.wav")));
}

}  // namespace
}  // namespace km
