// The main window's window events and control handlers. Each runs on the
// user-interface thread with the control that raised the event; those left
// empty here take their work with the session commands, the detection
// controls, the preview and the hand-off.

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include "mainwindow/MainWindow.h"
#include "ui/WaveformCanvas.h"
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
