// Region files as an independent reader sees them: exactly the session's
// bytes of the range, in a header that matches the session format; faded
// files follow the fade's gain tables.

#include <gtest/gtest.h>

#include <random>

#include "ExportFixtures.h"
#include "common/TempDir.h"
#include "export/RegionWriter.h"

namespace km {
namespace {

using test::Bytes;

// A fixed seed gives the same bytes on every run, so a mismatch can be reproduced.
Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(gen());
  return b;
}

// One source format; the test derives the stored sample width from `bits`, since the two differ
// for 20 bit.
struct Format {
  int bits;  // as declared by the source: 20 is held as 24
  int channels;
};

// Traced for 24-bit mono: the frame is 3 bytes, the region runs from byte 999 to 4002, and its
// 3003 bytes plus one pad byte and the header make a file of 3048.
TEST(RegionWriter, FilesHoldExactlyTheSessionsSamples) {
  const std::vector<Format> formats = {{8, 1}, {8, 2}, {16, 1}, {16, 2}, {20, 1}, {20, 2}, {24, 1}, {24, 2}};
  for (const Format& f : formats) {
    SCOPED_TRACE(std::to_string(f.bits) + " bit, " + std::to_string(f.channels) + " channel(s)");
    test::TempDir dir;
    // Frame size and byte rate follow the held width, while the header's bits field follows the
    // declared one: 20-bit mono has 3-byte frames and still says 20.
    const int held = f.bits == 20 ? 24 : f.bits;
    const int frame = f.channels * held / 8;
    Bytes bytes = randomBytes(static_cast<size_t>(frame) * 5000, static_cast<uint32_t>(f.bits * 10 + f.channels));
    SessionModel m = test::makeSession(held, f.channels, bytes, dir.file("take.wav"), 48000);
    // The session is built with the held depth of 24, so this flag alone marks the material as 20
    // bit.
    m.is20bitfile = f.bits == 20;
    ExportInputs in;

    // 1001 frames from frame 333: an odd byte count for 8 and 24 bit mono.
    const int64_t start = 333 * frame, end = (333 + 1001) * frame;
    WriteResult r = WriteWavRegion(m, in, start, end, 7);
    // These are assertions because everything below reads the file at `r.path`.
    ASSERT_TRUE(r.written()) << r.message;
    ASSERT_EQ(r.path, dir.file("take_007.wav"));

    const int64_t n = end - start;
    Bytes file = test::readAll(r.path);
    ASSERT_EQ(static_cast<int64_t>(file.size()), 44 + n + (n & 1));
    // The RIFF size covers the file after its first 8 bytes, pad byte included; the data size in
    // the next check leaves the pad byte out.
    EXPECT_EQ(test::get32(file, 4), static_cast<uint32_t>(file.size() - 8));
    EXPECT_EQ(test::get32(file, 40), static_cast<uint32_t>(n));
    EXPECT_EQ(test::get16(file, 34), f.bits);
    EXPECT_EQ(test::get16(file, 32), frame);
    EXPECT_EQ(test::get32(file, 28), static_cast<uint32_t>(frame * 48000));
    // After the write the model's own fields must agree with the block align and byte rate found
    // in the header.
    EXPECT_EQ(m.blockalign, frame);
    EXPECT_EQ(m.bytespersecond, frame * 48000);
    if (n & 1) {
      EXPECT_EQ(file.back(), 0);
    }

    // Reading through libsndfile checks the file without relying on the project's own header code.
    test::SndfileRead sf = test::readWithSndfile(r.path);
    ASSERT_TRUE(sf.ok) << sf_strerror(nullptr);
    EXPECT_EQ(sf.info.channels, f.channels);
    EXPECT_EQ(sf.info.samplerate, 48000);
    ASSERT_EQ(sf.info.frames, 1001);
    const int width = held / 8;
    // Mismatches are counted and reported once, as a single shifted byte could otherwise print a
    // message for nearly every sample. The samples are interleaved, so index `i` times `width`
    // finds the matching session bytes for any channel count.
    int mismatches = 0;
    for (size_t i = 0; i < sf.samples.size(); ++i)
      if (sf.samples[i] != test::leftAligned(bytes, static_cast<size_t>(start) + i * width, held)) ++mismatches;
    EXPECT_EQ(mismatches, 0);
  }
}

// The old file is far longer than the new one, so any remains of it would show in the size: 200
// data bytes plus 44 must leave exactly 244.
TEST(RegionWriter, ReplacesAnExistingFileCompletely) {
  test::TempDir dir;
  SessionModel m = test::makeSession(16, 1, randomBytes(2000, 1), dir.file("take.wav"));
  test::writeAll(dir.file("take_001.wav"), Bytes(100000, 0xEE));
  WriteResult r = WriteWavRegion(m, {}, 100, 300, 1);
  ASSERT_TRUE(r.written());
  EXPECT_EQ(std::filesystem::file_size(r.path), 244u);
  EXPECT_TRUE(test::noTempFiles(dir.path()));
}

// The session file is reached in two ways, by its own path and through a symbolic link, so
// comparing path texts alone would not be enough.
TEST(RegionWriter, NeverWritesTheSessionFile) {
  test::TempDir dir;
  const std::string session = dir.file("take.wav");
  const Bytes original = randomBytes(4000, 2);
  test::writeAll(session, original);
  SessionModel m = test::makeSession(16, 1, original, session);

  // Straight at the session path (the preview's save dialog could offer it).
  WriteResult direct = writeRegionFile(m, 0, 400, session, 16, {});
  // The refusal has to be a reported failure with a message, not merely a result that says nothing
  // was written.
  EXPECT_TRUE(direct.failed());
  EXPECT_NE(direct.message.find("session file"), std::string::npos);

  // Through a link that the region's name happens to be.
  std::filesystem::create_symlink(session, dir.file("take_001.wav"));
  WriteResult linked = WriteWavRegion(m, {}, 0, 400, 1);
  EXPECT_TRUE(linked.failed());
  // Checked after both attempts: the session's bytes are unchanged, and the link is still a link
  // rather than a region file put in its place.
  EXPECT_EQ(test::readAll(session), original);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("take_001.wav")));
  EXPECT_TRUE(test::noTempFiles(dir.path()));
}

