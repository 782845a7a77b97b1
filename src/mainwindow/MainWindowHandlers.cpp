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

// ---- Window events --------------------------------------------------------

void MainWindow::Event_Open() {}

void MainWindow::Event_Close() {}

// ---- First control group --------------------------------------------------

void MainWindow::ScrollBar1_ValueChanged(QScrollBar*) {}

bool MainWindow::Canvas1_MouseDown(WaveformCanvas*, int, int) { return false; }

void MainWindow::Canvas1_Paint(WaveformCanvas*, QPainter&, const QRegion&) {}

void MainWindow::Canvas1_MouseMove(WaveformCanvas*, int, int) {}

void MainWindow::Canvas1_MouseExit(WaveformCanvas*) {}

bool MainWindow::Canvas1_KeyDown(WaveformCanvas*, const QString&) { return false; }

void MainWindow::PushButton2_Action(QPushButton*) {}

void MainWindow::Slider1_ValueChanged(QSlider*) {}

void MainWindow::Slider2_ValueChanged(QSlider*) {}

void MainWindow::Slider3_ValueChanged(QSlider*) {}

void MainWindow::PushButton3_Action(QPushButton*) {}

void MainWindow::Slider4_ValueChanged(QSlider*) {}

void MainWindow::Slider5_ValueChanged(QSlider*) {}

void MainWindow::CheckBox2_Action(QCheckBox*) {}

void MainWindow::CheckBox1_Action(QCheckBox*) {}

void MainWindow::BevelButton1_Action(QToolButton*) {}

void MainWindow::PushButton5_Action(QPushButton*) {}

// ---- Second control group -------------------------------------------------

void MainWindow::Slider6_ValueChanged(QSlider*) {}

void MainWindow::CheckBox3_Action(QCheckBox*) {}

void MainWindow::CheckBox4_Action(QCheckBox*) {}

void MainWindow::PushButton7_Action(QPushButton*) {}

void MainWindow::PushButton8_Action(QPushButton*) {}

void MainWindow::btnToLoopmere_Action(QPushButton*) {}

void MainWindow::PushButton9_Action(QPushButton*) {}

void MainWindow::btn24To16Bit_Action(QCheckBox*) {}

void MainWindow::btnStereoToMono_Action(QCheckBox*) {}

void MainWindow::PushButton4_Action(QCheckBox*) {}

void MainWindow::PushButton1_Action(QPushButton*) {}

}  // namespace km
