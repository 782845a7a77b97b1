#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QFile>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/App.h"

namespace km {

namespace {

// The message a start sends: a mark, a format number, then the documents'
// native paths (an empty one for an argument that names no local file).
constexpr quint32 kMessageMark = 0x4B524644;  // "KRFD"
constexpr quint32 kMessageFormat = 1;
// A message is a few paths; anything larger is no start of ours.
constexpr qint64 kMessageLimit = 1 << 20;
constexpr char kReceived = 'k';

constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 10000;
// A later start sends its few paths at once: a peer that has not sent its
// message within this time, or beyond this many at once, is let go, so that
// idle connections cannot use up the program's files.
constexpr int kPeerDeadlineMs = 5000;
constexpr int kMostPeers = 8;

QDataStream& inFormat(QDataStream& stream) {
  stream.setVersion(QDataStream::Qt_6_0);
  return stream;
}

// The peer is a process of this user.
bool peerIsThisUser(const QLocalSocket& peer) {
  const qintptr fd = peer.socketDescriptor();
  if (fd < 0) return false;
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

// Someone answers on the socket at `path`.
bool someoneAnswers(const QString& path) {
  QLocalSocket probe;
  probe.connectToServer(path);
  const bool answered = probe.waitForConnected(kConnectMs);
  probe.abort();
  return answered;
}

// The display this start shows its windows on, as a part of a file name:
// "x" and the X display without its screen number, else "w" and the Wayland
// display, else "nodisplay". Characters other than letters, digits, "." and
// "-" become "_"; the X display comes first, as the program prefers X11.
QString displayPart() {
  QString display = qEnvironmentVariable("DISPLAY");
  QString part;
  if (!display.isEmpty()) {
    // ":0" and ":0.1" are screens of one display.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    if (colon >= 0 && dot > colon) display.truncate(dot);
    part = QStringLiteral("x") + display;
  } else if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty()) {
    part = QStringLiteral("w") + wayland;
  } else {
    return QStringLiteral("nodisplay");
  }
  // A socket path has room for about a hundred bytes.
  part.truncate(48);
  for (QChar& c : part) {
    const char16_t u = c.unicode();
    const bool kept =
        (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-';
    if (!kept) c = QLatin1Char('_');
  }
  return part;
}

}  // namespace

QString InstanceSocketPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return {};
  // One program per user and display: a start on another display could not
  // see the program that runs here.
  return folder + QStringLiteral("/kerfmill-documents-") + displayPart();
}

bool HandOverToRunningProgram(const QStringList& documents) {
  const QString path = InstanceSocketPath();
  if (path.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  // Nobody there (no socket, or one left behind by a program that ended).
  if (!socket.waitForConnected(kConnectMs)) return false;

  QList<QByteArray> paths;
  for (const QString& document : documents)
    paths << QByteArray::fromStdString(App::DocumentFromArgument(document).nativePath());
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  inFormat(out) << kMessageMark << kMessageFormat << paths;
  socket.write(message);
  // A program that vanished while the message went out: this start runs itself.
  if (!socket.waitForBytesWritten(kAnswerMs) && socket.bytesToWrite() > 0) return false;
  // The documents are with the running program once written; its answer
  // only says that it has taken them already.
  if (!socket.waitForReadyRead(kAnswerMs))
    std::fprintf(stderr, "Kerfmill: the documents went to the running program, which has not answered yet.\n");
  socket.disconnectFromServer();
  return true;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  const QString path = InstanceSocketPath();
  if (path.isEmpty()) return false;
  // Another program answers: it takes the later starts' documents.
  if (someoneAnswers(path)) return false;
  // A socket file that nobody answers on was left by a program that ended
  // without removing it.
  QLocalServer::removeServer(path);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  return server_->listen(path);
}

bool InstanceServer::isListening() const { return server_->isListening(); }

void InstanceServer::takeConnection() {
  while (QLocalSocket* peer = server_->nextPendingConnection()) {
    if (!peerIsThisUser(*peer) || server_->findChildren<QLocalSocket*>().size() > kMostPeers) {
      peer->abort();
      peer->deleteLater();
      continue;
    }
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readFrom(peer); });
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QTimer::singleShot(kPeerDeadlineMs, peer, [peer] {
      peer->abort();
      peer->deleteLater();
    });
    readFrom(peer);
  }
}

void InstanceServer::readFrom(QLocalSocket* peer) {
  if (peer->bytesAvailable() > kMessageLimit) {
    peer->abort();
    return;
  }
  QDataStream in(peer);
  inFormat(in);
  in.startTransaction();
  quint32 mark = 0, format = 0;
  QList<QByteArray> paths;
  in >> mark >> format;
  if (in.status() == QDataStream::Ok && (mark != kMessageMark || format != kMessageFormat)) {
    in.abortTransaction();
    peer->abort();
    return;
  }
  in >> paths;
  // Not all of it here yet: the next readyRead brings the rest.
  if (!in.commitTransaction()) return;

  // Each document as one handed to the running program: remembered only when
  // none was, never loaded; then the main window comes to the front.
  App& app = AppInstance();
  for (const QByteArray& path : paths) app.Event_OpenDocument(path.isEmpty() ? FileRef() : FileRef(path.toStdString()));
  if (paths.isEmpty()) app.Event_NewDocument();
  if (app.raiseMainWindow) app.raiseMainWindow();
  peer->write(&kReceived, 1);
  peer->flush();
  peer->disconnectFromServer();
  Q_EMIT documentsHandedOver(static_cast<int>(paths.size()));
}

}  // namespace km
