#pragma once
// The overview picture: the waveform, one black vertical line per pixel column
// from the column's most negative to its largest value, and over it the
// region boxes with their numbers and, while names are in use, their words.

#include <cstdint>
#include <string_view>

#include <QImage>

#include "detection/OverviewBuffers.h"
#include "detection/ZoomGeometry.h"
#include "session/SessionModel.h"

namespace km {

// What the region boxes need besides the region list.
struct RegionMarks {
  int64_t selecteditemnumber = 0;  // drawn in red; 0 or above the count: none
  bool namesInUse = false;         // the bold state of "Sample CD"
  std::string_view SampleCDNames;  // word k is drawn under region k's number while names are in use
};

// Colours of the drawing (opaque RGB).
inline constexpr unsigned kWaveformColour = 0x000000;
inline constexpr unsigned kRegionColour = 0x0000FF;
inline constexpr unsigned kSelectedRegionColour = 0xFF0000;
inline constexpr unsigned kLabelColour = 0xFFFFFF;

// Redraws the whole picture: grey, the waveform (unless the overview has no
// more than one column of cells), then the region boxes. "Full view" squeezes
// the picture's width by horizzoom into its first canvas width. Returns true
// when the canvas should be repainted (DisplayGrafik); false without a picture.
bool ZeichneGrafik(ZoomGeometry& geometry, const OverviewBuffers& buffers, const RegionList& regions,
                   const SessionModel& session, bool fullView, const RegionMarks& marks);

// Draws every region's crossed box (red when selected, else blue) and its
// labels where they fit, over what the picture holds. Nothing without a
// picture or a session buffer.
void ZeichneSchnittpunkte(ZoomGeometry& geometry, const RegionList& regions, const SessionModel& session, bool fullView,
                          const RegionMarks& marks);

// A sunken frame on any picture: a white outline with grey top and left edges.
void DreiDrahmen(QImage& picture);

// The label font: "Verdana" (or its fallback) at 10 pixels, drawn without
// antialiasing so that labels are pure white.
QFont regionLabelFont();

}  // namespace km
