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
#include "mainwindow/WaveformCanvas.h"

namespace km {

// ---- First control group --------------------------------------------------

void MainWindow::PushButton2_Action(QPushButton*) {}

void MainWindow::PushButton3_Action(QPushButton*) {}

// ---- Second control group -------------------------------------------------

void MainWindow::PushButton7_Action(QPushButton*) {}

void MainWindow::PushButton8_Action(QPushButton*) {}

void MainWindow::btnToLoopmere_Action(QPushButton*) {}

void MainWindow::PushButton9_Action(QPushButton*) {}

void MainWindow::btn24To16Bit_Action(QCheckBox*) {}

void MainWindow::btnStereoToMono_Action(QCheckBox*) {}

void MainWindow::PushButton4_Action(QCheckBox*) {}

void MainWindow::PushButton1_Action(QPushButton*) {}

}  // namespace km
