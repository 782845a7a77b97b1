#include "ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace km {

QPoint keptInside(QPoint topLeft, QSize frame, const QRect& area) {
  if (area.isEmpty()) return topLeft;
  // Right and bottom first, so that a frame larger than the area ends at its
  // left and top edges.
  const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - frame.width()));
  const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - frame.height()));
  return {x, y};
}

QRect usableAreaOf(const QWidget* anchor) {
  QScreen* screen = anchor ? anchor->window()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void moveInsideScreen(QWidget& window, QPoint topLeft, const QWidget* anchor) {
  // The frame is known once the window has been shown; before that it is the
  // content alone.
  const QSize frame = window.frameGeometry().size().expandedTo(window.size());
  window.move(keptInside(topLeft, frame, usableAreaOf(anchor)));
}

}  // namespace km
