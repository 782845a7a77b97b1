// The hand-off button "-> LoopM": which questions come when, what reaches the
// companion (one argument, however odd the folder's name), the Trash, the
// settings saved on the way out, and a companion that is missing, broken or
// cannot be started.
//
// Run with KERFMILL_HANDOFF_CHILD set, this program is one start of the real
// program: it loads the session named by its argument, checks "XXL Zoom",
// presses the hand-off button answering No, and prints the event loop's exit
// code.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#include "common/WindowTestMain.h"
#include "app/App.h"
#include "common/PendingEvents.h"
#include "common/ScopedEnv.h"
#include "gui_controls/SessionFixture.h"
#include "gui_lifecycle/LifecycleFixtures.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "session/FileTypes.h"

using km::test::LoadedWindow;
using km::test::ScopedConfigHome;
using km::test::ScopedEnv;

namespace {

const QString kCreateTitle = QStringLiteral("Create single files?");
const QString kTrashTitle = QStringLiteral("Delete Session?");

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
  return true;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private XDG data folder (applications, Trash) and settings folder, and a
// stub companion whose program writes each argument it gets to its own file.
class Companion {
 public:
  Companion()
      : dataHome_("XDG_DATA_HOME", QFile::encodeName(root_.filePath(QStringLiteral("data")))),
        dataDirs_("XDG_DATA_DIRS", QFile::encodeName(root_.filePath(QStringLiteral("no-system-data")))) {
    QDir().mkpath(root_.filePath(QStringLiteral("data")));
    QDir().mkpath(recordDir());
  }

  QString root() const { return root_.path(); }
  QString recordDir() const { return root_.filePath(QStringLiteral("record")); }
  QString entryPath() const {
    return root_.filePath(QStringLiteral("data/applications/")) +
           QString::fromLatin1(km::App::DefaultLoopmereBundleID) + QStringLiteral(".desktop");
  }
  QString trash() const { return root_.filePath(QStringLiteral("data/Trash")); }

  // The recording program and an entry whose Exec runs it on the folder.
  void install() {
    const QString program = root_.filePath(QStringLiteral("bin/loopmere"));
    const QByteArray record = QFile::encodeName(recordDir());
    writeFile(program,
              "#!/bin/sh\ni=0\nfor a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > '" + record +
                  "'/arg$i; done\nprintf '%s' $i > '" + record + "'/count.part && mv '" + record + "'/count.part '" +
                  record + "'/count\n",
              true);
    installEntry("Exec=" + QFile::encodeName(program) + " %f\n");
  }
  void installEntry(const QByteArray& execLine) {
    writeFile(entryPath(), "[Desktop Entry]\nType=Application\nName=Loopmere\n" + execLine);
  }

  // The arguments the companion got, once it has run; empty while it has not.
  QStringList arguments(int waitMs = 10000) const {
    const QString count = QDir(recordDir()).filePath(QStringLiteral("count"));
    km::test::runUntil([&] { return QFile::exists(count); }, waitMs);
    QStringList args;
    const int n = readFile(count).toInt();
    for (int i = 1; i <= n; ++i)
      args << QFile::decodeName(readFile(QDir(recordDir()).filePath(QStringLiteral("arg%1").arg(i))));
    return args;
  }
  bool ran() const { return QFile::exists(QDir(recordDir()).filePath(QStringLiteral("count"))); }

 private:
  QTemporaryDir root_;
  ScopedEnv dataHome_, dataDirs_;
};

// The questions asked, by title, answered from a list (missing answers: No).
struct Answers {
  QStringList asked;
  QList<bool> replies;
  void attach(km::MainWindow& w) {
    w.questionHook = [this](const QString&, const QString& title) {
      asked << title;
      return asked.size() <= replies.size() && replies[asked.size() - 1];
    };
  }
};

QString sessionIn(const QString& folder) {
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(QStringLiteral("session.wav"));
  const auto bytes = km::test::sessionWav(16, 1, km::test::standardNotes());
  writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  return path;
}

// One case: a private settings folder, the companion (installed or not), and
// a session in its own folder, loaded in a fresh main window.
struct Scene {
  explicit Scene(const QString& folderName, bool installed = true) {
    if (installed) companion.install();
    folder = QDir(companion.root()).filePath(folderName);
    session = sessionIn(folder);
    window = std::make_unique<LoadedWindow>();
  }
  bool load(const QString& path) { return window->load(path.toStdString()); }
  bool load() { return load(session); }
  km::MainWindow& w() { return window->w; }
  QString handedOver() const { return folder + QLatin1Char('/'); }

