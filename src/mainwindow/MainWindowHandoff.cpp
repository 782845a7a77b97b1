// The hand-off button "-> LoopM": gives the loaded session's folder to the
// companion looping program and ends this program. On the way it offers to
// write the regions first and, once every region is written, to move the
// session file to the Trash, so that the companion sees only the single
// files in that folder. A write of the regions that does not write them all
// ends the hand-off there.

#include <QFile>
#include <QProcess>
#include <QPushButton>

#include "app/App.h"
#include "app/DesktopEntry.h"
#include "mainwindow/MainWindow.h"
#include "platform/ShortName.h"
#include "ui/PathText.h"
#include "ui/WarningBox.h"

namespace km {

namespace {

// Tells the user why the hand-off did not happen, in the status line and in
// a message box that the program does not wait for; the program goes on.
void reportHandOffFailure(MainWindow& window, const QString& message) {
  window.StatusText(message.toStdString());
  showWarning(window, QStringLiteral("Kerfmill"), message, QStringLiteral("handOffFailureMessage"));
}

QString cannotStartText() { return QStringLiteral("Sorry, Loopmere could not be started."); }

QString noRunnableProgramText() {
  return cannotStartText() + QStringLiteral(" Its desktop entry names no program that can be run.");
}

}  // namespace

void MainWindow::btnToLoopmere_Action(QPushButton*) {
  App& app = AppInstance();
  const QString companionId = app.LoopmereBundleID();
  const FileRef companion = app.HoleAppFolderItemAusBundleID(companionId);
  if (companion.isNull() || !companion.exists()) {
    // Not installed: nothing to say. An entry that is there but names no
    // program that can run is a broken installation, and the user is told.
    if (!LocateDesktopEntry(companionId.trimmed()).isEmpty()) reportHandOffFailure(*this, noRunnableProgramText());
    return;
  }

  while (session.isLoaded()) {
    // The folder is the one that holds the session file as this pass finds
    // it, also after the file has gone to the Trash.
    const std::string sessionPath = session.longfilename;
    const FileRef sessionItem(sessionPath);
    if (!companion.exists()) return;
    const FileRef folderItem = sessionItem.parent();
    if (folderItem.isNull()) return;
    QString folder = shownPath(folderItem.nativePath());
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    // Worked out before anything is asked, so that no file goes to the
    // Trash for a hand-off that cannot happen.
    const LaunchCommand command = app.CompanionLaunchCommand(companion, folder);
    if (command.isNull()) {
      reportHandOffFailure(*this, noRunnableProgramText());
      return;
    }

    if (session.schonexportiert) {
      if (askQuestion(QStringLiteral("Move session file to trash?"), QStringLiteral("Delete Session?")))
        QFile::moveToTrash(shownPath(sessionPath));  // the hand-off goes on either way
    } else if (askQuestion(QStringLiteral("Create single files before exporting to Loopmere?"),
                           QStringLiteral("Create single files?"))) {
      ExportCodeAllRegions();
      // A write that failed or was cancelled ends the hand-off: the failure
      // is on screen, the session stays loaded, nothing is trashed or
      // handed over, and the question is not asked again.
      if (!session.schonexportiert) return;
      continue;
    }

    // Program and arguments are passed as they are, never through a shell.
    if (!QProcess::startDetached(command.program, command.arguments)) {
      const QString program = QString::fromStdString(shortenedName(command.program.toStdString()));
      reportHandOffFailure(*this, cannotStartText() + QStringLiteral(" (") + program + QLatin1Char(')'));
      return;
    }
    // The program ends through the window's close, which saves the settings.
    close();
    return;
  }
}

}  // namespace km
