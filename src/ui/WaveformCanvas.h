#pragma once
// The canvas that shows the waveform overview. It draws nothing of its own:
// its paint, mouse and key events go to hooks that the owning window sets.

#include <QString>
#include <QWidget>
#include <functional>

class QPainter;
class QRegion;

namespace km {

class WaveformCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit WaveformCanvas(QWidget* parent = nullptr);

  // Paint: a painter on the canvas and the areas to redraw.
  std::function<void(QPainter& g, const QRegion& areas)> onPaint;
  // A press of a mouse button at (x, y) in canvas coordinates; true accepts it.
  std::function<bool(int x, int y)> onMouseDown;
  // The pointer moved over the canvas with no button held.
  std::function<void(int x, int y)> onMouseMove;
  // The pointer left the canvas.
  std::function<void()> onMouseExit;
  // A key typed while the canvas has the focus, as its text (KeyText.h: the
  // arrows as characters 28 to 31); true consumes it.
  std::function<bool(const QString& key)> onKeyDown;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace km
