#pragma once
// The region selection that the main window and the preview share: which
// region is selected, which one the preview drew last, whether the preview is
// open (and which window shows it) and whether the selection was made in the
// preview's list. Each is changed through its one setter; whether the preview
// is open and its window are held in the program's record of open windows
// (OpenWindows), which this reads and writes.

#include <cstdint>

#include "ui/OpenWindows.h"
#include "ui/PreviewPort.h"

namespace km {

class Selection {
 public:
  // A new selection (a new main window's) starts with the preview closed.
  Selection() { setPreviewOpen(false); }

  // The selected region, 0 = none.
  const int64_t& selecteditemnumber() const { return selecteditemnumber_; }
  void select(int64_t n) { selecteditemnumber_ = n; }

  // The region the preview drew last, 0 = none.
  const int64_t& zuletztgezeichnet() const { return zuletztgezeichnet_; }
  void setDrawnLast(int64_t n) { zuletztgezeichnet_ = n; }

  // The preview is open. It opens with "Preview" (before its window exists)
  // and with the window's open and activation; `window` is the window that
  // shows it, kept until the preview closes (null keeps the one there is).
  // Closing forgets the window.
  const bool& dlgTestistan() const { return openWindows().previewOpen; }
  void setPreviewOpen(bool open, PreviewPort* window = nullptr) {
    OpenWindows& windows = openWindows();
    windows.previewOpen = open;
    if (!open) windows.preview.set(nullptr);
    else if (window) windows.preview.set(window);
  }
  // The window of the open preview; null while the preview is closed, and
  // while it is marked open without a window of its own.
  PreviewPort* openPreview() const { return dlgTestistan() ? openWindows().preview.get() : nullptr; }

  // The selection came from the preview's list.
  const bool& ClickedFromListbox() const { return clickedFromListbox_; }
  void setClickedFromListbox(bool fromList) { clickedFromListbox_ = fromList; }

 private:
  int64_t selecteditemnumber_ = 0;
  int64_t zuletztgezeichnet_ = 0;
  bool clickedFromListbox_ = false;
};

}  // namespace km
