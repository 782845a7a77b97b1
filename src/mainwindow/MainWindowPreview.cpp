// The pictures that the main window makes for the preview and the zoom-start
// window, and the fresh mapping of the selected region that playback, the
// export of one region and the zoom-start view use.

#include "app/App.h"
#include "export/RegionRange.h"
#include "mainwindow/MainWindow.h"
#include "ui/PreviewPort.h"
#include "ui/WaveformCanvas.h"
#include "preview/core/PreviewPictures.h"
#include "preview/dlgTestSession.h"
#include "preview/dlgZoomStart.h"

namespace km {

RegionByteRange MainWindow::mapSelectedRegion() {
  const int64_t n = selecteditemnumber;
  if (n < 1 || n > regions.count() || !ws.hasSamples()) return {};
  const auto i = static_cast<size_t>(n);
  range =
      mapRegionToBytes(session, overview.lastCell(), regions.startpunkte[i], regions.endpunkte[i], detection.xTreshold);
  return range;
}

void MainWindow::ZeichneRegiondlgTestSession() {
  // The picture has the size of the preview's canvas; without a preview
  // there is nothing to size it by.
  PreviewPort* preview = ws.selection.openPreview();
  if (!preview) return;
  const QSize size = preview->canvasSize();
  ws.drawingregion = regionPicture(size.width(), size.height(), overview, regions, selecteditemnumber,
                                   zoom.GrafikOversampling, Canvas1->height());
}

void MainWindow::FuelleZoomStart() {
  // Makes the zoom-start window again when the user closed it alone, below
  // the preview as "Preview" places it, and shows it.
  const bool remade = !ws.zoomStart.get();
  dlgZoomStart& zoomStart = dlgZoomStartInstance(*this);
  if (remade) {
    if (PreviewPort* preview = ws.selection.openPreview()) {
      placePreviewPair(*preview->widget(), preview->widget()->pos(), zoomStart);
      // It follows the preview as the first one did.
      AppInstance().VerbindeZweiFenster(preview->widget(), &zoomStart);
    } else {
      zoomStart.show();
    }
  }
  ZoomStartPort& window = zoomStart;
  // The start as the selected region maps now; an empty range has no start.
  int64_t shown = selecteditemnumber;
  if (shown >= 1 && mapSelectedRegion().empty()) shown = 0;
  const QSize size = window.canvasSize();
  ws.ZoomImage = zoomStartPicture(size.width(), size.height(), session, shown, range.xstart, window.gain());
  window.DrawTheLines();
}

void MainWindow::LoescheZoomStart() { clearZoomStartPicture(ws.ZoomImage); }

}  // namespace km
