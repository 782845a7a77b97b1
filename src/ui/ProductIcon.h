#pragma once
// A picture area whose backdrop is the product icon (64 x 64), drawn at its
// top left corner; the About and the update window show it.

#include <QWidget>

namespace km {

class ProductIcon : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace km
