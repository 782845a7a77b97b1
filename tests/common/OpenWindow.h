#pragma once
// The main window made and opened for a window test as the program opens it.

#include <QTest>

#include "mainwindow/MainWindow.h"

namespace km::test {

// Runs the window's opening handler, shows it and waits until it is on
// screen, and with `activate` until it is the active window too. False when
// it did not get there.
inline bool openMainWindow(MainWindow& w, bool activate = false) {
  w.Event_Open();
  w.show();
  if (!QTest::qWaitForWindowExposed(&w)) return false;
  if (!activate) return true;
  w.activateWindow();
  return QTest::qWaitForWindowActive(&w);
}

}  // namespace km::test
