// The AIFF path of the session reader: the chunk walk, COMM and SSND with
// their messages, the 80-bit sample rate, the conversion of the samples into
// WAV layout and its progress cadence.

#include <gtest/gtest.h>

#include <cmath>

#include "session/SessionFixtures.h"

namespace km::test {
namespace {

// Builds AIFF files in memory, reads them through the harness and compares what each read leaves
// behind. readBytes fills the fixture's model and recorded progress; the tests then inspect the
// returned result, the format fields, buffer() and reports(). Cases sit in tables run by a loop,
// and in the fixture tests SCOPED_TRACE names the failing row. Values left over from an earlier
// row could hide a missing write, so the edge-case test resets the model before each read.
// x80toDouble is checked on its own first, because the sample rates in the later tables depend on
// it.
const char* const kNoData = "Sorry, no WAV/AIFF data found or unsupported file";
// Expected for 25 and 32 bits. The row with 32 bits and no SSND gets this text too, so the width
// is judged ahead of the missing samples.
const char* const kTooWide = "Sorry, only 8/16/24 bit files are supported!";
// Expected for a width below 24 that is not one of the four, such as 12. A width of 0 ends in
// kNoData instead.
const char* const kBitDepths = "Sorry, only 8, 16, 20 and 24 Bit files are supported!";

using Rate = std::array<uint8_t, 10>;

TEST(X80toDouble, ExtendedValues) {
  struct Case {
    Rate bytes;
    double value;
  };
  // The bytes hold a sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa whose
  // integer bit is written out. Exponent 0x400E means 2^15, so 0xAC44 in the top 16 mantissa bits
  // reads as 44100 itself; one exponent lower, 0xAC45 gives 44101 / 2 = 22050.5. With all exponent
  // bits set the result is a huge finite number that keeps the sign, neither infinity nor NaN,
  // whatever the mantissa holds.
  const Case cases[] = {
      {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
      {{0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0}, 22050.5},
      {{0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, -44100.0},
      {{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 48000.0},
      {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
      {{0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0},  // exponent 0 with a mantissa: far below a double
      {{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 1.79769313486231e308},
      {{0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1}, -1.79769313486231e308},
  };
  for (const auto& c : cases) EXPECT_EQ(x80toDouble(c.bytes), c.value) << c.value;
  const double negativeZero = x80toDouble({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(negativeZero, 0.0);
  // -0.0 compares equal to 0.0, so the check above cannot tell whether the sign bit survived.
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(x80toDouble(extended(96000)), 96000.0);  // our fixtures' encoder agrees
}

// One file and what its read must leave in the model. A -1 in a format field means the reader did
// not write that field, because the loop presets all four to -1.
struct AiffCase {
  const char* name;
  Bytes file;
  SessionReadEnd end;
  const char* message;
  int64_t bitDepth, channels, rate, blockalign;
  // Compared for loaded files only; the 0 in rejected rows is not checked.
  int64_t bufferSize;
};

class AiffReader : public ReaderHarness {};

// The mantissa 0x80 followed by zeros is exactly 1.0, so the value is 2^(exponent - 16383): 0x3FFE
// gives 0.5, 0x401E gives 2^31, and 0xC00E, with the sign bit set, gives -32768.
Rate withExponent(uint16_t signAndExponent) {
  return {uint8_t(signAndExponent >> 8), uint8_t(signAndExponent), 0x80, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(AiffReader, EdgeCasesOfTheWalkAndTheChecks) {
  // Two 16-bit mono samples, which is why the rows built on it expect a buffer of 4 bytes.
  const Bytes four = {1, 2, 3, 4};
  const Bytes comm16 = commChunk(1, 16, 44100);
  const Bytes ssnd4 = ssndChunk(four);
  using E = SessionReadEnd;
  const Rate rate22050half = {0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0};
  // An SSND size counts the 8 bytes of offset and blockSize, so size 8 holds no samples and size 9
  // holds one byte. The FORM size 4 + 26 covers the form type and COMM (8 + 18), which leaves SSND
  // outside. blockalign rounds each sample up to whole bytes: 12 bits in stereo give 2 * 2 = 4, 25
  // bits in mono give 4. A rate that truncates below 1 or exceeds 2^31 - 1 leaves rate and
  // blockalign unwritten, although depth and channels are already stored.
  const AiffCase cases[] = {
      {"plain 16-bit mono", aiffFile({comm16, ssnd4}), E::Loaded, "", 16, 1, 44100, 2, 4},
      {"form and form type in small letters", aiffFile({comm16, ssnd4}, "form", "aiff"), E::Loaded, "", 16, 1, 44100, 2,
       4},
      {"AIFF-C", aiffFile({comm16, ssnd4}, "FORM", "AIFC"), E::Rejected, kNoData, -1, -1, -1, -1, 0},
      {"chunk ids in small letters",
       aiffFile({aiffChunk("comm", commBody(1, 0, 16, extended(44100))), aiffChunk("ssnd", Bytes(12, 0))}), E::Loaded,
       "", 16, 1, 44100, 2, 4},
      {"odd chunk and its pad byte first", aiffFile({aiffChunk("NAME", {'t', 'a', 'k', 'e', '1'}), comm16, ssnd4}),
       E::Loaded, "", 16, 1, 44100, 2, 4},
      {"SSND before COMM", aiffFile({ssnd4, comm16}), E::Loaded, "", 16, 1, 44100, 2, 4},
      {"the later COMM stands", aiffFile({commChunk(2, 8, 8000), comm16, ssnd4}), E::Loaded, "", 16, 1, 44100, 2, 4},
      {"the later SSND is loaded", aiffFile({comm16, ssndChunk(Bytes(8, 9)), ssnd4}), E::Loaded, "", 16, 1, 44100, 2,
       4},
      {"20-bit stereo 48000", aiffFile({commChunk(2, 20, 48000), ssndChunk(Bytes(12, 1))}), E::Loaded, "", 24, 2, 48000,
       6, 12},
      {"32 bits without SSND", aiffFile({commChunk(1, 32, 44100)}), E::Rejected, kTooWide, 32, 1, 44100, 4, 0},
      {"25 bits before a good SSND", aiffFile({commChunk(1, 25, 44100), ssnd4}), E::Rejected, kTooWide, 25, 1, 44100, 4,
       0},
      {"12 bits", aiffFile({commChunk(2, 12, 44100), ssnd4}), E::Rejected, kBitDepths, 12, 2, 44100, 4, 0},
      {"SSND size 8: no samples", aiffFile({comm16, ssndChunk({})}), E::Rejected, kNoData, 16, 1, 44100, 2, 0},
      {"SSND size 9: one byte", aiffFile({commChunk(1, 8, 44100), ssndChunk({0x7F})}), E::Loaded, "", 8, 1, 44100, 1,
       1},
      {"rate 22050.5 truncated", aiffFile({aiffChunk("COMM", commBody(1, 0, 16, rate22050half)), ssnd4}), E::Loaded, "",
       16, 1, 22050, 2, 4},
      {"rate 0", aiffFile({aiffChunk("COMM", commBody(1, 0, 16, Rate{})), ssnd4}), E::Rejected, kNoData, 16, 1, -1, -1,
       0},
      {"rate 0.5", aiffFile({aiffChunk("COMM", commBody(1, 0, 16, withExponent(0x3FFE))), ssnd4}), E::Rejected, kNoData,
       16, 1, -1, -1, 0},
      {"rate 2^31", aiffFile({aiffChunk("COMM", commBody(1, 0, 16, withExponent(0x401E))), ssnd4}), E::Rejected,
       kNoData, 16, 1, -1, -1, 0},
      {"negative rate", aiffFile({aiffChunk("COMM", commBody(1, 0, 16, withExponent(0xC00E))), ssnd4}), E::Rejected,
       kNoData, 16, 1, -1, -1, 0},
      {"rate with all exponent bits set",
       aiffFile({aiffChunk("COMM", commBody(1, 0, 16, withExponent(0x7FFF))), ssnd4}), E::Rejected, kNoData, 16, 1, -1,
       -1, 0},
      {"rate 2^31 - 1", aiffFile({commChunk(1, 8, 2147483647u), ssndChunk({1, 2})}), E::Loaded, "", 8, 1, 2147483647, 1,
       2},
      {"mono", aiffFile({commChunk(1, 24, 96000), ssndChunk(Bytes(6, 0))}), E::Loaded, "", 24, 1, 96000, 3, 6},
      {"six channels", aiffFile({commChunk(6, 16, 48000), ssndChunk(Bytes(24, 0))}), E::Loaded, "", 16, 6, 48000, 12,
       24},
      {"no SSND", aiffFile({comm16}), E::Rejected, kNoData, 16, 1, 44100, 2, 0},
      {"no COMM", aiffFile({ssnd4}), E::Rejected, kNoData, 0, 0, -1, -1, 0},
      {"zero channels", aiffFile({commChunk(0, 16, 44100), ssnd4}), E::Rejected, kNoData, 16, 0, 44100, 0, 0},
      {"zero bits", aiffFile({commChunk(1, 0, 44100), ssnd4}), E::Rejected, kNoData, 0, 1, 44100, 0, 0},
      {"SSND behind the end of the FORM chunk",
       concat({ByteWriter().tag("FORM").be32(4 + 26).tag("AIFF").take(), comm16, ssnd4}), E::Loaded, "", 16, 1, 44100,
       2, 4},
      {"SSND declared longer than the file", aiffFile({comm16, ssndChunk(four, 0, 8 + 1000)}), E::Loaded, "", 16, 1,
       44100, 2, 4},
      {"SSND header at the very end", aiffFile({comm16, ByteWriter().tag("SSND").be32(100).take()}), E::Rejected,
       kNoData, 16, 1, 44100, 2, 0},
      {"COMM cut off by the end", aiffFile({ssnd4, ByteWriter().tag("COMM").be32(18).be16(1).take()}), E::Rejected,
       kNoData, 0, 0, -1, -1, 0},
      {"negative chunk size ends the walk", aiffFile({comm16, aiffChunk("JUNK", {}, 0x80000000u), ssnd4}), E::Rejected,
       kNoData, 16, 1, 44100, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model = SessionModel();
    // The preset separates "written as 0" from "not written": without a COMM chunk, depth and
    // channels come back as 0 while rate and blockalign are still -1.
    model.BitDepth = model.Channels = model.xasamplingrate = model.blockalign = -1;
    const SessionReadResult r = readBytes(c.file, "take.aiff");
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.message, c.end == E::Rejected ? c.message : "");
    // After a successful load the last status is empty, which clears the loading text; after a
    // rejection the message is the last one and stays visible.
    EXPECT_EQ(progress.statuses.empty() ? "" : progress.statuses.back(), c.end == E::Rejected ? c.message : "");
    EXPECT_EQ(model.BitDepth, c.bitDepth);
    EXPECT_EQ(model.Channels, c.channels);
    EXPECT_EQ(model.xasamplingrate, c.rate);
    EXPECT_EQ(model.blockalign, c.blockalign);
    if (c.end == E::Loaded) {
      EXPECT_EQ(model.bufferSize(), c.bufferSize);
      EXPECT_EQ(model.bytespersecond, c.blockalign * c.rate);
    }
  }
}

TEST_F(AiffReader, SamplesBecomeWavLayout) {
  struct Case {
    const char* name;
    uint16_t channels, bits;
    Bytes file, wav;
  };
  // AIFF samples are signed with the highest byte first; WAV wants 8-bit samples unsigned around
  // 0x80 and wider ones lowest byte first. Flipping the top bit turns 0x80 (-128) into 0x00 and
  // 0x00 (silence) into 0x80.
  const Case cases[] = {
      {"8 bit: signed to unsigned", 1, 8, {0x00, 0x01, 0x7F, 0x80, 0xFF}, {0x80, 0x81, 0xFF, 0x00, 0x7F}},
      {"16 bit: bytes swapped", 1, 16, {0x12, 0x34, 0x80, 0x00}, {0x34, 0x12, 0x00, 0x80}},
      {"24 bit: bytes reversed", 1, 24, {0x12, 0x34, 0x56, 0x80, 0x00, 0x01}, {0x56, 0x34, 0x12, 0x01, 0x00, 0x80}},
      {"20 bit: reversed like 24", 1, 20, {0xAB, 0xCD, 0xE0}, {0xE0, 0xCD, 0xAB}},
      {"stereo 16 keeps its frames", 2, 16, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}},
      {"odd 16-bit length: the partial sample is left alone", 1, 16, {0x12, 0x34, 0x56}, {0x34, 0x12, 0x56}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(readBytes(simpleAiff(c.channels, 44100, c.bits, c.file), "take.aif").ok);
    EXPECT_EQ(buffer(), c.wav);
    // A 20-bit file is stored with a BitDepth of 24, so this flag is what tells it apart from a
    // real 24-bit one.
    EXPECT_EQ(model.is20bitfile, c.bits == 20);
  }

  // The offset field of SSND is not honoured: the bytes right behind blockSize are the samples.
  ASSERT_TRUE(readBytes(aiffFile({commChunk(1, 16, 44100), ssndChunk({0x00, 0x01, 0x00, 0x02}, 2)}), "o.aif").ok);
  // Skipping the offset of 2 would have lost the first sample and left {0x02, 0x00}.
  EXPECT_EQ(buffer(), (Bytes{0x01, 0x00, 0x02, 0x00}));

  // Long 24-bit runs go through the vector path; every sample must come out reversed.
  Bytes longRun(3 * 1000 + 2);
  // 37 is odd, so the pattern repeats only after 256 bytes. The three bytes of a sample differ,
  // and a missed reversal or a shift by one sample shows up.
  for (size_t i = 0; i < longRun.size(); ++i) longRun[i] = uint8_t(i * 37 + 11);
  ASSERT_TRUE(readBytes(simpleAiff(2, 48000, 24, longRun), "long.aif").ok);
  const Bytes got = buffer();
  ASSERT_EQ(got.size(), longRun.size());
  for (size_t s = 0; s < 1000; ++s) {
    ASSERT_EQ(got[3 * s], longRun[3 * s + 2]) << s;
    ASSERT_EQ(got[3 * s + 1], longRun[3 * s + 1]) << s;
    ASSERT_EQ(got[3 * s + 2], longRun[3 * s]) << s;
  }
  EXPECT_EQ(got[3000], longRun[3000]);  // the partial sample stays as the file has it
  EXPECT_EQ(got[3001], longRun[3001]);
}

TEST_F(AiffReader, ProgressAtSampleStartsThatAreMultiplesOfFiveMebibytes) {
  struct Case {
    uint16_t bits;
    size_t length;
    std::vector<std::pair<int64_t, int64_t>> reports;
    const char* status;
  };
  // The first number of a pair is the length minus 1, the second the byte offset of a sample
  // start. 24-bit samples start at multiples of 3, and 5242880 is not one, so the first common
  // offset after 0 is 3 * 5242880 = 15728640. A file of exactly that length has its last sample at
  // 15728637 and reports just 0. The closing {0, 0} resets the display; for a single byte it looks
  // the same as the first report.
  const Case cases[] = {
      {16, 5242882, {{5242881, 0}, {5242881, 5242880}, {0, 0}}, "Loading 16-Bit AIFF-File, please wait..."},
      {8, 5242881, {{5242880, 0}, {5242880, 5242880}, {0, 0}}, "Loading 8-Bit AIFF-File, please wait..."},
      {24, 15728640, {{15728639, 0}, {0, 0}}, "Loading 24-Bit AIFF-File, please wait..."},
      {24, 15728643, {{15728642, 0}, {15728642, 15728640}, {0, 0}}, "Loading 24-Bit AIFF-File, please wait..."},
      {8, 1, {{0, 0}, {0, 0}}, "Loading 8-Bit AIFF-File, please wait..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes samples(c.length);
    // A plain uint8_t(i) would repeat every 256 bytes and hide a piece stored at the wrong offset.
    // Mixing in i >> 9 stretches the period to 128 KiB.
    for (size_t i = 0; i < c.length; ++i) samples[i] = uint8_t(i ^ (i >> 9));
    ASSERT_TRUE(readBytes(simpleAiff(1, 44100, c.bits, samples), "p.aiff").ok);
    EXPECT_EQ(reports(), c.reports);
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{c.status, ""}));
    // Every byte of the buffer in WAV layout, across the pieces.
    const Bytes got = buffer();
    ASSERT_EQ(got.size(), c.length);
    const size_t w = c.bits / 8;
    // Gathered into one flag because an assertion per byte would be slow over 15 MiB; the outer
    // loop stops after the first sample that differs.
    bool same = true;
    for (size_t o = 0; o + w <= c.length && same; o += w)
      for (size_t k = 0; k < w; ++k)
        same = same && got[o + k] == (w == 1 ? uint8_t(samples[o] ^ 0x80) : samples[o + w - 1 - k]);
    EXPECT_TRUE(same);
  }
}

}  // namespace
}  // namespace km::test
