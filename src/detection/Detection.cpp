/*
 * Turns slider positions into a threshold and cell lengths, then scans the overview buffers for
 * loud stretches and shapes them into the region list. The parameter functions write into one
 * shared DetectionParameters, which the detection only reads, so they have to run before it. The
 * lengths depend on the last cell of the buffers and on the oversampling of the geometry, so they
 * go stale when either changes. StandardEinstellungen shows the full order: geometry, parameters,
 * detection.
 */
#include "detection/Detection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "session/Levels.h"

namespace km {
namespace {

// U * fraction / widthOversampling, truncated: the common form of the three lengths.
int64_t cellsOfFraction(const OverviewBuffers& buffers, const ZoomGeometry& geometry, double fraction) {
  // Unbuilt buffers hold one cell, so u is 0 and each length comes out as 0. With u = 8100,
  // widthOversampling 4 and Slider5 at 8, the fraction is 0.016 and the result 32 (32.4
  // truncated).
  const double u = static_cast<double>(buffers.lastCell());
  return static_cast<int64_t>(u * fraction / static_cast<double>(geometry.widthOversampling));
}

}  // namespace

std::string thresholdCaption(double dB) {
  if (dB == 0.0) dB = 0.0;  // the top position gives -0.0; show it as 0
  char text[32];
  // to_chars writes no terminating zero, so result.ptr marks the end of the text; the shortest
  // form of a double fits easily into 32 characters.
  const auto result = std::to_chars(text, text + sizeof text, dB);
  return "Threshold (" + std::string(text, result.ptr) + " dB):";
}

std::string aktualisierextreshold(DetectionParameters& params, int slider1Value, int slider1Maximum) {
  const double dB = static_cast<double>(slider1Maximum - slider1Value) / -10.0;
  params.xTreshold = dBtoVerhaeltnis(dB) * 100;
  return thresholdCaption(dB);
}

void aktualisieregaplength(DetectionParameters& params, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                           int slider5Value, int slider5Maximum) {
  params.xgaplength = cellsOfFraction(buffers, geometry,
                                      (static_cast<double>(slider5Value) / 5.0) / static_cast<double>(slider5Maximum));
}

void aktualisiereminimallength(DetectionParameters& params, const OverviewBuffers& buffers,
                               const ZoomGeometry& geometry, int slider3Value, int slider3Maximum) {
  params.minimallength = cellsOfFraction(
      buffers, geometry, (static_cast<double>(slider3Value) * 0.5) / static_cast<double>(slider3Maximum));
}

void aktualisiererelease(DetectionParameters& params, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                         int slider2Value, bool x4, int slider2Maximum) {
  params.xrelease =
      cellsOfFraction(buffers, geometry, static_cast<double>(slider2Value) / static_cast<double>(slider2Maximum));
  // Multiplied after the truncation, so the result is a multiple of 4: 10.9 cells become 40, not
  // 43.
  if (x4) params.xrelease = 4 * params.xrelease;
}

int64_t UeberpruefeStartpunkt(int64_t cell) { return cell; }
int64_t ueberpruefeEndpunkt(int64_t cell) { return cell; }

RegionCount ZeigeAnzahlDateien(int64_t regionCount, bool sessionLoaded, std::string_view SampleCDNames,
                               int64_t Regionwithnames) {
  RegionCount shown;
  if (!sessionLoaded) {
    shown.caption = "Waveform Display";
    return shown;
  }
  shown.caption = "Waveform Display / (" + std::to_string(regionCount) + " Files)";
  // The names count as in use only when both name counts match the regions; zero regions always
  // give false.
  shown.namesInUse =
      Regionwithnames >= 1 && regionCount == Regionwithnames && namesWordCount(SampleCDNames) == regionCount;
  return shown;
}

RegionCount berechneschnittpunkte(RegionList& regions, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                                  const DetectionParameters& params, const SessionModel& session,
                                  std::string_view SampleCDNames, int64_t Regionwithnames) {
  const int64_t heightTimesOversampling =
      static_cast<int64_t>(geometry.drawingpicture.height()) * geometry.GrafikOversampling;
  // Brings the percentage to the scale of the buffers: at height 200 and oversampling 4, 0.0316
  // percent (-70 dB) becomes about 0.25.
  const double threshold = params.xTreshold * (static_cast<double>(heightTimesOversampling) / 100);

  // Regions are numbered from 1 in both arrays; element 0 is a placeholder that every resize below
  // keeps by using n + 1.
  std::vector<int64_t>& s = regions.startpunkte;
  std::vector<int64_t>& e = regions.endpunkte;
  regions.reset();

  const int64_t u = buffers.lastCell();
  const size_t cells = std::min(buffers.GrafikPufferMax.size(), buffers.GrafikPufferMin.size());
  const double* mx = buffers.GrafikPufferMax.data();
  const double* mn = buffers.GrafikPufferMin.data();

  // Opening pass: a loud cell opens a region, the first quiet cell after it closes it.
  bool inside = false;
  for (size_t i = 0; i < cells; ++i) {
    // Peaks lose their fraction before the comparison, so with a threshold of 0.25 a peak of 0.9
    // is still quiet and 1.0 is loud.
    const double magnitude = std::trunc(std::max(mx[i], -mn[i]));
    const bool loud = magnitude >= threshold;
    if (loud != inside) {
      if (loud) {
        s.push_back(static_cast<int64_t>(i));
        // 0 marks an open end; no closed region can have it, since the closing cell comes after
        // the start.
        e.push_back(0);
      } else {
        // The end is exclusive: loud cells 5 to 9 give 5 and 10, length 5.
        e.back() = static_cast<int64_t>(i);
      }
      inside = loud;
    }
  }
  // Indices into the region arrays; the count is never negative (element 0 always exists).
  size_t n = static_cast<size_t>(regions.count());
  if (n >= 1 && e[n] == 0) e[n] = u;  // sound up to the last cell

  // Merge: a gap shorter than xgaplength joins a region with the next one;
  // the grown region is then compared with its new neighbour.
  if (n >= 2) {
    size_t w = 1;
    for (size_t r = 2; r <= n; ++r) {
      // With xgaplength 32, regions 10-50, 70-90 and 130-140 become 10-90 and 130-140: the gap of
      // 20 joins, the gap of 40 stays. w never passes r, so no unread region is overwritten.
      if (s[r] - e[w] < params.xgaplength) {
        e[w] = e[r];
      } else {
        ++w;
        s[w] = s[r];
        e[w] = e[r];
      }
    }
    n = w;
    s.resize(n + 1);
    e.resize(n + 1);
  }

  // Drop: regions shorter than minimallength go.
  if (n >= 1) {
    // Starts at 0, unlike the merge, because even the first region may go. Running after the merge
    // lets short bursts survive once joined.
    size_t w = 0;
    for (size_t r = 1; r <= n; ++r) {
      if (e[r] - s[r] < params.minimallength) continue;
      ++w;
      s[w] = s[r];
      e[w] = e[r];
    }
    n = w;
    s.resize(n + 1);
    e.resize(n + 1);
  }

  // Release, unclamped.
  if (params.xrelease > 0) {
    // Added after merge and drop, so the release has no say in which regions join or stay.
    for (size_t k = 1; k <= n; ++k) e[k] += params.xrelease;
  }

  // The longest length counts the released end before it is clamped to U.
  int64_t longest = 0;
  for (size_t k = 1; k <= n; ++k) {
    // With u = 1000 and a release of 40, region 900-1000 counts as 140 here, though its end
    // returns to 1000 below.
    const int64_t length = e[k] - s[k];
    if (length > longest) longest = length;
    s[k] = UeberpruefeStartpunkt(s[k]);
    e[k] = ueberpruefeEndpunkt(e[k]);
    if (e[k] > u) e[k] = u;
  }

  // "Expand short": regions shorter than v percent of the longest grow to it.
  const int v = params.expandShort;
  if (v >= 1 && n >= 1) {
    const double f = static_cast<double>(longest) / 100;
    const double target = static_cast<double>(v) * f;
    for (size_t k = 1; k <= n; ++k) {
      // If the longest is 200 and v is 30, the target is 60: region 100-140 grows to 160, while
      // longer ones keep their ends.
      if (static_cast<double>(e[k] - s[k]) < target) {
        e[k] = static_cast<int64_t>(target + static_cast<double>(s[k]));
        e[k] = ueberpruefeEndpunkt(e[k]);
        if (e[k] > u) e[k] = u;
      }
    }
  }

  return ZeigeAnzahlDateien(static_cast<int64_t>(n), !session.longfilename.empty(), SampleCDNames, Regionwithnames);
}

StandardSettings StandardEinstellungen(ZoomGeometry& geometry, DetectionParameters& params, RegionList& regions,
                                       const OverviewBuffers& buffers, const SessionModel& session,
                                       int64_t& selecteditemnumber, bool xxlZoom, bool x4,
                                       std::string_view SampleCDNames, int64_t Regionwithnames) {
  StandardSettings out;
  selecteditemnumber = 0;
  geometry.zoomfaktor = 1.0;
  // Has to come first: the lengths divide by the oversampling and the detection scales its
  // threshold by the picture height.
  if (!geometry.hasPicture()) out.zoom = ZoomEinstellungen(geometry, xxlZoom);
  DefaultSliders& d = out.sliders;
  // 700 stands for -30 dB and 300 for -70 dB.
  d.slider1Value = session.BitDepth == 8 ? 700 : 300;
  aktualisieregaplength(params, buffers, geometry, d.slider5Value);
  out.thresholdCaption = aktualisierextreshold(params, d.slider1Value);
  aktualisiereminimallength(params, buffers, geometry, d.slider3Value);
  aktualisiererelease(params, buffers, geometry, d.slider2Value, x4);
  params.expandShort = d.slider6Value;
  out.count = berechneschnittpunkte(regions, buffers, geometry, params, session, SampleCDNames, Regionwithnames);
  return out;
}

}  // namespace km
