// The pictures that the main window makes for the preview and the zoom-start
// window.

#include "mainwindow/MainWindow.h"

namespace km {

void MainWindow::ZeichneRegiondlgTestSession() {}

void MainWindow::FuelleZoomStart() {}

void MainWindow::LoescheZoomStart() {}

}  // namespace km
