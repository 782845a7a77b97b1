// The main window's side of MainWindowPort: the values of its controls that
// the other windows need.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "mainwindow/MainWindow.h"

namespace km {

QWidget* MainWindow::cancelButton() { return PushButton5; }

QString MainWindow::sessionPathText() const { return EditField1->text(); }

FadeSettings MainWindow::fadeSettings() const {
  FadeSettings fade;
  fade.fade = CheckBox1->isChecked();
  fade.fadeIn = EditField3->text().toStdString();
  fade.fadeOut = EditField2->text().toStdString();
  fade.squared = BevelButton1->isChecked();
  return fade;
}

MainWindowPort& mainWindowPort() { return MainWindowInstance(); }

}  // namespace km
