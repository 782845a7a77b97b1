/*
 * Paints the icon pixmap unscaled, or leaves the widget blank when the lookup returns null.
 */
#include "ui/ProductIcon.h"

#include <QPainter>

#include "app/Pictures.h"

namespace km {

void ProductIcon::paintEvent(QPaintEvent*) {
  if (const QPixmap* icon = kerfmill_64x64()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, *icon);
  }
}

}  // namespace km
