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

}  // namespace km
