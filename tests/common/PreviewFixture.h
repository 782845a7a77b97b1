#pragma once
// A main window with a generated session loaded (the standard session of the
// controls tests, see gui_controls/SessionFixture.h) and the preview windows
// opened by the "Preview" button, as the tests of the preview drive them.

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/App.h"
#include "common/WindowTestMain.h"
#include "gui_controls/SessionFixture.h"
#include "mainwindow/MainWindow.h"
#include "preview/dlgTestSession.h"
#include "preview/dlgZoomStart.h"

namespace km::test {

inline dlgTestSession* preview() { return existingTestSession(); }
inline dlgZoomStart* zoomStart() { return existingZoomStart(); }

// Presses "Preview" and lets the windows settle (their first paint and the
// end of their first resize run from the event loop).
inline bool pressPreview(MainWindow& w) {
  w.PushButton7->click();
  QCoreApplication::processEvents();
  return preview() && zoomStart();
}

// A click on row `row` of the preview's region list, as the user clicks it.
inline void clickRow(int row) {
  QListWidget* list = preview()->ListBox1;
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// Where most preview tests start: `session` loaded, the preview opened by
// "Preview" with "Autoplay" off, and row `row` clicked (-1: none).
inline bool openPreviewOn(LoadedWindow& f, const std::string& session, int row = -1) {
  if (!f.load(session) || !pressPreview(f.w)) return false;
  preview()->CheckBox1->setChecked(false);
  if (row >= 0) clickRow(row);
  return true;
}

// The canvas column over the middle of region n (64 overview cells per
// column with "Full view" checked).
inline int regionColumn(const LoadedWindow& f, int64_t n) {
  const auto [s, e] = f.region(n);
  return static_cast<int>((s + e) / 2 / 64);
}

inline void clickWaveform(MainWindow& w, int x) {
  QTest::mouseClick(w.Canvas1, Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
}

}  // namespace km::test
