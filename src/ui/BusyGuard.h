#pragma once
// The busy guard of the long operations (load, overview build, conversions,
// normalising, export), whichever window starts them. They run on the one
// thread and let the event loop run only inside their progress reports; while
// one runs, the program's windows get only paints, resizes, moves and clicks
// on the operation's Cancel button. Other mouse, wheel, key, shortcut, context-menu and drag-and-drop
// input is swallowed, so no command can replace or resize the session while
// it is being worked on. A modal window that the operation itself puts up
// still takes its input.
//
// An open popup is closed when the busy time starts, so that a click on
// Cancel reaches the button and not the popup.
//
// A close of the operation's window during that time is held back and carried
// out once the operation has returned to the event loop; the close then runs
// the window's close handler as usual.
//
// Guards nest: the outermost one ends the busy time. Enabled states of the
// controls are never touched.

#include <QPointer>

class QWidget;

namespace km {

class MainWindowPort;

class BusyGuard {
 public:
  // A long operation of `window` starts, stopped by clicks on `cancel` (none
  // when null); it ends when the guard goes.
  BusyGuard(QWidget& window, QWidget* cancel);
  // An operation of the main window, stopped by its Cancel button.
  explicit BusyGuard(MainWindowPort& mainWindow);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

  // A progress report lets the event loop run: the same filtering for the
  // length of the yield, also when the operation took no guard of its own.
  class Yield {
   public:
    Yield(QWidget& window, QWidget* cancel);
    explicit Yield(MainWindowPort& mainWindow);
    ~Yield();
    Yield(const Yield&) = delete;
    Yield& operator=(const Yield&) = delete;
  };

  // A wait that nothing can stop (the update window's download): for the
  // block's life the same user input is swallowed in every window of the
  // program, with no Cancel, no modal exception and no held-back close. It
  // is no busy time: active() stays as it is.
  class InputBlock {
   public:
    InputBlock();
    ~InputBlock();
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;
  };

  // Input is being filtered (an operation or a report's yield is running).
  static bool active();
  // A close of the operation's window is waiting for the operation to end.
  static bool closePending();
};

}  // namespace km
