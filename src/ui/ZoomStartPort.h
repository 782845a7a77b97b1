#pragma once
// What the main window and the preview ask of the zoom-start window while it
// is open. The window is named in the program's record of open windows
// (OpenWindows) from its making to its close; nobody else touches its
// controls.

#include <QSize>

class QWidget;

namespace km {

class ZoomStartPort {
 public:
  virtual ~ZoomStartPort() = default;

  // The window itself: to place it, show it, attach it to the preview and
  // close it.
  virtual QWidget* widget() = 0;
  // The size of its canvas: the size of the zoom-start picture.
  virtual QSize canvasSize() const = 0;
  // The gain slider's value (2 .. 30).
  virtual int gain() const = 0;
  // Shows the main window's zoom-start picture (ZoomImage) on the canvas,
  // stretched over it.
  virtual void DrawTheLines() = 0;
};

}  // namespace km
