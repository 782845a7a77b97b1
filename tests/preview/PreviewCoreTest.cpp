// The preview's pictures are checked pixel by pixel on small fixtures whose
// rows follow from the drawing rules by hand; the texts and the WAV image
// byte by byte.

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "common/PixelRows.h"
#include "common/SessionFixture.h"
#include "preview/core/PreviewPictures.h"
#include "preview/core/PreviewTexts.h"

using km::OverviewBuffers;
using km::RegionList;

namespace {

constexpr QRgb kGrey = 0xFFC0C0C0u, kBlack = 0xFF000000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
               kFrameGrey = 0xFF808080u;

using km::test::rowsOf;

using km::test::countColour;

// The sunken frame: grey top row and left column, white bottom row and right column.
void expectFrame(const QImage& p) {
  // The grey edges are drawn last, so they hold the top-right and the
  // bottom-left corner too.
  for (int x = 0; x < p.width(); ++x) EXPECT_EQ(p.pixel(x, 0), kFrameGrey) << x;
  for (int x = 1; x < p.width(); ++x) EXPECT_EQ(p.pixel(x, p.height() - 1), kWhite) << x;
  for (int y = 1; y < p.height() - 1; ++y) {
    EXPECT_EQ(p.pixel(0, y), kFrameGrey) << y;
    EXPECT_EQ(p.pixel(p.width() - 1, y), kWhite) << y;
  }
}

// An overview of `cells` cells whose peaks are the given fractions of full
// scale, scaled as the overview build scales them (canvas height 252,
// oversampling 16), and one region over cells s .. e.
struct Overview {
  static constexpr int kG = 16, kHm = 252;
  OverviewBuffers b;
  RegionList r;
  explicit Overview(int64_t cells) {
    b.GrafikPufferMax.assign(size_t(cells + 1), 0.0);
    b.GrafikPufferMin.assign(size_t(cells + 1), 0.0);
  }
  void peaks(int64_t from, int64_t to, double pos, double neg) {
    for (int64_t i = from; i <= to; ++i) {
      b.GrafikPufferMax[size_t(i)] = pos * kG * kHm;
      b.GrafikPufferMin[size_t(i)] = neg * kG * kHm;
    }
  }
  void region(int64_t s, int64_t e) {
    r.startpunkte.push_back(s);
    r.endpunkte.push_back(e);
  }
  QImage draw(int w, int h, int64_t selected = 1) const { return km::regionPicture(w, h, b, r, selected, kG, kHm); }
};

}  // namespace

// ---- Region picture --------------------------------------------------------

TEST(RegionPicture, NothingSelectedIsGreyInTheFrame) {
  Overview o(2000);
  o.peaks(0, 2000, 0.5, -0.5);
  o.region(1000, 1400);
  for (int64_t selected : {0, -1, 2}) {  // none, and one past the regions
    const QImage p = o.draw(201, 150, selected);
    ASSERT_EQ(p.size(), QSize(201, 150));
    expectFrame(p);
    EXPECT_EQ(countColour(p, kBlack), 0) << selected;
    EXPECT_EQ(p.pixel(100, 75), kGrey);
  }
}

TEST(RegionPicture, RowsFollowThePeaks) {
  // 201 by 150, span 400: zero line row 75, full scale rows 0 .. 150.
  struct Case {
    const char* name;
    int height;
    double pos, neg;
    int top, bottom;  // rows of the line in an inner column
  } cases[] = {
      {"silence is one point on the zero line", 150, 0, 0, 75, 75},
      {"odd height: zero line row 76", 151, 0, 0, 76, 76},
      // 150 - trunc(75 + 37.5) = 38 and 150 - trunc(75 - 37.5) = 113, both ends drawn.
      {"half scale", 150, 0.5, -0.5, 38, 113},
      {"full scale reaches the frame", 150, 32767.0 / 32768.5, -32768.0 / 32768.5, 1, 148},
  };
  for (const Case& c : cases) {
    Overview o(2000);
    o.peaks(1000, 1400, c.pos, c.neg);
    o.region(1000, 1400);
    const QImage p = o.draw(201, c.height);
    const auto [top, bottom] = rowsOf(p, 100, kBlack);
    EXPECT_EQ(top, c.top) << c.name;
    EXPECT_EQ(bottom, c.bottom) << c.name;
    expectFrame(p);
  }
}

