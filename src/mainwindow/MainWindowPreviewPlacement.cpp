// The main window's side of the preview windows: "Preview" opens and places
// both beside the main window and attaches them as child windows; keys typed
// in the main window step the preview's region list; the mouse leaving the
// window and a move of it.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/App.h"
#include "ui/BusyGuard.h"
#include "ui/KeyText.h"
#include "ui/ScreenPlacement.h"
#include "mainwindow/MainWindow.h"
#include "ui/PreviewPort.h"
#include "preview/dlgTestSession.h"
#include "preview/dlgZoomStart.h"

namespace km {

namespace {

// The vertical gap between the preview and the zoom-start window: 17 under
// the system versions that drew a thinner title bar, 20 otherwise.
int zoomStartGap(App& app) {
  const QString version = app.WelcheMacOSVersionIstDas().left(6);
  for (const char* v : {"10.10.", "10.11.", "10.12.", "10.13.", "10.14.", "10.15."})
    if (version == QLatin1String(v)) return 17;
  return 20;
}

// Hands arrow keys typed on a control that would otherwise use them to move
// the focus or the text cursor (the read-only path field, the buttons and
// check boxes) to the main window's key handling first.
class ArrowKeyRouter : public QObject {
 public:
  explicit ArrowKeyRouter(MainWindow& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || BusyGuard::active()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return isArrowKey(*key) && window_.Event_KeyDown(keyText(*key));
  }

 private:
  MainWindow& window_;
};

}  // namespace

void MainWindow::PushButton7_Action(QPushButton*) {
  if (session.longfilename.empty()) return;
  ws.selection.setDrawnLast(0);
  ws.selection.setPreviewOpen(true);
  ws.selection.setClickedFromListbox(false);
  routeArrowKeysToPreview();
  App& app = AppInstance();

  // Geometry in the toolkit's terms: x and y of the window's frame, width and
  // height of its content.
  // The two are placed as one pair: Zoom Start below the preview. A window
  // made now is placed before it is first shown, so that the window manager
  // maps its frame where it belongs; one already shown is moved where it
  // stands, never hidden first: a hidden window has no frame for the
  // toolkit, so it would be shown again with its content, not its frame, at
  // the place asked for, and a second press would move it again.
  dlgTestSession& preview = dlgTestSessionInstance(*this);
  preview.resize(preview.minimumWidth(), preview.minimumHeight());
  dlgZoomStart& zoomStart = dlgZoomStartInstance(*this);
  // Not following the preview while the two are placed (a second press).
  app.LoeseZweiFenster(&preview, &zoomStart);
  placePreviewPair(preview, QPoint(x() + width(), y() + 20), zoomStart);

  app.VerbindeZweiFenster(this, &preview);
  app.VerbindeZweiFenster(&preview, &zoomStart);
  FuelledlgTestSession();
}

void MainWindow::placePreviewPair(QWidget& preview, QPoint previewAt, dlgZoomStart& zoomStart) {
  zoomStart.resize(preview.minimumWidth(), zoomStart.minimumHeight());
  movePairInsideScreen(preview, previewAt, zoomStart, preview.height() + zoomStartGap(AppInstance()), this);
  preview.show();
  zoomStart.show();
}

void MainWindow::routeArrowKeysToPreview() {
  if (arrowKeysRouted_) return;
  arrowKeysRouted_ = true;
  auto* router = new ArrowKeyRouter(*this);
  EditField1->installEventFilter(router);
  // Only the main window's own buttons: a button of a window it owns keeps
  // its keys.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    if (button->window() == this) button->installEventFilter(router);
}

bool MainWindow::Event_KeyDown(const QString& key) { return keyToOpenPreview(ws.selection.openPreview(), key); }

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (Event_KeyDown(keyText(*event))) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::Event_MouseExit() {
  if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
}

void MainWindow::leaveEvent(QEvent* event) {
  Event_MouseExit();
  QMainWindow::leaveEvent(event);
}

void MainWindow::Event_Moved() {}

void MainWindow::moveEvent(QMoveEvent* event) {
  Event_Moved();
  QMainWindow::moveEvent(event);
}

}  // namespace km
