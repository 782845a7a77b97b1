#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "SessionFixtures.h"
#include "common/PixelRows.h"
#include "detection/WaveformDrawing.h"

using km::OverviewBuffers;
using km::RegionList;
using km::RegionMarks;
using km::ZoomGeometry;

namespace {

constexpr QRgb kGrey = 0xFFC0C0C0u, kBlack = 0xFF000000u, kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// A loaded normal-geometry scene with an empty overview of 40705 cells.
struct Scene {
  ZoomGeometry g;
  OverviewBuffers b;
  RegionList r;
  km::SessionModel s = km::test::makeSession(16, 1, std::vector<uint8_t>(64, 0));
  explicit Scene(bool xxl = false) {
    km::ZoomEinstellungen(g, xxl);
    g.zoomfaktor = 1.0;
    b.GrafikPufferMax.assign(g.lastCellOfBuild() + 1, 0.0);
    b.GrafikPufferMin.assign(g.lastCellOfBuild() + 1, 0.0);
  }
  void region(int64_t s0, int64_t e0) {
    r.startpunkte.push_back(s0);
    r.endpunkte.push_back(e0);
  }
  const QImage& draw(bool fullView = false, RegionMarks marks = {}) {
    EXPECT_TRUE(km::ZeichneGrafik(g, b, r, s, fullView, marks));
    return g.drawingpicture;
  }
};

using km::test::rowsOf;

using km::test::countColour;

}  // namespace

TEST(ZeichneGrafik, WithoutAnOverviewThePictureIsGrey) {
  ZoomGeometry g;
  km::ZoomEinstellungen(g, false);
  g.drawingpicture.fill(Qt::black);
  OverviewBuffers oneCell;
  RegionList r;
  r.startpunkte.push_back(0);
  r.endpunkte.push_back(0);
  km::SessionModel noSession;
  EXPECT_TRUE(km::ZeichneGrafik(g, oneCell, r, noSession, false, {}));
  EXPECT_EQ(countColour(g.drawingpicture, kGrey), 2544 * 252);
  ZoomGeometry none;
  EXPECT_FALSE(km::ZeichneGrafik(none, oneCell, r, noSession, false, {}));
}

TEST(ZeichneGrafik, ColumnsAtVerticalZoomOneAndThree) {
  Scene sc;
  // A full-scale 16-bit square wave: rows 1 to 251 at zoom 1.
  const double top = (32767.0 / 32768.5) * 252 * 20, bottom = (-32768.0 / 32768.5) * 252 * 20;
  for (int64_t c = 0; c < 16 * 50; ++c) {
    sc.b.GrafikPufferMax[c] = top;
    sc.b.GrafikPufferMin[c] = bottom;
  }
  // Cells 1600 .. 1616 (column 100, sharing cell 1616 with column 101): 400 and -100.
  for (int64_t c = 1600; c <= 1616; ++c) {
    sc.b.GrafikPufferMax[c] = 400;
    sc.b.GrafikPufferMin[c] = -100;
  }
  const QImage& p = sc.draw();
  EXPECT_EQ(rowsOf(p, 10, kBlack), std::make_pair(1, 251));
  EXPECT_EQ(p.pixel(10, 0), kGrey);
  // a = trunc(400 / 20) = 20, b = trunc(-100 / 20) = -5: rows 126 - 10 .. 126 + 2.
  EXPECT_EQ(rowsOf(p, 100, kBlack), std::make_pair(116, 128));
  EXPECT_EQ(rowsOf(p, 101, kBlack), std::make_pair(116, 128));  // the shared boundary cell
  EXPECT_EQ(rowsOf(p, 102, kBlack), std::make_pair(126, 126));  // silence marks the middle row

  sc.g.zoomfaktor = 3.0;  // a = 60, b = -15: rows 96 .. 133
  const QImage& zoomed = sc.draw();
  EXPECT_EQ(rowsOf(zoomed, 100, kBlack), std::make_pair(96, 133));
  EXPECT_EQ(rowsOf(zoomed, 10, kBlack), std::make_pair(0, 251));  // clipped at the edges

  // An 8-bit silent stretch (-19.6 per cell) stays on the middle row at zoom 1.
  Scene quiet;
  for (auto& v : quiet.b.GrafikPufferMin) v = (-0.5 / 128.5) * 252 * 20;
  EXPECT_EQ(rowsOf(quiet.draw(), 500, kBlack), std::make_pair(126, 126));
}

TEST(ZeichneGrafik, FullViewSqueezesThePictureIntoTheFirstCanvasWidth) {
  Scene sc;
  for (auto& v : sc.b.GrafikPufferMax) v = 100;  // a = 5: rows 124 .. 126
  sc.b.GrafikPufferMax[656] = 2000;              // column 41 of the normal view -> X = 10
  const QImage& p = sc.draw(true);
  EXPECT_EQ(rowsOf(p, 0, kBlack), std::make_pair(124, 126));
  EXPECT_EQ(rowsOf(p, 636, kBlack), std::make_pair(124, 126));
  EXPECT_EQ(rowsOf(p, 637, kBlack), std::make_pair(-1, -1));
  EXPECT_EQ(countColour(p, kBlack, QRect(637, 0, 2544 - 637, 252)), 0);
  EXPECT_EQ(rowsOf(p, 10, kBlack), std::make_pair(76, 126));  // a = 100: the tallest of its four columns
  EXPECT_EQ(rowsOf(p, 9, kBlack), std::make_pair(124, 126));
}

