#pragma once
// What the other windows (preview, zoom start, naming, update) use of the main
// window: the shared workspace, the main window's operations that they start,
// and the values of the main window's controls that they need. A window
// includes this header, never MainWindow.h, and touches no control of the
// main window.

#include <QString>
#include <cstdint>
#include <string>

#include "export/RegionRange.h"
#include "export/RegionWriter.h"

class QWidget;

namespace km {

class Progress;
struct Workspace;

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  virtual Workspace& workspace() = 0;
  // The main window itself: parent of the child windows, and the window
  // whose close a long operation holds back.
  virtual QWidget* mainWidget() = 0;
  // Status line, progress bar and Cancel of the main window.
  virtual Progress& progress() = 0;
  // The button that stays clickable while a long operation runs.
  virtual QWidget* cancelButton() = 0;

  // The session path as the main window's path field shows it.
  virtual QString sessionPathText() const = 0;
  // The fade controls as they stand ("Fade", "In:", "Out:", fade type).
  virtual FadeSettings fadeSettings() const = 0;

  // The status line of a file that another window writes. A failure shows
  // its message there; a later success of the same write takes that message
  // away while the status line still shows it, and leaves any other text
  // (another command's report, a cancelled build) as it is.
  enum class Write { Region, NamesFile };  // "Export region", "Save Textfile"
  virtual void writeFailed(Write write, const std::string& message) = 0;
  virtual void writeSucceeded(Write write) = 0;

  // ---- Operations of the main window ------------------------------------
  virtual void SelectedRegion(int64_t n) = 0;  // select region n, or clear
  virtual void TestDlgAktuellHalten() = 0;     // drop the selection, refill the open preview
  // Maps the selected region afresh to its byte range (xstart, xend) and
  // returns it; an empty range, xstart/xend left alone, when no region is
  // selected or the selection names no region of the list.
  virtual RegionByteRange mapSelectedRegion() = 0;
  virtual void FuelledlgTestSession() = 0;         // refill the open preview
  virtual void berechneschnittpunkte() = 0;        // detect the regions again
  virtual void ZeichneGrafik() = 0;                // redraw waveform and boxes, show them
  virtual void ZeichneSchnittpunkte() = 0;         // redraw the region boxes only
  virtual void DisplayGrafik() = 0;                // repaint the waveform canvas
  virtual void setNamesInUse(bool inUse) = 0;      // the names flag and the bold "Sample CD"
  virtual void ZeichneRegiondlgTestSession() = 0;  // the selected region's picture (drawingregion)
  virtual void FuelleZoomStart() = 0;              // the zoom-start picture (ZoomImage), shown
  virtual void LoescheZoomStart() = 0;             // an empty zoom-start picture
};

}  // namespace km
