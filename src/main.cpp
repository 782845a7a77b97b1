// Kerfmill: cuts a long recording of notes into one WAV file per note.

#include <QByteArrayList>
#include <QMetaObject>

#include "app/App.h"
#include "app/InstanceChannel.h"
#include "app/ProcessSetup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "session/FileTypes.h"

int main(int argc, char* argv[]) {
  // With both X11 and Wayland available, prefer X11: the floating windows
  // follow their parent there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");

  km::PrepareProcess();
  km::FileTypes::Initialize();
  km::App app(argc, argv);

  // The documents named on the command line (Qt's own options removed).
  const QByteArrayList documents = app.documentArguments();
  // With the program already running, a start with documents hands them to
  // it and ends; later starts hand theirs to this one. A running program that
  // did not take them is not joined by a second one: this start ends with a
  // failure (said on standard error).
  if (!documents.isEmpty()) {
    const km::HandOver handOver = km::HandOverToRunningProgram(documents);
    if (handOver == km::HandOver::Delivered) return 0;
    if (handOver == km::HandOver::NotTaken) return 1;
  }
  km::InstanceServer instanceServer;
  instanceServer.listen();

  // The program's menu bar exists before any window; the main window takes it.
  km::MenuBar1Instance();
  km::RegisterMainWindow(app);

  // The start-up events run inside the event loop, where the application
  // object catches whatever a window's start-up throws.
  QMetaObject::invokeMethod(
      &app, [&app, documents] { app.RaiseStartEvents(documents); }, Qt::QueuedConnection);
  return km::App::exec();
}
