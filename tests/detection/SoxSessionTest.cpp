// A session made by sox: tones of known lengths between silences, found at
// the default sliders exactly where they are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SessionFixtures.h"
#include "common/RecordingProgress.h"
#include "common/SoxSession.h"
#include "common/TempDir.h"
#include "detection/Detection.h"
#include "detection/OverviewBuild.h"
#include "detection/WaveformDrawing.h"

namespace {

using km::test::Piece;

// The data chunk of a PCM WAV file and its format, walked chunk by chunk.
bool readWav(const std::string& path, km::SessionModel& s) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WAV numbers are little-endian. Each byte is widened to unsigned before its shift, so a top
  // byte of 0x80 or more does not run into a sign bit.
  auto u32 = [&](size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
  };
  auto u16 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8; };
  if (f.size() < 12 || std::string(f.begin(), f.begin() + 4) != "RIFF") return false;
  int64_t bits = 0, channels = 0, rate = 0;
  // Chunks begin after the 12 bytes of RIFF id, size and form type. The condition asks for a whole
  // 8-byte chunk header, so stray bytes at the end finish the walk.
  for (size_t at = 12; at + 8 <= f.size();) {
    const std::string id(f.begin() + at, f.begin() + at + 4);
    const size_t size = u32(at + 4), body = at + 8;
    // A chunk that claims more bytes than the file holds ends the walk before its body is copied.
    if (body + size > f.size()) return false;
    if (id == "fmt ") {
      channels = u16(body + 2);
      rate = u32(body + 4);
      bits = u16(body + 14);
    } else if (id == "data") {
      // The format comes from the fmt chunk passed earlier. If data comes first, bits is still 0
      // and the result is false.
      s = km::test::makeSession(bits, channels, std::vector<uint8_t>(f.begin() + body, f.begin() + body + size), path,
                                rate);
      return bits != 0;
    }
    // Chunk bodies are padded to an even length: a size of 7 moves on by 8.
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

TEST(SoxSession, TonesBetweenSilencesAreFoundAtTheDefaults) {
  // 10 s: three tones, a 5 ms click (shorter than "Reduce noise" allows) and a
  // tone with a 5 ms hole (shorter than "Merge regions" keeps apart).
  const std::vector<Piece> pieces = {
      {1.0, 0}, {2.0, 0.5}, {1.0, 0},   {0.5, 0.5}, {1.5, 0},   {0.005, 0.5},
      {1.0, 0}, {1.0, 0.5}, {0.005, 0}, {1.0, 0.5}, {0.995, 0},
  };
  struct Format {
    int bits, channels;
  };
  for (const Format fmt : {Format{16, 1}, Format{24, 2}}) {
    km::test::TempDir dir;
    const std::string path = km::test::soxSession(dir.path(), "session.wav", pieces, 44100, fmt.bits, fmt.channels);
    ASSERT_FALSE(path.empty()) << "sox could not make the session";
    km::SessionModel s;
    ASSERT_TRUE(readWav(path, s));
    ASSERT_EQ(s.BitDepth, fmt.bits);
    ASSERT_EQ(s.Channels, fmt.channels);

    km::ZoomGeometry g;
    km::ZoomEinstellungen(g, false);
    km::OverviewBuffers b;
    km::RegionList regions;
    km::DetectionParameters params;
    int64_t selected = 0;
    km::test::RecordingProgress progress;
    // Called once before the overview is built and again after it. The regions checked below are
    // those left by the second call, which has the filled buffers to work on.
    km::StandardEinstellungen(g, params, regions, b, s, selected, false, false, "", 0);
    km::FuelleGrafikPuffer(g, s, b, progress);
    const km::StandardSettings shown =
        km::StandardEinstellungen(g, params, regions, b, s, selected, false, false, "a b c d", 4);

    // Tones (in seconds): 1 .. 3, 4 .. 4.5, 7.005 .. 9.01 (two tones and the hole).
    const double frames = static_cast<double>(s.bufferSize() / s.blockalign);
    // The pieces add up to 10.005 s, so a second is about 40704 / 10.005 = 4068 cells, and the
    // tolerance of 2 cells below is about half a millisecond.
    const double cellsPerSecond = 40704.0 * 44100.0 / frames;
    const std::vector<std::pair<double, double>> tones = {{1.0, 3.0}, {4.0, 4.5}, {7.005, 9.01}};
    // Fatal on purpose: the loop below reads entries 1 to 3 of both region lists.
    ASSERT_EQ(regions.count(), 3) << fmt.bits << "-bit";
    // Regions count from 1, with entry 0 of the lists unused, while tones counts from 0; hence k -
    // 1.
    for (int64_t k = 1; k <= 3; ++k) {
      EXPECT_NEAR(static_cast<double>(regions.startpunkte[k]), tones[k - 1].first * cellsPerSecond, 2.0) << k;
      EXPECT_NEAR(static_cast<double>(regions.endpunkte[k]), tones[k - 1].second * cellsPerSecond, 2.0) << k;
    }
    EXPECT_EQ(shown.count.caption, "Waveform Display / (3 Files)");
    EXPECT_EQ(shown.count.namesInUse, std::optional<bool>(false));  // 4 words for 3 regions
    // The peak is the largest magnitude of any sample.
    double peak = 0;
    const uint8_t* p = s.dataalsmemoryblock->data();
    for (int64_t at = 0; at + fmt.bits / 8 <= s.bufferSize(); at += fmt.bits / 8) {
      // The three bytes of a 24-bit sample go into the top of a 32-bit word, and the shift back by
      // 8 copies the sign down: FD FF FF becomes 0xFFFFFD00 and then -3.
      const int32_t v =
          fmt.bits == 16 ? int16_t(p[at] | p[at + 1] << 8)
                         : (int32_t(uint32_t(p[at]) << 8 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 24) >> 8);
      peak = std::max(peak, std::abs(double(v)));
    }
    EXPECT_EQ(s.LautestesSampleInSession, peak);
    // Rules out a silent session, for which the comparison above would hold with 0 on both sides.
    EXPECT_GT(peak, 0.4 * (fmt.bits == 16 ? 32768.0 : 8388608.0));
    EXPECT_EQ(progress.statuses.front(), km::kOverviewStatus);
    EXPECT_TRUE(km::ZeichneGrafik(g, b, regions, s, false, {}));
  }
}
