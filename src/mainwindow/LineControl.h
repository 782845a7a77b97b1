#pragma once
// A straight, one pixel thick, horizontal or vertical line given by its two
// end points (both drawn), in a solid colour. It takes no input and no focus.

#include <QColor>
#include <QFrame>
#include <QPoint>

namespace km {

class LineControl : public QFrame {
  Q_OBJECT
 public:
  // The end points are in the coordinates of `parent`.
  LineControl(QWidget* parent, QPoint from, QPoint to, QColor color);

  QPoint from() const { return from_; }
  QPoint to() const { return to_; }
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint from_;
  QPoint to_;
  QColor color_;
};

}  // namespace km
