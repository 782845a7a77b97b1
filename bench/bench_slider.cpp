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
#include <cmath>
#include <cstdlib>
#include <memory>

#include "mainwindow/MainWindow.h"
#include "mainwindow/WaveformCanvas.h"

namespace {

constexpr int64_t kRate = 44100;
constexpr int64_t kFrames = kRate * 3600;

// Notes of four seconds, decaying tones over a little noise, four seconds
// apart (far enough for the default merge of both geometries): 450 regions
// in the hour.
void fillSession(km::SessionModel& s) {
  const int64_t bytes = kFrames * 4;
  s.dataalsmemoryblock = std::make_unique<km::ByteBuffer>(bytes);
  s.dataalsmemoryblockpointer = s.dataalsmemoryblock->data();
  s.BitDepth = 16;
  s.Channels = 2;
  s.xasamplingrate = kRate;
  s.recomputeFrameSizes();
  s.longfilename = "/tmp/kerfmill-bench-slider.wav";  // never read: the samples are made here
  s.shortfilename = "kerfmill-bench-slider.wav";
  uint8_t* p = s.dataalsmemoryblockpointer;
  uint64_t noise = 88172645463325252ull;
  const int64_t note = kRate * 4, gap = kRate * 4;
  for (int64_t f = 0; f < kFrames; ++f) {
    const int64_t t = f % (note + gap);
    noise ^= noise << 13;
    noise ^= noise >> 7;
    noise ^= noise << 17;
    double v = static_cast<double>(static_cast<int64_t>(noise % 5) - 2);
    if (t < note)
      v += 32767.0 * 0.7 * std::exp(-static_cast<double>(t) / static_cast<double>(kRate)) *
           std::sin(static_cast<double>(t) * 0.05);
    const auto sample = static_cast<int16_t>(v);
    for (int c = 0; c < 2; ++c) {
      p[f * 4 + c * 2] = static_cast<uint8_t>(sample);
      p[f * 4 + c * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
    }
  }
}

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
    w->CheckBox4->setChecked(xxl);
    w->ZoomEinstellungen();
    w->StandardEinstellungen();
    w->FuelleGrafikPuffer();
    w->StandardEinstellungen();
    w->berechneschnittpunkte();
    w->ZeichneGrafik();
    // The normal geometry has 11 cells a second here: at the defaults a
    // four-second note counts as noise. Shorter noise and merge lengths, as
    // the tooltips advise for long sessions, keep every note a region.
    if (!xxl) {
      w->Slider3->setValue(2);
      w->Slider5->setValue(4);
    }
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
