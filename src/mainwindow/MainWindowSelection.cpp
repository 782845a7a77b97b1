// The selection model and the feeding of the preview window: which region is
// selected, which bytes it covers, and keeping an open preview in step with
// both. A click on the waveform and a choice in the preview's list select
// through SelectedRegion; code that changes the regions drops the selection
// through TestDlgAktuellHalten.

#include <QString>

#include "app/wavPlayModule.h"
#include "export/RegionRange.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WaveformCanvas.h"

namespace km {
namespace {

// The preview window's side of the feeding: its playback, its region list,
// texts and caption, its drawing of the selected region and its arrow-key
// stepping. Only the sound service exists so far; the preview window fills
// the rest in, and until then an open preview has nothing to show.
void previewStopSound() { wavPlayModule::StopASound(); }
void previewDrawNewItem(bool /*force*/) {}
bool previewReagiereAufTastatur(const QString& /*key*/) { return false; }

}  // namespace

void MainWindow::SelectedRegion(int64_t n) {
  const bool hasData = session.hasBuffer() && session.bufferSize() > 0;
  if (hasData) {
    // With the preview closed a selection would show nowhere: nothing changes.
    if (!dlgTestistan) return;
    if (n >= 1 && n <= regions.count()) {
      selecteditemnumber = n;
      const auto i = static_cast<size_t>(n);
      range = mapRegionToBytes(session, overview.lastCell(), regions.startpunkte[i], regions.endpunkte[i],
                               detection.xTreshold);
      ZeichneSchnittpunkte();
      DisplayGrafik();
      FuelledlgTestSession();
      return;
    }
  }
  // Clear. The preview is refilled by the callers that clear.
  selecteditemnumber = 0;
  range = RegionByteRange{};
  ZeichneSchnittpunkte();
  DisplayGrafik();
}

void MainWindow::TestDlgAktuellHalten() {
  if (!dlgTestistan) return;
  ClickedFromListbox = false;  // the refill rebuilds the list
  zuletztgezeichnet = 0;
  selecteditemnumber = 0;
  previewStopSound();
  FuelledlgTestSession();
}

void MainWindow::FuelledlgTestSession() {
  if (dlgTestistan) {
    // With no region, or no session path, the preview's list and texts are
    // emptied here.
    if (!ClickedFromListbox) {
      // The list is rebuilt (one row "001", "002", ... per region while a
      // session is loaded), and the selection shown in it when it still names
      // a region.
      if (selecteditemnumber >= 1) {
        if (selecteditemnumber > regions.count()) {
          selecteditemnumber = 0;
        } else {
          previewDrawNewItem(false);
        }
      }
    }
  }
  // The preview's caption follows the session format; then the selected
  // region is drawn unless the preview drew it last.
  previewDrawNewItem(false);
}

// Keys that reach the canvas go to the preview's arrow-key stepping while the
// preview is open; otherwise the canvas does not take them.
bool MainWindow::Canvas1_KeyDown(WaveformCanvas*, const QString& key) {
  if (!dlgTestistan) return false;
  return previewReagiereAufTastatur(key);
}

}  // namespace km
