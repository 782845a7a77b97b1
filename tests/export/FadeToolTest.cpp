// The fade tool on WAV files: gain tables, rounding per sample width, the
// limits that sampler loops set, and files it must refuse without a change.

#include <gtest/gtest.h>

#include <optional>

#include "ExportFixtures.h"
#include "common/TempDir.h"
#include "export/FadeTool.h"

namespace km {
namespace {

using test::Bytes;
using test::WavBuilder;

// Large enough that every gain below 1 used with it shows in the rounded sample: the last step of
// an 80-frame fade, 79/80, gives 987.
constexpr int16_t kLevel = 1000;

// 16-bit mono, `frames` frames of kLevel, with optional loops.
Bytes monoFile(int frames, const std::vector<std::pair<int32_t, int32_t>>* loops = nullptr) {
  // The RIFF header (12 bytes), the fmt chunk (24) and the data chunk's header (8) put the samples
  // at byte 44. The sampler chunk goes after the data, so loops do not move them.
  WavBuilder w;
  w.fmt(1, 16).data(test::samples16(std::vector<int16_t>(static_cast<size_t>(frames), kLevel)));
  if (loops) w.smpl(*loops);
  return w.finish();
}

// The data samples of a file built by monoFile (data payload at 44).
std::vector<int16_t> samplesOf(const Bytes& file, int frames) {
  return test::decode16(file, 44, static_cast<size_t>(frames));
}

// Frame indexes whose sample is no longer kLevel.
std::vector<int> fadedFrames(const std::vector<int16_t>& s) {
  // Faded frames are recognised by value alone, which works because these files hold kLevel in
  // every frame before the fade.
  std::vector<int> out;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != kLevel) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> range(int from, int to) {  // inclusive
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FadeTool, LinearAndSquaredGains) {
  for (bool squared : {false, true}) {
    test::TempDir dir;
    std::vector<int16_t> v(100, 10000);
    std::string file = dir.write("f.wav", WavBuilder().fmt(1, 16).data(test::samples16(v)).finish());
    // In a fade-in of n frames, frame i gets the gain i / n: with n = 4 these are 0, 0.25, 0.5 and
    // 0.75, and frame 4 is the first at full level. The squared curve takes the square of that, so
    // 0.75 gives 0.5625 and 10000 becomes 5625.
    ASSERT_TRUE(FadeTool(file, 4, 4, squared));
    auto s = test::decode16(test::readAll(file), 44, 100);
    const std::vector<int16_t> head =
        squared ? std::vector<int16_t>{0, 625, 2500, 5625, 10000} : std::vector<int16_t>{0, 2500, 5000, 7500, 10000};
    EXPECT_EQ(std::vector<int16_t>(s.begin(), s.begin() + 5), head) << (squared ? "squared" : "linear");
    // Read from the end backwards, the fade-out is the mirror image of the fade-in: the very last
    // frame is silent.
    EXPECT_EQ(std::vector<int16_t>(s.rbegin(), s.rbegin() + 5), head) << (squared ? "squared" : "linear");
  }
}

TEST(FadeTool, BothChannelsOfAFrameGetTheSameGain) {
  test::TempDir dir;
  std::string file =
      dir.write("s.wav", WavBuilder().fmt(2, 16).data(test::samples16({800, -800, 800, -800, 800, -800})).finish());
  // The gain follows the frame and not the sample: with a length of 2, frame 0 gets 0, frame 1
  // gets 0.5 for both its channels, and frame 2 is untouched.
  ASSERT_TRUE(FadeTool(file, 2, 0, false));
  EXPECT_EQ(test::decode16(test::readAll(file), 44, 6), (std::vector<int16_t>{0, 0, 400, -400, 800, -800}));
}

// A file of one sample width whose frame 1 gets gain 0.5 (fade-in of 2).
struct RoundCase {
  // The width in the fmt chunk and the stored size can differ: a 20-bit sample takes three bytes,
  // so the test takes the size from frame1.
  const char* what;
  int bits;
  Bytes frame1;    // the sample of frame 1 as stored
  Bytes expected;  // after the fade
};

TEST(FadeTool, RoundsPerSampleWidth) {
  // Half of -3 is -1.5, which tells the two roundings apart: toward zero gives -1 (FF FF), down
  // gives -2 (FE FF FF). In 8-bit files 128 is the zero line, so 125 stands for -3 and 127 for -1,
  // again toward zero.
  const std::vector<RoundCase> cases = {
      {"16-bit -3 truncates toward zero", 16, {0xFD, 0xFF}, {0xFF, 0xFF}},
      {"24-bit -3 rounds down", 24, {0xFD, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF}},
      {"24-bit 3 rounds down", 24, {0x03, 0x00, 0x00}, {0x01, 0x00, 0x00}},
      {"20-bit is handled as 24", 20, {0xFD, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF}},
      {"8-bit 125 becomes 127", 8, {125}, {127}},
      {"32-bit -3 truncates toward zero", 32, {0xFD, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    Bytes data = c.frame1;                                      // frame 0 (silenced by gain 0)
    data.insert(data.end(), c.frame1.begin(), c.frame1.end());  // frame 1
    data.insert(data.end(), c.frame1.begin(), c.frame1.end());  // frame 2 (untouched)
    std::string file = dir.write("r.wav", WavBuilder().fmt(1, c.bits).data(data).finish());
    ASSERT_TRUE(FadeTool(file, 2, 0, false)) << c.what;
    Bytes out = test::readAll(file);
    const size_t w = c.frame1.size();
    // Samples of 8 bits are unsigned with silence at 128; the wider ones are signed, with silence
    // at 0.
    const Bytes silent = c.bits == 8 ? Bytes{128} : Bytes(w, 0);
    EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 44 + w), silent) << c.what;
    EXPECT_EQ(Bytes(out.begin() + 44 + w, out.begin() + 44 + 2 * w), c.expected) << c.what;
    EXPECT_EQ(Bytes(out.begin() + 44 + 2 * w, out.begin() + 44 + 3 * w), c.frame1) << c.what;
  }
}

TEST(FadeTool, LengthsAndLoopPointsDecideWhichFramesFade) {
  using Loops = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* what;
    // No value means a file without a sampler chunk, while an empty list means a sampler chunk
    // that holds no loops.
    std::optional<Loops> loops;
    int64_t in, out;
    std::vector<int> faded;
  };
  // A fade-in longer than the loop start is cut to one frame less than the start: 20 with a start
  // of 10 becomes 9, frames 0 to 8, while exactly 10 is kept. The fade-out works alike from the
  // other end: with 100 frames and a loop end of 50, a length of 50 is kept, but 80 is cut to 49,
  // frames 51 to 99. With several loops the largest end counts, and a start of 0 gives way to a
  // later start above 0.
  const std::vector<Case> cases = {
      {"plain", std::nullopt, 20, 10, join(range(0, 19), range(90, 99))},
      {"zero and negative lengths fade nothing", std::nullopt, 0, -5, {}},
      {"lengths above the frame count fade everything", std::nullopt, 500, 0, range(0, 99)},
      {"fade-in stops before a loop start of 10", Loops{{10, 50}}, 20, 0, range(0, 8)},
      {"a fade-in that ends at the loop start", Loops{{10, 50}}, 10, 0, range(0, 9)},
      {"fade-out begins after a loop end of 50", Loops{{10, 50}}, 0, 80, range(51, 99)},
      {"a fade-out of exactly the frames after the loop", Loops{{10, 50}}, 0, 50, range(50, 99)},
      {"a loop start of 0 forbids the fade-in", Loops{{0, 50}}, 20, 0, {}},
      {"a loop end of 0 forbids the fade-out", Loops{{10, 0}}, 0, 20, {}},
      {"a sampler chunk without loops limits nothing", Loops{}, 5, 5, join(range(0, 4), range(95, 99))},
      {"starts 0 then 30: the earliest start is 30", Loops{{0, 60}, {30, 60}}, 40, 0, range(0, 28)},
      {"ends 20, 60, 40: the latest end is 60", Loops{{1, 20}, {1, 60}, {1, 40}}, 0, 80, range(61, 99)},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    std::string file = dir.write("l.wav", c.loops ? monoFile(100, &*c.loops) : monoFile(100));
    const Bytes before = test::readAll(file);
    ASSERT_TRUE(FadeTool(file, c.in, c.out, false)) << c.what;
    Bytes after = test::readAll(file);
    EXPECT_EQ(fadedFrames(samplesOf(after, 100)), c.faded) << c.what;
    EXPECT_EQ(after.size(), before.size()) << c.what;
    // The 100 samples of two bytes end at byte 244; from there on the sampler chunk must be
    // unchanged.
    EXPECT_TRUE(std::equal(after.begin() + 244, after.end(), before.begin() + 244))
        << c.what << ": chunks after the data";
  }
}

TEST(FadeTool, OverlappingFadesMultiply) {
  test::TempDir dir;
  std::string file = dir.write("o.wav", monoFile(4));
  // With four frames and two lengths of 4, both fades cover the whole file. Frame 1 gets 0.25 *
  // 0.5 and frame 2 gets 0.5 * 0.25, so each ends at 125.
  ASSERT_TRUE(FadeTool(file, 4, 4, false));
  // in: 0, .25, .5, .75 -> 0, 250, 500, 750; out: .75, .5, .25, 0
  EXPECT_EQ(samplesOf(test::readAll(file), 4), (std::vector<int16_t>{0, 125, 125, 0}));
}

TEST(FadeTool, TwentyBitFilesCountThreeBytesPerSample) {
  test::TempDir dir;
  // 20-bit stereo, 4 frames of 3-byte samples of value 0x010000 (65536).
  Bytes data;
  // Eight samples of three bytes are four stereo frames of 6 bytes, at bytes 44 to 67.
  for (int i = 0; i < 8; ++i) data.insert(data.end(), {0x00, 0x00, 0x01});
  std::string file = dir.write("t.wav", WavBuilder().fmt(2, 20).data(data).finish());
  ASSERT_TRUE(FadeTool(file, 0, 2, false));
  Bytes out = test::readAll(file);
  // the last frame (bytes 62..67) is silenced, the one before halved
  EXPECT_EQ(Bytes(out.begin() + 56, out.end()), (Bytes{0x00, 0x80, 0x00, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 56), Bytes(data.begin(), data.begin() + 12));
}

TEST(FadeTool, FindsChunksByNormalisedIdsAndStepsOverOthers) {
  test::TempDir dir;
  Bytes file = WavBuilder("riff", "wave")
                   .fmt(1, 16, 1, 44100, "FMT ")
                   .chunk("LIST", Bytes(7, 'x'), -1, 0xEE)  // odd size, pad byte
                   .chunk("DATA", test::samples16(std::vector<int16_t>(10, kLevel)))
                   .smpl({{5, 8}}, -1, "SMPL")
                   .finish();
  std::string path = dir.write("c.wav", file);
  // Both lengths exceed what the loop from 5 to 8 allows: the fade-in is cut to 4 frames, 0 to 3,
  // and the fade-out to the single frame 9. The result therefore also shows that the "SMPL" chunk
  // was found.
  ASSERT_TRUE(FadeTool(path, 10, 10, false));
  // The samples begin after the RIFF header (12), the fmt chunk (24), the LIST chunk with its
  // header and pad byte (8 + 7 + 1) and the data header (8), at byte 60.
  auto s = test::decode16(test::readAll(path), 12 + 24 + 16 + 8, 10);
  EXPECT_EQ(fadedFrames(s), (std::vector<int>{0, 1, 2, 3, 9}));
}

TEST(FadeTool, OddFormatsAreAcceptedOrRefusedUnchanged) {
  struct Case {
    const char* what;
    Bytes file;
    // Says just whether the tool accepts the file. Its bytes must stay the same in every row, also
    // for the 12-bit file, where the tool returns true.
    bool result;
  };
  const Bytes data = test::samples16(std::vector<int16_t>(50, kLevel));
  const std::vector<Case> cases = {
      {"12-bit: accepted, left alone", WavBuilder().fmt(1, 12).data(data).finish(), true},
      {"float tag 3: refused", WavBuilder().fmt(1, 32, 3).data(data).finish(), false},
      {"no data chunk", WavBuilder().fmt(1, 16).finish(), false},
      {"no fmt chunk", WavBuilder().data(data).finish(), false},
      {"zero channels", WavBuilder().fmt(0, 16).data(data).finish(), false},
      {"empty data", WavBuilder().fmt(1, 16).data({}).finish(), false},
      {"not RIFF", WavBuilder("RIFX").fmt(1, 16).data(data).finish(), false},
      {"not WAVE", WavBuilder("RIFF", "AVI ").fmt(1, 16).data(data).finish(), false},
      // hostile files
      {"negative chunk size", WavBuilder().fmt(1, 16).chunk("junk", {}, 0x80000000).data(data).finish(), false},
      {"a fmt chunk shorter than its fields", WavBuilder().chunk("fmt ", Bytes(8, 1)).data(data).finish(), false},
      {"loop count beyond the sampler chunk", WavBuilder().fmt(1, 16).data(data).smpl({{1, 2}}, 1000000).finish(),
       false},
      {"sampler chunk cut off", WavBuilder().fmt(1, 16).data(data).chunk("smpl", Bytes(20, 0)).finish(), false},
      {"sampler chunk larger than the file",
       WavBuilder().fmt(1, 16).data(data).chunk("smpl", Bytes(36, 0), 5000).finish(), false},
      {"fmt size larger than the file", WavBuilder().chunk("fmt ", Bytes(16, 1), 1 << 30).finish(), false},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    std::string path = dir.write("x.wav", c.file);
    EXPECT_EQ(FadeTool(path, 10, 10, false), c.result) << c.what;
    EXPECT_EQ(test::readAll(path), c.file) << c.what;
    EXPECT_TRUE(test::noTempFiles(dir.path())) << c.what;
  }
}

TEST(FadeTool, ADataChunkLongerThanTheFileIsFadedWhereItHasData) {
  test::TempDir dir;
  // declares 1000 bytes, holds 21: ten whole frames and a stray byte
  Bytes data = test::samples16(std::vector<int16_t>(10, kLevel));
  data.push_back(0x55);
  Bytes file = WavBuilder().fmt(1, 16).chunk("data", data, 1000).finish();
  file.pop_back();  // no pad byte after the odd payload: the file ends with the stray byte
  std::string path = dir.write("d.wav", file);
  // The fade-out is placed by the ten frames present and not by the 500 declared: frame 8 gets
  // half the level and frame 9 is silent.
  ASSERT_TRUE(FadeTool(path, 2, 2, false));
  Bytes out = test::readAll(path);
  ASSERT_EQ(out.size(), file.size());
  EXPECT_EQ(test::decode16(out, 44, 10),
            (std::vector<int16_t>{0, 500, kLevel, kLevel, kLevel, kLevel, kLevel, kLevel, 500, 0}));
  // The stray byte is no whole sample, so it is neither faded nor dropped.
  EXPECT_EQ(out.back(), 0x55);
}

TEST(FadeTool, RefusesPathsItMustNotTouch) {
  test::TempDir dir;
  const Bytes good = monoFile(20);
  EXPECT_FALSE(FadeTool("", 5, 5, false));
  EXPECT_FALSE(FadeTool(dir.path(), 5, 5, false));
  EXPECT_FALSE(FadeTool(dir.file("missing.wav"), 5, 5, false));

  std::string locked = dir.write("locked.wav", good);
  std::filesystem::permissions(locked, std::filesystem::perms(0444));
  EXPECT_FALSE(FadeTool(locked, 5, 5, false));
  EXPECT_EQ(test::readAll(locked), good);

  std::string session = dir.write("session.wav", good);
  // The last argument names the open session, which the tool must leave alone even if the file
  // could be faded.
  EXPECT_FALSE(FadeTool(session, 5, 5, false, session));
  std::filesystem::create_symlink(session, dir.file("link.wav"));
  // The link has another path than the session, so comparing the two names as text would not catch
  // it.
  EXPECT_FALSE(FadeTool(dir.file("link.wav"), 5, 5, false, session));
  EXPECT_EQ(test::readAll(session), good);
}

TEST(FadeTool, KeepsTheFilesPermissionsAndFollowsLinks) {
  test::TempDir dir;
  std::string file = dir.write("p.wav", monoFile(20));
  std::filesystem::permissions(file, std::filesystem::perms(0640));
  std::filesystem::create_symlink(file, dir.file("link.wav"));
  // The fade goes to the file behind the link. The link must still be one afterwards and the file
  // must keep its mode 0640, so the result may not simply be put in the link's place.
  ASSERT_TRUE(FadeTool(dir.file("link.wav"), 5, 0, false));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.wav")));
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(fadedFrames(samplesOf(test::readAll(file), 20)), range(0, 4));
}

}  // namespace
}  // namespace km
