#pragma once
// One program per user and display: a start with documents while the
// program already runs on the same display hands its documents to that
// program and ends. The running program takes each one as a document handed
// to it (App::Event_OpenDocument, which never loads it) and brings its main
// window to the front.
//
// The two meet on a local socket in the user's runtime folder
// (XDG_RUNTIME_DIR), which must belong to the user and be closed to everyone
// else; the socket itself is reachable by the user alone, and the running
// program talks only to peers of the same user. Without such a folder there is
// no hand-over: every start runs on its own, as it always did.

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace km {

// The socket's path: <runtime folder>/kerfmill-documents-<display>, the
// display taken from DISPLAY (without its screen number) or WAYLAND_DISPLAY,
// "nodisplay" without either. Empty when the runtime folder is missing, no
// folder, not the user's own, or open to others, and when its path leaves no
// room for the socket's name (a local socket's path has at most 106 bytes);
// for that last reason only, `noRoom` (when given) receives a sentence for
// standard error that names the folder.
QString InstanceSocketPath(QString* noRoom = nullptr);

// What became of a start's documents.
enum class HandOver {
  // The running program answered that it took them: this start ends.
  Delivered,
  // No program runs (nothing answers on the socket, or there is no socket
  // path): this start runs itself.
  NobodyRuns,
  // A program answers on the socket but did not take them (it let the
  // connection go, gave an answer that is not the running program's, or gave
  // no answer in time); said on standard error. This start ends without
  // running a second program beside it.
  NotTaken,
};

// Hands `documents` (command-line arguments: paths or file: addresses, made
// absolute here, in this start's working folder) to the program that runs,
// and waits for its answer.
HandOver HandOverToRunningProgram(const QByteArrayList& documents);

// The running program's end: listens on the socket for later starts.
class InstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceServer(QObject* parent = nullptr);
  ~InstanceServer() override;

  // Starts listening. A socket file that nobody answers on (left by a program
  // that ended without removing it) is removed first. False when there is no
  // socket path, another program answers there, or the socket cannot be made;
  // a runtime folder with no room for the socket's name is said on standard
  // error.
  bool listen();
  bool isListening() const;

 Q_SIGNALS:
  // A later start handed over `count` documents; they have been passed to the
  // application object and the main window is in front.
  void documentsHandedOver(int count);

 private:
  void takeConnection();
  void readFrom(QLocalSocket* peer);
  QLocalServer* server_ = nullptr;
};

}  // namespace km
