// Progress reporting: the status line, the progress bar and Cancel. Each
// visible change repaints its control at once and then lets the event loop
// run briefly, which is how the window stays alive during long work and how a
// click on Cancel gets through. Each of those yields runs under the busy
// guard, so only paints, moves, resizes and the Cancel click get through.

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "ui/BusyGuard.h"
#include "ui/TextFit.h"
#include "mainwindow/MainWindow.h"

namespace km {

void MainWindow::StatusText(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  StaticText1->setText(shown.trimmed().isEmpty() ? QString() : shown);
  // Shown whole: a long message is drawn smaller rather than cut.
  fitText(*StaticText1);
  StaticText1->repaint();
  const BusyGuard::Yield busy(*this);
  letEventLoopRun(5);
}

void MainWindow::VerlaufDerArbeit(int64_t total, int64_t done) {
  if (total < 1) {
    ProgressBar1->setMaximum(0);
    ProgressBar1->setVisible(false);
    return;
  }
  if (ProgressBar1->maximum() != 100) {
    ProgressBar1->setMaximum(100);
    // The bar drops its value when its range shrinks; it shows the whole
    // percent last reported until the percent changes.
    ProgressBar1->setValue(static_cast<int>(progressValue_));
    ProgressBar1->setVisible(true);
    ProgressBar1->repaint();
    const BusyGuard::Yield busy(*this);
    letEventLoopRun(5);
  }
  // (100 / total) * done, truncated: 97 of 97 gives 99, as the bar always showed.
  const double percent = std::trunc((100.0 / static_cast<double>(total)) * static_cast<double>(done));
  if (percent != progressValue_) {
    progressValue_ = percent;
    ProgressBar1->setValue(static_cast<int>(percent));
    ProgressBar1->repaint();
    const BusyGuard::Yield busy(*this);
    letEventLoopRun(1);
  }
}

void MainWindow::abbrechen_einschalten() {
  PushButton5->setEnabled(true);
  PushButton5->setVisible(true);
  abbrechengeklickt_ = false;
}

void MainWindow::abbrechen_ausschalten() {
  PushButton5->setVisible(false);
  // A cancelled overview build measured only part of the session: its peak
  // level is no ground for normalising.
  lastRunCancelled_ = abbrechengeklickt_;
  if (lastRunCancelled_) peakOfFileSamples_ = false;
  abbrechengeklickt_ = false;
}

}  // namespace km
