// The main window's life: its opening sequence with the title and the launch
// document, its close (the settings are saved and the program ends), file
// drops, and the binding of the menu items to its handlers.

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <QWindow>
#include <optional>

#include "app/App.h"
#include "detection/ZoomGeometry.h"
#include "ui/BusyGuard.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NotOpened.h"
#include "session/SessionReader.h"
#include "ui/PathText.h"
#include "ui/WaveformCanvas.h"
#include "platform/FileTypeRegistry.h"
#include "platform/ShortName.h"
#include "platform/Utf8.h"
#include "update/gui/wndwUpdateMe.h"

namespace km {

namespace {

// Why a document handed to the program at its start is not loaded, and how
// such a file is opened; empty for none at all and for one that is loaded: a
// regular file that is there, whose path is valid UTF-8, readable, and whose
// path ends in ".wav" in any letter case, with nothing after it.
std::string whyNotLoadedAtStart(const FileRef& item) {
  if (item.isNull()) return {};
  const std::string name = messageFileName(item.nativePath());
  if (const std::string why = whyNothingThere(item); !why.empty()) return notOpenedText(item, why);
  if (!IsValidUtf8(item.name())) return notOpenedText(item, "its name is not valid UTF-8: rename it to open it.");
  if (!IsValidUtf8(item.nativePath()))
    return notOpenedText(item, "the name of a folder on its path is not valid UTF-8: rename it to open the file.");
  if (item.isFolder()) return "Sorry, " + name + " is a folder, not a session file.";
  if (!item.isReadable()) return notOpenedText(item, "it cannot be read.");
  if (shownPath(item.nativePath()).right(4).toLower() != QLatin1String(".wav")) {
    if (FileTypeRegistry::instance().accepts("audio/aiff", item.name()))
      return notOpenedText(item, "open AIFF files through \"Open\" or by a drop on the window.");
    return notOpenedText(item, "only files whose names end in \".wav\" are opened at start.");
  }
  if (!item.isRegularFile()) return notOpenedText(item, "it is not a regular file.");
  return {};
}

// The first local file of a drop whose name belongs to one of `types`.
std::optional<FileRef> firstAcceptedFile(const QMimeData* mime, const std::string& types) {
  if (!mime || !mime->hasUrls() || types.empty()) return std::nullopt;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    const QString local = url.toLocalFile();
    if (FileTypeRegistry::instance().accepts(types, nativePath(QFileInfo(local).fileName())))
      return FileRef(nativePath(local));
  }
  return std::nullopt;
}

// Puts the window on screen and draws it before a launch document is read, so
// that the load's status text and progress bar show while it runs. The
// event loop runs (under the busy guard) until the window is exposed, for at
// most 300 ms in steps of at most 10 ms.
void showBeforeLaunchLoad(MainWindow& window) {
  if (window.isVisible()) return;
  window.show();
  const BusyGuard::Yield busy(window);
  QElapsedTimer waited;
  waited.start();
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  window.repaint();
}

}  // namespace

QString AppNameAndVersion(int64_t major, int64_t minor, int64_t bugFix, int64_t stageCode, int64_t nonRelease,
                          const QDateTime& buildTime) {
  QString text = QStringLiteral("Kerfmill ") + QString::number(major) + QLatin1Char('.') + QString::number(minor);
  if (bugFix > 0) text += QLatin1Char('.') + QString::number(bugFix);
  const char* stage = stageCode == 0   ? " - Development v"
                      : stageCode == 1 ? " - Alpha v"
                      : stageCode == 2 ? " - Beta v"
                                       : nullptr;
  if (stage) {
    // The build time in the user's locale and time zone, date and time in
    // the same short style.
    text += QLatin1String(stage) + QString::number(nonRelease) + QStringLiteral(" (") +
            QLocale().toString(buildTime.toLocalTime(), QLocale::ShortFormat) + QLatin1Char(')');
  }
  return text;
}

// ---- Opening ----------------------------------------------------------------

