#include "app/InstanceChannel.h"

#include <QDataStream>
#include <QFile>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/App.h"

namespace km {

namespace {

// The message a start sends: a mark, a format number, then the documents'
// native paths (an empty one for an argument that names no local file), as
// QDataStream writes a list of byte arrays: their number, then each one's
// length and bytes, all numbers 32 bits big-endian.
constexpr quint32 kMessageMark = 0x4B524644;  // "KRFD"
constexpr quint32 kMessageFormat = 1;
// The length QDataStream writes for a null byte array.
constexpr quint32 kNullBytes = 0xFFFFFFFF;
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

// The longest socket path that Qt's local sockets take: the address holds 107
// bytes and the closing NUL, and Qt (6.4) refuses a path of 107 bytes too.
constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un{}.sun_path) - 2;

void say(const QString& line) { std::fprintf(stderr, "Kerfmill: %s\n", line.toLocal8Bit().constData()); }

// What the bytes a peer sent so far hold.
enum class Reading {
  Incomplete,  // the start of a message; the rest is still to come
  Refused,     // no message of a start of ours, or one larger than the limit
  Complete,    // a whole message: `paths` holds its paths
};

// Reads a start's message from `bytes` without QDataStream's reading of a
// list, which sets aside room for as many entries as the message announces
// before a single one is there. A number of paths or a path length is taken
// only when what it announces fits in the message limit, each path taking at
// least its 4-byte length; a larger one refuses the message at once.
Reading readMessage(const QByteArray& bytes, QList<QByteArray>& paths) {
  qint64 at = 0;
  auto number = [&](quint32& value) {
    if (bytes.size() - at < 4) return false;
    value = qFromBigEndian<quint32>(bytes.constData() + at);
    at += 4;
    return true;
  };
  quint32 mark = 0, format = 0, count = 0;
  if (!number(mark) || !number(format)) return Reading::Incomplete;
  if (mark != kMessageMark || format != kMessageFormat) return Reading::Refused;
  if (!number(count)) return Reading::Incomplete;
  if (count > (kMessageLimit - at) / 4) return Reading::Refused;
  paths.clear();
  for (quint32 i = 0; i < count; ++i) {
    quint32 length = 0;
    if (!number(length)) return Reading::Incomplete;
    if (length == kNullBytes) {
      paths.append(QByteArray());
      continue;
    }
    // Room for this path and the lengths of the ones after it.
    const qint64 after = qint64{count - i - 1} * 4;
    if (length > kMessageLimit - at - after) return Reading::Refused;
    if (bytes.size() - at < length) return Reading::Incomplete;
    paths.append(bytes.mid(at, length));
    at += length;
  }
  return Reading::Complete;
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

QString InstanceSocketPath(QString* noRoom) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return {};
  // One program per user and display: a start on another display could not
  // see the program that runs here.
  const QString path = folder + QStringLiteral("/kerfmill-documents-") + displayPart();
  // Neither end could use a longer path: the connection would find nobody and
  // the listen would fail, without a word.
  if (const qsizetype length = QFile::encodeName(path).size(); length > kLongestSocketPath) {
    if (noRoom)
      *noRoom = QStringLiteral(
                    "the runtime folder %1 has no room for the document hand-over socket (%2 bytes with its name, a "
                    "socket path holds at most %3)")
                    .arg(folder)
                    .arg(length)
                    .arg(kLongestSocketPath);
    return {};
  }
  return path;
}

HandOver HandOverToRunningProgram(const QByteArrayList& documents) {
  QString noRoom;
  const QString path = InstanceSocketPath(&noRoom);
  if (path.isEmpty()) {
    if (!noRoom.isEmpty())
      say(noRoom + QStringLiteral("; the documents open in this start, not in a running program."));
    return HandOver::NobodyRuns;
  }
  QLocalSocket socket;
  socket.connectToServer(path);
  // Nobody there (no socket, or one left behind by a program that ended).
  if (!socket.waitForConnected(kConnectMs)) return HandOver::NobodyRuns;

  QList<QByteArray> paths;
  for (const QByteArray& document : documents)
    paths << QByteArray::fromStdString(App::DocumentFromArgument(document).nativePath());
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  inFormat(out) << kMessageMark << kMessageFormat << paths;
  socket.write(message);
  // The documents are taken once the running program answers; it answers
  // after it has passed them on. A program that lets the connection go
  // (one of too many at once), answers with something else (no program of
  // ours) or does not answer in time has not taken them.
  if (socket.bytesAvailable() < 1) socket.waitForReadyRead(kAnswerMs);
  char answer = 0;
  const bool gotAnswer = socket.getChar(&answer);
  const bool answered = gotAnswer && answer == kReceived;
  const bool letGo = socket.state() != QLocalSocket::ConnectedState;
  socket.abort();
  if (answered) return HandOver::Delivered;
  // A program that ended meanwhile: this start runs itself, and listens.
  if (!someoneAnswers(path)) return HandOver::NobodyRuns;
  if (gotAnswer)
    say(QStringLiteral("the program at %1 gave an answer that is not the running Kerfmill's: the documents were not "
                       "handed over.")
            .arg(path));
  else if (letGo)
    say(
        QStringLiteral("the running program did not take the documents: it let the connection go (it may be busy "
                       "with other connections); start again to hand them over."));
  else
    say(QStringLiteral("the running program gave no answer within %1 seconds: the documents may not have reached it.")
            .arg(kAnswerMs / 1000));
  return HandOver::NotTaken;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen() {
  QString noRoom;
  const QString path = InstanceSocketPath(&noRoom);
  if (path.isEmpty()) {
    if (!noRoom.isEmpty()) say(noRoom + QStringLiteral("; later starts cannot hand their documents to this one."));
    return false;
  }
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
  QList<QByteArray> paths;
  switch (readMessage(peer->peek(peer->bytesAvailable()), paths)) {
    case Reading::Refused: peer->abort(); return;
    case Reading::Incomplete:
      // The next readyRead brings the rest.
      return;
    case Reading::Complete: peer->skip(peer->bytesAvailable()); break;
  }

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
