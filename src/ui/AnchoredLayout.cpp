/*
 * Works out each control's geometry afresh from its stored design rectangle, so repeated resizes
 * don't add up.
 */
#include "ui/AnchoredLayout.h"

#include <QWidget>

namespace km {

void AnchoredLayout::add(QWidget* control, const QRect& design, Qt::Edges edges) {
  controls_.push_back({control, design, edges});
}

void AnchoredLayout::place(QSize size) const {
  const int dx = size.width() - design_.width();
  const int dy = size.height() - design_.height();
  for (const Anchored& a : controls_) {
    if (!a.control) continue;
    QRect r = a.design;
    if (a.edges & Qt::RightEdge) {
      // In a window 50 pixels wider than its design, a 100-pixel control becomes 150 wide with its
      // left edge unmoved.
      if (a.edges & Qt::LeftEdge) r.setWidth(r.width() + dx);
      else r.translate(dx, 0);
    }
    if (a.edges & Qt::BottomEdge) {
      if (a.edges & Qt::TopEdge) r.setHeight(r.height() + dy);
      else r.translate(0, dy);
    }
    a.control->setGeometry(r);
  }
}

}  // namespace km
