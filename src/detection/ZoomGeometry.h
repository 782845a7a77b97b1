#pragma once
// The zoom geometry of the waveform display: how wide the overview picture is,
// how many overview cells stand behind one of its pixel columns and how finely
// overview values resolve vertically, plus the picture itself and the vertical
// zoom of the drawing. The main window owns one and shows a canvas-wide slice
// of `drawingpicture` at the scroll bar's offset.

#include <QImage>

namespace km {

// The waveform canvas of the fixed main window layout.
inline constexpr int kCanvasWidth = 636;
inline constexpr int kCanvasHeight = 252;

// Colours of the overview picture (opaque RGB).
inline constexpr unsigned kOverviewBackground = 0xC0C0C0;

struct ZoomGeometry {
  int horizzoom = 0;           // picture width in canvas widths: 4, or 16 with "XXL Zoom"
  int widthOversampling = 0;   // overview cells per pixel column: 16, or 32 with "XXL Zoom"
  int GrafikOversampling = 0;  // an overview value v stands for v / GrafikOversampling pixels
  QImage drawingpicture;       // null until the first ZoomEinstellungen; opaque RGB32
  double zoomfaktor = 0.0;     // vertical zoom of the waveform: 1.0 by default, slider value * 0.5

  bool hasPicture() const { return !drawingpicture.isNull(); }
  // The last overview cell index that a build in this geometry gives (U).
  int64_t lastCellOfBuild() const {
    return hasPicture() ? static_cast<int64_t>(drawingpicture.width()) * widthOversampling : 0;
  }
};

// What the geometry sets on the main window's controls.
struct ZoomControls {
  int slider4Maximum = 0;     // the zoom slider: GrafikOversampling * 3
  int scrollBar1Maximum = 0;  // picture width minus canvas width: the last canvas-wide slice
};

// Sets the geometry from the "XXL Zoom" box and makes a new, cleared picture of
// canvasWidth * horizzoom by canvasHeight pixels (the old one is released). The
// overview buffers, the region list and the detection parameters are left alone.
ZoomControls ZoomEinstellungen(ZoomGeometry& geometry, bool xxlZoom, int canvasWidth = kCanvasWidth,
                               int canvasHeight = kCanvasHeight);

// Fills the whole picture with the background grey; nothing while there is none.
void GrafikLoeschen(ZoomGeometry& geometry);

}  // namespace km
