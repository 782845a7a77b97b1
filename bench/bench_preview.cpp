// The preview on a one-hour 16-bit stereo 44.1 kHz session with 450 regions
// held in memory, in the real windows drawn offscreen:
//  - WaveformClick: a click on a region of the waveform with the preview
//    open, up to both preview windows repainted (selection, region list
//    refilled with 450 rows, region picture, zoom-start picture);
//  - WaveformClickOpening: the same click with the preview closed, which
//    opens and places both windows first;
//  - ArrowStep: one Down (or Up) key in the main window, up to both windows
//    repainted.
// "Autoplay" is off: what playback costs is the sound service's.
//
//   bench_preview [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "HourSession.h"
#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "ui/WaveformCanvas.h"
#include "preview/dlgTestSession.h"
#include "preview/dlgZoomStart.h"
#include "session/FileTypes.h"

namespace {

km::MainWindow& window() {
  static std::unique_ptr<km::MainWindow> w;
  if (!w) {
    w = std::make_unique<km::MainWindow>();
    w->offscreenCanvas1 = QImage(w->Canvas1->size(), QImage::Format_RGB32);
    km::bench::fillSession(w->session);
    w->EditField1->setText(QString::fromStdString(w->session.longfilename));
    w->show();
    km::bench::detectIn(*w, false);
  }
  return *w;
}

// A canvas column that hits a region from region n on (a four-second
// region is narrower than one column of the full view).
int columnOf(const km::MainWindow& w, int64_t n) {
  for (int x = 0; x < w.Canvas1->width(); ++x)
    if (w.regionAtCanvasX(x) >= n) return x;
  return 0;
}

void click(km::MainWindow& w, int x) {
  const QPointF at(x, 100);
  QMouseEvent press(QEvent::MouseButtonPress, at, w.Canvas1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w.Canvas1, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w.Canvas1->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w.Canvas1, &release);
}

void repaintPreview() {
  km::existingTestSession()->Canvas1->repaint();
  km::existingZoomStart()->Canvas1->repaint();
}

void openPreview(km::MainWindow& w) {
  if (km::existingTestSession()) return;
  w.PushButton7->click();
  km::existingTestSession()->CheckBox1->setChecked(false);
  QApplication::processEvents();
}

void counters(benchmark::State& state, const km::MainWindow& w) {
  state.counters["regions"] = static_cast<double>(w.regions.count());
  state.counters["rows"] = static_cast<double>(km::existingTestSession()->ListBox1->count());
}

void WaveformClick(benchmark::State& state) {
  km::MainWindow& w = window();
  openPreview(w);
  const int a = columnOf(w, 100), b = columnOf(w, 300);
  bool first = true;
  for (auto _ : state) {
    click(w, first ? a : b);
    first = !first;
    repaintPreview();
  }
  counters(state, w);
  state.counters["selected"] = static_cast<double>(w.selecteditemnumber);
}

void WaveformClickOpening(benchmark::State& state) {
  km::MainWindow& w = window();
  const int a = columnOf(w, 200);
  for (auto _ : state) {
    state.PauseTiming();
    if (km::dlgTestSession* p = km::existingTestSession()) p->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
    click(w, a);
    repaintPreview();
  }
  counters(state, w);
  state.counters["selected"] = static_cast<double>(w.selecteditemnumber);
}

void ArrowStep(benchmark::State& state) {
  km::MainWindow& w = window();
  openPreview(w);
  click(w, columnOf(w, 225));
  bool down = true;
  for (auto _ : state) {
    QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&w, &key);
    down = !down;
    repaintPreview();
  }
  counters(state, w);
  state.counters["selected"] = static_cast<double>(w.selecteditemnumber);
}

BENCHMARK(WaveformClick)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveformClickOpening)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrowStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  km::FileTypes::Initialize();
  km::App app(argc, argv);  // the preview windows use the application's flags and services
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
