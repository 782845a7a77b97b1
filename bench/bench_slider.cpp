// One step of a detection slider in the real main window, on a one-hour
// 16-bit stereo session at 44.1 kHz held in memory: the slider's handler
// (parameter update, detection over every overview cell, redraw of the
// overview picture with its region boxes) and then the canvas repaint.
// A drag runs this once for every value the thumb passes, so one step has to
// stay well inside a frame or two.
//
//   bench_slider [--benchmark_filter=...]
//
// Arguments of each benchmark: XXL geometry (0/1), "Full view" (0/1).
// The window is drawn offscreen; nothing needs a display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <cstdlib>
#include <memory>

#include "HourSession.h"
#include "mainwindow/MainWindow.h"
#include "ui/WaveformCanvas.h"

namespace {

using km::bench::fillSession;

// The window with the session loaded in one geometry, as a load leaves it.
km::MainWindow& window(bool xxl) {
  static std::unique_ptr<km::MainWindow> w;
  static bool builtXxl = false;
  if (!w) {
    w = std::make_unique<km::MainWindow>();
    w->offscreenCanvas1 = QImage(w->Canvas1->size(), QImage::Format_RGB32);
    fillSession(w->session);
    w->EditField1->setText(QString::fromStdString(w->session.longfilename));
    w->show();
    builtXxl = !xxl;
  }
  if (builtXxl != xxl) {
    km::bench::detectIn(*w, xxl);
    builtXxl = xxl;
  }
  return *w;
}

void setFullView(km::MainWindow& w, bool on) {
  if (w.CheckBox2->isChecked() != on) w.CheckBox2->click();
}

// Moves `slider` one line step up and back from where it stands, each step
// followed by the repaint it asked for.
void step(benchmark::State& state, QSlider* km::MainWindow::*member) {
  km::MainWindow& w = window(state.range(0) != 0);
  setFullView(w, state.range(1) != 0);
  QSlider* slider = w.*member;
  const int from = slider->value();
  QApplication::processEvents();
  int value = from;
  for (auto _ : state) {
    value = value == from ? from + 1 : from;
    slider->setSliderPosition(value);
    w.Canvas1->repaint();
  }
  state.counters["cells"] = static_cast<double>(w.overview.lastCell() + 1);
  state.counters["regions"] = static_cast<double>(w.regions.count());
  slider->setValue(from);
}

void Threshold(benchmark::State& state) { step(state, &km::MainWindow::Slider1); }
void MergeRegions(benchmark::State& state) { step(state, &km::MainWindow::Slider5); }
void ReduceNoise(benchmark::State& state) { step(state, &km::MainWindow::Slider3); }
void AddRelease(benchmark::State& state) { step(state, &km::MainWindow::Slider2); }
void ExpandShort(benchmark::State& state) { step(state, &km::MainWindow::Slider6); }

// Grouped by geometry, so that each overview is built once.
BENCHMARK(Threshold)->ArgNames({"xxl", "full"})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(MergeRegions)->ArgNames({"xxl", "full"})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(ReduceNoise)->ArgNames({"xxl", "full"})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(AddRelease)->ArgNames({"xxl", "full"})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(ExpandShort)->ArgNames({"xxl", "full"})->Args({0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(Threshold)->ArgNames({"xxl", "full"})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(MergeRegions)->ArgNames({"xxl", "full"})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(ReduceNoise)->ArgNames({"xxl", "full"})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(AddRelease)->ArgNames({"xxl", "full"})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(ExpandShort)->ArgNames({"xxl", "full"})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
