/*
 * Translates Qt's paint, mouse and key events into calls of optional hooks. The press and key
 * hooks answer whether the event is consumed here or may go on to the parent widget.
 */
#include "ui/WaveformCanvas.h"

#include "ui/KeyText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace km {

WaveformCanvas::WaveformCanvas(QWidget* parent) : QWidget(parent) {
  // Moves without a button held are reported too (the hover cursor needs them).
  setMouseTracking(true);
}

void WaveformCanvas::paintEvent(QPaintEvent* event) {
  if (!onPaint) return;
  QPainter g(this);
  onPaint(g, event->region());
}

void WaveformCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // A missing hook counts as false, so the press goes on to the parent.
  event->setAccepted(onMouseDown && onMouseDown(p.x(), p.y()));
}

void WaveformCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking delivers drags here as well; they are left to the parent.
  if (event->buttons() != Qt::NoButton) {
    event->ignore();
    return;
  }
  if (onMouseMove) {
    const QPoint p = event->position().toPoint();
    onMouseMove(p.x(), p.y());
  }
}

void WaveformCanvas::leaveEvent(QEvent* event) {
  if (onMouseExit) onMouseExit();
  QWidget::leaveEvent(event);
}

void WaveformCanvas::keyPressEvent(QKeyEvent* event) {
  if (onKeyDown && onKeyDown(keyText(*event))) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace km
