/*
 * Checks how slider positions become cell lengths and a threshold, what the default settings and
 * the two picture geometries are, how overview peaks become regions, and how the names list splits
 * into words. The detection cases run through detect(), which paints loud cells into a silent
 * overview, calls berechneschnittpunkte and returns the regions as plain pairs for comparison. A
 * region's end is the first quiet cell after it, or the overview's last cell, called U here, when
 * no quiet cell follows.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SessionFixtures.h"
#include "detection/Detection.h"

using km::DetectionParameters;
using km::OverviewBuffers;
using km::RegionList;
using km::ZoomGeometry;

namespace {

// Makes a silent overview whose last index is lastCell, hence lastCell + 1 entries in both
// buffers: cellsOf(100) has cells 0 to 100, and U is 100.
OverviewBuffers cellsOf(int64_t lastCell) {
  OverviewBuffers b;
  b.GrafikPufferMax.assign(lastCell + 1, 0.0);
  b.GrafikPufferMin.assign(lastCell + 1, 0.0);
  return b;
}

ZoomGeometry normalGeometry(bool xxl = false) {
  ZoomGeometry g;
  km::ZoomEinstellungen(g, xxl);
  return g;
}

// A geometry whose height times oversampling is 100, so the threshold in
// overview units equals xTreshold.
ZoomGeometry unitGeometry() {
  ZoomGeometry g;
  g.horizzoom = 4;
  g.widthOversampling = 16;
  g.GrafikOversampling = 20;
  // The height of 5 pixels times GrafikOversampling 20 gives the scale of 100. Change one without
  // the other and the thresholds of the detection cases no longer compare directly with their
  // peaks.
  g.drawingpicture = QImage(64, 5, QImage::Format_RGB32);
  return g;
}

using Regions = std::vector<std::pair<int64_t, int64_t>>;

Regions regionsOf(const RegionList& list) {
  Regions out;
  // Regions are numbered from 1 to count(); entry 0 of both lists is no region and is skipped.
  for (int64_t k = 1; k <= list.count(); ++k) out.emplace_back(list.startpunkte[k], list.endpunkte[k]);
  return out;
}

// One run of cells with the same peak. Because the end is exclusive, sound that reaches U = 100
// needs to = 101. A negative value goes into the minimum buffer, any other into the maximum
// buffer.
struct Loud {
  int64_t from, to;
  double value;
};  // cells from .. to - 1

// Runs one detection on a fresh overview. A run's end may be at most lastCell + 1, because the
// cells are written by plain index. Pass shown to get the caption and the names flag as well.
Regions detect(int64_t lastCell, const std::vector<Loud>& loud, DetectionParameters params,
               km::RegionCount* shown = nullptr) {
  OverviewBuffers b = cellsOf(lastCell);
  for (const Loud& l : loud) {
    for (int64_t c = l.from; c < l.to; ++c) {
      if (l.value >= 0) b.GrafikPufferMax[c] = l.value;
      else b.GrafikPufferMin[c] = l.value;
    }
  }
  ZoomGeometry g = unitGeometry();
  RegionList regions;
  // If the detection appended to these entries instead of replacing them, the regions returned
  // would not match the expected ones.
  regions.startpunkte = {7, 8, 9};  // stale entries of an earlier run
  regions.endpunkte = {7, 8, 9};
  km::SessionModel s = km::test::makeSession(16, 1, {0, 0});
  const km::RegionCount count = km::berechneschnittpunkte(regions, b, g, params, s, "", 0);
  if (shown) *shown = count;
  // regionsOf reads both lists with one index, so they must have the same length.
  EXPECT_EQ(regions.startpunkte.size(), regions.endpunkte.size());
  return regionsOf(regions);
}

// Sets the threshold alone. The cases without other settings rely on the default gap, minimal
// length, release and expansion leaving the regions as found.
DetectionParameters threshold(double t) {
  DetectionParameters p;
  p.xTreshold = t;
  return p;
}

}  // namespace

TEST(DetectionParameters, SliderConversionsInBothGeometries) {
  struct Case {
    bool xxl;
    int gap, minimal, release;
    bool x4;
    int64_t wantGap, wantMinimal, wantRelease;
  };
  // At slider 100 the expected release is the picture width, the minimal length half of it and the
  // gap a fifth, rounded down: 2544, 1272 and 508 in the normal geometry, 10176, 5088 and 2035 in
  // the XXL one. Smaller positions scale this: gap 8 gives 2544 * 0.08 / 5 = 40.7, so 40. The last
  // row fixes the order of rounding and "x4": multiplying before rounding would give 101 instead
  // of 100.
  const Case cases[] = {
      {false, 8, 6, 0, false, 40, 76, 0},
      {true, 8, 6, 0, false, 162, 305, 0},
      {false, 100, 100, 100, false, 508, 1272, 2544},
      {false, 100, 100, 100, true, 508, 1272, 10176},
      {true, 100, 100, 100, false, 2035, 5088, 10176},
      {true, 100, 100, 100, true, 2035, 5088, 40704},
      {false, 0, 0, 1, true, 0, 0, 100},  // trunc(40704 * 0.01 / 16) = 25, then times 4
  };
  for (const Case& c : cases) {
    ZoomGeometry g = normalGeometry(c.xxl);
    const OverviewBuffers b = cellsOf(g.lastCellOfBuild());
    DetectionParameters p;
    km::aktualisieregaplength(p, b, g, c.gap);
    km::aktualisiereminimallength(p, b, g, c.minimal);
    km::aktualisiererelease(p, b, g, c.release, c.x4);
    EXPECT_EQ(p.xgaplength, c.wantGap) << c.xxl << " " << c.gap;
    EXPECT_EQ(p.minimallength, c.wantMinimal) << c.xxl << " " << c.minimal;
    EXPECT_EQ(p.xrelease, c.wantRelease) << c.xxl << " " << c.release << " x4 " << c.x4;
  }
  // A one-cell overview (no session): every length is 0 whatever the sliders show.
  ZoomGeometry g = normalGeometry();
  const OverviewBuffers none;
  DetectionParameters p;
  km::aktualisieregaplength(p, none, g, 100);
  km::aktualisiereminimallength(p, none, g, 100);
  km::aktualisiererelease(p, none, g, 100, true);
  EXPECT_EQ(p.xgaplength + p.minimallength + p.xrelease, 0);
}

TEST(DetectionParameters, ThresholdFromTenthsOfADecibel) {
  // The slider counts tenths of a decibel up from -100 dB, so 300 means 300 / 10 - 100 = -70 dB.
  // The threshold is a percentage of full scale, 100 * 10^(dB / 20), which makes -70 dB 0.0316 and
  // 0 dB exactly 100. The caption shows a decimal place for -69.9 but none for whole decibels.
  DetectionParameters p;
  EXPECT_EQ(km::aktualisierextreshold(p, 300), "Threshold (-70 dB):");
  EXPECT_NEAR(p.xTreshold, 0.0316227766, 1e-10);
  EXPECT_EQ(km::aktualisierextreshold(p, 700), "Threshold (-30 dB):");
  EXPECT_NEAR(p.xTreshold, 3.16227766, 1e-8);
  EXPECT_EQ(km::aktualisierextreshold(p, 1000), "Threshold (0 dB):");
  EXPECT_EQ(p.xTreshold, 100.0);
  EXPECT_EQ(km::aktualisierextreshold(p, 100), "Threshold (-90 dB):");
  EXPECT_NEAR(p.xTreshold, 0.0031622777, 1e-10);
  EXPECT_EQ(km::aktualisierextreshold(p, 301), "Threshold (-69.9 dB):");
}

TEST(StandardEinstellungen, DefaultsPerBitDepthAndGeometry) {
  // Only 8 bits gets the higher threshold of -30 dB; a depth of 0, as without a session, is
  // expected to behave like 16 and 24.
  for (int64_t depth : {0, 8, 16, 24}) {
    ZoomGeometry g;  // no picture yet: the geometry is set first
    DetectionParameters p;
    RegionList r;
    OverviewBuffers b;
    km::SessionModel s;
    s.BitDepth = depth;
    // The selection and the zoom factor below start away from their defaults, so that the checks
    // for 0 and 1.0 show a real reset.
    int64_t selected = 3;
    g.zoomfaktor = 7;
    const km::StandardSettings out = km::StandardEinstellungen(g, p, r, b, s, selected, false, true, "", 0);
    EXPECT_EQ(out.sliders.slider1Value, depth == 8 ? 700 : 300);
    EXPECT_EQ(out.sliders.slider4Value, 1);
    EXPECT_EQ(out.sliders.slider3Value, 6);
    EXPECT_EQ(out.sliders.slider5Value, 8);
    EXPECT_EQ(out.sliders.slider2Value, 0);
    EXPECT_EQ(out.sliders.slider6Value, 0);
    EXPECT_EQ(out.thresholdCaption, depth == 8 ? "Threshold (-30 dB):" : "Threshold (-70 dB):");
    ASSERT_TRUE(out.zoom.has_value());
    EXPECT_EQ(out.zoom->slider4Maximum, 60);
    EXPECT_EQ(out.zoom->scrollBar1Maximum, 1908);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(g.zoomfaktor, 1.0);
    EXPECT_EQ(p.xgaplength + p.minimallength + p.xrelease, 0);  // one-cell overview
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(out.count.caption, "Waveform Display");  // no session
    EXPECT_FALSE(out.count.namesInUse.has_value());
  }
  // After an XXL rebuild the defaults give longer lengths; the geometry stays.
  ZoomGeometry g = normalGeometry(true);
  const OverviewBuffers b = cellsOf(325632);
  DetectionParameters p;
  RegionList r;
  km::SessionModel s = km::test::makeSession(24, 2, {0, 0, 0, 0, 0, 0});
  int64_t selected = 0;
  // With these two flags swapped against the loop above, no zoom controls come back and the
  // caption does count files. The gap slider at 8 and the minimal slider at 6 give 162 and 305, as
  // in the XXL rows of the slider test.
  const km::StandardSettings out = km::StandardEinstellungen(g, p, r, b, s, selected, true, false, "", 0);
  EXPECT_FALSE(out.zoom.has_value());
  EXPECT_EQ(p.xgaplength, 162);
  EXPECT_EQ(p.minimallength, 305);
  EXPECT_EQ(out.count.caption, "Waveform Display / (0 Files)");
}

TEST(ZoomEinstellungen, BothGeometries) {
  ZoomGeometry g;
  km::ZoomControls c = km::ZoomEinstellungen(g, false);
  EXPECT_EQ(g.drawingpicture.size(), QSize(2544, 252));
  // Both scroll limits lie 636 below the picture width: 2544 - 636 = 1908 here and 10176 - 636 =
  // 9540 for XXL. The last cell is the width times 16 here (40704) and times 32 there (325632).
  EXPECT_EQ(c.scrollBar1Maximum, 1908);
  EXPECT_EQ(c.slider4Maximum, 60);
  EXPECT_EQ(g.lastCellOfBuild(), 40704);
  // Painted black so that anything kept from this picture would show up in the comparison with
  // plain grey below.
  g.drawingpicture.fill(Qt::black);
  c = km::ZoomEinstellungen(g, true);
  EXPECT_EQ(g.drawingpicture.size(), QSize(10176, 252));
  EXPECT_EQ(c.scrollBar1Maximum, 9540);
  EXPECT_EQ(c.slider4Maximum, 60);
  EXPECT_EQ(g.lastCellOfBuild(), 325632);
  EXPECT_EQ(g.drawingpicture.hasAlphaChannel(), false);
  QImage grey(10176, 252, QImage::Format_RGB32);
  grey.fill(0xFFC0C0C0u);
  EXPECT_EQ(g.drawingpicture, grey);  // a fresh picture: the old drawing is gone
  ZoomGeometry none;
  km::GrafikLoeschen(none);  // no picture: nothing happens
  EXPECT_TRUE(none.drawingpicture.isNull());
}

TEST(Detection, OpeningPassAndThreshold) {
  struct Case {
    const char* name;
    std::vector<Loud> loud;
    double t;
    Regions want;
  };
  // A peak counts by its whole part, without its sign, and is loud when that reaches the
  // threshold. So 2.9 counts as 2 and stays below 2.5, 3.0 meets a threshold of 3 exactly, and
  // -2.99 counts as 2, not 3. Sound that still runs at U ends at U itself, which leaves a region
  // made of cell U alone with length zero, {100, 100}.
  const Case cases[] = {
      {"no loud cell", {}, 1, {}},
      {"loud cell 0", {{0, 3, 5}}, 1, {{0, 3}}},
      {"one loud cell", {{7, 8, 5}}, 1, {{7, 8}}},
      {"sound to the last cell", {{90, 101, 5}}, 1, {{90, 100}}},
      {"only cell U", {{100, 101, 5}}, 1, {{100, 100}}},
      {"T 2.5: 2.9 is quiet", {{10, 12, 2.9}}, 2.5, {}},
      {"T 2.5: 3.0 is loud", {{10, 12, 3.0}}, 2.5, {{10, 12}}},
      {"T 3: 3.0 is loud", {{10, 12, 3.0}}, 3, {{10, 12}}},
      {"negative peaks count", {{10, 12, -3.7}}, 3, {{10, 12}}},
      {"-2.99 is quiet at 3", {{10, 12, -2.99}}, 3, {}},
      {"two regions", {{10, 20, 9}, {30, 40, 9}}, 1, {{10, 20}, {30, 40}}},
  };
  for (const Case& c : cases) EXPECT_EQ(detect(100, c.loud, threshold(c.t)), c.want) << c.name;
}

// The cases pin the order of the steps: merge close regions, drop short ones, add the release,
// clamp to U. Swapping steps changes results, as the rows that combine two settings show.
TEST(Detection, MergeDropReleaseAndClamp) {
  struct Case {
    const char* name;
    std::vector<Loud> loud;
    int64_t gap, minimal, release;
    Regions want;
  };
  // Two regions merge when the gap is strictly smaller than xgaplength: 24 - 20 = 4 merges at 5,
  // 25 - 20 = 5 does not. A region is dropped when strictly shorter than minimallength, so 10
  // cells survive a limit of 10 and 9 do not. Merging comes first: 10 to 14 and 16 to 20 are too
  // short alone but together reach 10. Release comes after both, so regions may overlap: 20 + 15 =
  // 35 lies beyond the next start at 30, and they stay separate.
  const Case cases[] = {
      {"gap equal to xgaplength stays apart", {{10, 20, 9}, {25, 30, 9}}, 5, 0, 0, {{10, 20}, {25, 30}}},
      {"one cell less merges", {{10, 20, 9}, {24, 30, 9}}, 5, 0, 0, {{10, 30}}},
      {"xgaplength 1 merges nothing", {{10, 20, 9}, {21, 30, 9}}, 1, 0, 0, {{10, 20}, {21, 30}}},
      {"three regions, two short gaps",
       {{10, 20, 9}, {22, 30, 9}, {33, 50, 9}, {80, 90, 9}},
       4,
       0,
       0,
       {{10, 50}, {80, 90}}},
      {"two short regions merge and survive", {{10, 14, 9}, {16, 20, 9}}, 3, 10, 0, {{10, 20}}},
      {"short regions far apart are dropped", {{10, 14, 9}, {40, 44, 9}, {60, 80, 9}}, 3, 10, 0, {{60, 80}}},
      {"exactly minimallength survives", {{10, 20, 9}, {40, 49, 9}}, 0, 10, 0, {{10, 20}}},
      {"minimallength 0 keeps the zero-length region at U", {{100, 101, 9}}, 0, 0, 0, {{100, 100}}},
      {"minimallength 1 drops it", {{100, 101, 9}}, 0, 1, 0, {}},
      {"release is added to every end", {{10, 20, 9}, {30, 40, 9}}, 0, 0, 15, {{10, 35}, {30, 55}}},
      {"release past U is clamped", {{10, 20, 9}, {90, 95, 9}}, 0, 0, 15, {{10, 35}, {90, 100}}},
      {"merge compares ends before release", {{10, 20, 9}, {26, 30, 9}}, 5, 0, 10, {{10, 30}, {26, 40}}},
  };
  for (const Case& c : cases) {
    DetectionParameters p = threshold(1);
    p.xgaplength = c.gap;
    p.minimallength = c.minimal;
    p.xrelease = c.release;
    EXPECT_EQ(detect(100, c.loud, p), c.want) << c.name;
  }
}

TEST(Detection, ReleaseFromTheSliderWithX4) {
  // U = 4000 cells on a 64-pixel picture (widthOversampling 16): slider 1 gives
  // trunc(4000 * 0.01 / 16) = 2 cells, "x4" makes it 8.
  ZoomGeometry g = unitGeometry();
  const OverviewBuffers b = cellsOf(4000);
  for (bool x4 : {false, true}) {
    DetectionParameters p = threshold(1);
    km::aktualisiererelease(p, b, g, 1, x4);
    // The first region shows the release itself, 200 + 2 or 200 + 8. The second ends at 3999, so
    // even 2 cells carry it past U and both settings give 4000.
    EXPECT_EQ(detect(4000, {{100, 200, 9}, {3990, 3999, 9}}, p),
              (Regions{{100, x4 ? 208 : 202}, {3990, x4 ? 4000 : 4000}}))
        << x4;
  }
}

TEST(Detection, ExpandShortAgainstTheLongestRegion) {
  struct Case {
    const char* name;
    std::vector<Loud> loud;
    int v;
    int64_t release;
    Regions want;
  };
  // expandShort is a percentage of the longest region L, and shorter regions grow at their end to
  // that length. In the last row the long region measures 1000 + 200 = 1200 before the clamp, so
  // half is 600 and the short one, 300 long after release, ends at 100 + 600 = 700. Measuring
  // after the clamp would give 600. With v 100 a grown region may run over the start of the next,
  // as 2500 does over 2000.
  const Case cases[] = {
      {"v 50, L 1000: 400 grows to 500", {{100, 1100, 9}, {1500, 1900, 9}}, 50, 0, {{100, 1100}, {1500, 2000}}},
      {"exactly 500 is unchanged", {{100, 1100, 9}, {1500, 2000, 9}}, 50, 0, {{100, 1100}, {1500, 2000}}},
      {"v 100 stretches to L",
       {{100, 1100, 9}, {1500, 1600, 9}, {2000, 2001, 9}},
       100,
       0,
       {{100, 1100}, {1500, 2500}, {2000, 3000}}},
      {"v 0 changes nothing", {{100, 1100, 9}, {1500, 1600, 9}}, 0, 0, {{100, 1100}, {1500, 1600}}},
      {"grown ends are clamped to U", {{100, 1100, 9}, {3900, 3950, 9}}, 50, 0, {{100, 1100}, {3900, 4000}}},
      // Release carries the long region past U: L counts 1000 + 200, the clamped end does not.
      {"L is measured before the clamp", {{3000, 4001, 9}, {100, 200, 9}}, 50, 200, {{100, 700}, {3000, 4000}}},
  };
  for (const Case& c : cases) {
    DetectionParameters p = threshold(1);
    p.expandShort = c.v;
    p.xrelease = c.release;
    EXPECT_EQ(detect(4000, c.loud, p), c.want) << c.name;
  }
}

TEST(Detection, CountCaptionAndNamesInUseFlag) {
  const std::vector<Loud> five = {{10, 20, 9}, {30, 40, 9}, {50, 60, 9}, {70, 80, 9}, {85, 95, 9}};
  km::RegionCount shown;
  ASSERT_EQ(detect(100, five, threshold(1), &shown).size(), 5u);
  EXPECT_EQ(shown.caption, "Waveform Display / (5 Files)");
  // Reuses shown from the run with five regions, so the caption and flag must both be written
  // again for a run that finds nothing.
  detect(100, {}, threshold(1), &shown);
  EXPECT_EQ(shown.caption, "Waveform Display / (0 Files)");
  ASSERT_TRUE(shown.namesInUse.has_value());
  EXPECT_FALSE(*shown.namesInUse);

  struct Case {
    const char* names;
    int64_t count;
    bool want;
  };
  // clang-format off
  const Case cases[] = {
      {"C3 D3 E3 F3 G3", 5, true},
      {"C3 D3 E3 F3", 4, false},
      {"C3 D3 E3 F3 G3 A3", 6, false},
      {"", 0, false},
      {"C3 D3  F3 G3", 5, true},  // an empty word is still a word
      {"C3 D3 E3 F3", 5, false},  // a stale word count does not decide alone
  };
  // clang-format on
  for (const Case& c : cases) {
    // The flag needs exactly one word per region: with 5 regions, four or six names both turn it
    // off. The last row passes a count of 5 with only four words, so the text itself must be
    // looked at too.
    const km::RegionCount r = km::ZeigeAnzahlDateien(5, true, c.names, c.count);
    ASSERT_TRUE(r.namesInUse.has_value());
    EXPECT_EQ(*r.namesInUse, c.want) << c.names;
  }
  // Five names for five regions would set the flag if a session were loaded, so the missing value
  // comes from the session argument alone.
  const km::RegionCount none = km::ZeigeAnzahlDateien(5, false, "a b c d e", 5);
  EXPECT_EQ(none.caption, "Waveform Display");
  EXPECT_FALSE(none.namesInUse.has_value());  // without a session the flag keeps its state
}

TEST(NamesList, WordsAtSingleBlanks) {
  EXPECT_EQ(km::namesWordCount(""), 0);
  EXPECT_EQ(km::namesWordCount("a"), 1);
  // Two blanks in a row enclose an empty word, so the words are "a", an empty one and "b".
  EXPECT_EQ(km::namesWordCount("a  b"), 3);
  EXPECT_EQ(km::namesWord("C3 D#3 E3", 2), "D#3");
  EXPECT_EQ(km::namesWord("a  b", 2), "");
  EXPECT_EQ(km::namesWord("a  b", 3), "b");
  // Words are numbered from 1. A number outside the list, here 3 of 2 and 0 below, gives an empty
  // text, the same result as an empty word inside the list.
  EXPECT_EQ(km::namesWord("a b", 3), "");
  EXPECT_EQ(km::namesWord("a b", 0), "");
}
