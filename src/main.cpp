// Kerfmill: cuts a long recording of notes into one WAV file per note.

#include <QMetaObject>
#include <QStringList>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "session/FileTypes.h"

int main(int argc, char* argv[]) {
  // With both X11 and Wayland available, prefer X11: the floating windows
  // follow their parent there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");

  km::FileTypes::Initialize();
  km::App app(argc, argv);
  // The program's menu bar exists before any window; the main window takes it.
  km::MenuBar1Instance();
  km::RegisterMainWindow(app);

  // The documents named on the command line (Qt's own options removed). The
  // start-up events run inside the event loop, where the application object
  // catches whatever a window's start-up throws.
  const QStringList documents = km::App::arguments().mid(1);
  QMetaObject::invokeMethod(
      &app, [&app, documents] { app.RaiseStartEvents(documents); }, Qt::QueuedConnection);
  return km::App::exec();
}
