/*
 * Sets the zoom figures and replaces the picture to match, so anything measured in the old
 * picture's columns no longer applies afterwards.
 */
#include "detection/ZoomGeometry.h"

namespace km {

ZoomControls ZoomEinstellungen(ZoomGeometry& geometry, bool xxlZoom, int canvasWidth, int canvasHeight) {
  if (xxlZoom) {
    geometry.horizzoom = 16;
    geometry.GrafikOversampling = 20;
    geometry.widthOversampling = 32;
  } else {
    geometry.horizzoom = 4;
    geometry.GrafikOversampling = 20;
    geometry.widthOversampling = 16;
  }
  // Opaque: the overview colours are shown exactly and nothing blends.
  geometry.drawingpicture = QImage(canvasWidth * geometry.horizzoom, canvasHeight, QImage::Format_RGB32);
  ZoomControls controls;
  controls.slider4Maximum = geometry.GrafikOversampling * 3;
  // A new QImage holds uninitialised pixels, so it is filled before anyone can show it.
  GrafikLoeschen(geometry);
  // 636 * 4 - 636 = 1908, or 9540 with horizzoom 16.
  controls.scrollBar1Maximum = geometry.drawingpicture.width() - canvasWidth;
  return controls;
}

void GrafikLoeschen(ZoomGeometry& geometry) {
  if (geometry.drawingpicture.isNull()) return;
  geometry.drawingpicture.fill(0xFF000000u | kOverviewBackground);
}

}  // namespace km
