// Kerfmill: cuts a long recording of notes into one WAV file per note.

#include <QApplication>
#include <cstdlib>

#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"

int main(int argc, char* argv[]) {
  // With both X11 and Wayland available, prefer X11: the floating windows
  // follow their parent there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");

  km::FileTypes::Initialize();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kerfmill"));
  QApplication::setOrganizationName(QStringLiteral("Kerfmill"));

  km::MainWindowInstance().show();
  return app.exec();
}
