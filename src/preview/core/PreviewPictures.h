#pragma once
// The two pictures of the preview windows, drawn from the session alone:
//  - the region picture: the selected region's waveform from the overview
//    buffers, one vertical line per overview cell from its positive to its
//    negative peak, spread over the picture's width, on grey in a sunken frame;
//  - the zoom-start picture: the 2049 frames centred on the first byte of the
//    selected region, mixed to mono, with a vertical gain, a blue centre line
//    and a blue marker at the region's start.
// With nothing to show, each is grey with the sunken frame.

#include <QImage>
#include <array>
#include <cstdint>

#include "detection/OverviewBuffers.h"
#include "session/SessionModel.h"

namespace km {

inline constexpr unsigned kPreviewBackground = 0xC0C0C0;
inline constexpr unsigned kPreviewWaveform = 0x000000;
inline constexpr unsigned kZoomStartMarker = 0x0000FF;  // centre line and start marker

// The region picture of `width` by `height` pixels for region `selected` (1 ..
// the number of regions; anything else draws no region). The overview values
// are scaled to `overviewHeight` (the waveform canvas's height) times
// `grafikOversampling`; half the picture's height stands for full scale.
QImage regionPicture(int width, int height, const OverviewBuffers& overview, const RegionList& regions,
                     int64_t selected, int grafikOversampling, int overviewHeight);

// ---- Zoom start ------------------------------------------------------------

inline constexpr int kZoomStartLastPoint = 2048;  // 2049 points, 1024 frames either side
using ZoomStartPoints = std::array<int, kZoomStartLastPoint + 1>;

// The gain of a slider value: the value when above 1, else 2.
double zoomStartGain(int sliderValue);

// Row of every frame of the close-up around the frame that begins at byte
// `xstart`, for a picture `height` rows high: the centre row plus the mono
// value's share of half the height, times `gain`, truncated toward zero and
// not clipped (positive values lie below the centre). A frame outside the
// session buffer lies on the centre row. The session must have a usable
// format (8, 16 or 24 bits, at least one channel).
ZoomStartPoints zoomStartPoints(const SessionModel& session, int64_t xstart, int height, double gain);

// The zoom-start picture of `width` by `height` pixels. Grey with the frame
// when the session has no buffer, no region is selected (`selected` < 1) or
// the format has no whole frame.
QImage zoomStartPicture(int width, int height, const SessionModel& session, int64_t selected, int64_t xstart,
                        int sliderValue);

// Fills the whole picture grey, frame included; nothing for a null picture.
void clearZoomStartPicture(QImage& picture);

}  // namespace km
