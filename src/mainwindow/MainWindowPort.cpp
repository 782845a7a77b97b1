// The main window's side of MainWindowPort: the values of its controls that
// the other windows need.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/App.h"
#include "mainwindow/MainWindow.h"

namespace km {

void MainWindow::shareWindowFacts(bool on) {
  // A window made without the application object (a test) shares nothing.
  auto* app = qobject_cast<App*>(QCoreApplication::instance());
  if (!app) return;
  App::WindowFacts& facts = app->windowFacts;
  if (on) {
    facts.owner = this;
    facts.previewOpen = [this] { return ws.selection.openPreview() != nullptr; };
    facts.zoomStartOpen = [this] { return ws.zoomStart.get() != nullptr; };
  } else if (facts.owner == this) {
    facts = App::WindowFacts{};
  }
}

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

void MainWindow::writeFailed(Write write, const std::string& message) {
  StatusText(message);
  failedWrite_ = write;
  failedWriteText_ = StaticText1->text();
}

void MainWindow::writeSucceeded(Write write) {
  if (failedWrite_ != write) return;
  const bool stillShown = StaticText1->text() == failedWriteText_;
  failedWrite_.reset();
  failedWriteText_.clear();
  if (stillShown) StatusText(std::string());
}

}  // namespace km