void MainWindow::Event_Open() {
  App& app = AppInstance();
  // AIFF sessions are accepted for the rest of the run.
  app.bolHandleAIFFFormat = true;
  // Drops may carry WAV files, and AIFF files as accepted above.
  AcceptFileDrop("wavefiles");
  if (app.bolHandleAIFFFormat) AcceptFileDrop("audio/aiff");
  // The window never joins a tab group.
  app.DisableTabbingModeCocoa(this);
  // Every run starts with the preview closed and nothing drawn in it, so that
  // the first region selected is drawn.
  ws.selection.setPreviewOpen(false);
  ws.selection.setDrawnLast(0);
  // The canvas's off-screen picture, made once for the window's life.
  offscreenCanvas1 = QImage(Canvas1->width(), Canvas1->height(), QImage::Format_RGB32);
  offscreenCanvas1.fill(QColor::fromRgb(kOverviewBackground));
  // The product name and version, which the title and the About window show.
  app.strAppNameAndVersion = AppNameAndVersion(app.MajorVersion, app.MinorVersion, app.BugVersion, app.StageCode,
                                               app.NonReleaseVersion, app.BuildDateTime());
  setWindowTitle(app.strAppNameAndVersion);
  // The stored settings, so that "XXL Zoom" starts in the stored mode. Setting
  // the box from code runs no handler, and no overview picture exists yet.
  app.ReadRegistry();
  if (CheckBox4->isChecked() != app.bolXXLZoom) CheckBox4->setChecked(app.bolXXLZoom);
  // No status text from before.
  StatusText(std::string());
  // Zoom geometry and a blank overview picture for that mode.
  ZoomEinstellungen();
  // The keyboard focus starts on the path field.
  EditField1->setFocus();
  // The hand-off button only when there is a companion to hand off to.
  const FileRef companion = app.HoleAppFolderItemAusBundleID(app.LoopmereBundleID());
  const bool companionThere = !companion.isNull() && companion.exists();
  btnToLoopmere->setVisible(companionThere);
  btnToLoopmere->setEnabled(companionThere);
  // No scroll bar to use without a session: disabled, at 0 while "Full view"
  // is checked.
  if (CheckBox2->isChecked()) ScrollBar1->setValue(0);
  ScrollBar1->setEnabled(false);
  // The "&About" menu stays: there is no application menu to hold its items
  // on this platform.
  // The title bar stays reachable: the window's top never above the primary
  // screen's usable area. Only a placed window is moved: an unplaced one is
  // put inside that area by the window manager when it is shown.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && testAttribute(Qt::WA_Moved)) {
    QRect bounds = geometry();
    const int availableTop = screen->availableGeometry().top();
    if (availableTop > bounds.top()) {
      bounds.moveTop(availableTop);
      setGeometry(bounds);
    }
  }
  // The detection controls at their defaults; no session, so no regions.
  StandardEinstellungen();
  // The blank canvas is painted.
  Canvas1->update();
  // The document the program was started with is loaded, when it passes its
  // tests, the way the Open command loads a file; otherwise the status line
  // says why not (the load says it for a file that the reader turns away).
  // One that passes is there and readable, so it is also the one remembered.
  if (const std::string refusal = whyNotLoadedAtStart(app.firstHandedDocument); !refusal.empty()) {
    StatusText(refusal);
  } else if (!app.commandlinefolderitem.isNull()) {
    EditField1->setText(QString());
    ZoomEinstellungen();
    ws.selection.select(0);
    TestDlgAktuellHalten();
    session.LautestesSampleInSession = 0;
    EditField1->setText(shownPath(app.commandlinefolderitem.nativePath()));
    showBeforeLaunchLoad(*this);
    Einlesen(app.commandlinefolderitem.nativePath(), true);
  }
  // The load may have moved the focus: back to the path field.
  EditField1->setFocus();
}

// ---- Closing ----------------------------------------------------------------

void MainWindow::Event_Close() {
  // Closing the main window ends the program: this runs once.
  if (closed_) return;
  closed_ = true;
  App& app = AppInstance();
  app.bolXXLZoom = CheckBox4->isChecked();
  app.bolSoundOnOff = false;
  app.WriteRegistry();
  QCoreApplication::exit(0);
}

// ---- Drops ------------------------------------------------------------------

void MainWindow::AcceptFileDrop(const std::string& typeName) {
  if (typeName.empty()) return;
  if (!acceptedDropTypes_.empty()) acceptedDropTypes_ += ';';
  acceptedDropTypes_ += typeName;
  setAcceptDrops(true);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (firstAcceptedFile(event->mimeData(), acceptedDropTypes_)) event->acceptProposedAction();
  else event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (firstAcceptedFile(event->mimeData(), acceptedDropTypes_)) event->acceptProposedAction();
  else event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const std::optional<FileRef> file = firstAcceptedFile(event->mimeData(), acceptedDropTypes_);
  if (!file) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The drop is finished for the program it came from before the session
  // loads, so that it does not wait for the load.
  QMetaObject::invokeMethod(
      this,
      [window = QPointer<MainWindow>(this), item = *file] {
        if (window && !BusyGuard::active()) window->Event_DropObject(item);
      },
      Qt::QueuedConnection);
}

void MainWindow::Event_DropObject(const FileRef& item) {
  if (item.isNull()) {
    CloseFile();
    return;
  }
  if (closeIfNothingThere(item)) return;
  OpenChosenFile(item);
}

// ---- Menus ------------------------------------------------------------------

void MainWindow::AddMenuHandlers() {
  struct Binding {
    const char* item;
    bool (MainWindow::*handler)();
  };
  static constexpr Binding bindings[] = {
      {"mnuOpen", &MainWindow::_mnuOpen_Action},
      {"HelpAbout", &MainWindow::HelpAbout_Action},
      {"FileExportregions", &MainWindow::FileExportregions_Action},
      {"FileClose", &MainWindow::FileClose_Action},
      {"AboutCheckforUpdates", &MainWindow::AboutCheckforUpdates_Action},
  };
  for (const Binding& binding : bindings) {
    QAction* action = menuBar()->findChild<QAction*>(QLatin1String(binding.item));
    if (!action) continue;
    connect(action, &QAction::triggered, this, [this, handler = binding.handler] { (this->*handler)(); });
  }
}

bool MainWindow::_mnuOpen_Action() {
  mtdFileOpen();
  return true;
}

bool MainWindow::HelpAbout_Action() {
  mtdAbout();
  return true;
}

bool MainWindow::FileExportregions_Action() {
  ExportCodeAllRegions();
  return true;
}

bool MainWindow::FileClose_Action() {
  CloseFile();
  return true;
}

bool MainWindow::AboutCheckforUpdates_Action() {
  wndwUpdateMeInstance().Init(QStringLiteral("Kerfmill"), AppInstance().Version, UpdateCheckURL());
  return true;
}

}  // namespace km