// The spans are empty, reversed, two bytes past the 400-byte buffer, and negative at the start.
// None may leave a file behind, not even an empty one.
TEST(RegionWriter, EmptyOrOutOfRangeSpansWriteNothing) {
  test::TempDir dir;
  SessionModel m = test::makeSession(16, 1, Bytes(400, 0), dir.file("take.wav"));
  EXPECT_FALSE(writeRegionFile(m, 100, 100, dir.file("a.wav"), 16, {}).written());
  EXPECT_FALSE(writeRegionFile(m, 200, 100, dir.file("a.wav"), 16, {}).written());
  EXPECT_FALSE(writeRegionFile(m, 0, 402, dir.file("a.wav"), 16, {}).written());
  EXPECT_FALSE(writeRegionFile(m, -2, 100, dir.file("a.wav"), 16, {}).written());
  EXPECT_TRUE(test::listFolder(dir.path()).empty());
}

// The leading number is read, its fraction cut off and the result clamped to 0 .. `frames`, so
// "12abc" gives 12 and "250" of 100 gives 100. "1e300" is still a finite number and clamps to 100,
// while "1e400" overflows a double and counts as 0, as do "inf" and "nan". "0x10" stops at the x
// and gives 0.
TEST(FadeLengths, TextBecomesAClampedWholeNumber) {
  const std::vector<std::tuple<const char*, int64_t, int64_t>> cases = {
      {"15", 100, 15},    {" 15 ", 100, 15}, {"15.9", 100, 15},   {"+7", 100, 7},
      {"", 100, 0},       {"abc", 100, 0},   {"12abc", 100, 12},  {"-5", 100, 0},
      {"1e2", 1000, 100}, {"250", 100, 100}, {"1e300", 100, 100}, {"1e400", 100, 0},
      {"inf", 100, 0},    {"nan", 100, 0},   {"0x10", 100, 0},    {"15", 0, 0},
  };
  for (auto [text, frames, expected] : cases)
    EXPECT_EQ(fadeLengthFromText(text, frames), expected) << '"' << text << "\" of " << frames;
}

// A 16-bit mono session of constant samples.
SessionModel constantSession(const std::string& path, int64_t frames, int16_t value) {
  std::vector<int16_t> v(static_cast<size_t>(frames), value);
  return test::makeSession(16, 1, test::samples16(v), path);
}

// Every input sample is 10000, so an output sample shows its gain directly: 5625 means 0.5625.
TEST(RegionWriter, FadedFilesFollowTheGainTables) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
    bool squared;
    std::vector<double> head;  // gains of the first frames
    std::vector<double> tail;  // gains of the last frames
  };
  // A fade-in of 4 frames uses gains i/4 for frames 0 to 3 and reaches 1 at frame 4; the squared
  // form turns 0.25 into 0.0625. The fade-out mirrors this and ends on 0. An empty length means no
  // fade on that side.
  const std::vector<Case> cases = {
      {"linear 4/4", "4", "4", false, {0, 0.25, 0.5, 0.75, 1}, {1, 0.75, 0.5, 0.25, 0}},
      {"squared 4/4", "4", "4", true, {0, 0.0625, 0.25, 0.5625, 1}, {1, 0.5625, 0.25, 0.0625, 0}},
      {"fade-in only", "2", "", false, {0, 0.5, 1}, {1, 1, 1}},
      {"one frame silences one frame", "1", "1", false, {0, 1}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    SessionModel m = constantSession(dir.file("take.wav"), 100, 10000);
    ExportInputs in;
    in.fade = {true, c.in, c.out, c.squared};
    WriteResult r = WriteWavRegion(m, in, 0, 200, 1);
    ASSERT_TRUE(r.written());
    test::SndfileRead sf = test::readWithSndfile(r.path);
    ASSERT_TRUE(sf.ok);
    ASSERT_EQ(sf.samples.size(), 100u);
    // libsndfile delivers the 16-bit sample in the upper half of an int, hence the shift by 16.
    for (size_t i = 0; i < c.head.size(); ++i)
      EXPECT_EQ(sf.samples[i] >> 16, static_cast<int>(10000 * c.head[i])) << "frame " << i;
    // The tail is aligned to the end of the region: five gains cover frames 95 to 99.
    for (size_t i = 0; i < c.tail.size(); ++i)
      EXPECT_EQ(sf.samples[100 - c.tail.size() + i] >> 16, static_cast<int>(10000 * c.tail[i]))
          << "frame " << 100 - c.tail.size() + i;
  }
}

