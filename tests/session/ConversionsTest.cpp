// Stereo to mono and 24 to 16 bit: the rounding rules, the shrunk buffer and
// the format fields, the progress cadence, and the cases that do nothing.

#include <gtest/gtest.h>

#include "common/RecordingProgress.h"
#include "session/Conversions.h"
#include "session/SampleCodec.h"
#include "SampleBytes.h"

namespace km::test {
namespace {

// Runs the two conversions on small hand-made sessions and compares the bytes, the format fields
// and the recorded progress calls. This helper builds a session in the state a load would leave:
// the buffer first, then depth, channels and rate, and after them the frame sizes. Both
// conversions work on the model in place, so a second one starts from the depth, channel count and
// buffer the first has left. RecordingProgress keeps the calls in order, which lets the tests
// check the cadence, the closing reset and, where nothing applies, complete silence.
SessionModel session(int64_t bitDepth, int64_t channels, const Bytes& bytes, int64_t rate = 44100) {
  SessionModel m;
  m.setBuffer(std::make_unique<ByteBuffer>(int64_t(bytes.size())));
  if (!bytes.empty()) m.dataalsmemoryblock->store(0, bytes.data(), int64_t(bytes.size()));
  m.BitDepth = bitDepth;
  m.Channels = channels;
  m.xasamplingrate = rate;
  m.recomputeFrameSizes();
  // A marker, not a measured peak: stereotomono must leave it at 999, convert24to16bit must set it
  // to 0.
  m.LautestesSampleInSession = 999;
  return m;
}

TEST(StereoToMono, MeansTruncateTowardZeroAnd8BitFloors) {
  struct Case {
    int64_t bits;
    Bytes stereo, mono;
  };
  // Signed means drop the fraction: (-3 + 0) / 2 = -1.5 becomes -1, where a shift would give -2.
  // 8-bit samples are averaged as unsigned codes, so (127 + 128) / 2 = 127, which rounds down,
  // away from silence at 128. The pairs at the limits need a sum wider than the sample: -32768 +
  // -32768 is -65536.
  const Case cases[] = {
      {16, le16s({-1, 0}), le16s({0})},
      {16, le16s({-3, 0}), le16s({-1})},
      {16, le16s({3, 0}), le16s({1})},
      {16, le16s({32767, -32768}), le16s({0})},
      {16, le16s({-32768, -32768}), le16s({-32768})},
      {16, le16s({32767, 32767}), le16s({32767})},
      {8, {0, 255}, {127}},
      {8, {127, 128}, {127}},  // one step below silence and silence: one step below
      {8, {129, 130}, {129}},
      {8, {255, 255}, {255}},
      {24, le24s({-1, -2}), {0xFF, 0xFF, 0xFF}},
      {24, le24s({8388607, -8388608}), {0, 0, 0}},
      {24, le24s({1, 2}), {1, 0, 0}},
      {24, le24s({-8388608, -8388608}), {0, 0, 0x80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stereo));
    SessionModel m = session(c.bits, 2, c.stereo);
    RecordingProgress p;
    stereotomono(m, p);
    EXPECT_EQ(contents(m), c.mono);
  }
}

TEST(StereoToMono, ShrinksTheBufferAndSetsTheFormat) {
  Bytes stereo(4000);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = uint8_t(i);
  SessionModel m = session(16, 2, stereo, 48000);
  RecordingProgress p;
  stereotomono(m, p);
  EXPECT_EQ(m.bufferSize(), 2000);
  // The raw pointer is kept next to the buffer that owns the memory, so it has to match the
  // buffer's data after the shrink.
  EXPECT_EQ(m.dataalsmemoryblockpointer, m.dataalsmemoryblock->data());
  EXPECT_EQ(m.Channels, 1);
  EXPECT_EQ(m.BitDepth, 16);
  EXPECT_EQ(m.blockalign, 2);
  EXPECT_EQ(m.bytespersecond, 2 * 48000);
  EXPECT_TRUE(m.convertiondone);
  EXPECT_EQ(m.LautestesSampleInSession, 999);  // unchanged
  EXPECT_EQ(p.statuses, (std::vector<std::string>{"Converting stereo to mono...", ""}));
  ASSERT_EQ(p.calls.back().what, "progress");
  EXPECT_EQ(p.calls.back().total, 0);
  // Every frame mixed, in order.
  for (int f = 0; f < 1000; ++f) {
    const int l = loadI16(stereo.data() + 4 * f), r = loadI16(stereo.data() + 4 * f + 2);
    ASSERT_EQ(loadI16(m.dataalsmemoryblock->data() + 2 * f), (l + r) / 2) << f;
  }
}

TEST(TwentyFourTo16, DividesBy256TowardZero) {
  // Lowest byte first these are -1, -255, -256, -257, 255, 256, 8388607 and -8388608. Division
  // gives 0, 0, -1, -1, 0, 1, 32767 and -32768; an arithmetic shift would turn -1 into -1 and -257
  // into -2.
  const Bytes in = {0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF,
                    0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
  const Bytes out = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80};
  SessionModel m = session(24, 2, in, 44100);
  m.is20bitfile = true;
  RecordingProgress p;
  convert24to16bit(m, p);
  EXPECT_EQ(contents(m), out);
  EXPECT_EQ(m.BitDepth, 16);
  EXPECT_EQ(m.Channels, 2);
  EXPECT_EQ(m.blockalign, 4);
  EXPECT_EQ(m.bytespersecond, 4 * 44100);
  // A peak measured on the 24-bit scale means nothing for 16-bit samples, so it is cleared.
  EXPECT_EQ(m.LautestesSampleInSession, 0);
  EXPECT_TRUE(m.convertiondone);
  EXPECT_TRUE(m.is20bitfile);
  EXPECT_EQ(p.statuses, (std::vector<std::string>{"Converting 24 to 16 bit...", ""}));
}

TEST(Conversions, StereoTwentyFourBitBothWays) {
  // 600 bytes are 100 frames of 6 bytes. Mixing leaves 100 samples of 3 bytes, and the reduction
  // then leaves 100 of 2 bytes.
  SessionModel m = session(24, 2, Bytes(600, 0x11), 44100);
  RecordingProgress p;
  stereotomono(m, p);
  EXPECT_EQ(m.bufferSize(), 300);
  convert24to16bit(m, p);
  EXPECT_EQ(m.bufferSize(), 200);
  EXPECT_EQ(m.Channels, 1);
  EXPECT_EQ(m.BitDepth, 16);
  EXPECT_EQ(m.blockalign, 2);
  EXPECT_EQ(m.bytespersecond, 2 * 44100);
  EXPECT_EQ(m.LautestesSampleInSession, 0);

  SessionModel only16 = session(24, 2, Bytes(600, 0x11), 44100);
  convert24to16bit(only16, p);
  EXPECT_EQ(only16.bufferSize(), 400);
  EXPECT_EQ(only16.blockalign, 4);
}

TEST(Conversions, TrailingPartialElementsAreDropped) {
  // 16-bit stereo: 2 frames and 3 bytes more; 24-bit: 2 samples and 2 bytes more.
  Bytes stereo = le16s({10, 20, -10, -20});
  // Three bytes hold a whole left sample but only half of the right one, so they make no frame.
  for (uint8_t extra : {0x55, 0x66, 0x77}) stereo.push_back(extra);
  Bytes samples = le24s({256, -512});
  for (uint8_t extra : {0x55, 0x66}) samples.push_back(extra);
  SessionModel s = session(16, 2, stereo, 44100);
  RecordingProgress p;
  stereotomono(s, p);
  EXPECT_EQ(contents(s), le16s({15, -15}));

  SessionModel t = session(24, 1, samples, 44100);
  convert24to16bit(t, p);
  EXPECT_EQ(contents(t), le16s({1, -2}));
}

TEST(Conversions, DoNothingWhenTheyDoNotApply) {
  RecordingProgress p;
  SessionModel none;
  // Channels and depth are set so that both conversions would apply; the missing buffer alone must
  // stop them.
  none.Channels = 2;
  none.BitDepth = 24;
  stereotomono(none, p);
  convert24to16bit(none, p);
  EXPECT_FALSE(none.hasBuffer());

  SessionModel mono = session(24, 1, Bytes(30, 1));
  stereotomono(mono, p);
  SessionModel sixteen = session(16, 2, Bytes(40, 1));
  convert24to16bit(sixteen, p);
  EXPECT_EQ(mono.bufferSize(), 30);
  EXPECT_EQ(sixteen.bufferSize(), 40);
  EXPECT_FALSE(mono.convertiondone);
  EXPECT_FALSE(sixteen.convertiondone);
  // Not even a status text may appear when there is nothing to convert.
  EXPECT_TRUE(p.calls.empty());
}

TEST(Conversions, ProgressEvery700001Elements) {
  struct Case {
    bool toMono;
    int64_t elements;
    std::vector<std::pair<int64_t, int64_t>> reports;
  };
  const int64_t f = 4;  // 16-bit stereo frame; 3-byte samples for 24 to 16 bit
  // A report follows every 700001st element, so the first comes at index 700000 and the second at
  // 1400001; 700000 elements get just the closing reset. Both numbers count bytes of the source,
  // not of the smaller result, and the total is the source length minus 1.
  const Case cases[] = {
      {true, 700000, {{0, 0}}},
      {true, 700001, {{700001 * f - 1, 700000 * f}, {0, 0}}},
      {true, 1400002, {{1400002 * f - 1, 700000 * f}, {1400002 * f - 1, 1400001 * f}, {0, 0}}},
      {false, 700001, {{700001 * 3 - 1, 700000 * 3}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    SessionModel m =
        c.toMono ? session(16, 2, Bytes(size_t(c.elements * f), 0)) : session(24, 1, Bytes(size_t(c.elements * 3), 0));
    RecordingProgress p;
    if (c.toMono) stereotomono(m, p);
    else convert24to16bit(m, p);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const auto& call : p.calls)
      if (call.what == "progress") got.emplace_back(call.total, call.done);
    EXPECT_EQ(got, c.reports);
  }
}

}  // namespace
}  // namespace km::test
