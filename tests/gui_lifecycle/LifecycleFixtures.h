#pragma once
// Shared pieces of the main window's lifecycle tests: sessions made by sox
// with regions known in advance, a private settings folder per case, drops
// sent the way the window system sends them, and a few looks at the window.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <vector>

#include "app/App.h"
#include "common/SoxSession.h"
#include "mainwindow/MainWindow.h"

namespace km::test {

// Three tones between silences: 1 s, 0.5 s and 1 s long. The default
// sliders find each of them as one region.
inline const std::vector<Piece>& threeTones() {
  static const std::vector<Piece> pieces = {{1.0, 0}, {1.0, 0.5}, {1.0, 0}, {0.5, 0.5}, {1.0, 0}, {1.0, 0.5}, {1.0, 0}};
  return pieces;
}
inline constexpr int kThreeTonesRegions = 3;

// Writes the pieces one after another with sox into `dir`/`name` (the
// extension picks WAV or AIFF). Empty when sox failed.
inline QString soxSession(const QString& dir, const QString& name, const std::vector<Piece>& pieces, int rate = 44100,
                          int bits = 16, int channels = 1) {
  return QString::fromStdString(soxSession(dir.toStdString(), name.toStdString(), pieces, rate, bits, channels));
}

// XDG_CONFIG_HOME pointed at a fresh folder for the life of the object, so
// that the settings file of a case starts empty.
class ScopedConfigHome {
 public:
  ScopedConfigHome() : old_(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit()); }
  ~ScopedConfigHome() { qputenv("XDG_CONFIG_HOME", old_); }
  QString path() const { return dir_.path(); }
  // The stored text of a setting (under its lower-cased key), or "<none>".
  static QString stored(const QString& key) {
    QSettings store(App::SettingsFilePath(), QSettings::IniFormat);
    return store.value(key.toLower(), QStringLiteral("<none>")).toString();
  }
  static void store(const QString& key, const QString& value) {
    QSettings store(App::SettingsFilePath(), QSettings::IniFormat);
    store.setValue(key, value);
    store.sync();
  }

 private:
  QTemporaryDir dir_;
  QByteArray old_;
};

// Drags `files` onto the middle of `target` (a window or one of its
// controls) and drops them there, as the window system does: enter, move,
// drop, each to the widget under the pointer; Qt passes them on to the widget
// that takes drops. `text` goes along as plain text, as file managers send it
// beside the addresses. True when some widget took the drop.
inline bool dropFiles(QWidget* target, const QStringList& files, const QString& text = QString()) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  mime.setUrls(urls);
  if (!text.isEmpty()) mime.setText(text);
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Lets the event loop run until `done` holds, for at most `ms`.
inline bool runUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The region boxes of the overview picture in "Full view": runs of box blue
// along its top row, within the canvas-wide part that "Full view" uses.
inline int regionBoxesDrawn(const QImage& picture, int canvasWidth = 636) {
  int boxes = 0;
  bool inBox = false;
  for (int x = 0; x < canvasWidth && x < picture.width(); ++x) {
    const QRgb rgb = picture.pixel(x, 0) & 0xFFFFFF;
    const bool box = rgb == 0x0000FF || rgb == 0xFF0000;
    if (box && !inBox) ++boxes;
    inBox = box;
  }
  return boxes;
}

// Every pixel of the picture is the overview's grey.
inline bool isBlank(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != 0xC0C0C0) return false;
  return true;
}

}  // namespace km::test
