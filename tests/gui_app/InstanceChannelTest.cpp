// One program per user, with real processes: the program built by this tree,
// started twice with documents, hands the second start's documents to the
// first and ends; a socket left behind by a killed program is taken over; and
// what the running program does with handed-over documents (they are not
// loaded, the main window comes to the front), seen from inside a running
// program that this test starts as a child.
//
// Run with KERFMILL_INSTANCE_CHILD set, this program is such a running
// program: it starts the way main() does, listens, prints "listening=1",
// minimises its window and, at the first hand-over, prints what the window
// shows and quits.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <linux/sockios.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/WindowTestMain.h"
#include "gui_lifecycle/LifecycleFixtures.h"
#include "app/App.h"
#include "app/InstanceChannel.h"
#include "app/ProcessSetup.h"
#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"

#ifndef KERFMILL_PROGRAM
#error "the build names the program under test in KERFMILL_PROGRAM"
#endif

namespace {

// ---- The child: a running program that reports a hand-over -----------------

int runChild(int argc, char** argv) {
  km::PrepareProcess();
  km::FileTypes::Initialize();
  km::App app(argc, argv);
  km::RegisterMainWindow(app);
  km::InstanceServer server;
  const bool listening = server.listen();
  const QByteArrayList documents = app.documentArguments();
  QTextStream out(stdout);
  QObject::connect(&server, &km::InstanceServer::documentsHandedOver, &app, [&](int count) {
    km::MainWindow& w = km::MainWindowInstance();
    km::test::runUntil([&] { return w.isActiveWindow(); }, 5000);
    out << "handed=" << count << '\n'
        << "path=" << w.EditField1->text() << '\n'
        << "session=" << QString::fromStdString(w.session.longfilename) << '\n'
        << "remembered=" << QString::fromStdString(app.commandlinefolderitem.nativePath()) << '\n'
        << "visible=" << int(w.isVisible()) << '\n'
        << "minimized=" << int(w.isMinimized()) << '\n'
        << "active=" << int(w.isActiveWindow()) << '\n';
    out.flush();
    w.close();
  });
  QMetaObject::invokeMethod(
      &app,
      [&app, &out, documents, listening] {
        app.RaiseStartEvents(documents);
        km::MainWindowInstance().showMinimized();
        out << "listening=" << int(listening) << '\n';
        out.flush();
      },
      Qt::QueuedConnection);
  return km::App::exec();
}

// ---- The test's side -------------------------------------------------------

// The display the programs of a test run on unless a test names another
// (offscreen, so none is needed).
const QString kDisplay = QStringLiteral(":71");

QProcessEnvironment environment(const QString& runtime, const QString& config, const QString& display = kDisplay) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  env.remove(QStringLiteral("KERFMILL_INSTANCE_CHILD"));
  return env;
}

// Someone answers on the socket at `path`.
bool answers(const QString& path) {
  QLocalSocket probe;
  probe.connectToServer(path);
  return probe.waitForConnected(1000);
}

// The signals that `pid` ignores, from /proc.
quint64 ignoredSignals(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigIgn:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
  return 0;
}

// The most address space `pid` has used so far, in KiB, from /proc.
qint64 peakAddressSpaceKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmPeak:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// A message as a start writes it: 32-bit big-endian numbers and bytes.
QByteArray wordsOf(std::initializer_list<quint32> words) {
  QByteArray bytes;
  for (quint32 word : words) {
    char big[4];
    qToBigEndian(word, big);
    bytes.append(big, 4);
  }
  return bytes;
}

constexpr quint32 kMark = 0x4B524644, kFormat = 1;

// The bytes `socket` has sent that its peer has not read yet (the kernel
// counts them against the sender until the peer takes them off the socket);
// -1 when that cannot be told.
int unreadBytes(const QLocalSocket& socket) {
  int queued = -1;
  if (socket.socketDescriptor() < 0 || ::ioctl(static_cast<int>(socket.socketDescriptor()), SIOCOUTQ, &queued) != 0)
    return -1;
  return queued;
}

QMap<QString, QString> linesOf(const QByteArray& output) {
  QMap<QString, QString> shown;
  for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0) shown.insert(line.left(eq), line.mid(eq + 1));
  }
  return shown;
}

}  // namespace

class InstanceChannelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();
  void secondStartHandsOverAndEnds();
  void socketOfAKilledProgramIsTakenOver();
  void oneProgramPerDisplay();
  void idleConnectionsAreLetGo();
  void handedOverDocumentsAreNotLoaded_data();
  void handedOverDocumentsAreNotLoaded();
  void messagesLargerThanTheyCanBeAreRefused_data();
  void messagesLargerThanTheyCanBeAreRefused();
  void aStartLetGoIsNotReportedAsDelivered();
  void anotherAnswerIsSaidAsSuch_data();
  void anotherAnswerIsSaidAsSuch();
  void socketPathLengthLimit_data();
  void socketPathLengthLimit();
  void aRuntimeFolderWithNoRoomIsSaid();

 private:
  // Starts the program built by this tree with `arguments`.
  void startProgram(QProcess& process, const QStringList& arguments, const QString& display = kDisplay);
  // Starts this test as a running program without a document (see runChild)
  // and waits until it listens; `output` collects what it prints.
  void startChild(QProcess& child, QByteArray& output);
  // A folder in `parent` whose path is `length` bytes long.
  static QString folderOfLength(const QString& parent, qsizetype length);
  // The socket of the programs on `display` (":71" and ":71.1" alike: x_71).
  QString socketPath(const QString& part = QStringLiteral("x_71")) const {
    return QDir(runtime_->path()).filePath(QStringLiteral("kerfmill-documents-") + part);
  }

  std::unique_ptr<QTemporaryDir> runtime_, config_, files_;
  QString first_, second_;
};

