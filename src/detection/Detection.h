#pragma once
// The region detection and its parameters: the slider positions of the main
// window become a threshold and three lengths counted in overview cells, and
// the detection turns the overview buffers into the region list.
//
// Everything here takes plain values: the main window reads its sliders and
// check boxes, passes their values in, and shows what comes back (captions,
// slider positions, the bold state of "Sample CD").
//
// The main window's order of calls:
//   open:        ZoomEinstellungen(xxl), StandardEinstellungen, ZeichneGrafik
//   load:        StandardEinstellungen, FuelleGrafikPuffer, StandardEinstellungen,
//                ZeichneGrafik (berechneschnittpunkte runs inside StandardEinstellungen)
//   a detection slider or "x4": the matching aktualisiere... (Slider6 only
//                stores expandShort), berechneschnittpunkte, ZeichneGrafik
//   zoom slider: geometry.zoomfaktor = value * 0.5, ZeichneGrafik
//   "Full view": berechneschnittpunkte, ZeichneGrafik
//   "XXL Zoom" confirmed: ZoomEinstellungen, then with data StandardEinstellungen,
//                FuelleGrafikPuffer, StandardEinstellungen, ZeichneGrafik
// After each: show the returned captions, set the returned slider positions
// (with their change handlers blocked) and the "Sample CD" bold state when
// one is returned, and repaint the canvas when ZeichneGrafik returns true.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "detection/OverviewBuffers.h"
#include "detection/ZoomGeometry.h"
#include "naming/NamesList.h"
#include "session/SessionModel.h"

namespace km {

// Maxima of the detection sliders in the main window's layout.
inline constexpr int kThresholdSliderMaximum = 1000;  // Slider1 (100 .. 1000, tenths of a dB)
inline constexpr int kLengthSliderMaximum = 100;      // Slider2, Slider3, Slider5, Slider6

struct DetectionParameters {
  double xTreshold = 0.0;     // threshold between silence and sound, percent of full scale
  int64_t xgaplength = 0;     // gaps shorter than this many cells merge neighbouring regions
  int64_t minimallength = 0;  // regions shorter than this many cells are dropped
  int64_t xrelease = 0;       // cells added to the end of every region
  int expandShort = 0;        // "Expand short" (Slider6) as it stands: percent of the longest region
};

// Slider1 -> xTreshold: dB = (maximum - value) / -10.0, xTreshold = 100 * 10^(dB / 20).
// Returns the threshold caption "Threshold (<dB> dB):".
std::string aktualisierextreshold(DetectionParameters& params, int slider1Value,
                                  int slider1Maximum = kThresholdSliderMaximum);
// The threshold caption for a level in dB (shortest decimal form, "-70", "-69.9"; 0 dB as "0").
std::string thresholdCaption(double dB);

// The three lengths: a slider fraction of the picture width, counted in cells,
// U * (fraction) / widthOversampling truncated (U = the buffers' last cell).
// Slider5 -> xgaplength with the fraction (value / 5.0) / maximum.
void aktualisieregaplength(DetectionParameters& params, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                           int slider5Value, int slider5Maximum = kLengthSliderMaximum);
// Slider3 -> minimallength with the fraction (value * 0.5) / maximum.
void aktualisiereminimallength(DetectionParameters& params, const OverviewBuffers& buffers,
                               const ZoomGeometry& geometry, int slider3Value,
                               int slider3Maximum = kLengthSliderMaximum);
// Slider2 -> xrelease with the fraction value / maximum, then times 4 with "x4".
void aktualisiererelease(DetectionParameters& params, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                         int slider2Value, bool x4, int slider2Maximum = kLengthSliderMaximum);

// What the detection shows: the caption of the waveform frame and, while a
// session is loaded, the new bold state of "Sample CD" (the names-in-use flag).
struct RegionCount {
  std::string caption;             // "Waveform Display" or "Waveform Display / (N Files)"
  std::optional<bool> namesInUse;  // empty without a session: the flag keeps its state
};

// Rebuilds `regions` from the buffers and parameters: threshold, merge of
// close regions, drop of short ones, release, clamp to U, "Expand short";
// then ZeigeAnzahlDateien. Draws nothing.
RegionCount berechneschnittpunkte(RegionList& regions, const OverviewBuffers& buffers, const ZoomGeometry& geometry,
                                  const DetectionParameters& params, const SessionModel& session,
                                  std::string_view SampleCDNames, int64_t Regionwithnames);

// The count caption and the names-in-use flag for `regionCount` regions.
RegionCount ZeigeAnzahlDateien(int64_t regionCount, bool sessionLoaded, std::string_view SampleCDNames,
                               int64_t Regionwithnames);

// The bound checks of the detection; both give their argument back unchanged.
int64_t UeberpruefeStartpunkt(int64_t cell);
int64_t ueberpruefeEndpunkt(int64_t cell);

// The detection defaults that every freshly loaded session gets.
struct DefaultSliders {
  int slider4Value = 1;    // "Zoom:", one below its minimum of 2
  int slider1Value = 300;  // "Threshold:", 700 for 8-bit sessions
  int slider3Value = 6;    // "Reduce noise:"
  int slider5Value = 8;    // "Merge regions:"
  int slider2Value = 0;    // "Add release:"
  int slider6Value = 0;    // "Expand short:"
};

struct StandardSettings {
  DefaultSliders sliders;            // positions to give the sliders
  std::string thresholdCaption;      // the threshold label's new text
  std::optional<ZoomControls> zoom;  // control ranges when the geometry had to be set first
  RegionCount count;                 // what the detection run shows
};

// Resets the selection (selecteditemnumber = 0) and zoomfaktor (1.0), sets the
// geometry when there is no picture yet, computes every parameter from the
// default slider positions ("x4" keeps its state) and reruns the detection.
StandardSettings StandardEinstellungen(ZoomGeometry& geometry, DetectionParameters& params, RegionList& regions,
                                       const OverviewBuffers& buffers, const SessionModel& session,
                                       int64_t& selecteditemnumber, bool xxlZoom, bool x4,
                                       std::string_view SampleCDNames, int64_t Regionwithnames);

}  // namespace km
