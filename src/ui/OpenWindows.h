#pragma once
// Whether the preview is open, and which preview window and which zoom-start
// window is open: held here once for the program, and read by everyone who
// asks (the windows' accessors, the workspace's selection and zoom-start
// holder, and through the main window the application object). A window is
// named here as soon as it is made (the preview by its open handler, through
// the selection) and forgotten by its close; one destroyed without its close
// is forgotten by itself, as OpenWindow watches its widget.

#include "ui/OpenWindow.h"

namespace km {

class PreviewPort;
class ZoomStartPort;

struct OpenWindows {
  // The preview is open (MainWindow.dlgTestistan), and the window that shows
  // it; both are changed only through Selection::setPreviewOpen.
  bool previewOpen = false;
  OpenWindow<PreviewPort> preview;
  OpenWindow<ZoomStartPort> zoomStart;
};

// The program's one record of its open preview and zoom-start windows.
inline OpenWindows& openWindows() {
  static OpenWindows windows;
  return windows;
}

// The window of type `Window` that `held` names, or null.
template <class Window, class Port>
Window* heldWindow(const OpenWindow<Port>& held) {
  return dynamic_cast<Window*>(held.get());
}

}  // namespace km
