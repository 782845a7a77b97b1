#pragma once
// The zoom-start window "Zoom Start": a floating window, normally below the
// preview, that shows the waveform around the selected region's start (the
// main window's ZoomImage) with a gain slider (2 .. 30). The accessor names it
// in the program's record of open windows (OpenWindows, which the workspace
// reads) as the open ZoomStartPort when it makes it; its close handler
// forgets it there.
//
// One instance at most, reached through dlgZoomStartInstance(), which makes
// it (open handler run) when none exists; the main window places and shows
// it. A closed window is deleted; the next reference makes a new one.

#include <QImage>
#include <QWidget>

#include "ui/AnchoredLayout.h"
#include "ui/ZoomStartPort.h"

class QPainter;
class QRegion;
class QSlider;

namespace km {

class MainWindowPort;
class WaveformCanvas;

class dlgZoomStart : public QWidget, public ZoomStartPort {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 230;
  static constexpr int kMinHeight = 200;

  dlgZoomStart(MainWindowPort& mainWindow, QWidget* parent);
  ~dlgZoomStart() override;

  WaveformCanvas* Canvas1 = nullptr;  // the zoom-start picture
  QSlider* Slider1 = nullptr;         // gain, 2 .. 30

  QImage offScreendlgZoomStartCanvas;  // what Canvas1 shows, at its size

  void Canvas1_Paint(WaveformCanvas* control, QPainter& g, const QRegion& areas);
  void Slider1_ValueChanged(QSlider* control);
  void Event_Resizing();
  void Event_Resized();
  void Event_Open();
  // A key typed in the window (not taken by its slider): the preview's
  // arrow-key stepping while the preview is open, else false.
  bool Event_KeyDown(const QString& key);
  void Event_Close();
  // Copies the main window's ZoomImage, stretched, into the off-screen
  // picture and has the canvas repainted.
  void DrawTheLines() override;
  // ZoomStartPort.
  QWidget* widget() override { return this; }
  QSize canvasSize() const override;
  int gain() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void layoutControls();
  void remakeOffscreen();

  MainWindowPort& main_;
  AnchoredLayout layout_{QSize(kMinWidth, kMinHeight)};
  bool opened_ = false;
  bool closed_ = false;
  bool painting_ = false;
};

dlgZoomStart& dlgZoomStartInstance(MainWindowPort& mainWindow);
dlgZoomStart* existingZoomStart();

}  // namespace km
