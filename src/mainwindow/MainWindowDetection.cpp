// The main window's detection and drawing operations: each passes the
// window's state and the values of its controls to src/detection and shows
// what comes back on the controls.

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include "detection/OverviewBuild.h"
#include "detection/WaveformDrawing.h"
#include "mainwindow/MainWindow.h"
#include "ui/TextFit.h"
#include "ui/WaveformCanvas.h"

namespace km {

namespace {

// The ranges of the zoom slider and the scroll bar for a new geometry. A new
// range never moves these values (the zoom slider stays at or below 60, the
// scroll bar is reset by its callers), so no handler needs to run.
void applyZoomRanges(MainWindow& w, const ZoomControls& ranges) {
  const QSignalBlocker zoomBlocker(w.Slider4);
  w.Slider4->setMaximum(ranges.slider4Maximum);
  const QSignalBlocker scrollBlocker(w.ScrollBar1);
  w.ScrollBar1->setMaximum(ranges.scrollBar1Maximum);
}

}  // namespace

void MainWindow::ZoomEinstellungen() {
  applyZoomRanges(*this, km::ZoomEinstellungen(zoom, CheckBox4->isChecked(), Canvas1->width(), Canvas1->height()));
}

void MainWindow::StandardEinstellungen() {
  int64_t selected = selecteditemnumber;  // the defaults drop the selection
  const StandardSettings defaults =
      km::StandardEinstellungen(zoom, detection, regions, overview, session, selected, CheckBox4->isChecked(),
                                CheckBox3->isChecked(), SampleCDNames, Regionwithnames);
  ws.selection.select(selected);
  if (defaults.zoom) applyZoomRanges(*this, *defaults.zoom);
  // The parameters and the detection above already follow these positions;
  // the sliders' handlers must not run a second detection while they move.
  struct Move {
    QSlider* slider;
    int value;
  };
  const Move moves[] = {{Slider4, defaults.sliders.slider4Value}, {Slider1, defaults.sliders.slider1Value},
                        {Slider3, defaults.sliders.slider3Value}, {Slider5, defaults.sliders.slider5Value},
                        {Slider2, defaults.sliders.slider2Value}, {Slider6, defaults.sliders.slider6Value}};
  for (const Move& m : moves) {
    const QSignalBlocker blocker(m.slider);
    m.slider->setValue(m.value);
  }
  StaticText2->setText(QString::fromStdString(defaults.thresholdCaption));
  GroupBox1->setTitle(QString::fromStdString(defaults.count.caption));
  if (defaults.count.namesInUse) setNamesInUse(*defaults.count.namesInUse);
}

void MainWindow::FuelleGrafikPuffer() {
  // A build that has nothing to do shows no Cancel: it counts as not cancelled.
  lastRunCancelled_ = false;
  km::FuelleGrafikPuffer(zoom, session, overview, *this);
  // A cancelled build keeps the part it built, and the regions found there
  // are all that is shown and written: the status line says so until the
  // next build or load replaces it.
  if (lastRunCancelled_) StatusText("Cancelled: overview incomplete, regions found so far.");
}

void MainWindow::aktualisieregaplength() {
  km::aktualisieregaplength(detection, overview, zoom, Slider5->value(), Slider5->maximum());
}

void MainWindow::aktualisierextreshold() {
  StaticText2->setText(
      QString::fromStdString(km::aktualisierextreshold(detection, Slider1->value(), Slider1->maximum())));
}

void MainWindow::aktualisiereminimallength() {
  km::aktualisiereminimallength(detection, overview, zoom, Slider3->value(), Slider3->maximum());
}

void MainWindow::aktualisiererelease() {
  km::aktualisiererelease(detection, overview, zoom, Slider2->value(), CheckBox3->isChecked(), Slider2->maximum());
}

void MainWindow::aktualisiereexpandshort() { detection.expandShort = Slider6->value(); }

void MainWindow::berechneschnittpunkte() {
  const RegionCount count =
      km::berechneschnittpunkte(regions, overview, zoom, detection, session, SampleCDNames, Regionwithnames);
  GroupBox1->setTitle(QString::fromStdString(count.caption));
  if (count.namesInUse) setNamesInUse(*count.namesInUse);
}

void MainWindow::ZeichneGrafik() {
  const RegionMarks marks{selecteditemnumber, namesInUse(), SampleCDNames};
  if (km::ZeichneGrafik(zoom, overview, regions, session, CheckBox2->isChecked(), marks)) DisplayGrafik();
}

void MainWindow::ZeichneSchnittpunkte() {
  const RegionMarks marks{selecteditemnumber, namesInUse(), SampleCDNames};
  km::ZeichneSchnittpunkte(zoom, regions, session, CheckBox2->isChecked(), marks);
}

void MainWindow::DisplayGrafik() { Canvas1->update(); }

void MainWindow::RebuildOverview() {
  FuelleGrafikPuffer();
  // A later reload may reuse this peak for normalising only when it was
  // measured to the end on the file's own samples: not after a conversion,
  // and not after normalising.
  peakOfFileSamples_ = !lastRunCancelled_ && !session.convertiondone;
}

void MainWindow::DetectAndRedraw() {
  berechneschnittpunkte();
  ZeichneGrafik();
}

void MainWindow::setNamesInUse(bool inUse) {
  ws.names.inUse = inUse;
  QFont f = PushButton8->font();
  if (f.bold() == inUse) return;
  f.setBold(inUse);
  PushButton8->setFont(f);
  fitText(*PushButton8);
}

}  // namespace km
