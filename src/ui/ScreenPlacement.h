#pragma once
// Keeping the windows the program places on screen: a position that would put
// a window across an edge of the usable area of a screen (the screen without
// its panels) is moved inside it; one that fits is kept as it is.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace km {

// The top-left corner nearest to `topLeft` at which a frame of `frame` size
// lies inside `area`. A frame larger than the area keeps the area's left or
// top edge, so its title bar stays reachable. An empty area changes nothing.
QPoint keptInside(QPoint topLeft, QSize frame, const QRect& area);

// The usable area of the screen that `anchor`'s window is on (the primary
// screen without an anchor); empty without any screen.
QRect usableAreaOf(const QWidget* anchor);

// Moves `window` to `topLeft` (its frame's corner, as QWidget::move takes
// it), kept inside the usable area of `anchor`'s screen.
void moveInsideScreen(QWidget& window, QPoint topLeft, const QWidget* anchor);

// The frame corners of a window and a second one below it, placed as one
// pair: the first at `topLeft` as keptInside places it, the second at its left
// edge, `below` pixels lower (or lower still, at the first's frame bottom,
// so that it never lies over the first), kept inside `area` as well. Where
// the pair would cross the bottom edge, the first moves up so that the
// second stays below it, never above the area's top.
struct PairPlacement {
  QPoint first;
  QPoint second;
};
PairPlacement keptInsideAsPair(QPoint topLeft, QSize firstFrame, QSize secondFrame, int below, const QRect& area);

// Moves `first` and `second` as keptInsideAsPair places them in the usable
// area of `anchor`'s screen. A window not yet framed is placed again, with
// its partner, once its frame is known.
void movePairInsideScreen(QWidget& first, QPoint topLeft, QWidget& second, int below, const QWidget* anchor);

}  // namespace km
