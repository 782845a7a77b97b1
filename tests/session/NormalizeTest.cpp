// Normalising in memory, the headroom caption of "Normalize", and the level
// conversions.

#include <gtest/gtest.h>

#include <cmath>

#include "common/RecordingProgress.h"
#include "session/Levels.h"
#include "session/Normalize.h"
#include "session/SampleCodec.h"
#include "SampleBytes.h"

namespace km::test {
namespace {

// Checks the scaling of a session to its peak, the caption that shows the remaining headroom, and
// the decibel formulas beneath it. This helper stores the peak it is given instead of measuring
// one, so a case can pair samples with a peak that does not fit them and force clipping or a skip.
// NormalizeInMemory takes its gain from that field and changes the buffer in place;
// beschriftenormalizeknopf reads the same field along with the depth and convertiondone.
SessionModel session(int64_t bitDepth, const Bytes& bytes, double peak) {
  SessionModel m;
  m.setBuffer(std::make_unique<ByteBuffer>(int64_t(bytes.size())));
  if (!bytes.empty()) m.dataalsmemoryblock->store(0, bytes.data(), int64_t(bytes.size()));
  m.BitDepth = bitDepth;
  m.Channels = 1;
  m.LautestesSampleInSession = peak;
  return m;
}

TEST(NormalizeInMemory, ScalesToFullScaleMinusTwoTruncatingAndClipping) {
  struct Case {
    const char* name;
    int64_t bits;
    double peak;
    Bytes before, after;
  };
  // The gain is (full scale - 2) / peak, with full scale 32768, 128 or 8388608. For peak 16384 it
  // is 32766 / 16384 = 1.99988, so 100 becomes 199.98 and is cut to 199. With peak 11 the product
  // falls just under 32766 in floating point and is cut to 32765. 8-bit samples are scaled around
  // 128: byte 0 is -128 * 126 / 128.5 = -125.5, cut to -125 and stored as 3. Clipping is
  // symmetric, so -32768 ends at -32767.
  const Case cases[] = {
      {"16 bit, peak 16384", 16, 16384, le16s({16384, -16384, 100, 3, -3, 1, 0}),
       le16s({32766, -32766, 199, 5, -5, 1, 0})},
      {"16 bit, peak 11 falls one short", 16, 11, le16s({11, -11}), le16s({32765, -32765})},
      {"16 bit, a sample louder than the peak clips", 16, 16384, le16s({20000, -20000, -32768}),
       le16s({32767, -32767, -32767})},
      {"16 bit, gain below 1", 16, 32767, le16s({32767, 1, -1}), le16s({32766, 0, 0})},
      {"8 bit, a byte 0 makes the peak 128.5", 8, 128.5, {0, 255, 127, 128, 129}, {3, 252, 128, 128, 128}},
      {"8 bit, silence stays", 8, 0.5, {128, 128, 128}, {128, 128, 128}},
      {"24 bit, three bytes lowest first", 24, 4194304, le24s({4194304, -1, 0, -4194304}),
       le24s({8388606, -1, 0, -8388606})},
      {"24 bit, clipping never writes the most negative code", 24, 1000, le24s({-8388608, 8388607}),
       le24s({-8388607, 8388607})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionModel m = session(c.bits, c.before, c.peak);
    RecordingProgress p;
    EXPECT_TRUE(NormalizeInMemory(m, p));
    EXPECT_EQ(contents(m), c.after);
    EXPECT_TRUE(m.convertiondone);
    EXPECT_EQ(m.LautestesSampleInSession, c.peak);  // measured again by the caller
    EXPECT_EQ(m.dataalsmemoryblockpointer, m.dataalsmemoryblock->data());
    EXPECT_EQ(p.statuses, (std::vector<std::string>{"Normalizing...", ""}));
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.calls.back().what, "progress");
    EXPECT_EQ(p.calls.back().total, 0);
  }
}

TEST(NormalizeInMemory, SkippedWithoutABufferOrAPeak) {
  RecordingProgress p;
  SessionModel none;
  none.BitDepth = 16;
  none.LautestesSampleInSession = 100;
  EXPECT_FALSE(NormalizeInMemory(none, p));
  EXPECT_FALSE(none.convertiondone);

  // A peak of 0 (nothing measured, or digital silence) has no gain: nothing changes.
  SessionModel silent = session(16, le16s({0, 0, 5}), 0);
  EXPECT_FALSE(NormalizeInMemory(silent, p));
  EXPECT_EQ(contents(silent), le16s({0, 0, 5}));
  EXPECT_FALSE(silent.convertiondone);
  EXPECT_TRUE(p.calls.empty());
}

TEST(NormalizeInMemory, WholeSamplesOnlyAndProgressEvery700001) {
  // A trailing partial 16-bit sample is neither read nor written.
  Bytes odd = le16s({100});
  // Unlike the stereo and bit depth conversions, which drop a trailing partial element,
  // normalising keeps the buffer length and this byte.
  odd.push_back(0x42);
  SessionModel m = session(16, odd, 16384);
  RecordingProgress p;
  NormalizeInMemory(m, p);
  EXPECT_EQ(contents(m), (Bytes{199, 0, 0x42}));

  struct Case {
    int64_t samples;
    std::vector<std::pair<int64_t, int64_t>> reports;
  };
  // Index 700000 is the 700001st sample, so the shorter run ends before its first report. The
  // offsets are in bytes, 3 per sample.
  const Case cases[] = {
      {700000, {{0, 0}}},
      {700001, {{700001 * 3 - 1, 700000 * 3}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SessionModel big = session(24, Bytes(size_t(c.samples * 3), 1), 1000);
    RecordingProgress q;
    NormalizeInMemory(big, q);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const auto& call : q.calls)
      if (call.what == "progress") got.emplace_back(call.total, call.done);
    EXPECT_EQ(got, c.reports) << c.samples;
  }
}

TEST(HeadroomCaption, TextsAndEnabledStates) {
  struct Case {
    int64_t bits;
    double peak;
    bool converted;
    const char* caption;
    bool enabled;
  };
  // clang-format off
  const Case cases[] = {
      {16, 16384, false, "+6.02 dB", true},
      {16, 32505, false, "Normalized.", false},
      {16, 32505, true, "Normalized.", true},
      {16, 32504, false, "+.07 dB", true},
      {16, 32768, false, "Normalized.", false},  // headroom 0
      {16, 40000, true, "Normalized.", true},    // above full scale: below 0
      {8, 0.5, false, "+48.16 dB", true},        // silent 8-bit session
      {8, 126, true, "+.14 dB", true},           // an 8-bit session after normalising
      {24, 8388606, true, "Normalized.", true},
      {24, 838860.8, false, "+20.00 dB", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    SessionModel m;
    m.BitDepth = c.bits;
    m.LautestesSampleInSession = c.peak;
    m.convertiondone = c.converted;
    const auto caption = beschriftenormalizeknopf(m);
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(caption->caption, c.caption);
    EXPECT_EQ(caption->enabled, c.enabled);
  }
  SessionModel unmeasured;
  // The depth is known but no peak has been stored, so there is no headroom to compute and no
  // caption comes back.
  unmeasured.BitDepth = 16;
  EXPECT_FALSE(beschriftenormalizeknopf(unmeasured).has_value());  // the box keeps what it shows

  // Below 1 dB the text has no zero before the point, and two decimals are kept by rounding:
  // 12.345678 becomes 12.35.
  EXPECT_EQ(headroomCaption(0.5), "+.50 dB");
  EXPECT_EQ(headroomCaption(12.345678), "+12.35 dB");
  EXPECT_EQ(headroomCaption(0.07), "+.07 dB");
}

TEST(Levels, DecibelsAndRatios) {
  EXPECT_EQ(dBtoVerhaeltnis(0), 1.0);
  // These are amplitude ratios, so 20 dB is a factor of 10 and doubling gives about 6.02 dB, not
  // the 3.01 of a power ratio.
  EXPECT_NEAR(dBtoVerhaeltnis(-20), 0.1, 1e-15);
  EXPECT_NEAR(dBtoVerhaeltnis(-6), 0.501187, 1e-6);
  EXPECT_EQ(VerhaeltnisTodB(1), 0.0);
  EXPECT_NEAR(VerhaeltnisTodB(2), 6.0206, 1e-4);
  // The same peak as in the caption table, here showing how narrowly it stays above 0.07 dB.
  EXPECT_NEAR(VerhaeltnisTodB(32768.0 / 32504.0), 0.07026, 1e-5);
  // The two functions must undo each other on both sides of 0 dB; the tolerance covers the
  // rounding in the power and the logarithm.
  for (double db : {-60.0, -6.0, -0.5, 0.07, 3.0, 40.0}) EXPECT_NEAR(VerhaeltnisTodB(dBtoVerhaeltnis(db)), db, 1e-12);
}

}  // namespace
}  // namespace km::test
