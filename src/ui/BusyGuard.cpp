#include "ui/BusyGuard.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include "ui/MainWindowPort.h"

namespace km {

namespace {

// One thread: plain state shared by every guard.
struct BusyState {
  int operations = 0;  // live BusyGuards
  int yields = 0;      // live Yields
  int blocks = 0;      // live InputBlocks
  bool closePending = false;
  QPointer<QWidget> window;  // the window whose operation runs
  QPointer<QWidget> cancel;  // its Cancel button
};

BusyState& state() {
  static BusyState s;
  return s;
}

bool isBusy() { return state().operations > 0 || state().yields > 0; }

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::InputMethod: return true;
    default: return false;
  }
}

bool isMouseButton(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Carries out a held-back close once nothing is busy any more. Queued, so it
// runs in the event loop after the operation's handler has returned; a close
// that lands in a later operation's report is simply held back again.
void postPendingClose() {
  BusyState& s = state();
  if (!s.closePending || isBusy() || !s.window) return;
  QMetaObject::invokeMethod(
      s.window.data(),
      [] {
        BusyState& st = state();
        if (!st.closePending || !st.window) return;
        if (isBusy()) return;  // held again by the filter when this close arrives
        st.closePending = false;
        st.window->close();
      },
      Qt::QueuedConnection);
}

// The one input filter of the program: for the busy time of the long
// operations, and for the waits that block input (InputBlock).
class BusyFilter : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    BusyState& s = state();
    if (!isBusy()) return s.blocks > 0 && isUserInput(event->type());
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
      if (s.window && receiver == s.window.data()) {
        event->ignore();
        s.closePending = true;
        return true;
      }
      return false;
    }
    if (!isUserInput(type)) return false;
    // Shortcuts go to actions, never to a widget: none runs while busy.
    if (type == QEvent::Shortcut) return true;
    // A native window passes its input on to its widgets, which are filtered.
    if (!receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    if (isMouseButton(type) && s.cancel && widget == s.cancel.data()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (modal == widget || modal->isAncestorOf(widget)))
      return false;
    return true;
  }
};

void installFilterOnce() {
  static BusyFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new BusyFilter();
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

// Closes every open popup (a menu, a completer's list). While one is open
// the window system sends every click to it, also one on Cancel; the filter
// would swallow that click, so Cancel could not be reached at all.
void closePopups() {
  // Each close takes one popup off the stack; a popup that refuses to close
  // does not hold the operation up.
  for (int tries = 0; tries < 16; ++tries) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    popup->close();
  }
}

void enter(QWidget& window, QWidget* cancel) {
  installFilterOnce();
  BusyState& s = state();
  if (!isBusy()) {
    s.window = &window;
    s.cancel = cancel;
    closePopups();
  }
}

void leave() {
  if (!isBusy()) postPendingClose();
}

}  // namespace

BusyGuard::BusyGuard(QWidget& window, QWidget* cancel) {
  enter(window, cancel);
  ++state().operations;
}

BusyGuard::BusyGuard(MainWindowPort& mainWindow) : BusyGuard(*mainWindow.mainWidget(), mainWindow.cancelButton()) {}

BusyGuard::~BusyGuard() {
  --state().operations;
  leave();
}

BusyGuard::Yield::Yield(QWidget& window, QWidget* cancel) {
  enter(window, cancel);
  ++state().yields;
}

BusyGuard::Yield::Yield(MainWindowPort& mainWindow) : Yield(*mainWindow.mainWidget(), mainWindow.cancelButton()) {}

BusyGuard::Yield::~Yield() {
  --state().yields;
  leave();
}

BusyGuard::InputBlock::InputBlock() {
  installFilterOnce();
  ++state().blocks;
}

BusyGuard::InputBlock::~InputBlock() { --state().blocks; }

bool BusyGuard::active() { return isBusy(); }

bool BusyGuard::closePending() { return state().closePending; }

}  // namespace km