void InstanceChannelTest::init() {
  runtime_ = std::make_unique<QTemporaryDir>();
  config_ = std::make_unique<QTemporaryDir>();
  files_ = std::make_unique<QTemporaryDir>();
  QVERIFY(runtime_->isValid() && config_->isValid() && files_->isValid());
  // A runtime folder as the desktop makes it: the user's own, closed to others.
  QVERIFY(
      QFile(runtime_->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  first_ = QDir(files_->path()).filePath(QStringLiteral("first.wav"));
  second_ = QDir(files_->path()).filePath(QStringLiteral("second take.wav"));
  for (const QString& path : {first_, second_})
    QCOMPARE(
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                           QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
                           QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440")}),
        0);
}

void InstanceChannelTest::cleanup() { runtime_.reset(); }

void InstanceChannelTest::startProgram(QProcess& process, const QStringList& arguments, const QString& display) {
  process.setProcessEnvironment(environment(runtime_->path(), config_->path(), display));
  process.setWorkingDirectory(files_->path());
  process.start(QStringLiteral(KERFMILL_PROGRAM), arguments);
  QVERIFY(process.waitForStarted());
}

void InstanceChannelTest::startChild(QProcess& child, QByteArray& output) {
  QProcessEnvironment env = environment(runtime_->path(), config_->path());
  env.insert(QStringLiteral("KERFMILL_INSTANCE_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setWorkingDirectory(files_->path());
  child.start(QCoreApplication::applicationFilePath(), QStringList{});
  QVERIFY2(km::test::runUntil(
               [&] {
                 output += child.readAllStandardOutput();
                 return output.contains("listening=");
               },
               20000),
           "the running program did not start");
  QVERIFY(output.contains("listening=1"));
}

QString InstanceChannelTest::folderOfLength(const QString& parent, qsizetype length) {
  const qsizetype name = length - parent.size() - 1;
  if (name < 1 || name > 255) return {};
  const QString folder = parent + QLatin1Char('/') + QString(name, QLatin1Char('r'));
  if (!QDir().mkpath(folder) ||
      !QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return {};
  return folder;
}

void InstanceChannelTest::secondStartHandsOverAndEnds() {
  QProcess first;
  startProgram(first, {first_});
  QVERIFY2(km::test::runUntil([&] { return answers(socketPath()); }, 20000), "the first program never listened");
  // The socket: the user's alone.
  struct stat info {};
  QCOMPARE(::stat(QFile::encodeName(socketPath()).constData(), &info), 0);
  QVERIFY(S_ISSOCK(info.st_mode));
  QCOMPARE(info.st_uid, ::geteuid());
  QCOMPARE(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
  // The program ignores SIGXFSZ, so that a file-size limit fails a write
  // instead of ending it.
  QVERIFY(ignoredSignals(first.processId()) & (quint64{1} << (SIGXFSZ - 1)));

  // The second start, with a document named relative to its working folder.
  QProcess second;
  startProgram(second, {QStringLiteral("second take.wav")});
  QVERIFY2(second.waitForFinished(20000), "the second start did not end");
  QCOMPARE(second.exitStatus(), QProcess::NormalExit);
  QCOMPARE(second.exitCode(), 0);
  QCOMPARE(first.state(), QProcess::Running);

  first.terminate();
  QVERIFY(first.waitForFinished(20000));
}

// Two displays of one user sharing a runtime folder: a start on the second
// display runs itself (it listens on its own socket, so it did not hand
// over), while a later start on either display, a screen of it included,
// still hands over to the program of its own display.
void InstanceChannelTest::oneProgramPerDisplay() {
  QProcess onFirst, onSecond;
  startProgram(onFirst, {first_}, QStringLiteral(":71"));
  QVERIFY2(km::test::runUntil([&] { return answers(socketPath(QStringLiteral("x_71"))); }, 20000),
           "the program on :71 never listened");
  startProgram(onSecond, {second_}, QStringLiteral(":72"));
  QVERIFY2(km::test::runUntil([&] { return answers(socketPath(QStringLiteral("x_72"))); }, 20000),
           "the start on :72 handed over to the program on :71");
  QCOMPARE(onSecond.state(), QProcess::Running);
  QCOMPARE(onFirst.state(), QProcess::Running);

  struct Later {
    const char* display;
    QProcess* runningThere;
  } later[] = {{":71", &onFirst}, {":72.0", &onSecond}, {":72", &onSecond}};
  for (const Later& l : later) {
    QProcess start;
    startProgram(start, {second_}, QLatin1String(l.display));
    QVERIFY2(start.waitForFinished(20000), l.display);
    QCOMPARE(start.exitCode(), 0);
    QCOMPARE(l.runningThere->state(), QProcess::Running);
  }
  // Without any display the programs meet on a socket of their own.
  QProcess noDisplay;
  QProcessEnvironment env = environment(runtime_->path(), config_->path());
  env.remove(QStringLiteral("DISPLAY"));
  noDisplay.setProcessEnvironment(env);
  noDisplay.setWorkingDirectory(files_->path());
  noDisplay.start(QStringLiteral(KERFMILL_PROGRAM), {first_});
  QVERIFY(noDisplay.waitForStarted());
  QVERIFY2(km::test::runUntil([&] { return answers(socketPath(QStringLiteral("nodisplay"))); }, 20000),
           "the start without a display handed over");
  for (QProcess* p : {&onFirst, &onSecond, &noDisplay}) {
    p->terminate();
    QVERIFY(p->waitForFinished(20000));
  }
}

void InstanceChannelTest::socketOfAKilledProgramIsTakenOver() {
  QProcess crashed;
  startProgram(crashed, {first_});
  QVERIFY(km::test::runUntil([&] { return answers(socketPath()); }, 20000));
  crashed.kill();
  QVERIFY(crashed.waitForFinished(20000));
  // The socket file stays behind, and nobody answers there.
  QVERIFY(QFileInfo::exists(socketPath()));
  QVERIFY(!answers(socketPath()));

  // A start with a document finds nobody: it runs itself and listens in place
  // of the dead program, so that the next start hands over to it.
  QProcess next;
  startProgram(next, {first_});
  QVERIFY2(km::test::runUntil([&] { return answers(socketPath()); }, 20000), "the stale socket was not taken over");
  QCOMPARE(next.state(), QProcess::Running);
  QProcess later;
  startProgram(later, {second_});
  QVERIFY(later.waitForFinished(20000));
  QCOMPARE(later.exitCode(), 0);
  QCOMPARE(next.state(), QProcess::Running);
  next.terminate();
  QVERIFY(next.waitForFinished(20000));
}

// Connections that never send their documents neither pile up nor keep later
// starts out: beyond a few they are refused at once, and every one is let go
// after a few seconds.
void InstanceChannelTest::idleConnectionsAreLetGo() {
  QProcess running;
  startProgram(running, {first_});
  QVERIFY(km::test::runUntil([&] { return answers(socketPath()); }, 20000));
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<QLocalSocket>());
    idle.back()->connectToServer(socketPath());
    QVERIFY(idle.back()->waitForConnected(2000));
  }
  auto open = [&] {
    int n = 0;
    for (const auto& socket : idle) n += socket->state() == QLocalSocket::ConnectedState;
    return n;
  };
  QVERIFY2(km::test::runUntil([&] { return open() <= 8; }, 3000), "idle connections beyond a few were kept");
  QVERIFY2(km::test::runUntil([&] { return open() == 0; }, 15000), "idle connections were never let go");
  QProcess second;
  startProgram(second, {second_});
  QVERIFY(second.waitForFinished(20000));
  QCOMPARE(second.exitCode(), 0);
  QCOMPARE(running.state(), QProcess::Running);
  running.terminate();
  QVERIFY(running.waitForFinished(20000));
}

void InstanceChannelTest::handedOverDocumentsAreNotLoaded_data() {
  QTest::addColumn<bool>("firstHasDocument");
  QTest::newRow("running with a session") << true;
  QTest::newRow("running without one") << false;
}

void InstanceChannelTest::handedOverDocumentsAreNotLoaded() {
  QFETCH(bool, firstHasDocument);
  QProcess running;
  QProcessEnvironment env = environment(runtime_->path(), config_->path());
  env.insert(QStringLiteral("KERFMILL_INSTANCE_CHILD"), QStringLiteral("1"));
  running.setProcessEnvironment(env);
  running.setWorkingDirectory(files_->path());
  running.start(QCoreApplication::applicationFilePath(), firstHasDocument ? QStringList{first_} : QStringList{});
  QByteArray output;
  QVERIFY2(km::test::runUntil(
               [&] {
                 output += running.readAllStandardOutput();
                 return output.contains("listening=");
               },
               20000),
           "the running program did not start");
  QVERIFY(output.contains("listening=1"));

  QProcess second;
  startProgram(second, {second_});
  QVERIFY(second.waitForFinished(20000));
  QCOMPARE(second.exitCode(), 0);
  QVERIFY(running.waitForFinished(20000));
  output += running.readAllStandardOutput();
  const QMap<QString, QString> shown = linesOf(output);
  QCOMPARE(shown.value(QStringLiteral("handed")), QStringLiteral("1"));
  // Not loaded: the session on screen stays as it was.
  const QString loaded = firstHasDocument ? first_ : QString();
  QCOMPARE(shown.value(QStringLiteral("path")), loaded);
  QCOMPARE(shown.value(QStringLiteral("session")), loaded);
  // Remembered only when nothing was, as a document handed to a running program is.
  QCOMPARE(shown.value(QStringLiteral("remembered")), firstHasDocument ? first_ : second_);
  // The main window in front.
  QCOMPARE(shown.value(QStringLiteral("visible")), QStringLiteral("1"));
  QCOMPARE(shown.value(QStringLiteral("minimized")), QStringLiteral("0"));
  QCOMPARE(shown.value(QStringLiteral("active")), QStringLiteral("1"));
}

// A message whose number of paths, or a path's length, announces more than a
// message can hold is refused before anything is set aside for it: the peer is
// let go at once (well before the idle peers' deadline of 5 s), unanswered,
// the running program's address space does not grow by what was announced,
// nothing is handed over, and a good message afterwards, sent in two pieces,
// still is.
void InstanceChannelTest::messagesLargerThanTheyCanBeAreRefused_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::newRow("0x0FFFFFFF paths") << wordsOf({kMark, kFormat, 0x0FFFFFFF});
  QTest::newRow("0xFFFFFFFF paths") << wordsOf({kMark, kFormat, 0xFFFFFFFF});
  // A message holds 1 MiB: its 12-byte head and at most 262141 lengths.
  QTest::newRow("one path more than fit") << wordsOf({kMark, kFormat, 262142});
  QTest::newRow("a path of 0xFFFFFFF0 bytes") << wordsOf({kMark, kFormat, 1, 0xFFFFFFF0});
  // The second path's length, read at byte 20, announces one byte beyond 1 MiB.
  QTest::newRow("a second path beyond the limit") << wordsOf({kMark, kFormat, 2, 4, 0x2F616263, (1 << 20) - 23});
}

void InstanceChannelTest::messagesLargerThanTheyCanBeAreRefused() {
  QFETCH(QByteArray, message);
  QProcess running;
  QByteArray output;
  startChild(running, output);
  if (QTest::currentTestFailed()) return;
  const qint64 peakBefore = peakAddressSpaceKiB(running.processId());
  QVERIFY(peakBefore > 0);

  QLocalSocket hostile;
  hostile.connectToServer(socketPath());
  QVERIFY(hostile.waitForConnected(2000));
  hostile.write(message);
  QVERIFY(hostile.waitForBytesWritten(2000));
  const bool letGo = km::test::runUntil([&] { return hostile.state() == QLocalSocket::UnconnectedState; }, 2500);
  QCOMPARE(running.state(), QProcess::Running);
  // Its start-up threads take a few hundred MiB; 0x0FFFFFFF entries would take 6 GiB.
  QVERIFY2(peakAddressSpaceKiB(running.processId()) - peakBefore < 2 * 1024 * 1024,
           "the running program set aside room for what the message announced");
  QVERIFY2(letGo, "the peer was not let go at once");
  QCOMPARE(hostile.readAll(), QByteArray());

  // Today's start writes its message this way.
  QByteArray good;
  QDataStream out(&good, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << kMark << kFormat << QList<QByteArray>{QFile::encodeName(second_)};
  QLocalSocket start;
  start.connectToServer(socketPath());
  QVERIFY(start.waitForConnected(2000));
  start.write(good.left(good.size() - 5));
  QVERIFY(start.waitForBytesWritten(2000));
  // The running program has taken the start of the message off the socket
  // (so it reads it alone, before the rest is sent) ...
  QVERIFY2(km::test::runUntil([&] { return unreadBytes(start) == 0; }, 10000),
           "the running program never read the start of the message");
  start.write(good.right(5));
  QVERIFY(km::test::runUntil([&] { return start.bytesAvailable() > 0; }, 10000));
  // ... and neither answered nor refused it: a refusal would have closed the
  // connection, so that no answer came now, and an answer to the start alone
  // would have handed over a cut path (checked below).
  QCOMPARE(start.readAll(), QByteArray("k"));
  QVERIFY(running.waitForFinished(20000));
  output += running.readAllStandardOutput();
  // The good message was the first handed over.
  QCOMPARE(linesOf(output).value(QStringLiteral("handed")), QStringLiteral("1"));
  QCOMPARE(linesOf(output).value(QStringLiteral("remembered")), second_);
}

// A start that the running program lets go unanswered (here: one beyond the
// eight connections it holds at once) never reports its documents as
// delivered: it says so and ends with a failure, without running a second
// program beside the first.
void InstanceChannelTest::aStartLetGoIsNotReportedAsDelivered() {
  QProcess running;
  startProgram(running, {first_});
  QVERIFY(km::test::runUntil([&] { return answers(socketPath()); }, 20000));
  // Eight idle connections, each made again as soon as the running program
  // lets it go, so that the program always holds eight.
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (int i = 0; i < 8; ++i) {
    idle.push_back(std::make_unique<QLocalSocket>());
    QLocalSocket* socket = idle.back().get();
    connect(
        socket, &QLocalSocket::disconnected, socket, [this, socket] { socket->connectToServer(socketPath()); },
        Qt::QueuedConnection);
    socket->connectToServer(socketPath());
    QVERIFY(socket->waitForConnected(2000));
  }
  // A ninth is let go: the eight are held.
  QLocalSocket ninth;
  ninth.connectToServer(socketPath());
  QVERIFY(ninth.waitForConnected(2000));
  QVERIFY(km::test::runUntil([&] { return ninth.state() == QLocalSocket::UnconnectedState; }, 4000));

  QProcess start;
  startProgram(start, {second_});
  QVERIFY2(km::test::runUntil([&] { return start.state() == QProcess::NotRunning; }, 30000), "the start did not end");
  const QString said = QString::fromLocal8Bit(start.readAllStandardError());
  QVERIFY2(!said.contains(QStringLiteral("went to the running program")), qPrintable(said));
  QVERIFY2(said.contains(QStringLiteral("the running program did not take the documents")), qPrintable(said));
  QCOMPARE(start.exitStatus(), QProcess::NormalExit);
  QVERIFY(start.exitCode() != 0);
  QCOMPARE(running.state(), QProcess::Running);
  for (const auto& socket : idle) {
    socket->disconnect();
    socket->abort();
  }
  running.terminate();
  QVERIFY(running.waitForFinished(20000));
}

// A program at the socket that answers with something other than the running
// program's answer has not taken the documents: the start says that it got
// such an answer (not that none came), and ends with a failure.
void InstanceChannelTest::anotherAnswerIsSaidAsSuch_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("thenLetGo");  // the connection is closed after the answer
  QTest::newRow("one other byte") << QByteArray("x") << false;
  QTest::newRow("a line of text") << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") << false;
  QTest::newRow("one other byte, then the connection closed") << QByteArray("?") << true;
}

void InstanceChannelTest::anotherAnswerIsSaidAsSuch() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, thenLetGo);
  QLocalServer other;
  QVERIFY(other.listen(socketPath()));
  connect(&other, &QLocalServer::newConnection, &other, [&] {
    while (QLocalSocket* peer = other.nextPendingConnection()) {
      peer->write(answer);
      peer->flush();
      if (thenLetGo) peer->disconnectFromServer();
    }
  });
  QProcess start;
  startProgram(start, {second_});
  QVERIFY2(km::test::runUntil([&] { return start.state() == QProcess::NotRunning; }, 30000), "the start did not end");
  const QString said = QString::fromLocal8Bit(start.readAllStandardError());
  QVERIFY2(said.contains(QStringLiteral("gave an answer that is not the running Kerfmill's: the documents were not "
                                        "handed over")),
           qPrintable(said));
  QVERIFY2(!said.contains(QStringLiteral("no answer")) && !said.contains(QStringLiteral("let the connection go")),
           qPrintable(said));
  QCOMPARE(start.exitStatus(), QProcess::NormalExit);
  QCOMPARE(start.exitCode(), 1);
}

// A local socket's path has at most 106 bytes (the address holds 107 and the
// closing NUL, and Qt takes one byte less): a runtime folder that leaves exactly
// that much room is used, one that leaves a byte less is not.
void InstanceChannelTest::socketPathLengthLimit_data() {
  QTest::addColumn<qsizetype>("pathLength");
  QTest::addColumn<bool>("used");
  QTest::newRow("106 bytes") << qsizetype{106} << true;
  QTest::newRow("107 bytes") << qsizetype{107} << false;
  QTest::newRow("200 bytes") << qsizetype{200} << false;
}

void InstanceChannelTest::socketPathLengthLimit() {
  QFETCH(qsizetype, pathLength);
  QFETCH(bool, used);
  const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtimeBefore); });
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
  const QString name = km::InstanceSocketPath().mid(runtime_->path().size());
  QVERIFY(name.startsWith(QStringLiteral("/kerfmill-documents-")));
  const QString folder = folderOfLength(runtime_->path(), pathLength - name.size());
  QVERIFY(!folder.isEmpty());
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));

  QCOMPARE(km::InstanceSocketPath().isEmpty(), !used);
  km::InstanceServer server;
  QCOMPARE(server.listen(), used);
  if (used) {
    QCOMPARE(QFile::encodeName(km::InstanceSocketPath()).size(), pathLength);
    QVERIFY(answers(km::InstanceSocketPath()));
  }
}