TEST(RegionPicture, CellsSpreadOverTheWidth) {
  // Span 400 over 201 columns: cell 1000 on column 0 (under the frame), cell
  // 1200 on column 100, cell 1399 on column 200 (under the frame), 1400 outside.
  Overview o(2000);
  o.region(1000, 1400);
  o.peaks(1200, 1200, 0.8, 0);  // one tall cell, the rest silent
  const QImage p = o.draw(201, 150);
  EXPECT_EQ(rowsOf(p, 100, kBlack).first, 150 - int(75 + 150 * 0.8 * 0.5));
  EXPECT_EQ(rowsOf(p, 101, kBlack), std::make_pair(75, 75));  // silent neighbours
  EXPECT_EQ(rowsOf(p, 99, kBlack), std::make_pair(75, 75));
}

TEST(RegionPicture, FewCellsFillTheColumnsBetweenThem) {
  // Span 2: cell 1000 covers columns 0 .. 100, cell 1001 columns 100 .. 201.
  Overview o(2000);
  o.region(1000, 1002);
  o.peaks(1000, 1000, 0.5, -0.5);
  o.peaks(1001, 1001, 0.2, -0.2);
  const QImage p = o.draw(201, 150);
  for (int x = 1; x < 100; ++x) ASSERT_EQ(rowsOf(p, x, kBlack).first, 38) << x;
  // Column 100 is shared: the second cell draws over the first.
  EXPECT_EQ(rowsOf(p, 100, kBlack).first, 38);
  for (int x = 101; x < 200; ++x) ASSERT_EQ(rowsOf(p, x, kBlack).first, 150 - int(75 + 150 * 0.2 * 0.5)) << x;
  expectFrame(p);
}

TEST(RegionPicture, SingleCellRegionDrawsNoLine) {
  Overview o(2000);
  o.peaks(0, 2000, 0.5, -0.5);
  o.region(700, 700);
  EXPECT_EQ(countColour(o.draw(201, 150), kBlack), 0);
}

TEST(RegionPicture, RegionPastTheOverviewDrawsWhatThereIs) {
  // Cells past the buffers (a region list older than the overview) are left out.
  Overview o(100);
  o.peaks(0, 100, 0.5, -0.5);
  o.region(50, 400);
  const QImage p = o.draw(201, 150);
  EXPECT_GT(countColour(p, kBlack), 0);
  EXPECT_EQ(rowsOf(p, 150, kBlack).first, -1);
}

// ---- Zoom start ------------------------------------------------------------

namespace {

// A mono session whose every frame is `value` (16-bit) or `byte` (8-bit).
km::SessionModel constantSession(int bits, int channels, const std::vector<int32_t>& frameValues, int64_t frames) {
  std::vector<uint8_t> bytes;
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const int32_t v = frameValues[size_t(c) % frameValues.size()];
      if (bits == 8) {
        bytes.push_back(uint8_t(v + 128));
        continue;
      }
      for (int k = 0; k < bits / 8; ++k) bytes.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    }
  return km::test::makeSession(bits, channels, bytes);
}

}  // namespace

TEST(ZoomStart, PointsOfKnownSamples) {
  struct Case {
    const char* name;
    int bits, channels;
    std::vector<int32_t> frame;
    int height;
    double gain;
    int y;
  } cases[] = {
      {"16-bit 16384", 16, 1, {16384}, 178, 2, 177},
      {"16-bit -16384", 16, 1, {-16384}, 178, 2, 0},
      {"16-bit 0 is the centre", 16, 1, {0}, 178, 2, 89},
      {"16-bit 8192", 16, 1, {8192}, 178, 2, 133},
      {"8-bit 127 runs off the picture", 8, 1, {127}, 178, 2, 264},
      {"8-bit -128 truncates toward zero", 8, 1, {-128}, 178, 2, -88},
      {"stereo 1 and 2 average to 1", 16, 2, {1, 2}, 178, 30, int(89 + (89 * (1 / 32768.5)) * 30)},
      {"stereo -1 and -2 average to -1", 16, 2, {-1, -2}, 178, 30, int(89 + (89 * (-1 / 32768.5)) * 30)},
      {"24-bit most negative", 24, 1, {-8388608}, 178, 2, int(89 + (89 * (-8388608 / 8388608.5)) * 2)},
      {"24-bit most positive", 24, 1, {8388607}, 178, 2, int(89 + (89 * (8388607 / 8388608.5)) * 2)},
      {"gain 30", 16, 1, {1000}, 178, 30, int(89 + (89 * (1000 / 32768.5)) * 30)},
  };
  for (const Case& c : cases) {
    const km::SessionModel s = constantSession(c.bits, c.channels, c.frame, 4000);
    const int64_t frame = c.bits / 8 * c.channels;
    const auto y = km::zoomStartPoints(s, 2000 * frame, c.height, c.gain);
    EXPECT_EQ(y[0], c.y) << c.name;
    EXPECT_EQ(y[1024], c.y) << c.name;
    EXPECT_EQ(y[2048], c.y) << c.name;
  }
}

