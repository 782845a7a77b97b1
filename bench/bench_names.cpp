// The naming window's text area with a long names list, in the real windows
// drawn offscreen. The text is one line of note names separated by blanks,
// the case in which a wrapping text area holds a single paragraph.
//  - KeyPress: one key (a letter typed in the middle of the text, then
//    Backspace, in turn) up to the text area repainted, with the names list,
//    its count and the main window's state updated by the window's handler;
//  - SetText: the whole text set, as "Load Textfile" sets it, up to the text
//    area repainted.
// Then a names file of 1 MiB, the largest that loads, in three shapes: one
// letter repeated (no blank at all), one line of note names separated by
// blanks, and one note name a line (CR LF line ends):
//  - Load: the file read and set as the text, as "Load Textfile" does after
//    its dialog, up to the text area repainted;
//  - Convert: "Convert Name to Nr" and "Convert Nr to Name" in turn, up to
//    the text area repainted (a list that does not convert stays as it is);
//  - Save: the text written to a file, as "Save Textfile" does after its
//    dialog.
//
//   bench_names [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "naming/gui/NamesTextArea.h"
#include "naming/file/NamesFile.h"
#include "naming/gui/dlgSampleCD.h"
#include "ui/PathText.h"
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

enum class Shape { NoBlank, OneLine, WordPerLine };

// A names file of `shape`, kNamesFileLimit bytes long (one line: up to the
// last whole name that fits).
QByteArray namesFile(Shape shape) {
  const qsizetype size = km::kNamesFileLimit;
  QByteArray bytes;
  switch (shape) {
    case Shape::NoBlank: bytes = QByteArray(size, 'a'); break;
    case Shape::OneLine:
      bytes = namesText(size).toLatin1();
      bytes.truncate(bytes.lastIndexOf(' '));  // whole names only, so that the list converts
      break;
    case Shape::WordPerLine: bytes = namesText(size).toLatin1().replace(" ", "\r\n").left(size); break;
  }
  return bytes;
}

// The naming window's path of a names file of `shape` in a fresh folder.
QString writtenNamesFile(const QTemporaryDir& dir, Shape shape) {
  const QString path = QDir(dir.path()).filePath(QStringLiteral("Names.txt"));
  QFile file(path);
  const QByteArray bytes = namesFile(shape);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
  return path;
}

void repaintNaming(km::NamesTextArea* area) {
  QApplication::processEvents();
  area->viewport()->repaint();
}

void Load(benchmark::State& state, Shape shape) {
  window();
  km::NamesTextArea* area = km::dlgSampleCDInstance(window()).EditField1;
  const QTemporaryDir dir;
  const std::string path = km::nativePath(writtenNamesFile(dir, shape));
  for (auto _ : state) {
    state.PauseTiming();
    area->setText(QString());  // so that the text area takes the file's text each time
    repaintNaming(area);
    state.ResumeTiming();
    const km::NamesFileResult read = km::readNamesFile(path);
    area->setText(QString::fromStdString(read.text));
    repaintNaming(area);
  }
  state.counters["chars"] = static_cast<double>(area->text().size());
}

void Convert(benchmark::State& state, Shape shape) {
  window();
  km::dlgSampleCD& naming = km::dlgSampleCDInstance(window());
  const QTemporaryDir dir;
  naming.EditField1->setText(
      QString::fromStdString(km::readNamesFile(km::nativePath(writtenNamesFile(dir, shape))).text));
  repaintNaming(naming.EditField1);
  bool toNumbers = true;
  for (auto _ : state) {
    if (toNumbers) naming.PushButton5_Action(naming.PushButton5);
    else naming.PushButton6_Action(naming.PushButton6);
    toNumbers = !toNumbers;
    repaintNaming(naming.EditField1);
  }
  state.counters["chars"] = static_cast<double>(naming.EditField1->text().size());
}

void Save(benchmark::State& state, Shape shape) {
  window();
  km::NamesTextArea* area = km::dlgSampleCDInstance(window()).EditField1;
  const QTemporaryDir dir;
  area->setText(QString::fromStdString(km::readNamesFile(km::nativePath(writtenNamesFile(dir, shape))).text));
  repaintNaming(area);
  const std::string saved = km::nativePath(QDir(dir.path()).filePath(QStringLiteral("Saved.txt")));
  for (auto _ : state) {
    const km::NamesFileResult written = km::writeNamesFile(saved, area->text().toStdString());
    if (!written.ok) state.SkipWithError(written.error.c_str());
  }
}

BENCHMARK(KeyPress)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(SetText)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, no_blank, Shape::NoBlank)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, one_line, Shape::OneLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, word_per_line, Shape::WordPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, no_blank, Shape::NoBlank)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, one_line, Shape::OneLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Convert, word_per_line, Shape::WordPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, no_blank, Shape::NoBlank)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, one_line, Shape::OneLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, word_per_line, Shape::WordPerLine)->Unit(benchmark::kMillisecond);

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
