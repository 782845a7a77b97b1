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

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <csignal>
#include <memory>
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
  const QStringList documents = km::App::arguments().mid(1);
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

 private:
  // Starts the program built by this tree with `arguments`.
  void startProgram(QProcess& process, const QStringList& arguments, const QString& display = kDisplay);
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

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("KERFMILL_INSTANCE_CHILD")) return runChild(argc, argv);
  return km::test::windowTestMain<InstanceChannelTest>(argc, argv);
}

#include "InstanceChannelTest.moc"
