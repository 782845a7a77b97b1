// The overview build with worker threads: for every session shape, with and
// without a Cancel, the cells, the peak and the exact sequence of progress
// calls equal those of one thread.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/RecordingProgress.h"
#include "common/SessionFixture.h"
#include "common/ThreadCount.h"
#include "detection/OverviewBuild.h"

namespace km {
namespace {

// What one build leaves behind, copied out of the session and the buffers before build() destroys
// them, so that runs with different thread counts can be compared afterwards.
struct Built {
  std::vector<double> max, min;
  double peak = 0;
  std::vector<std::string> calls;
  bool operator==(const Built&) const = default;
};

Built build(int threads, const SessionModel& source, bool xxl, int64_t cancelAt) {
  test::ScopedThreadCount count(threads);
  // Each run gets its own session with a copy of the source bytes, because the peak is read back
  // from the session after the build; a shared one would carry the peak of the previous run into
  // the next.
  SessionModel s = test::makeSession(
      source.BitDepth, source.Channels,
      std::vector<uint8_t>(source.dataalsmemoryblock->data(), source.dataalsmemoryblock->data() + source.bufferSize()));
  ZoomGeometry g;
  ZoomEinstellungen(g, xxl);
  OverviewBuffers b;
  test::RecordingProgress progress;
  progress.cancelAfterProgress = cancelAt;
  FuelleGrafikPuffer(g, s, b, progress);
  Built out{b.GrafikPufferMax, b.GrafikPufferMin, s.LautestesSampleInSession, {}};
  out.calls = progress.callTexts();
  return out;
}

// Noise with quiet and loud stretches, so that neighbouring cells differ.
std::vector<uint8_t> shaped(size_t n, uint64_t seed) {
  // A fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
  std::mt19937_64 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  // About half of the 5000-byte blocks keep only the low two bits of each byte; a 16-bit sample
  // inside one is then at most 0x0303, or 771. The std::min keeps a short last block inside the
  // vector.
  for (size_t at = 0; at < n; at += 5000)
    if (rng() % 2)
      for (size_t k = at; k < std::min(n, at + 5000); ++k) out[k] &= 0x03;
  return out;
}

TEST(ParallelOverview, SameCellsPeakAndReportsWithEveryThreadCount) {
  struct Shape {
    const char* name;
    int64_t bitDepth, channels, frames, extraBytes;
    bool xxl;
    int64_t cancelAt;  // press Cancel at this many progress reports (-1: never)
  };
  const Shape shapes[] = {
      {"16-bit stereo, several reports", 16, 2, 2500000, 0, false, -1},
      {"24-bit mono, a trailing partial sample", 24, 1, 1500001, 2, false, -1},
      {"24-bit stereo, XXL", 24, 2, 1600000, 3, true, -1},
      {"16-bit stereo, fewer frames than cells (XXL): filled cells", 16, 2, 300000, 0, true, -1},
      {"8-bit three channels, a trailing partial frame", 8, 3, 900000, 2, false, -1},
      {"16-bit mono, Cancel at the second report", 16, 1, 3000000, 1, false, 2},
      {"24-bit stereo, Cancel at the first report", 24, 2, 1500000, 0, true, 1},
  };
  uint64_t seed = 7;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Bytes per frame: 24-bit stereo gives 24 / 8 * 2 = 6, so 1600000 frames and 3 extra bytes
    // make 9600003 bytes, ending in half a frame.
    const int64_t fb = shape.bitDepth / 8 * shape.channels;
    const SessionModel source = test::makeSession(
        shape.bitDepth, shape.channels, shaped(static_cast<size_t>(shape.frames * fb + shape.extraBytes), seed++));
    const Built one = build(1, source, shape.xxl, shape.cancelAt);
    EXPECT_GT(one.peak, 0);
    for (int threads : test::kThreadCounts) {
      // The reference run above already is the one with one thread.
      if (threads == 1) continue;
      const Built many = build(threads, source, shape.xxl, shape.cancelAt);
      EXPECT_EQ(many.peak, one.peak) << threads << " threads";
      EXPECT_EQ(many.calls, one.calls) << threads << " threads";
      // Compared as one truth value, so a failure does not print the cells.
      EXPECT_TRUE(many.max == one.max && many.min == one.min) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace km
