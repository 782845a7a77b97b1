// The selection model and the feeding of the preview window: which region is
// selected, which bytes it covers, and keeping an open preview (through its
// PreviewPort) in step with both. A click on the waveform and a choice in the
// preview's list select through SelectedRegion; code that changes the regions
// drops the selection through TestDlgAktuellHalten.

#include <QLineEdit>
#include <QString>

#include "export/RegionRange.h"
#include "mainwindow/MainWindow.h"
#include "ui/PreviewPort.h"
#include "ui/WaveformCanvas.h"
#include "preview/core/PreviewTexts.h"

namespace km {

void MainWindow::SelectedRegion(int64_t n) {
  if (ws.hasSamples()) {
    // With the preview closed a selection would show nowhere: nothing changes.
    if (!dlgTestistan) return;
    if (n >= 1 && n <= regions.count()) {
      ws.selection.select(n);
      mapSelectedRegion();
      ZeichneSchnittpunkte();
      DisplayGrafik();
      FuelledlgTestSession();
      return;
    }
  }
  // Clear. The preview is refilled by the callers that clear.
  ws.selection.select(0);
  range = RegionByteRange{};
  ZeichneSchnittpunkte();
  DisplayGrafik();
}

void MainWindow::TestDlgAktuellHalten() {
  if (!dlgTestistan) return;
  ws.selection.setClickedFromListbox(false);  // the refill rebuilds the list
  ws.selection.setDrawnLast(0);
  ws.selection.select(0);
  if (PreviewPort* preview = ws.selection.openPreview()) preview->StopSound();
  FuelledlgTestSession();
}

void MainWindow::FuelledlgTestSession() {
  // The preview's side of each step is skipped while no preview window is
  // registered; the selection follows the same rules either way.
  if (dlgTestistan) {
    // Nothing to show: no region, or no session path.
    if (ws.selection.openPreview() && (regions.count() == 0 || EditField1->text().trimmed().isEmpty()))
      ws.selection.openPreview()->clearRegionList();
    if (!ClickedFromListbox) {
      // The list is rebuilt (one row "001", "002", ... per region while a
      // session is loaded), and the selection shown in it when it still names
      // a region.
      if (PreviewPort* preview = ws.selection.openPreview())
        preview->rebuildRegionList(session.longfilename.empty() ? 0 : regions.count());
      if (selecteditemnumber >= 1) {
        if (selecteditemnumber > regions.count()) {
          ws.selection.select(0);
        } else if (PreviewPort* preview = ws.selection.openPreview()) {
          preview->DrawNewItem(false);
          // Drawing may play the region, and so may let the preview close.
          if ((preview = ws.selection.openPreview())) preview->selectRow(selecteditemnumber - 1);
        }
      }
    }
  }
  // The caption follows the session format (none without a session); then
  // the selected region is drawn unless the preview drew it last.
  PreviewPort* preview = ws.selection.openPreview();
  if (!preview) return;
  preview->setCaption(waveformCaption(session));
  preview->DrawNewItem(false);
}

// Keys that reach the canvas go to the preview's arrow-key stepping while the
// preview is open; otherwise the canvas does not take them.
bool MainWindow::Canvas1_KeyDown(WaveformCanvas*, const QString& key) {
  return keyToOpenPreview(ws.selection.openPreview(), key);
}

}  // namespace km
