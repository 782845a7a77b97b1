// The main window's working controls: the waveform canvas with its scroll
// bar, vertical zoom and "Full view"; the detection sliders with "x4" and
// "XXL Zoom"; the fade controls; the load-option boxes; the command buttons.
// Each handler reads the controls and the session state, then calls the
// detection, drawing, selection and session operations of this window.

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include "app/Pictures.h"
#include "ui/BusyGuard.h"
#include "mainwindow/MainWindow.h"
#include "ui/TextFit.h"
#include "ui/PathText.h"
#include "ui/WaveformCanvas.h"
#include "session/Normalize.h"

namespace km {
namespace {

// The shared course of every detection control: with a session, its
// parameter update, the detection, the redraw, and an open preview brought in
// line.
void detectionChanged(MainWindow& w, void (MainWindow::*update)()) {
  if (!w.ws.pathHasChars(2)) return;
  (w.*update)();
  w.DetectAndRedraw();
  w.TestDlgAktuellHalten();
}

// Where the pointer stands in the view: its column and the columns the view
// spans. The overview position is lastCell * column / span cells.
struct PointerColumn {
  int64_t column = 0;
  int64_t span = 1;
};

PointerColumn pointerColumn(const MainWindow& w, int x) {
  if (w.CheckBox2->isChecked()) return {x, w.Canvas1->width()};
  return {int64_t{x} + w.ScrollBar1->value(), int64_t{w.Canvas1->width()} + w.ScrollBar1->maximum()};
}

// Region i is hit when startpunkte(i) < position < endpunkte(i), both strict,
// compared in integers (start * span < lastCell * column < end * span), so a
// pointer exactly on a region's start or end cell hits nothing.
int64_t regionAt(const MainWindow& w, PointerColumn p) {
  const int64_t position = w.overview.lastCell() * p.column;
  const RegionList& r = w.regions;
  for (int64_t i = 1; i <= r.count(); ++i) {
    const auto k = static_cast<size_t>(i);
    if (r.startpunkte[k] * p.span < position && position < r.endpunkte[k] * p.span) return i;
  }
  return 0;
}

void setCanvasCursor(WaveformCanvas* canvas, Qt::CursorShape shape) {
  if (canvas->cursor().shape() != shape) canvas->setCursor(shape);
}

}  // namespace

void MainWindow::relabelNormalize() {
  const std::optional<NormalizeCaption> shown = beschriftenormalizeknopf(session);
  if (!shown) return;
  PushButton4->setText(QString::fromStdString(shown->caption));
  fitText(*PushButton4);
  PushButton4->setEnabled(shown->enabled);
}

int64_t MainWindow::regionAtCanvasX(int x) const { return regionAt(*this, pointerColumn(*this, x)); }

bool MainWindow::askQuestion(const QString& text, const QString& title) {
  if (questionHook) return questionHook(text, title);
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  keepCaptionWhole(box);
  return box.exec() == QMessageBox::Yes;
}

// ---- Waveform canvas --------------------------------------------------------

void MainWindow::ScrollBar1_ValueChanged(QScrollBar*) { DisplayGrafik(); }

void MainWindow::Canvas1_Paint(WaveformCanvas*, QPainter& g, const QRegion&) {
  const QImage& picture = zoom.drawingpicture;
  if (picture.isNull() || offscreenCanvas1.isNull()) return;
  {
    // A canvas-wide slice of the overview picture from the scroll offset,
    // copied one to one; the waveform itself is only redrawn when it changes.
    QPainter off(&offscreenCanvas1);
    off.setCompositionMode(QPainter::CompositionMode_Source);
    off.drawImage(QPoint(0, 0), picture,
                  QRect(ScrollBar1->value(), 0, offscreenCanvas1.width(), offscreenCanvas1.height()));
  }
  g.drawImage(QPoint(0, 0), offscreenCanvas1);
}

bool MainWindow::Canvas1_MouseDown(WaveformCanvas*, int X, int) {
  if (ws.pathBlank()) return false;
  const PointerColumn pointer = pointerColumn(*this, X);
  // A closed preview opens first: a selection shows only there.
  if (!dlgTestistan) PushButton7->click();
  const int64_t hit = regionAt(*this, pointer);
  ws.selection.setClickedFromListbox(false);
  if (hit >= 1) {
    SelectedRegion(hit);
    return true;
  }
  if (selecteditemnumber != 0) {
    SelectedRegion(0);
    ws.selection.select(0);
  }
  TestDlgAktuellHalten();
  return true;
}

void MainWindow::Canvas1_MouseMove(WaveformCanvas*, int X, int) {
  if (ws.pathBlank()) return;
  setCanvasCursor(Canvas1, regionAtCanvasX(X) >= 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MainWindow::Canvas1_MouseExit(WaveformCanvas*) { setCanvasCursor(Canvas1, Qt::ArrowCursor); }

void MainWindow::Slider4_ValueChanged(QSlider*) {
  if (!ws.pathHasChars(2)) return;
  zoom.zoomfaktor = Slider4->value() * 0.5;
  ZeichneGrafik();
}

void MainWindow::CheckBox2_Action(QCheckBox*) {
  if (!ws.pathHasChars(1)) return;
  if (CheckBox2->isChecked()) {
    ScrollBar1->setValue(0);
    ScrollBar1->setEnabled(false);
  } else {
    ScrollBar1->setEnabled(true);
  }
  DetectAndRedraw();
}

// ---- Detection controls -----------------------------------------------------

void MainWindow::Slider1_ValueChanged(QSlider*) { detectionChanged(*this, &MainWindow::aktualisierextreshold); }

void MainWindow::Slider2_ValueChanged(QSlider*) { detectionChanged(*this, &MainWindow::aktualisiererelease); }

void MainWindow::Slider3_ValueChanged(QSlider*) { detectionChanged(*this, &MainWindow::aktualisiereminimallength); }

void MainWindow::Slider5_ValueChanged(QSlider*) { detectionChanged(*this, &MainWindow::aktualisieregaplength); }

void MainWindow::Slider6_ValueChanged(QSlider*) { detectionChanged(*this, &MainWindow::aktualisiereexpandshort); }

void MainWindow::CheckBox3_Action(QCheckBox*) { detectionChanged(*this, &MainWindow::aktualisiererelease); }

void MainWindow::CheckBox4_Action(QCheckBox*) {
  if (!zoom.hasPicture() || session.longfilename.empty()) return;
  if (!askQuestion(QStringLiteral("Recalculate overviews, OK?"), QStringLiteral("Switch Zoom-Options"))) {
    // The box goes back to what it was before the click, so that it always
    // names the geometry on show (and the one saved on close).
    CheckBox4->setChecked(!CheckBox4->isChecked());
    return;
  }
  const BusyGuard busy(*this);
  ZoomEinstellungen();
  if (session.bufferSize() == 0) return;
  StandardEinstellungen();
  RebuildOverview();  // a Cancel leaves a shortened overview, used as it is
  StandardEinstellungen();
  DetectAndRedraw();
  relabelNormalize();
  const bool previewOpen = dlgTestistan;
  ws.selection.setClickedFromListbox(false);
  ws.selection.select(0);
  if (previewOpen) TestDlgAktuellHalten();
}

// ---- Fade controls ----------------------------------------------------------

void MainWindow::CheckBox1_Action(QCheckBox*) {
  const bool on = CheckBox1->isChecked();
  if (on) {
    if (EditField3->text().trimmed().isEmpty()) EditField3->setText(QStringLiteral("15"));
  } else {
    // Lengths that mean nothing go; anything else stays for the next time.
    if (EditField3->text().trimmed() == QStringLiteral("15")) EditField3->setText(QString());
    if (EditField3->text().trimmed() == QStringLiteral("0")) EditField3->setText(QString());
    if (EditField2->text().trimmed() == QStringLiteral("0")) EditField2->setText(QString());
  }
  EditField3->setEnabled(on);
  EditField2->setEnabled(on);
  StaticText7->setEnabled(on);
  BevelButton1->setEnabled(on);
  StaticText6->setEnabled(on);
}

void MainWindow::BevelButton1_Action(QToolButton*) {
  if (!BevelButton1->isEnabled()) return;
  const QPixmap* icon = BevelButton1->isChecked() ? fadelinear2() : fadelinear();
  BevelButton1->setIcon(icon ? QIcon(*icon) : QIcon());
}

// ---- Load-option boxes ------------------------------------------------------

namespace {

enum class LoadOption { To16Bit, StereoToMono, Normalize };

// A load-option box was switched: reload the session from its file when the
// change applies to it, so that the load pipeline applies exactly the
// conversions checked now. Only a buffer that holds samples counts as a
// session: after a close the buffer is empty, and a reload of the empty path
// would only leave the three boxes disabled.
void loadOptionSwitched(MainWindow& w, QCheckBox* box, LoadOption option) {
  if (!w.ws.hasSamples()) return;
  const std::string path = nativePath(w.EditField1->text());
  if (box->isChecked()) {
    if (option == LoadOption::To16Bit && w.session.BitDepth != 24) return;
    if (option == LoadOption::StereoToMono && w.session.Channels != 2) return;
    // The stored peak is that of the stereo data; normalising measures again.
    if (option == LoadOption::StereoToMono) w.session.LautestesSampleInSession = 0;
    w.Einlesen(path, true);
    return;
  }
  // Unchecked: only converted data needs undoing, and only when the user says so.
  if (!w.session.convertiondone) return;
  if (!w.askQuestion(QStringLiteral("Reload session?"), QStringLiteral("Reload session?"))) {
    // The data stays converted: so does the box.
    box->setChecked(true);
    return;
  }
  if (option != LoadOption::Normalize) w.session.LautestesSampleInSession = 0;
  w.Einlesen(path, true);
}

}  // namespace

void MainWindow::btn24To16Bit_Action(QCheckBox*) { loadOptionSwitched(*this, btn24To16Bit, LoadOption::To16Bit); }

void MainWindow::btnStereoToMono_Action(QCheckBox*) {
  loadOptionSwitched(*this, btnStereoToMono, LoadOption::StereoToMono);
}

void MainWindow::PushButton4_Action(QCheckBox*) { loadOptionSwitched(*this, PushButton4, LoadOption::Normalize); }

// ---- Command buttons --------------------------------------------------------

void MainWindow::PushButton1_Action(QPushButton*) { mtdFileOpen(); }

void MainWindow::PushButton3_Action(QPushButton*) { ExportCodeAllRegions(); }

void MainWindow::PushButton2_Action(QPushButton*) { mtdAbout(); }

// "Browse": the session file's folder in the file manager.
void MainWindow::PushButton9_Action(QPushButton*) {
  if (session.longfilename.empty()) return;
  ShowFileInFinder(FileRef(session.longfilename));
}

// "Cancel" only raises the flag; the running operation sees it at its next poll.
void MainWindow::PushButton5_Action(QPushButton*) { setAbbrechengeklickt(true); }

}  // namespace km