  ScopedConfigHome config;
  Companion companion;
  QString folder, session;
  std::unique_ptr<LoadedWindow> window;
};

QMessageBox* failureMessage(km::MainWindow& w) {
  return w.findChild<QMessageBox*>(QStringLiteral("handOffFailureMessage"));
}

// ---- The child: one start of the program ------------------------------------

int runChild(int argc, char** argv) {
  km::FileTypes::Initialize();
  km::App app(argc, argv);
  km::RegisterMainWindow(app);
  km::MenuBar1Instance();
  const QString session = km::App::arguments().value(1);
  QMetaObject::invokeMethod(
      &app,
      [session] {
        km::MainWindow& w = km::MainWindowInstance();
        w.show();
        w.questionHook = [](const QString&, const QString&) { return false; };
        w.EditField1->setText(session);
        w.Einlesen(session.toStdString(), true);
        w.CheckBox4->setChecked(true);
        w.btnToLoopmere->setVisible(true);
        w.btnToLoopmere->click();
      },
      Qt::QueuedConnection);
  const int code = km::App::exec();
  std::printf("exit=%d\n", code);
  std::fflush(stdout);
  return code;
}

}  // namespace

class HandOffTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void folderArrivesAsOneArgument_data();
  void folderArrivesAsOneArgument();
  void trashOnlyAfterACompleteExport();
  void aWriteThatDoesNotFinishEndsTheHandOff_data();
  void aWriteThatDoesNotFinishEndsTheHandOff();
  void alreadyWrittenAsksForTheTrashAtOnce();
  void settingsAreSavedBeforeTheProgramEnds();
  void missingCompanionOrSessionDoesNothing();
  void brokenCompanionIsReported_data();
  void brokenCompanionIsReported();
};

void HandOffTest::folderArrivesAsOneArgument_data() {
  QTest::addColumn<QString>("folderName");
  QTest::addColumn<bool>("doubledSlash");
  QTest::newRow("blanks, quotes, $(...), ; and a newline")
      << QStringLiteral("take \"one\" 'two' $(touch pwned); touch pwned2 `touch pwned3` %f\nend") << false;
  QTest::newRow("folder path ending in a slash") << QStringLiteral("plain") << true;
}

void HandOffTest::folderArrivesAsOneArgument() {
  QFETCH(QString, folderName);
  QFETCH(bool, doubledSlash);
  Scene c(folderName);
  QVERIFY(c.load(doubledSlash ? c.folder + QStringLiteral("//session.wav") : c.session));
  Answers answers;  // No: hand the folder over without writing files
  answers.attach(c.w());
  c.w().btnToLoopmere->click();

  QCOMPARE(answers.asked, QStringList{kCreateTitle});
  QCOMPARE(c.companion.arguments(), QStringList{c.handedOver()});
  QVERIFY(!QFile::exists(QDir(c.folder).filePath(QStringLiteral("session_001.wav"))));
  QVERIFY(QFile::exists(c.session));
  for (const QString& dir : {c.companion.root(), c.folder, QDir::currentPath()})
    for (const char* name : {"pwned", "pwned2", "pwned3"})
      QVERIFY2(!QFile::exists(QDir(dir).filePath(QLatin1String(name))), name);
  // The program ended through the window's close.
  QVERIFY(!c.w().isVisible());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("0"));
}