// Both fades cover all 10 frames, so every sample passes through two gains. Frame 5 goes from
// 10000 to 5000 on the way in and then, at 0.4, to 2000.
TEST(RegionWriter, AFadeLongerThanTheRegionCoversItWhole) {
  test::TempDir dir;
  SessionModel m = constantSession(dir.file("take.wav"), 10, 10000);
  ExportInputs in;
  in.fade = {true, "1000", "1000", false};  // both clamped to the region's 10 frames
  WriteResult r = WriteWavRegion(m, in, 0, 20, 1);
  ASSERT_TRUE(r.written());
  test::SndfileRead sf = test::readWithSndfile(r.path);
  ASSERT_TRUE(sf.ok);
  for (int i = 0; i < 10; ++i) {
    // gains i/10 rising, then (9 - i)/10 falling, each step truncated
    const double s = 1.0 / 10;
    // The gain is formed as (i + 1) * s - s and not as i * s, because the two can differ in the
    // last bits of a double and truncation may turn that into a different sample. The second step
    // must start from the truncated result of the first.
    int afterIn = static_cast<int16_t>(10000 * ((i + 1) * s - s));
    int afterOut = static_cast<int16_t>(afterIn * ((9 - i + 1) * s - s));
    EXPECT_EQ(sf.samples[static_cast<size_t>(i)] >> 16, afterOut) << "frame " << i;
  }
}

// Both lengths are filled in, so only the first flag keeps the fade from being applied. The bytes
// after the 44-byte header must equal the session's.
TEST(RegionWriter, FadeOffLeavesTheSamplesAsTheyAre) {
  test::TempDir dir;
  SessionModel m = constantSession(dir.file("take.wav"), 10, 10000);
  ExportInputs in;
  in.fade = {false, "5", "5", false};
  WriteResult r = WriteWavRegion(m, in, 0, 20, 1);
  ASSERT_TRUE(r.written());
  Bytes file = test::readAll(r.path);
  EXPECT_EQ(Bytes(file.begin() + 44, file.end()),
            Bytes(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + 20));
}

TEST(RegionWriter, RefusesARegionTooLargeForTheRiffSize) {
  test::TempDir dir;
  // An untouched buffer of fresh zero pages: nothing is read before the refusal.
  const int64_t n = int64_t(0xFFFFFFFF) - 36 + 1;  // RIFF size 2^32: one byte too many
  // The model is filled by hand so that it can take ownership of the huge buffer directly; depth,
  // channels, rate and path have to be set before the write.
  SessionModel m;
  try {
    m.setBuffer(std::make_unique<ByteBuffer>(n));
  } catch (const BufferAllocError&) {
    // Too little memory says nothing about the writer, so the test is skipped rather than failed.
    GTEST_SKIP() << "no room for a 4 GiB buffer";
  }
  // In 8-bit mono a frame is one byte. `n` is 4294967260, which is even and needs no pad byte, so
  // the RIFF size is exactly `n` + 36 = 2^32.
  m.BitDepth = 8;
  m.Channels = 1;
  m.xasamplingrate = 44100;
  m.longfilename = dir.file("big.wav");
  WriteResult r = WriteWavRegion(m, {}, 0, n, 1);
  EXPECT_TRUE(r.failed());
  EXPECT_NE(r.message.find("4 GiB"), std::string::npos);
  EXPECT_TRUE(test::listFolder(dir.path()).empty());
}

// The settings are changed in place: a model without a format leaves the tick alone, and a 16-bit
// stereo one clears it even though it holds no samples.
TEST(FadeOptions, FadeIsUntickedOnlyOnceAFormatIsKnown) {
  FadeSettings fade{true, "15", "", false};
  SessionModel none;
  EntscheideFadeOptionen(none, fade);
  EXPECT_TRUE(fade.fade);
  SessionModel stereo = test::makeSession(16, 2, {});
  EntscheideFadeOptionen(stereo, fade);
  EXPECT_FALSE(fade.fade);
}

}  // namespace
}  // namespace km
