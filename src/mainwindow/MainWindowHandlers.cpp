// The main window's "Sample CD" handler: it opens the naming window. The
// other control handlers and window events live with what they work on: the
// sliders, check boxes, canvas and buttons in MainWindowControls.cpp, the
// menu commands, drops, opening and closing in MainWindowLifecycle.cpp,
// "Preview", the keys, the pointer and moves in MainWindowPreviewPlacement.cpp,
// the hand-off in MainWindowHandoff.cpp.

#include <QPushButton>

#include "mainwindow/MainWindow.h"
#include "naming/gui/dlgSampleCD.h"

namespace km {

// ---- Control handlers -----------------------------------------------------

void MainWindow::PushButton8_Action(QPushButton*) {
  // The naming window, made on first use, shown in front and not modal.
  dlgSampleCD& naming = dlgSampleCDInstance(*this);
  naming.show();
  naming.raise();
  naming.activateWindow();
}

}  // namespace km
