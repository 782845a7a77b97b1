#pragma once
// The main window made and opened for a window test as the program opens it.

#include <QApplication>
#include <QTest>

#include "common/PendingEvents.h"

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

// Makes `window` the active window. A window shown or closed just before may
// take the activation back once more: asked again until `window` keeps it
// with every pending event delivered. False when it never does.
inline bool activateAndKeep(QWidget* window) {
  for (int round = 0; round < 5; ++round) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return false;
    processPendingEvents();
    if (QApplication::activeWindow() == window) return true;
  }
  return false;
}

}  // namespace km::test
