/*
 * Sizes a frameless widget to the box between two end points and fills it with one colour.
 */
#include "mainwindow/LineControl.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace km {

LineControl::LineControl(QWidget* parent, QPoint from, QPoint to, QColor color)
    : QFrame(parent), from_(from), to_(to), color_(color) {
  setFrameShape(QFrame::NoFrame);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  // Both end points are covered, whichever order they come in.
  const int left = std::min(from.x(), to.x());
  const int top = std::min(from.y(), to.y());
  // The + 1 counts both ends: x from 28 to 666 gives width 639, equal y values give height 1.
  setGeometry(left, top, std::abs(to.x() - from.x()) + 1, std::abs(to.y() - from.y()) + 1);
}

void LineControl::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), color_);
}

}  // namespace km
