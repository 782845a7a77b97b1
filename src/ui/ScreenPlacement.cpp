#include "ui/ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace km {

QPoint keptInside(QPoint topLeft, QSize frame, const QRect& area) {
  if (area.isEmpty()) return topLeft;
  // Right and bottom first, so that a frame larger than the area ends at its
  // left and top edges.
  const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - frame.width()));
  const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - frame.height()));
  return {x, y};
}

PairPlacement keptInsideAsPair(QPoint topLeft, QSize firstFrame, QSize secondFrame, int below, const QRect& area) {
  const int offset = std::max(below, firstFrame.height());
  const QSize pair(std::max(firstFrame.width(), secondFrame.width()), offset + secondFrame.height());
  PairPlacement placed;
  placed.first = QPoint(keptInside(topLeft, firstFrame, area).x(), keptInside(topLeft, pair, area).y());
  placed.second = keptInside(placed.first + QPoint(0, offset), secondFrame, area);
  return placed;
}

QRect usableAreaOf(const QWidget* anchor) {
  QScreen* screen = anchor ? anchor->window()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

namespace {

// A window placed before the window manager gave it its frame (the first
// show on X11) lands with its content, not its frame, at the place asked
// for, and its frame is not yet counted against the screen's edges. Once the
// frame is known, the window is placed once more. Where no frame comes (no
// window manager, a platform without frames) it gives up after a few looks,
// so a window the user moves later is never moved back.
class PlaceWhenFramed : public QObject {
 public:
  // `place` places the window (and any window placed with it) anew.
  PlaceWhenFramed(QWidget& window, std::function<void()> place)
      : QObject(&window), window_(window), place_(std::move(place)) {
    setObjectName(QLatin1String(kName));
    window.installEventFilter(this);
  }

  static void forget(QWidget& window) {
    for (QObject* pending : window.findChildren<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
      delete pending;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The frame may come with a move, or only with the first paints after
    // the window was mapped: looked at once the event has been handled.
    const QEvent::Type type = event->type();
    const bool relevant = type == QEvent::Move || type == QEvent::Show || type == QEvent::Paint;
    if (watched == &window_ && relevant && !queued_) {
      queued_ = true;
      QMetaObject::invokeMethod(
          this, [this] { placeIfFramed(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void placeIfFramed() {
    queued_ = false;
    const bool framed = window_.frameGeometry() != window_.geometry();
    if (!framed && ++looks_ < kMostLooks) return;
    QWidget& window = window_;
    window.removeEventFilter(this);
    deleteLater();
    if (framed) place_();
  }

  // The frame comes with the first moves and paints after the first show.
  static constexpr int kMostLooks = 16;

  static constexpr const char* kName = "kerfmillPlaceWhenFramed";
  QWidget& window_;
  std::function<void()> place_;
  bool queued_ = false;
  int looks_ = 0;
};

// The frame is known once the window manager has framed the window; before
// that it is the content alone, and the placement is made again with it.
bool isFramed(const QWidget& window) { return window.frameGeometry() != window.geometry(); }

QSize frameSize(const QWidget& window) { return window.frameGeometry().size().expandedTo(window.size()); }

void moveIfElsewhere(QWidget& window, QPoint topLeft) {
  if (window.pos() != topLeft) window.move(topLeft);
}

}  // namespace

void moveInsideScreen(QWidget& window, QPoint topLeft, const QWidget* anchor) {
  PlaceWhenFramed::forget(window);
  window.move(keptInside(topLeft, frameSize(window), usableAreaOf(anchor)));
  if (isFramed(window)) return;
  new PlaceWhenFramed(window, [w = QPointer<QWidget>(&window), topLeft, a = QPointer<const QWidget>(anchor)] {
    if (w) moveIfElsewhere(*w, keptInside(topLeft, frameSize(*w), usableAreaOf(a)));
  });
}

void movePairInsideScreen(QWidget& first, QPoint topLeft, QWidget& second, int below, const QWidget* anchor) {
  PlaceWhenFramed::forget(first);
  PlaceWhenFramed::forget(second);
  // Each placement, the first and the ones once a frame is known, places
  // both with the frames known by then, so that placing one again never
  // undoes the pair. The first is moved first: a window that follows it
  // (VerbindeZweiFenster) is then set where the pair wants it.
  const auto place = [f = QPointer<QWidget>(&first), s = QPointer<QWidget>(&second), topLeft, below,
                      a = QPointer<const QWidget>(anchor)] {
    if (!f || !s) return;
    const PairPlacement placed = keptInsideAsPair(topLeft, frameSize(*f), frameSize(*s), below, usableAreaOf(a));
    moveIfElsewhere(*f, placed.first);
    moveIfElsewhere(*s, placed.second);
  };
  place();
  for (QWidget* window : {&first, &second})
    if (!isFramed(*window)) new PlaceWhenFramed(*window, place);
}

}  // namespace km
