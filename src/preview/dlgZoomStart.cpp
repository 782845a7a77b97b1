// The zoom-start window: layout, window events and the copy of the main
// window's zoom-start picture onto its canvas.

#include "preview/dlgZoomStart.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSlider>

#include "app/App.h"
#include "ui/ControlFactory.h"
#include "ui/AnchoredLayout.h"
#include "ui/BusyGuard.h"
#include "ui/KeyText.h"
#include "ui/MainWindowPort.h"
#include "ui/OneInstance.h"
#include "ui/OpenWindows.h"
#include "ui/PreviewPort.h"
#include "ui/ToolTips.h"
#include "ui/WaveformCanvas.h"
#include "ui/Workspace.h"
#include "preview/core/PreviewPictures.h"

namespace km {

dlgZoomStart::dlgZoomStart(MainWindowPort& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("dlgZoomStart"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Zoom Start"));
  resize(kMinWidth, kMinHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(32000, 32000);

  Canvas1 = new WaveformCanvas(this);
  Canvas1->setObjectName(QStringLiteral("Canvas1"));
  Canvas1->setMouseTracking(false);
  Canvas1->setFocusPolicy(Qt::NoFocus);
  setTip(Canvas1, QStringLiteral("Start zoom"),
         QStringLiteral("Displays the waveform around the currently selected startpoint. "
                        "Graphic shows a mixed to mono waveform."));
  Canvas1->onPaint = [this](QPainter& g, const QRegion& areas) { Canvas1_Paint(Canvas1, g, areas); };

  Slider1 = newSlider(this, QStringLiteral("Slider1"), 2, 2, 30);
  Slider1->setPageStep(4);
  // The window's arrow keys step the regions, never the zoom amount.
  Slider1->setFocusPolicy(Qt::NoFocus);
  setTip(Slider1, QStringLiteral("Zoom amount"),
         QStringLiteral("Adjusts the vertical zoom of the startpoint display."));
  // Hooked after its start value is set: making the window renders nothing.
  connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });
  layout_.add(Canvas1, {0, 0, 230, 178}, AnchoredLayout::kAll);
  layout_.add(Slider1, {0, 180, 230, 22}, AnchoredLayout::kLeftRightBottom);
  layoutControls();
}

dlgZoomStart::~dlgZoomStart() { openWindows().zoomStart.forget(this); }

void dlgZoomStart::layoutControls() { layout_.place(size()); }

void dlgZoomStart::remakeOffscreen() {
  offScreendlgZoomStartCanvas = QImage(Canvas1->size(), QImage::Format_RGB32);
  offScreendlgZoomStartCanvas.fill(QColor::fromRgb(kPreviewBackground));
}

// ---- Window events ------------------------------------------------------------

void dlgZoomStart::Event_Open() {
  remakeOffscreen();
  opened_ = true;
}

void dlgZoomStart::Event_Resizing() {
  remakeOffscreen();
  // While a long operation works on the session, the picture made before is
  // shown at the new size; the operation's own refill draws it anew.
  if (BusyGuard::active()) DrawTheLines();
  else main_.FuelleZoomStart();
}

void dlgZoomStart::Event_Resized() { Event_Resizing(); }

void dlgZoomStart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
  // There is no separate end of a resize here: every step does the work of both.
  if (opened_ && !closed_) Event_Resized();
}

bool dlgZoomStart::Event_KeyDown(const QString& key) {
  return keyToOpenPreview(main_.workspace().selection.openPreview(), key);
}

void dlgZoomStart::keyPressEvent(QKeyEvent* event) {
  if (Event_KeyDown(keyText(*event))) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void dlgZoomStart::Event_Close() {
  if (closed_) return;
  closed_ = true;
  Workspace& ws = main_.workspace();
  if (PreviewPort* preview = ws.selection.openPreview()) AppInstance().LoeseZweiFenster(preview->widget(), this);
  ws.zoomStart.forget(this);
}

void dlgZoomStart::closeEvent(QCloseEvent* event) {
  Event_Close();
  QWidget::closeEvent(event);
}

// ---- Drawing ------------------------------------------------------------------

void dlgZoomStart::Slider1_ValueChanged(QSlider*) { main_.FuelleZoomStart(); }

QSize dlgZoomStart::canvasSize() const { return Canvas1->size(); }

int dlgZoomStart::gain() const { return Slider1->value(); }

void dlgZoomStart::DrawTheLines() {
  if (offScreendlgZoomStartCanvas.isNull()) return;
  const QImage& picture = main_.workspace().ZoomImage;
  if (!picture.isNull()) {
    QPainter g(&offScreendlgZoomStartCanvas);
    g.drawImage(offScreendlgZoomStartCanvas.rect(), picture);
  }
  // A paint that called this draws the fresh picture itself.
  if (!painting_) Canvas1->update();
}

void dlgZoomStart::Canvas1_Paint(WaveformCanvas*, QPainter& g, const QRegion&) {
  Workspace& ws = main_.workspace();
  if (!ws.session.longfilename.empty()) {
    painting_ = true;
    if (ws.selection.selecteditemnumber() < 1) main_.LoescheZoomStart();
    DrawTheLines();
    painting_ = false;
  }
  g.drawImage(QPoint(0, 0), offScreendlgZoomStartCanvas);
}

// ---- The single instance ------------------------------------------------------

dlgZoomStart& dlgZoomStartInstance(MainWindowPort& mainWindow) {
  return existingOrMade(
      existingZoomStart(), [&] { return new dlgZoomStart(mainWindow, mainWindow.mainWidget()); },
      [](dlgZoomStart& window) {
        openWindows().zoomStart.set(&window);
        window.Event_Open();
      });
}

dlgZoomStart* existingZoomStart() { return heldWindow<dlgZoomStart>(openWindows().zoomStart); }

}  // namespace km