void HandOffTest::trashOnlyAfterACompleteExport() {
  Scene c(QStringLiteral("my take"));
  QVERIFY(c.load());
  const int64_t regions = c.w().regions.count();
  QVERIFY(regions >= 2);

  // Yes, Yes: every region written, the session file in the Trash (file and
  // info entry), and still the session's folder handed over.
  Answers yes;
  yes.replies = {true, true};
  yes.attach(c.w());
  c.w().btnToLoopmere->click();
  QCOMPARE(yes.asked, (QStringList{kCreateTitle, kTrashTitle}));
  for (int64_t n = 1; n <= regions; ++n)
    QVERIFY(QFile::exists(QDir(c.folder).filePath(QStringLiteral("session_%1.wav").arg(n, 3, 10, QLatin1Char('0')))));
  QVERIFY(!QFile::exists(c.session));
  QVERIFY(QFile::exists(c.companion.trash() + QStringLiteral("/files/session.wav")));
  const QByteArray info = readFile(c.companion.trash() + QStringLiteral("/info/session.wav.trashinfo"));
  QVERIFY2(info.contains("[Trash Info]") && info.contains("Path="), info.constData());
  QCOMPARE(c.companion.arguments(), QStringList{c.handedOver()});
  QVERIFY(!c.w().isVisible());
}

void HandOffTest::aWriteThatDoesNotFinishEndsTheHandOff_data() {
  QTest::addColumn<bool>("cancel");
  QTest::newRow("a region cannot be written") << false;
  QTest::newRow("the write is cancelled") << true;
}

void HandOffTest::aWriteThatDoesNotFinishEndsTheHandOff() {
  QFETCH(bool, cancel);
  Scene c(QStringLiteral("take"));
  QVERIFY(c.load());
  QVERIFY(c.w().regions.count() >= 2);
  // A folder where the second region file goes: its rename fails.
  const QString second = QDir(c.folder).filePath(QStringLiteral("session_002.wav"));
  if (!cancel) QVERIFY(QDir().mkpath(second));
  Answers answers;
  answers.replies = {true, true, true};  // Yes to every question asked
  answers.attach(c.w());
  if (cancel) QTimer::singleShot(0, &c.w(), [&] { c.w().PushButton5->click(); });
  c.w().btnToLoopmere->click();
  QCoreApplication::processEvents();

  QCOMPARE(answers.asked, QStringList{kCreateTitle});  // asked once, not again
  QVERIFY(!c.w().session.schonexportiert);
  auto* failure = c.w().findChild<QMessageBox*>(QStringLiteral("exportFailureMessage"));
  QCOMPARE(failure != nullptr, !cancel);
  QCOMPARE(c.w().findChildren<QMessageBox*>().size(), failure ? 1 : 0);
  if (failure) {
    // How far the run got, as the status line says it.
    QCOMPARE(failure->text(), QStringLiteral("Sorry, could not write session_002.wav. 1 of ") +
                                  QString::number(c.w().regions.count()) + QStringLiteral(" regions written."));
    QCOMPARE(c.w().StaticText1->text(), failure->text());
    failure->close();
  }
  // The program goes on with its session; nothing went to the Trash or to
  // the companion.
  QVERIFY(c.w().isVisible());
  QVERIFY(c.w().session.isLoaded());
  QVERIFY(QFile::exists(c.session));
  QVERIFY(!QFile::exists(c.companion.trash()));
  QVERIFY(!c.companion.ran());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("<none>"));
}

void HandOffTest::alreadyWrittenAsksForTheTrashAtOnce() {
  Scene c(QStringLiteral("written"));
  QVERIFY(c.load());
  c.w().PushButton3->click();  // "Write regions"
  QVERIFY(c.w().session.schonexportiert);
  Answers answers;  // No: the session file stays
  answers.attach(c.w());
  c.w().btnToLoopmere->click();
  QCOMPARE(answers.asked, QStringList{kTrashTitle});
  QVERIFY(QFile::exists(c.session));
  QVERIFY(!QFile::exists(c.companion.trash() + QStringLiteral("/files/session.wav")));
  QCOMPARE(c.companion.arguments(), QStringList{c.handedOver()});
}