// A runtime folder with no room for the socket's name is said on standard
// error, naming the folder, both by the start's hand-over and by its listen.
void InstanceChannelTest::aRuntimeFolderWithNoRoomIsSaid() {
  const QString folder = folderOfLength(runtime_->path(), 150);
  QVERIFY(!folder.isEmpty());
  QProcess start;
  QProcessEnvironment env = environment(folder, config_->path());
  start.setProcessEnvironment(env);
  start.setWorkingDirectory(files_->path());
  start.start(QStringLiteral(KERFMILL_PROGRAM), {first_});
  QVERIFY(start.waitForStarted());
  QByteArray said;
  const QByteArray noRoom = "the runtime folder " + QFile::encodeName(folder) + " has no room";
  const bool bothSaid = km::test::runUntil(
      [&] {
        said += start.readAllStandardError();
        return said.count(noRoom) >= 2;
      },
      20000);
  start.terminate();
  QVERIFY(start.waitForFinished(20000));
  QVERIFY2(bothSaid, said.constData());
  const QList<QByteArray> lines = said.split('\n');
  QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& l) {
    return l.contains(noRoom) && l.contains("the documents open in this start");
  }));
  QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& l) {
    return l.contains(noRoom) && l.contains("later starts cannot hand their documents");
  }));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("KERFMILL_INSTANCE_CHILD")) return runChild(argc, argv);
  return km::test::windowTestMain<InstanceChannelTest>(argc, argv);
}

#include "InstanceChannelTest.moc"