TEST(ZoomStart, FramesOutsideTheBufferLieOnTheCentre) {
  // Region at byte 0: frames 0 .. 1023 lie before the buffer; near the end
  // the frames past it do too, and so does a frame cut off by the end.
  const km::SessionModel s = constantSession(16, 2, {8192, 8192}, 1500);
  const auto atStart = km::zoomStartPoints(s, 0, 178, 2);
  EXPECT_EQ(atStart[1023], 89);
  EXPECT_EQ(atStart[1024], 133);
  const auto atEnd = km::zoomStartPoints(s, 1000 * 4, 178, 2);
  EXPECT_EQ(atEnd[1024 + 499], 133);  // frame 1499, the last
  EXPECT_EQ(atEnd[1024 + 500], 89);
  // A start that is no frame boundary of a buffer of odd length.
  std::vector<uint8_t> odd(4001, 0x10);
  const km::SessionModel o = km::test::makeSession(16, 2, odd);
  const auto cut = km::zoomStartPoints(o, 3997, 178, 2);
  EXPECT_NE(cut[1024], 89);  // bytes 3997 .. 4000 are inside
  EXPECT_EQ(cut[1025], 89);  // 4001 .. 4004 are not
}

TEST(ZoomStart, PictureHasCentreLineMarkerAndWaveform) {
  // 230 by 178 at gain 2: frames before the start are silent (the centre
  // row 89), from the start on 8192 (row 133); the marker stands at x 115.
  std::vector<uint8_t> bytes(4000 * 2, 0);
  for (int64_t f = 2000; f < 4000; ++f) {
    bytes[size_t(2 * f)] = 0x00;
    bytes[size_t(2 * f + 1)] = 0x20;  // 8192
  }
  const km::SessionModel s = km::test::makeSession(16, 1, bytes);
  const QImage p = km::zoomStartPicture(230, 178, s, 1, 2000 * 2, 2);
  ASSERT_EQ(p.size(), QSize(230, 178));
  expectFrame(p);
  // Marker column, over the left half's line, under the right half's.
  for (int y = 1; y < 177; ++y) {
    if (y == 133) continue;
    ASSERT_EQ(p.pixel(115, y), kBlue) << y;
  }
  EXPECT_EQ(p.pixel(115, 133), kBlack);
  // The left half's waveform lies on the blue centre line, which it covers.
  for (int x = 10; x < 110; ++x) {
    ASSERT_EQ(p.pixel(x, 89), kBlack) << x;
    ASSERT_EQ(p.pixel(x, 88), kGrey) << x;
  }
  // The right half: the centre line stays blue, the waveform on row 133.
  for (int x = 120; x < 220; ++x) {
    ASSERT_EQ(p.pixel(x, 89), kBlue) << x;
    ASSERT_EQ(p.pixel(x, 133), kBlack) << x;
  }
}

TEST(ZoomStart, EmptyViews) {
  const km::SessionModel s = constantSession(16, 1, {8192}, 4000);
  km::SessionModel none;  // no buffer at all
  for (const QImage& p : {km::zoomStartPicture(230, 178, s, 0, 4000, 2), km::zoomStartPicture(230, 178, none, 3, 0, 2),
                          km::zoomStartPicture(300, 250, s, -1, 0, 30)}) {
    expectFrame(p);
    EXPECT_EQ(countColour(p, kBlack) + countColour(p, kBlue), 0);
    EXPECT_EQ(p.pixel(p.width() / 2, p.height() / 2), kGrey);
  }
  QImage cleared = km::zoomStartPicture(230, 178, s, 1, 4000, 2);
  km::clearZoomStartPicture(cleared);
  EXPECT_EQ(countColour(cleared, kGrey), 230 * 178);  // the frame goes too
  QImage null;
  km::clearZoomStartPicture(null);
  EXPECT_TRUE(null.isNull());
}

TEST(ZoomStart, GainBelowTwoCountsAsTwo) {
  EXPECT_EQ(km::zoomStartGain(1), 2.0);
  EXPECT_EQ(km::zoomStartGain(-5), 2.0);
  EXPECT_EQ(km::zoomStartGain(2), 2.0);
  EXPECT_EQ(km::zoomStartGain(30), 30.0);
}

// ---- Texts -----------------------------------------------------------------

