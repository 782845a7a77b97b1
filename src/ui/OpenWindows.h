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

// The window of type `Window` that `held` names, or null.
template <class Window, class Port>
Window* heldWindow(const OpenWindow<Port>& held) {
  return dynamic_cast<Window*>(held.get());
}

// The window that `held` names; when none is, `make` makes one, which is
// named there at once, so that what its open handler runs reaches this one
// and makes no second, and is then opened and shown.
template <class Window, class Port, class Make>
Window& heldOrMade(OpenWindow<Port>& held, Make&& make) {
  if (Window* open = heldWindow<Window>(held)) return *open;
  Window* window = make();
  held.set(window);
  window->Event_Open();
  window->show();
  return *window;
}

}  // namespace km
