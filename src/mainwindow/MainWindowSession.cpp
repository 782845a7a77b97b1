// The session commands of the main window and the load pipeline: open a
// session file, load it, close it, show its folder, show the About window and
// write all regions. Every long operation runs under the busy guard.

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <new>

#include "app/App.h"
#include "app/dlgabout.h"
#include "app/wavPlayModule.h"
#include "export/ExportLoop.h"
#include "ui/BusyGuard.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NotOpened.h"
#include "ui/PathText.h"
#include "ui/PreviewPort.h"
#include "ui/WarningBox.h"
#include "ui/WaveformCanvas.h"
#include "platform/FileTypeRegistry.h"
#include "session/Normalize.h"
#include "session/SessionReader.h"

namespace km {

// ---- Load pipeline --------------------------------------------------------

void MainWindow::StopTheSound() { wavPlayModule::StopASound(); }

void MainWindow::Einlesen(const std::string& path, bool /*readFile*/) {
  BusyGuard busy(*this);
  try {
    StopTheSound();
    btnStereoToMono->setEnabled(false);
    PushButton4->setEnabled(false);
    btn24To16Bit->setEnabled(false);

    SessionReadInputs inputs;
    inputs.pathField = nativePath(EditField1->text());
    inputs.handleAiff = AppInstance().bolHandleAIFFFormat;
    inputs.stereoToMono = btnStereoToMono->isChecked();
    inputs.to16Bit = btn24To16Bit->isChecked();
    SessionReaderHost host;
    host.closeFile = [this] { CloseFile(); };
    host.resetOverview = [this] { overview.reset(); };
    const SessionReadResult read = Einlesen_FuellePuffer(path, session, *this, inputs, host);
    session.schonexportiert = false;

    if (!read.ok) {
      if (read.end == SessionReadEnd::Refused) {
        // A refused file leaves the window as closing the session does (a
        // rejected one was closed by the reader, and its message shows).
        // Then the status line says why, where the reader gives a reason;
        // otherwise no status text of an earlier file stays.
        CloseFile();
        StatusText(read.why.empty() ? std::string() : notOpenedText(FileRef(path), read.why));
      }
      EditField1->setText(QString());
      session.longfilename.clear();
      session.shortfilename.clear();
      // The old regions may still be listed in an open preview: refill it, so
      // that nothing there reads a region list without a session.
      if (dlgTestistan) {
        ws.selection.setClickedFromListbox(false);
        FuelledlgTestSession();
      }
      return;
    }
    lastSessionFolder_ = QFileInfo(shownPath(path)).absolutePath();
    if (read.stereoToMonoEnabled) btnStereoToMono->setEnabled(*read.stereoToMonoEnabled);
    if (read.to16BitEnabled) btn24To16Bit->setEnabled(*read.to16BitEnabled);
    if (session.bufferSize() < 1) return;

    StandardEinstellungen();
    // Normalising needs the peak level of the samples as they now are, taken
    // by a build that ran to its end; without one the buffer is left as read.
    bool normalizeSkipped = false;
    if (PushButton4->isChecked()) {
      const bool peakKnown = session.LautestesSampleInSession > 0 && !session.convertiondone && peakOfFileSamples_;
      if (!peakKnown) RebuildOverview();
      const bool peakComplete = peakKnown || !lastRunCancelled_;
      if (peakComplete && session.LautestesSampleInSession > 0 && NormalizeInMemory(session, *this)) {
        RebuildOverview();
      } else {
        normalizeSkipped = true;
      }
    } else {
      RebuildOverview();
    }
    StandardEinstellungen();
    DetectAndRedraw();
    if (normalizeSkipped) {
      // Enabled as the headroom caption would leave it: not for digital silence.
      PushButton4->setText(QStringLiteral("Normalize"));
      PushButton4->setEnabled(session.LautestesSampleInSession > 0);
    } else {
      relabelNormalize();
    }
    // The region the preview drew last was one of the session read before:
    // until the next selection an open preview describes no region, as it
    // does when it opens.
    ws.selection.setDrawnLast(0);
    if (PreviewPort* preview = ws.selection.openPreview()) preview->showNoRegion();
    if (dlgTestistan) {
      ws.selection.setClickedFromListbox(false);
      FuelledlgTestSession();
    }
    session.recomputeFrameSizes();
    ScrollBar1->setEnabled(!CheckBox2->isChecked());
  } catch (const std::bad_alloc&) {
    // Whatever could not be held in memory: the session goes, the user is told.
    abandonLoad("Sorry, not enough memory for this session file.");
  } catch (const std::exception&) {
    abandonLoad("Sorry, this session file could not be loaded.");
  }
}

void MainWindow::abandonLoad(const std::string& message) {
  // A failure may come in the middle of the overview build: nothing of the
  // operation stays on screen, and no half-built session is left to work on.
  abbrechen_ausschalten();
  VerlaufDerArbeit(0, 0);
  CloseFile();
  StatusText(message);
}

// ---- Session commands -----------------------------------------------------

void MainWindow::CloseFile() {
  StopTheSound();
  // The model's share: an empty buffer, no view, no names, not exported.
  session.closeSession();
  regions.reset();
  overview.reset();
  ws.selection.select(0);
  EditField1->setText(QString());
  // The names are empty before the sliders move, so that no detection
  // control's handler finds a session to work on.
  StandardEinstellungen();
  ZoomEinstellungen();
  if (dlgTestistan) {
    // The open preview windows show the empty state.
    FuelledlgTestSession();
    FuelleZoomStart();
    ZeichneRegiondlgTestSession();
    if (PreviewPort* preview = ws.selection.openPreview()) preview->GrafikZeigen();
  }
  PushButton4->setText(QStringLiteral("Normalize"));
  ScrollBar1->setEnabled(false);
  ScrollBar1->setValue(0);
  Canvas1->update();
  btnStereoToMono->setEnabled(true);
  PushButton4->setEnabled(true);
  btn24To16Bit->setEnabled(true);
}

void MainWindow::mtdFileOpen() {
  const std::string types = AppInstance().bolHandleAIFFFormat ? "wavefiles;audio/aiff" : "wavefiles";
  // The dialog starts in the loaded session's folder, else in that of the
  // last session loaded, else in the home folder.
  QString folder = session.isLoaded() ? QFileInfo(shownPath(session.longfilename)).absolutePath() : lastSessionFolder_;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  // Qt's own dialog matches its patterns without regard to letter case, so
  // the filters can read "*.wav" and still list "TAKE.WAV"; a desktop's
  // dialog may match case-sensitively.
  QFileDialog dialog(
      this, QStringLiteral("Open session"), folder,
      QString::fromStdString(FileTypeRegistry::instance().dialogFilter(types, FileTypeRegistry::Patterns::Readable)));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setObjectName(QStringLiteral("openSessionDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  FileRef file;
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    file = FileRef(nativePath(dialog.selectedFiles().constFirst()));
  if (file.isNull()) {
    CloseFile();
    return;
  }
  if (closeIfNothingThere(file)) return;
  OpenChosenFile(file);
}

bool MainWindow::closeIfNothingThere(const FileRef& file) {
  const std::string why = whyNothingThere(file);
  if (why.empty()) return false;
  CloseFile();
  StatusText(notOpenedText(file, why));
  return true;
}

void MainWindow::OpenChosenFile(const FileRef& file) {
  EditField1->setText(shownPath(file.nativePath()));
  EditField1->selectAll();
  ZoomEinstellungen();
  ws.selection.select(0);
  TestDlgAktuellHalten();
  session.LautestesSampleInSession = 0;
  Einlesen(file.nativePath(), true);
}

void MainWindow::ShowFileInFinder(const FileRef& item) {
  if (item.isNull() || !item.exists()) return;
  FileRef folder = item.isFolder() ? item : item.parent();
  if (folder.isNull() || !folder.exists() || !folder.isFolder()) return;
  // Nothing to show it with (no file manager, no desktop): the user is told.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(shownPath(folder.nativePath()))))
    StatusText("Sorry, no file manager could be started to show the folder.");
}

void MainWindow::mtdAbout() { dlgaboutInstance(this).show(); }

void MainWindow::ExportCodeAllRegions() {
  if (!session.isLoaded()) return;
  ExportOutcome outcome;
  {
    BusyGuard busy(*this);
    ExportInputs inputs;
    inputs.lastCell = overview.lastCell();
    inputs.SampleCDNames = SampleCDNames;
    inputs.namesInUse = namesInUse();
    inputs.fade = fadeSettings();
    inputs.xTreshold = detection.xTreshold;
    std::function<void()> stopPreviewPlayback;
    if (ws.selection.openPreview())
      stopPreviewPlayback = [this] {
        if (PreviewPort* preview = ws.selection.openPreview()) preview->StopSound();
      };
    outcome = km::ExportCodeAllRegions(session, regions, inputs, range, *this, stopPreviewPlayback);
  }
  if (outcome.failed) {
    // Not waited for: the status line holds the same text.
    showWarning(*this, QStringLiteral("Kerfmill"), QString::fromStdString(outcome.message),
                QStringLiteral("exportFailureMessage"));
  }
}

}  // namespace km
