#include "mainwindow/MainWindow.h"

namespace km {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kerfmill"));
  resize(800, 500);
}

MainWindow& MainWindowInstance() {
  static MainWindow* window = new MainWindow();
  return *window;
}

}  // namespace km
