#pragma once
// Which preview window and which zoom-start window is open: held here once
// for the program, and read by everyone who asks (the windows' accessors,
// the workspace's selection and zoom-start holder, and through the main
// window the application object). A window is named here by its accessor as
// soon as it is made and forgotten by its close; one destroyed without its
// close is forgotten by itself, as OpenWindow watches its widget.

#include "ui/OpenWindow.h"

namespace km {

class PreviewPort;
class ZoomStartPort;

struct OpenWindows {
  OpenWindow<PreviewPort> preview;
  OpenWindow<ZoomStartPort> zoomStart;
};

// The program's one record of its open preview and zoom-start windows.
inline OpenWindows& openWindows() {
  static OpenWindows windows;
  return windows;
}

}  // namespace km
