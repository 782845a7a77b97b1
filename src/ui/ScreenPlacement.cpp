#include "ui/ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace km {

QPoint keptInside(QPoint topLeft, QSize frame, const QRect& area) {
  if (area.isEmpty()) return topLeft;
  // Right and bottom first, so that a frame larger than the area ends at its
  // left and top edges.
  const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - frame.width()));
  const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - frame.height()));
  return {x, y};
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
  PlaceWhenFramed(QWidget& window, QPoint topLeft, const QWidget* anchor)
      : QObject(&window), window_(window), topLeft_(topLeft), anchor_(anchor) {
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
    if (!framed) return;
    const QPoint wanted = keptInside(topLeft_, window.frameGeometry().size(), usableAreaOf(anchor_));
    if (window.pos() != wanted) window.move(wanted);
  }

  // The frame comes with the first moves and paints after the first show.
  static constexpr int kMostLooks = 16;

  static constexpr const char* kName = "kerfmillPlaceWhenFramed";
  QWidget& window_;
  QPoint topLeft_;
  QPointer<const QWidget> anchor_;
  bool queued_ = false;
  int looks_ = 0;
};

}  // namespace

void moveInsideScreen(QWidget& window, QPoint topLeft, const QWidget* anchor) {
  PlaceWhenFramed::forget(window);
  // The frame is known once the window manager has framed the window; before
  // that it is the content alone, and the placement is made again with it.
  const bool framed = window.frameGeometry() != window.geometry();
  const QSize frame = window.frameGeometry().size().expandedTo(window.size());
  window.move(keptInside(topLeft, frame, usableAreaOf(anchor)));
  if (!framed) new PlaceWhenFramed(window, topLeft, anchor);
}

}  // namespace km
