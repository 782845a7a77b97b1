// The naming window's text area with a long names list, in the real windows
// drawn offscreen. The text is one line of note names separated by blanks,
// the case in which a wrapping text area holds a single paragraph.
//  - KeyPress: one key (a letter typed in the middle of the text, then
//    Backspace, in turn) up to the text area repainted, with the names list,
//    its count and the main window's state updated by the window's handler;
//  - SetText: the whole text set, as "Load Textfile" sets it, up to the text
//    area repainted.
//
//   bench_names [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "naming/gui/NamesTextArea.h"
#include "naming/gui/dlgSampleCD.h"
#include "session/FileTypes.h"

namespace {

std::unique_ptr<km::MainWindow> mainWindow;

km::MainWindow& window() {
  if (!mainWindow) {
    mainWindow = std::make_unique<km::MainWindow>();
    mainWindow->show();
  }
  return *mainWindow;
}

// Note names "c0 c#0 d0 ..." repeated up to `bytes` characters, one line.
QString namesText(qsizetype bytes) {
  static const char* const notes[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
  QString text;
  text.reserve(bytes + 8);
  for (int i = 0; text.size() < bytes; ++i) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += QLatin1String(notes[i % 12]) + QString::number((i / 12) % 8);
  }
  text.truncate(bytes);
  return text;
}

void sendKey(QWidget* to, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
}

void KeyPress(benchmark::State& state) {
  window();
  km::dlgSampleCD& naming = km::dlgSampleCDInstance(window());
  km::NamesTextArea* area = naming.EditField1;
  const QString text = namesText(state.range(0));
  area->setText(text);
  area->setFocus();
  QTextCursor middle = area->textCursor();
  middle.setPosition(static_cast<int>(text.size() / 2));
  area->setTextCursor(middle);
  area->ensureCursorVisible();
  QApplication::processEvents();
  bool type = true;
  for (auto _ : state) {
    if (type) sendKey(area, Qt::Key_X, QStringLiteral("x"));
    else sendKey(area, Qt::Key_Backspace, QString());
    type = !type;
    QApplication::processEvents();
    area->viewport()->repaint();
  }
  state.counters["chars"] = static_cast<double>(area->text().size());
}

void SetText(benchmark::State& state) {
  window();
  km::NamesTextArea* area = km::dlgSampleCDInstance(window()).EditField1;
  const QString texts[] = {namesText(state.range(0)), namesText(state.range(0) - 1)};
  int which = 0;
  for (auto _ : state) {
    area->setText(texts[which]);  // another text each time, so that the text area takes it
    which = 1 - which;
    QApplication::processEvents();
    area->viewport()->repaint();
  }
  state.counters["chars"] = static_cast<double>(area->text().size());
}

BENCHMARK(KeyPress)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(SetText)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  km::FileTypes::Initialize();
  km::App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  mainWindow.reset();  // with the naming window, before the application goes
  return 0;
}
