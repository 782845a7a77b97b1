#pragma once
// The main window: owns the session and all detection state, and implements
// the progress interface for the long operations it runs.

#include <QMainWindow>

namespace km {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

// The single main window, created on first use.
MainWindow& MainWindowInstance();

}  // namespace km