TEST(ZeichneSchnittpunkte, CrossedBoxAndNumber) {
  Scene sc;
  sc.region(1600, 3200);
  const QImage& p = sc.draw();
  // Box from x 99, 102 wide, the whole height; diagonals (99,0)-(199,251) and (199,0)-(100,251).
  EXPECT_EQ(rowsOf(p, 99, kBlue), std::make_pair(0, 251));
  EXPECT_EQ(rowsOf(p, 200, kBlue), std::make_pair(0, 251));
  EXPECT_EQ(p.pixel(98, 0), kGrey);
  EXPECT_EQ(p.pixel(201, 0), kGrey);
  for (int x = 99; x <= 200; ++x) {
    EXPECT_EQ(p.pixel(x, 0), kBlue) << x;
    EXPECT_EQ(p.pixel(x, 251), kBlue) << x;
  }
  EXPECT_EQ(p.pixel(199, 251), kBlue);
  EXPECT_EQ(p.pixel(100, 251), kBlue);
  EXPECT_EQ(p.pixel(149, 126), kBlue);  // where the diagonals cross
  EXPECT_EQ(p.pixel(120, 20), kGrey);   // inside the box, off the diagonals
  EXPECT_EQ(countColour(p, kRed), 0);
  // "001" in white, left edge near x 101, baseline at row 249.
  const int white = countColour(p, kWhite);
  EXPECT_GT(white, 10);
  EXPECT_EQ(countColour(p, kWhite, QRect(100, 236, 40, 14)), white);

  RegionMarks selected;
  selected.selecteditemnumber = 1;
  const QImage& red = sc.draw(false, selected);
  EXPECT_EQ(rowsOf(red, 99, kRed), std::make_pair(0, 251));
  EXPECT_EQ(countColour(red, kBlue), 0);
  for (int64_t none : {0, 2}) {
    RegionMarks m;
    m.selecteditemnumber = none;
    EXPECT_EQ(countColour(sc.draw(false, m), kRed), 0) << none;
  }
}

TEST(ZeichneSchnittpunkte, FullViewBox) {
  Scene sc;
  sc.region(1600, 3200);
  const QImage& p = sc.draw(true);
  EXPECT_EQ(rowsOf(p, 24, kBlue), std::make_pair(0, 251));
  EXPECT_EQ(rowsOf(p, 50, kBlue), std::make_pair(0, 251));
  EXPECT_EQ(p.pixel(23, 100), kGrey);
  EXPECT_EQ(p.pixel(51, 100), kGrey);
  EXPECT_EQ(p.pixel(49, 0), kBlue);
  EXPECT_EQ(p.pixel(49, 251), kBlue);
  EXPECT_EQ(p.pixel(25, 251), kBlue);
}

TEST(ZeichneSchnittpunkte, LabelsOnlyWhereTheyFit) {
  const QFontMetricsF metrics(km::regionLabelFont());
  const double numberWidth = metrics.horizontalAdvance(QStringLiteral("001"));
  // Room (cells / 16) at or just below the number's width plus 5: no label;
  // one cell more: the label.
  const int64_t noRoom = static_cast<int64_t>(std::floor((numberWidth + 5) * 16));
  {
    Scene sc;
    sc.region(1600, 1600 + noRoom);
    EXPECT_EQ(countColour(sc.draw(), kWhite), 0);
  }
  {
    Scene sc;
    sc.region(1600, 1600 + noRoom + 1);
    EXPECT_GT(countColour(sc.draw(), kWhite), 0);
  }
  // Names in use: the word stands above the number; not in use: only the number.
  auto wordPixels = [](bool inUse, const char* names, int64_t cells) {
    Scene sc;
    sc.region(1600, 1600 + cells);
    RegionMarks m;
    m.namesInUse = inUse;
    m.SampleCDNames = names;
    const QImage& p = sc.draw(false, m);
    return std::make_pair(countColour(p, kWhite, QRect(0, 0, 2544, 236)), countColour(p, kWhite));
  };
  const auto withWord = wordPixels(true, "Piano", 1600);
  EXPECT_GT(withWord.first, 10);
  EXPECT_EQ(wordPixels(false, "Piano", 1600).first, 0);
  EXPECT_GT(wordPixels(false, "Piano", 1600).second, 0);
  // A word wider than the box while the number fits: only the number.
  const int64_t narrow = noRoom + 2;
  const auto tooWide = wordPixels(true, "Contrabassoon", narrow);
  EXPECT_EQ(tooWide.first, 0);
  EXPECT_GT(tooWide.second, 0);
  EXPECT_EQ(wordPixels(true, "", 1600).first, 0);  // an empty word draws nothing visible
}

TEST(ZeichneSchnittpunkte, NothingWithoutASessionBufferOrRegions) {
  Scene sc;
  sc.region(1600, 3200);
  sc.s.setBuffer(nullptr);
  EXPECT_EQ(countColour(sc.draw(), kBlue), 0);
  Scene empty;
  EXPECT_EQ(countColour(empty.draw(), kGrey) + countColour(empty.draw(), kBlack), 2544 * 252);
}

TEST(DreiDrahmen, SunkenFrame) {
  QImage p(40, 30, QImage::Format_RGB32);
  p.fill(kBlack);
  km::DreiDrahmen(p);
  const QRgb grey = 0xFF808080u;
  for (int x = 0; x < 40; ++x) EXPECT_EQ(p.pixel(x, 0), grey) << x;
  for (int y = 0; y < 30; ++y) EXPECT_EQ(p.pixel(0, y), grey) << y;
  for (int y = 1; y < 30; ++y) EXPECT_EQ(p.pixel(39, y), kWhite) << y;
  for (int x = 1; x < 40; ++x) EXPECT_EQ(p.pixel(x, 29), kWhite) << x;
  EXPECT_EQ(p.pixel(20, 15), kBlack);
}