TEST(PreviewTexts, SizeTextThresholds) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 Bytes"},        {2047, "2047 Bytes"},        {-4, "-4 Bytes"},         {2048, "2.00 kBytes"},
      {3000, "2.93 kBytes"}, {2097151, "2048.00 kBytes"}, {2097152, "2.00 MBytes"}, {1073741824, "1024.00 MBytes"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(km::sizeText(bytes).toStdString(), text) << bytes;
  EXPECT_EQ(km::positionText({1000, 5096}).toStdString(), "Start: 1000 Bytes\nEnd: 4.98 kBytes\nLength: 4.00 kBytes");
}

TEST(PreviewTexts, DisplayedRegionName) {
  struct Case {
    std::string file;
    int64_t n;
    bool names;
    std::string list;
    const char* shown;
  } cases[] = {
      {"take.wav", 7, false, "", "take_007.wav"},
      {"take.wav", 7, true, "a b c d e f b3", "take_007_b3.wav"},
      {"take.wav", 7, true, "a b c d e f  g", "take_007_.wav"},                    // word 7 is empty
      {"take.wav", 2, true, "a x/../../../evil", "take_002_x_.._.._.._evil.wav"},  // stays in the folder
      {"take.wav", 1, true, ".hidden b", "take_001__hidden.wav"},
      {"take.wav", 1000, false, "", "take_1000.wav"},
      {"take.aif", 7, false, "", "take_007.wav"},
      {"take.aiff", 7, false, "", "take._007.wav"},
      {"abc", 1, false, "", "_001.wav"},
      {"k\xC3\xA4se.wav", 2, false, "", "k\xC3\xA4se_002.wav"},  // characters, not bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(km::displayedRegionName(c.file, c.n, c.names, c.list).toStdString(), c.shown) << c.file;
}

// ---- Region WAV image ------------------------------------------------------

TEST(RegionWavImage, HeaderAndBytes) {
  struct Case {
    const char* name;
    int bits, channels;
    bool twentyBit;
    int64_t start, end;
    int blockAlign;
  } cases[] = {
      {"one 8-bit mono frame", 8, 1, false, 10, 11, 1},
      {"24-bit mono, odd length", 24, 1, false, 30, 30 + 3 * 7, 3},
      {"16-bit stereo", 16, 2, false, 400, 800, 4},
      {"20-bit source plays as 24", 24, 2, true, 60, 60 + 6 * 5, 6},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(1200);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    km::SessionModel s = km::test::makeSession(c.bits, c.channels, bytes, "/nonexistent/s.wav", 44100);
    s.is20bitfile = c.twentyBit;
    s.blockalign = s.bytespersecond = 0;
    const auto image = km::regionWavImage(s, {c.start, c.end});
    ASSERT_TRUE(image) << c.name;
    const int64_t length = c.end - c.start;
    ASSERT_EQ(image->size(), length + 44) << c.name;
    EXPECT_EQ(std::memcmp(image->data(), "RIFF", 4), 0);
    EXPECT_EQ(image->u32(4), uint32_t(length + 36)) << c.name;  // no pad byte
    EXPECT_EQ(std::memcmp(image->data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(image->u32(16), 16u);
    EXPECT_EQ(image->u16(20), 1);
    EXPECT_EQ(image->u16(22), c.channels);
    EXPECT_EQ(image->u32(24), 44100u);
    EXPECT_EQ(image->u32(28), uint32_t(44100 * c.blockAlign)) << c.name;
    EXPECT_EQ(image->u16(32), c.blockAlign) << c.name;
    EXPECT_EQ(image->u16(34), c.bits) << c.name;
    EXPECT_EQ(std::memcmp(image->data() + 36, "data", 4), 0);
    EXPECT_EQ(image->u32(40), uint32_t(length));
    EXPECT_EQ(std::memcmp(image->data() + 44, bytes.data() + c.start, size_t(length)), 0) << c.name;
    // The format fields are stored back into the session.
    EXPECT_EQ(s.blockalign, c.blockAlign);
    EXPECT_EQ(s.bytespersecond, 44100 * c.blockAlign);
  }
}

TEST(RegionWavImage, EmptyOrOutsideRangesGiveNothing) {
  km::SessionModel s = km::test::makeSession(16, 1, std::vector<uint8_t>(100, 1));
  const km::RegionByteRange ranges[] = {{0, 0}, {50, 50}, {60, 40}, {-2, 10}, {90, 102}, {200, 300}};
  for (const auto& r : ranges) EXPECT_FALSE(km::regionWavImage(s, r)) << r.xstart << ".." << r.xend;
  km::SessionModel none;
  EXPECT_FALSE(km::regionWavImage(none, {0, 10}));
}
