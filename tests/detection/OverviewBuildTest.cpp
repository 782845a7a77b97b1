/*
 * Checks the overview build, which reduces a session's samples to one maximum and one minimum per
 * picture cell plus the session's peak. A slow frame-by-frame reference build serves as the
 * yardstick: both run on the same session, and cells, peak and progress reports must agree
 * exactly. Small hand-made sessions then pin down single cells, the peak of each bit depth, the
 * rhythm of the reports and what a cancel leaves behind. The span kernels, which find the lowest
 * and highest sample of a run, are compared with their plain versions separately. Random data
 * comes from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SessionFixtures.h"
#include "common/RecordingProgress.h"
#include "detection/OverviewBuild.h"
#include "detection/OverviewKernels.h"

using km::OverviewBuffers;
using km::SessionModel;
using km::ZoomGeometry;
using km::test::makeSession;
using km::test::put16;
using km::test::put24;
using km::test::RecordingProgress;

namespace {

// Normal geometry gives 40704 cells plus one closing cell, XXL eight times as many, 325632 plus
// one.
ZoomGeometry geometry(bool xxl = false) {
  ZoomGeometry g;
  km::ZoomEinstellungen(g, xxl);
  return g;
}

// The build as one frame visit after another, the way the rule reads: the
// fast build must give the same cells, peak and reports.
struct Reference {
  // Cells hold values scaled to picture height times vertical oversampling, while the peak stays
  // in unscaled sample units.
  std::vector<double> mx, mn;
  double peak = 0;
};
// Maps byte position h to cell h * q, keeps the extremes per cell, then spreads a frame over the
// cells it spans. It only reads the session, so the peak stored there by the fast build stays
// available for comparison. Progress may be null.
Reference referenceBuild(const ZoomGeometry& g, const SessionModel& s, km::Progress* progress) {
  Reference r;
  const int64_t u = static_cast<int64_t>(g.drawingpicture.width()) * g.widthOversampling;
  r.mx.assign(u + 1, 0.0);
  r.mn.assign(u + 1, 0.0);
  const uint8_t* p = s.dataalsmemoryblock->data();
  const int64_t size = s.dataalsmemoryblock->size();
  const int64_t fb = static_cast<int64_t>(static_cast<double>(s.BitDepth * s.Channels) * 0.125);
  const int64_t sb = static_cast<int64_t>(static_cast<double>(s.BitDepth) * 0.125);
  const double q = static_cast<double>(u) / static_cast<double>(size);
  const double height = g.drawingpicture.height(), go = g.GrafikOversampling;
  // The divisors lie at or half a step above the largest magnitude, so a scaled value never
  // exceeds the full height: the 8-bit extreme -128.5 / 128.5 gives exactly -1.
  const double d = s.BitDepth == 8 ? 128.5 : s.BitDepth == 16 ? 32768.5 : 8388608.5;
  int64_t i = 0, j = 0, counter = 0;
  // The bound includes size, so a session of whole frames gets one more visit than it has frames.
  // That last visit reads no sample but is counted and can trigger a report.
  for (int64_t h = 0; h <= size; h += fb) {
    // The cancel is tested before the report of the same visit. A cancel raised by a report
    // therefore takes effect one visit later, and the frame visited with the report is still read.
    if (progress && progress->abbrechengeklickt()) break;
    // The first report comes at visit 700001, the next at visit 1400002, because the counter
    // restarts from 0 after each one.
    if (++counter > 700000) {
      if (progress) progress->VerlaufDerArbeit(size, h);
      counter = 0;
    }
    for (int64_t ch = 0; ch < s.Channels; ++ch) {
      const int64_t at = h + ch * sb;
      // Skips samples cut off by the end of the data, channel by channel. With 24-bit stereo and 3
      // trailing bytes, the first channel is still read and the second is not.
      if (at + sb > size) continue;
      const int64_t k = static_cast<int64_t>(static_cast<double>(h) * q);
      int64_t l = static_cast<int64_t>(static_cast<double>(h + fb) * q);
      // A partial last frame can end beyond the last cell, and then it is not spread. With 5 bytes
      // of 24-bit stereo, q is 8140.8 and l would be 48844, above 40704, so l falls back to 0 and
      // only cell 0 is set.
      if (l > u) l = k;
      double v8 = 0;
      // The midpoint lies between bytes 128 and 129, so an 8-bit sample is never 0: 128 gives -0.5
      // and 129 gives 0.5.
      if (s.BitDepth == 8) v8 = p[at] - 128.5;
      const double sv = s.BitDepth == 8 ? v8 : s.BitDepth == 16 ? km::loadI16(p + at) : km::loadI24(p + at);
      const double v = (sv / d) * height * go;
      // A sample touches only the side of its sign, so a cell without negative samples keeps the
      // minimum 0, and one without positive samples the maximum 0.
      if (sv < 0) {
        if (-sv > r.peak) r.peak = -sv;
        if (v < r.mn[k]) r.mn[k] = v;
      } else {
        if (sv > r.peak) r.peak = sv;
        if (v > r.mx[k]) r.mx[k] = v;
      }
      i = k;
      j = l;
    }
    // When frames are sparser than cells, the cells between this frame's cell and the next one's
    // would stay empty, so they copy this frame's cell. It runs after the channel loop because the
    // copy needs the extremes of all channels.
    if (j - i >= 2) {
      for (int64_t n = i + 1; n <= j - 1 && n <= u; ++n) {
        r.mn[n] = r.mn[i];
        r.mx[n] = r.mx[i];
      }
    }
  }
  return r;
}

// Keeps the low byte of each draw; the generator is passed by reference so that successive calls
// continue the sequence.
std::vector<uint8_t> randomBytes(std::mt19937_64& rng, size_t n) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Random bytes shaped like sound: quiet stretches and loud ones, so cells differ.
std::vector<uint8_t> shapedBytes(std::mt19937_64& rng, size_t n) {
  std::vector<uint8_t> out = randomBytes(rng, n);
  for (size_t at = 0; at < n; at += 4096) {
    if (rng() % 2) {
      // Masking leaves bytes 0 to 7. A 16-bit sample made of them is at most 0x0707 = 1799, while
      // in 8-bit data they mean -128.5 to -121.5, so the masked blocks stand apart from the others
      // at each depth.
      for (size_t k = at; k < std::min(n, at + 4096); ++k) out[k] &= 0x07;
    }
  }
  return out;
}

// Expected cell value for a picture 252 rows high with 20 vertical steps per row. The tests
// compare doubles exactly, so the order of the operations has to match the build: divide first,
// then multiply by height and oversampling.
double scaled(double s, double d) { return (s / d) * 252.0 * 20.0; }

}  // namespace

// Offsets 0 to 4 shift the start address off alignment. Lengths run one by one up to 80, which
// covers many leftover sizes after whole blocks, and then in steps of 37 up to 265.
TEST(OverviewKernels, AgreeWithThePlainLoopsAtEveryLengthAndOffset) {
  std::mt19937_64 rng(7);
  const std::vector<uint8_t> bytes = randomBytes(rng, 3 * 4096 + 64);
  for (int64_t offset = 0; offset < 5; ++offset) {
    for (int64_t count = 1; count < 300; count += (count < 80 ? 1 : 37)) {
      const uint8_t* p = bytes.data() + offset;
      auto a = km::detail::spanU8(p, count), b = km::detail::spanU8Plain(p, count);
      ASSERT_EQ(a.lo, b.lo);
      ASSERT_EQ(a.hi, b.hi);
      a = km::detail::spanI16(p, count);
      b = km::detail::spanI16Plain(p, count);
      ASSERT_EQ(a.lo, b.lo);
      ASSERT_EQ(a.hi, b.hi);
      a = km::detail::spanI24(p, count);
      b = km::detail::spanI24Plain(p, count);
      ASSERT_EQ(a.lo, b.lo) << offset << " " << count;
      ASSERT_EQ(a.hi, b.hi) << offset << " " << count;
    }
  }
  // The extremes of each depth, alone in a long run of silence.
  std::vector<uint8_t> quiet(3 * 1000, 0);
  // Samples are little-endian, so the third byte carries the sign. It is reset before the positive
  // case, leaving 0x7FFFFF as the sole non-zero sample there.
  quiet[3 * 517 + 2] = 0x80;  // 24-bit -8388608
  EXPECT_EQ(km::detail::spanI24(quiet.data(), 1000).lo, -8388608);
  quiet[3 * 517 + 2] = 0x00;
  quiet[3 * 900] = 0xFF;
  quiet[3 * 900 + 1] = 0xFF;
  quiet[3 * 900 + 2] = 0x7F;
  EXPECT_EQ(km::detail::spanI24(quiet.data(), 1000).hi, 8388607);
  std::vector<uint8_t> q16(2 * 1000, 0);
  q16[2 * 333 + 1] = 0x80;
  EXPECT_EQ(km::detail::spanI16(q16.data(), 1000).lo, -32768);
}

// Exact equality is intended, for cells as well as for the peak: a different rounding of a cell
// index or a scaled value fails here. The fixed shapes cover the edge cases, and six random ones
// are added to them.
TEST(FuelleGrafikPuffer, MatchesTheFrameByFrameRuleOnRandomSessions) {
  std::mt19937_64 rng(42);
  struct Shape {
    int64_t bitDepth, channels;
    int64_t frames;
    int64_t extraBytes;
    bool xxl;
  };
  // clang-format off
  std::vector<Shape> shapes = {
      {16, 1, 40704, 0, false},   // one frame per cell
      {16, 2, 1000, 0, false},    // sparse frames: filled cells
      {24, 2, 12345, 3, false},   // a trailing partial frame with one whole sample
      {24, 1, 40705, 2, false},   // a trailing partial sample
      {8, 1, 1, 0, false},        // a single frame
      {8, 3, 99999, 2, true},
      {24, 2, 700000, 0, false},  // a report at the last visit
      {16, 2, 777777, 1, true},
      {24, 6, 50001, 0, true},
      {8, 1, 3000000, 0, false},
      {16, 1, 2, 1, false},
      {24, 2, 0, 5, false},       // only a partial frame
  };
  // clang-format on
  for (int round = 0; round < 6; ++round) {
    const int64_t depths[] = {8, 16, 24};
    // Values in a braced list are evaluated left to right, so the draws land in the same fields on
    // each run. Extra bytes may amount to whole frames: 3 of them in 8-bit mono are simply three
    // more frames.
    shapes.push_back({depths[rng() % 3], 1 + static_cast<int64_t>(rng() % 3), static_cast<int64_t>(rng() % 500000),
                      static_cast<int64_t>(rng() % 4), (rng() % 2) == 1});
  }
  for (const Shape& shape : shapes) {
    const int64_t fb = shape.bitDepth / 8 * shape.channels;
    SessionModel s = makeSession(shape.bitDepth, shape.channels,
                                 shapedBytes(rng, static_cast<size_t>(shape.frames * fb + shape.extraBytes)));
    ZoomGeometry g = geometry(shape.xxl);
    RecordingProgress fastProgress, refProgress;
    OverviewBuffers b;
    km::FuelleGrafikPuffer(g, s, b, fastProgress);
    const Reference r = referenceBuild(g, s, &refProgress);
    SCOPED_TRACE(testing::Message() << shape.bitDepth << "-bit " << shape.channels << " ch, " << shape.frames
                                    << " frames + " << shape.extraBytes << (shape.xxl ? " XXL" : ""));
    ASSERT_EQ(b.GrafikPufferMax.size(), r.mx.size());
    for (size_t c = 0; c < r.mx.size(); ++c) {
      ASSERT_EQ(b.GrafikPufferMax[c], r.mx[c]) << "max of cell " << c;
      ASSERT_EQ(b.GrafikPufferMin[c], r.mn[c]) << "min of cell " << c;
    }
    EXPECT_EQ(s.LautestesSampleInSession, r.peak);
    std::vector<std::pair<int64_t, int64_t>> fastReports, refReports;
    // The fast build also reports 0, 0 at its end to hide the progress display. The reference has
    // no such call, so it is filtered out before comparing.
    for (const auto& c : fastProgress.calls)
      if (c.what == "progress" && c.total > 0) fastReports.emplace_back(c.total, c.done);
    for (const auto& c : refProgress.calls) refReports.emplace_back(c.total, c.done);
    EXPECT_EQ(fastReports, refReports);
  }
}

TEST(FuelleGrafikPuffer, TinySessionsCellByCell) {
  {  // 16-bit mono, 40704 frames: q = 0.5 cells per byte, frame n in cell n.
    std::vector<uint8_t> bytes;
    // Two samples in three are negative or zero and the third follows a rising ramp, so
    // neighbouring cells differ in sign and a shift by one cell is noticed. A zero sample leaves
    // both sides at 0.
    for (int n = 0; n < 40704; ++n) put16(bytes, (n % 3 == 0) ? n % 30000 : -(n % 20000));
    SessionModel s = makeSession(16, 1, bytes);
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    ASSERT_EQ(b.lastCell(), 40704);
    for (int n = 0; n < 40704; ++n) {
      const int v = (n % 3 == 0) ? n % 30000 : -(n % 20000);
      ASSERT_EQ(b.GrafikPufferMax[n], v >= 0 ? scaled(v, 32768.5) : 0.0) << n;
      ASSERT_EQ(b.GrafikPufferMin[n], v < 0 ? scaled(v, 32768.5) : 0.0) << n;
    }
    EXPECT_EQ(b.GrafikPufferMax[40704], 0.0);
    EXPECT_EQ(b.GrafikPufferMin[40704], 0.0);
  }
  {  // A single 16-bit stereo frame fills cells 0 .. U-1; cell U stays 0.
    std::vector<uint8_t> bytes;
    put16(bytes, 1000);
    put16(bytes, -3000);
    // Here 4 bytes cover 40704 cells, so q is 10176. The frame starts in cell 0 and ends at cell
    // 40704, and the fill stops one cell before that end.
    SessionModel s = makeSession(16, 2, bytes);
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    for (int64_t c = 0; c < 40704; ++c) {
      ASSERT_EQ(b.GrafikPufferMax[c], scaled(1000, 32768.5)) << c;
      ASSERT_EQ(b.GrafikPufferMin[c], scaled(-3000, 32768.5)) << c;
    }
    EXPECT_EQ(b.GrafikPufferMax[40704], 0.0);
    EXPECT_EQ(b.GrafikPufferMin[40704], 0.0);
    EXPECT_EQ(s.LautestesSampleInSession, 3000.0);
  }
  {  // Silent 8-bit: byte 128 is -0.5, so every cell has a small minimum.
    SessionModel s = makeSession(8, 1, std::vector<uint8_t>(100000, 128));
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    const double expected = scaled(-0.5, 128.5);
    EXPECT_NEAR(expected, -19.61, 0.001);
    for (int64_t c = 0; c < 40704; ++c) {
      ASSERT_EQ(b.GrafikPufferMin[c], expected) << c;
      ASSERT_EQ(b.GrafikPufferMax[c], 0.0) << c;
    }
    EXPECT_EQ(b.GrafikPufferMin[40704], 0.0);
    EXPECT_EQ(s.LautestesSampleInSession, 0.5);
  }
  {  // Stereo: the louder channel decides each cell, either channel the peak.
    std::vector<uint8_t> bytes;
    for (int n = 0; n < 40704; ++n) {
      // Frame n falls in cell n, since q is 0.25 and a frame has 4 bytes. Cell 10 takes its
      // maximum from the first channel and its minimum from the second, and cell 30 takes 300 from
      // the second over 100 from the first.
      put16(bytes, n == 10 ? 20000 : 100);
      put16(bytes, n == 10 ? -50 : (n == 20 ? -32768 : 300));
    }
    SessionModel s = makeSession(16, 2, bytes);
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_EQ(b.GrafikPufferMax[10], scaled(20000, 32768.5));
    EXPECT_EQ(b.GrafikPufferMin[10], scaled(-50, 32768.5));
    EXPECT_EQ(b.GrafikPufferMax[20], scaled(100, 32768.5));
    EXPECT_EQ(b.GrafikPufferMin[20], scaled(-32768, 32768.5));
    EXPECT_EQ(b.GrafikPufferMax[30], scaled(300, 32768.5));
    EXPECT_EQ(s.LautestesSampleInSession, 32768.0);
  }
}

// Each session holds a single sample, which lands in cell 0. The peak is its magnitude in sample
// units, while the cell holds the scaled value on the side of its sign and 0 on the other.
TEST(FuelleGrafikPuffer, PeakOfEachBitDepth) {
  struct Case {
    const char* name;
    int64_t bitDepth;
    std::vector<uint8_t> bytes;
    double peak;
    double mx, mn;
  };
  std::vector<uint8_t> b16neg, b16pos, b24neg, b24pos;
  put16(b16neg, -32768);
  put16(b16pos, 32767);
  b24neg = {0x00, 0x00, 0x80};
  b24pos = {0xFF, 0xFF, 0x7F};
  const Case cases[] = {
      {"8-bit byte 0", 8, {0}, 128.5, 0, scaled(-128.5, 128.5)},
      {"8-bit byte 255", 8, {255}, 126.5, scaled(126.5, 128.5), 0},
      {"8-bit byte 129", 8, {129}, 0.5, scaled(0.5, 128.5), 0},
      {"8-bit byte 128", 8, {128}, 0.5, 0, scaled(-0.5, 128.5)},
      {"16-bit -32768", 16, b16neg, 32768, 0, scaled(-32768, 32768.5)},
      {"16-bit 32767", 16, b16pos, 32767, scaled(32767, 32768.5), 0},
      {"24-bit 00 00 80", 24, b24neg, 8388608, 0, scaled(-8388608, 8388608.5)},
      {"24-bit FF FF 7F", 24, b24pos, 8388607, scaled(8388607, 8388608.5), 0},
  };
  for (const Case& c : cases) {
    SessionModel s = makeSession(c.bitDepth, 1, c.bytes);
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_EQ(s.LautestesSampleInSession, c.peak) << c.name;
    EXPECT_EQ(b.GrafikPufferMax[0], c.mx) << c.name;
    EXPECT_EQ(b.GrafikPufferMin[0], c.mn) << c.name;
  }
  EXPECT_NEAR(scaled(-32768, 32768.5), -5039.92, 0.01);
}

namespace {
// Presses Cancel while the status message lets the event loop run.
class CancelDuringStatus : public RecordingProgress {
 public:
  void StatusText(const std::string& text) override {
    RecordingProgress::StatusText(text);
    // Reacts to the opening message only; the empty text that clears the status at the end does
    // not match. The build has to clear an old cancel flag before it shows this message, or this
    // cancel would be lost.
    if (text == km::kOverviewStatus) cancelled = true;
  }
};
}  // namespace

TEST(FuelleGrafikPuffer, CancelBeforeTheFirstFrameLeavesEveryCellZero) {
  std::vector<uint8_t> bytes;
  for (int n = 0; n < 50000; ++n) put16(bytes, 20000);
  SessionModel s = makeSession(16, 1, bytes);
  // A leftover peak, to show that the build resets it even when no frame is read.
  s.LautestesSampleInSession = 123;
  ZoomGeometry g = geometry();
  OverviewBuffers b;
  CancelDuringStatus progress;
  km::FuelleGrafikPuffer(g, s, b, progress);
  ASSERT_EQ(b.lastCell(), 40704);
  for (size_t c = 0; c < b.GrafikPufferMax.size(); ++c) {
    ASSERT_EQ(b.GrafikPufferMax[c], 0.0);
    ASSERT_EQ(b.GrafikPufferMin[c], 0.0);
  }
  EXPECT_EQ(s.LautestesSampleInSession, 0.0);
  std::vector<std::string> order;
  for (const auto& c : progress.calls) order.push_back(c.what + ":" + c.text);
  EXPECT_EQ(order, (std::vector<std::string>{"cancel-on:", "status:Calculating Overview... Please wait...",
                                             "cancel-off:", "status:", "progress:"}));
}

// Reports carry byte positions, not frame numbers. For 24-bit stereo, visit 700001 stands at
// 700000 * 6 = 4200000 and visit 1400002 at 1400001 * 6 = 8400006, which is the size.
TEST(FuelleGrafikPuffer, ProgressCadence) {
  struct Case {
    int64_t bitDepth, channels, frames;
    std::vector<int64_t> reportedDone;
  };
  const Case cases[] = {
      {8, 1, 699999, {}},        // 700000 visits: never shown
      {8, 1, 700000, {700000}},  // 700001 visits: once, at H = Size (100 %)
      {16, 1, 700000, {1400000}},
      {24, 2, 1400001, {4200000, 8400006}},  // visits 700001 and 1400002 (the last, at H = Size)
  };
  for (const Case& c : cases) {
    const int64_t fb = c.bitDepth / 8 * c.channels;
    SessionModel s = makeSession(c.bitDepth, c.channels, std::vector<uint8_t>(c.frames * fb, 0));
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    RecordingProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    std::vector<int64_t> done;
    for (const auto& call : progress.calls) {
      if (call.what != "progress" || call.total == 0) continue;
      EXPECT_EQ(call.total, c.frames * fb);
      done.push_back(call.done);
    }
    EXPECT_EQ(done, c.reportedDone) << c.frames << " frames";
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back().what, "progress");  // hidden at the end with 0, 0
    EXPECT_EQ(progress.calls.back().total, 0);
  }
}

TEST(FuelleGrafikPuffer, CancelAtTheFirstReportKeepsWhatWasRead) {
  // Quiet for 700001 frames, then loud: the frame read with the report is the last one.
  std::vector<uint8_t> bytes;
  for (int n = 0; n < 1000000; ++n) put16(bytes, n < 700000 ? 100 : (n == 700000 ? 200 : 30000));
  SessionModel s = makeSession(16, 1, bytes);
  ZoomGeometry g = geometry();
  OverviewBuffers b;
  RecordingProgress progress;
  progress.cancelAfterProgress = 1;
  km::FuelleGrafikPuffer(g, s, b, progress);
  EXPECT_EQ(s.LautestesSampleInSession, 200.0);
  RecordingProgress refProgress;
  refProgress.cancelAfterProgress = 1;
  const Reference r = referenceBuild(g, s, &refProgress);
  EXPECT_EQ(b.GrafikPufferMax, r.mx);
  EXPECT_EQ(b.GrafikPufferMin, r.mn);
  // Frame 700000 starts at byte 1400000, and 1400000 * 0.020352 = 28492.8 puts it in cell 28492.
  // The next loud frames would fall in the same cell, so finding 200 there proves that reading
  // stopped right after the reported frame.
  const int64_t lastCellRead = static_cast<int64_t>(700000.0 * 2 * (40704.0 / 2000000.0));
  EXPECT_EQ(b.GrafikPufferMax[lastCellRead], scaled(200, 32768.5));
  EXPECT_EQ(b.GrafikPufferMax[lastCellRead + 1], 0.0);
}

TEST(FuelleGrafikPuffer, WithoutPictureOrBufferOnlyTheCancelFlagIsCleared) {
  OverviewBuffers b;
  // Recognisable contents that must survive both calls: without a picture or a buffer, the cells
  // are neither resized nor cleared.
  b.GrafikPufferMax = {1, 2, 3};
  b.GrafikPufferMin = {-1, -2, -3};
  {
    ZoomGeometry noPicture;
    SessionModel s = makeSession(16, 1, std::vector<uint8_t>(100, 7));
    s.LautestesSampleInSession = 5;
    RecordingProgress progress;
    progress.cancelled = true;
    km::FuelleGrafikPuffer(noPicture, s, b, progress);
    EXPECT_FALSE(progress.cancelled);
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(s.LautestesSampleInSession, 5.0);
  }
  {
    ZoomGeometry g = geometry();
    SessionModel noBuffer;
    // Depth and channels are valid, so the absent buffer alone has to stop the build.
    noBuffer.BitDepth = 16;
    noBuffer.Channels = 1;
    RecordingProgress progress;
    km::FuelleGrafikPuffer(g, noBuffer, b, progress);
    EXPECT_TRUE(progress.calls.empty());
  }
  EXPECT_EQ(b.GrafikPufferMax, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(b.GrafikPufferMin, (std::vector<double>{-1, -2, -3}));
}

TEST(FuelleGrafikPuffer, UnsupportedDepthEmptyBufferAndXXLGeometry) {
  {  // 12 bits: Cancel shown and hidden, no status, zero cells, peak 0, grey picture.
    SessionModel s = makeSession(12, 1, std::vector<uint8_t>(3000, 0x55));
    s.LautestesSampleInSession = 9;
    ZoomGeometry g = geometry();
    // Painted black first, so that the grey found afterwards must come from the build.
    g.drawingpicture.fill(Qt::black);
    OverviewBuffers b;
    RecordingProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_TRUE(progress.statuses == std::vector<std::string>{""});
    EXPECT_EQ(b.GrafikPufferMax, std::vector<double>(40705, 0.0));
    EXPECT_EQ(b.GrafikPufferMin, std::vector<double>(40705, 0.0));
    EXPECT_EQ(s.LautestesSampleInSession, 0.0);
    EXPECT_EQ(g.drawingpicture.pixel(100, 100), 0xFFC0C0C0u);
  }
  {  // 0 bytes: nothing read.
    SessionModel s = makeSession(24, 2, {});
    ZoomGeometry g = geometry();
    OverviewBuffers b;
    km::NullProgress progress;
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_EQ(b.GrafikPufferMax, std::vector<double>(40705, 0.0));
    EXPECT_EQ(s.LautestesSampleInSession, 0.0);
  }
  {  // A rebuild in the XXL geometry gives 325633 cells.
    // Two bytes of 1 form the sample 0x0101 = 257. There is one sample per XXL cell, and eight
    // share a cell in the normal geometry.
    SessionModel s = makeSession(16, 1, std::vector<uint8_t>(2 * 325632, 1));
    OverviewBuffers b;
    km::NullProgress progress;
    ZoomGeometry g = geometry(false);
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_EQ(b.lastCell(), 40704);
    // Reuses the same buffers after the geometry changed, so the build has to resize them itself.
    km::ZoomEinstellungen(g, true);
    km::FuelleGrafikPuffer(g, s, b, progress);
    EXPECT_EQ(b.lastCell(), 325632);
    EXPECT_EQ(b.GrafikPufferMax[325631], scaled(257, 32768.5));
    EXPECT_EQ(b.GrafikPufferMax[325632], 0.0);
  }
}