void HandOffTest::settingsAreSavedBeforeTheProgramEnds() {
  Scene c(QStringLiteral("child run"));
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KERFMILL_HANDOFF_CHILD"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);  // XDG folders as this case set them
  child.start(QCoreApplication::applicationFilePath(), {c.session});
  QVERIFY(child.waitForFinished(60000));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QVERIFY2(child.readAllStandardOutput().contains("exit=0"), "the program did not end by itself");
  QCOMPARE(child.exitCode(), 0);
  // "XXL Zoom" was checked in that run: the close stored it.
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("1"));
  QCOMPARE(c.companion.arguments(), QStringList{c.handedOver()});
}

void HandOffTest::missingCompanionOrSessionDoesNothing() {
  for (const QString& setting : {QString(), QStringLiteral("/nonexistent/loopmere")}) {
    Scene c(QStringLiteral("s"), false);
    if (!setting.isEmpty()) ScopedConfigHome::store(QStringLiteral("loopmerebundleid"), setting);
    QVERIFY(c.load());
    Answers answers;
    answers.attach(c.w());
    // The button is hidden and disabled then; the handler runs anyway.
    c.w().btnToLoopmere_Action(c.w().btnToLoopmere);
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(!failureMessage(c.w()));
    QVERIFY(c.w().isVisible());
  }
  // With the companion there but no session loaded, nothing is asked either.
  Scene c(QStringLiteral("s"));
  Answers answers;
  answers.attach(c.w());
  QVERIFY(c.w().btnToLoopmere->isEnabled());
  c.w().btnToLoopmere->click();
  QVERIFY(answers.asked.isEmpty());
  // A start would have closed the window in the click; what the click left
  // pending (a deferred close, the settings saved) has not come either.
  QVERIFY(c.w().isVisible());
  km::test::processPendingEvents();
  QVERIFY(c.w().isVisible());
  QVERIFY(!c.companion.ran());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("<none>"));
}

void HandOffTest::brokenCompanionIsReported_data() {
  QTest::addColumn<QByteArray>("exec");
  QTest::addColumn<QByteArray>("program");  // written to <root>/bin/broken when not empty
  QTest::addColumn<QStringList>("asked");
  QTest::newRow("Exec names a program that is not there")
      << QByteArray("Exec=/nonexistent/loopmere %f\n") << QByteArray() << QStringList();
  QTest::newRow("empty Exec") << QByteArray("Exec=\n") << QByteArray() << QStringList();
  QTest::newRow("Exec names a folder") << QByteArray("Exec=/tmp %f\n") << QByteArray() << QStringList();
  // The program is there but cannot be started: only the start tells.
  QTest::newRow("program that cannot start") << QByteArray("Exec=<bin>/broken %f\n")
                                             << QByteArray("#!/nonexistent/interpreter\n") << QStringList{kCreateTitle};
}

void HandOffTest::brokenCompanionIsReported() {
  QFETCH(QByteArray, exec);
  QFETCH(QByteArray, program);
  QFETCH(QStringList, asked);
  Scene c(QStringLiteral("s"), false);
  const QString bin = QDir(c.companion.root()).filePath(QStringLiteral("bin"));
  if (!program.isEmpty()) QVERIFY(writeFile(bin + QStringLiteral("/broken"), program, true));
  c.companion.installEntry(exec.replace("<bin>", QFile::encodeName(bin)));
  QVERIFY(c.load());
  Answers answers;
  answers.attach(c.w());
  c.w().btnToLoopmere_Action(c.w().btnToLoopmere);
  QCOMPARE(answers.asked, asked);
  QMessageBox* box = failureMessage(c.w());
  QVERIFY(box);
  QVERIFY2(box->text().startsWith(QLatin1String("Sorry, Loopmere could not be started.")), qPrintable(box->text()));
  QCOMPARE(c.w().StaticText1->text(), box->text());
  box->close();
  // The program keeps running with its session, and nothing was trashed.
  QVERIFY(c.w().isVisible());
  QVERIFY(c.w().session.isLoaded());
  QVERIFY(QFile::exists(c.session));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("<none>"));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("KERFMILL_HANDOFF_CHILD")) return runChild(argc, argv);
  return km::test::windowTestMain<HandOffTest>(argc, argv);
}

#include "HandOffTest.moc"
