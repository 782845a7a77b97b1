#pragma once
// The edge-anchored layout of the program's resizable windows: a table of
// controls, each with its rectangle at the window's design size and the
// window edges it keeps its distance to. As the window grows beyond its
// design size, a control anchored to the right (bottom) edge moves with it;
// anchored to both the left and the right (top and bottom) edge, it grows
// with it instead. A rectangle is in its parent's coordinates.

#include <QRect>
#include <QSize>
#include <Qt>
#include <vector>

class QWidget;

namespace km {

class AnchoredLayout {
 public:
  static constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
  static constexpr Qt::Edges kLeftTopRight = kLeftTop | Qt::RightEdge;
  static constexpr Qt::Edges kAll = kLeftTopRight | Qt::BottomEdge;
  static constexpr Qt::Edges kLeftBottom = Qt::LeftEdge | Qt::BottomEdge;
  static constexpr Qt::Edges kLeftRightBottom = kLeftBottom | Qt::RightEdge;
  static constexpr Qt::Edges kRightBottom = Qt::RightEdge | Qt::BottomEdge;

  AnchoredLayout() = default;
  explicit AnchoredLayout(QSize design) : design_(design) {}

  // Adds a control; a null one is skipped when placing.
  void add(QWidget* control, const QRect& design, Qt::Edges edges);
  // Every control placed for a window of `size`, in the order they were added.
  void place(QSize size) const;

 private:
  struct Anchored {
    QWidget* control;
    QRect design;
    Qt::Edges edges;
  };
  QSize design_;
  std::vector<Anchored> controls_;
};

}  // namespace km
