// The main window's opening sequence and its close: the title for every
// stage code, the state the 21 steps leave, the stored settings read at open
// and written at close, and, in programs started afresh the way main()
// starts them, the launch-document rules and a restart that keeps
// "XXL Zoom".
//
// Run with KERFMILL_LIFECYCLE_CHILD set, this program is such a start: it
// raises the start events for its arguments (or for those that
// KERFMILL_CHILD_ARGUMENTS gives as bytes), prints what the main window
// shows, optionally sets "XXL Zoom" (KERFMILL_CHILD_XXL), optionally writes
// the regions under a file-size limit of KERFMILL_CHILD_FSIZE bytes and
// prints the status line, closes the window and prints the event loop's exit
// code.

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>
#include <QApplication>
#include <QDir>
#include <memory>
#include <QTimeZone>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/FileDialogs.h"
#include "common/WavBytes.h"
#include "common/WindowTestMain.h"
#include "LifecycleFixtures.h"
#include "app/App.h"
#include "app/ProcessSetup.h"
#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"

using km::App;
using km::test::ScopedConfigHome;

namespace {

// ---- The child: one start of the program ----------------------------------

// Watches the main window while a launch document loads: whether the window
// was drawn before the load began (a paint while the status line is still
// empty), and whether the window and its progress bar were on screen while
// the session was read (seen by a timer, which runs in the load's yields).
class LoadWatch : public QObject {
 public:
  LoadWatch() {
    qApp->installEventFilter(this);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* w = dynamic_cast<km::MainWindow*>(top);
        if (!w || !w->StaticText1->text().startsWith(QLatin1String("Loading"))) continue;
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && w->ProgressBar1->isVisible())
          barSeenDuringLoad = true;
      }
    });
    timer_.start(0);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      auto* w = widget ? dynamic_cast<km::MainWindow*>(widget->window()) : nullptr;
      if (w && widget != w->StaticText1 && w->StaticText1->text().isEmpty() && w->session.longfilename.empty())
        paintedBeforeLoad = true;
    }
    return false;
  }
  bool paintedBeforeLoad = false;
  bool barSeenDuringLoad = false;

 private:
  QTimer timer_;
};

int runChild(int argc, char** argv) {
  km::PrepareProcess();
  km::FileTypes::Initialize();
  km::App app(argc, argv);
  km::RegisterMainWindow(app);
  std::unique_ptr<LoadWatch> watch;
  if (qEnvironmentVariableIsSet("KERFMILL_CHILD_WATCH_LOAD")) watch = std::make_unique<LoadWatch>();
  const QByteArrayList documents = app.documentArguments();
  QMetaObject::invokeMethod(
      &app,
      [&app, &watch, documents] {
        app.RaiseStartEvents(documents);
        km::MainWindow& w = km::MainWindowInstance();
        QTextStream out(stdout);
        out << "path=" << w.EditField1->text() << '\n'
            << "session=" << QString::fromStdString(w.session.longfilename) << '\n'
            << "status=" << w.StaticText1->text() << '\n'
            << "regions=" << w.regions.count() << '\n'
            << "caption=" << w.GroupBox1->title() << '\n'
            << "xxl=" << int(w.CheckBox4->isChecked()) << '\n'
            << "picture=" << w.zoom.drawingpicture.width() << '\n'
            << "focus=" << int(w.focusWidget() == w.EditField1) << '\n';
        if (watch) {
          out << "painted-before-load=" << int(watch->paintedBeforeLoad) << '\n'
              << "bar-during-load=" << int(watch->barSeenDuringLoad) << '\n';
        }
        out.flush();
        if (qEnvironmentVariableIsSet("KERFMILL_CHILD_XXL"))
          w.CheckBox4->setChecked(qEnvironmentVariableIntValue("KERFMILL_CHILD_XXL") != 0);
        if (qEnvironmentVariableIsSet("KERFMILL_CHILD_FSIZE")) {
          struct rlimit limit {};
          ::getrlimit(RLIMIT_FSIZE, &limit);
          limit.rlim_cur = static_cast<rlim_t>(qEnvironmentVariableIntValue("KERFMILL_CHILD_FSIZE"));
          ::setrlimit(RLIMIT_FSIZE, &limit);
          w.ExportCodeAllRegions();
          out << "export=" << w.StaticText1->text() << '\n';
          out.flush();
          limit.rlim_cur = RLIM_INFINITY;
          ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        w.close();
      },
      Qt::QueuedConnection);
  const int code = km::App::exec();
  std::printf("exit=%d\n", code);
  return code;
}

struct ChildRun {
  QMap<QString, QString> shown;
  bool finished = false;
};

// Starts this program as a child with `arguments`, in `workingDir`, with the
// settings under `configHome`. Arguments given as `bytes` (QProcess passes
// text only, and a file's name need not be valid UTF-8) are the child's
// command line in place of `arguments` (see main).
ChildRun startProgram(const QStringList& arguments, const QString& workingDir, const QString& configHome,
                      const QString& xxl = QString(), const QString& fileSizeLimit = QString(), bool watchLoad = false,
                      const QByteArrayList& bytes = {}) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!bytes.isEmpty()) {
    QStringList hex;
    for (const QByteArray& argument : bytes) hex << QString::fromLatin1(argument.toHex());
    env.insert(QStringLiteral("KERFMILL_CHILD_ARGUMENTS"), hex.join(QLatin1Char(',')));
  }
  if (watchLoad) env.insert(QStringLiteral("KERFMILL_CHILD_WATCH_LOAD"), QStringLiteral("1"));
  env.insert(QStringLiteral("KERFMILL_LIFECYCLE_CHILD"), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  if (!xxl.isEmpty()) env.insert(QStringLiteral("KERFMILL_CHILD_XXL"), xxl);
  if (!fileSizeLimit.isEmpty()) env.insert(QStringLiteral("KERFMILL_CHILD_FSIZE"), fileSizeLimit);
  child.setProcessEnvironment(env);
  child.setWorkingDirectory(workingDir);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  ChildRun run;
  run.finished = child.waitForFinished(60000);
  if (!run.finished) child.kill();
  for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0) run.shown.insert(line.left(eq), line.mid(eq + 1));
  }
  return run;
}

// Writes `bytes` to the file `name` (the file system's bytes) in `folder`,
// and makes the file `length` bytes long when that is more (the rest a hole,
// which takes no disk space); false when that fails.
bool writeFileBytes(const QString& folder, const QByteArray& name, const km::test::Bytes& bytes, off_t length = 0) {
  const QByteArray path = QFile::encodeName(folder) + '/' + name;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  if (ok && length > off_t(bytes.size())) ok = ::ftruncate(fd, length) == 0;
  return ::close(fd) == 0 && ok;
}

QString writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(text);
  return path;
}

}  // namespace

class OpenCloseTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void titleText_data();
  void titleText();
  void openingSequence();
  void windowTop_data();
  void windowTop();
  void companionButton_data();
  void companionButton();
  void storedXXLZoomAtOpen();
  // Before the close: once a close has ended the program's event loop, no
  // modal dialog runs in this process.
  void openOrDropTurnedAwaySaysWhy_data();
  void openOrDropTurnedAwaySaysWhy();
  void closeStoresTheSettings();
  void launchDocuments_data();
  void launchDocuments();
  void launchDocumentsTurnedAwaySayWhy_data();
  void launchDocumentsTurnedAwaySayWhy();
  void restartKeepsXXLZoom();
  void settingsFileKinds_data();
  void settingsFileKinds();
  void writeUnderAFileSizeLimit();
  void launchShowsTheWindowDuringTheLoad();

 private:
  QTemporaryDir dir_;
  QString wav_, aiff_;
};

void OpenCloseTest::initTestCase() {
  QVERIFY(dir_.isValid());
  wav_ = km::test::soxSession(dir_.path(), QStringLiteral("my session.wav"), km::test::threeTones());
  aiff_ = km::test::soxSession(dir_.path(), QStringLiteral("session.aif"), km::test::threeTones(), 44100, 24, 1);
  QVERIFY2(!wav_.isEmpty() && !aiff_.isEmpty(), "sox could not make the sessions");
  const QDir d(dir_.path());
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("UPPER.WAV"))));
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("second.wav"))));
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("session.wave"))));
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("blank after.wav "))));
  QVERIFY(QFile::copy(aiff_, d.filePath(QStringLiteral("aiff inside.wav"))));
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("locked.wav"))));
  QVERIFY(QFile(d.filePath(QStringLiteral("locked.wav"))).setPermissions(QFileDevice::Permissions()));
  QVERIFY(d.mkdir(QStringLiteral("folder.wav")));
  QVERIFY(!writeText(d.filePath(QStringLiteral("notes.wav")), "not a recording").isEmpty());
  QVERIFY(!writeText(d.filePath(QStringLiteral("notes.txt")), "c3 d3 e3").isEmpty());
  QVERIFY(d.mkdir(QStringLiteral("takes")));
  QCOMPARE(::mkfifo(qPrintable(d.filePath(QStringLiteral("pipe.wav"))), 0600), 0);

  // Files that a start turns away for what they hold or how they are named.
  using namespace km::test;
  const Bytes fmt = fmtChunk(1, 1, 44100, 16);
  const Bytes samples(400, 0x11);
  QFile session(wav_);
  QVERIFY(session.open(QIODevice::ReadOnly));
  const QByteArray sessionBytes = session.readAll();
  const Bytes wholeSession(sessionBytes.begin(), sessionBytes.end());
  QVERIFY(writeFileBytes(dir_.path(), "empty.wav", {}));
  QVERIFY(writeFileBytes(dir_.path(), "header only.wav", pcmWavHeader(1, 44100, 16, 0)));
  QVERIFY(writeFileBytes(dir_.path(), "no data chunk.wav", wavFile({fmt})));
  QVERIFY(writeFileBytes(dir_.path(), "no format.wav", wavFile({wavChunk("data", samples)})));
  QVERIFY(writeFileBytes(dir_.path(), "size FFFFFFFF.wav", wavFile({fmt, wavChunk("data", samples, 0xFFFFFFFF)})));
  // 2 GiB of sample data, nearly all of it a hole.
  QVERIFY(writeFileBytes(dir_.path(), "2 GiB.wav", pcmWavHeader(1, 44100, 16, 0x80000000u), 44 + (off_t{1} << 31)));
  QVERIFY(writeFileBytes(dir_.path(), "big list.wav",
                         wavFile({fmt, wavChunk("LIST", {}, 0xFFFFFFFF), wavChunk("data", samples)})));
  QVERIFY(writeFileBytes(dir_.path(), "take \xFF.wav", wholeSession));
  QCOMPARE(::mkdir(QByteArray(QFile::encodeName(dir_.path()) + "/folder \xFF").constData(), 0755), 0);
  QVERIFY(writeFileBytes(dir_.path(), "folder \xFF/take.wav", wholeSession));
  // Links that lead to no file: round in a loop, and to nothing.
  QCOMPARE(::symlink("loop b.wav", QFile::encodeName(d.filePath(QStringLiteral("loop a.wav"))).constData()), 0);
  QCOMPARE(::symlink("loop a.wav", QFile::encodeName(d.filePath(QStringLiteral("loop b.wav"))).constData()), 0);
  QCOMPARE(::symlink("nothing.wav", QFile::encodeName(d.filePath(QStringLiteral("dangling.wav"))).constData()), 0);
}

void OpenCloseTest::titleText_data() {
  QTest::addColumn<qint64>("major");
  QTest::addColumn<qint64>("minor");
  QTest::addColumn<qint64>("bugFix");
  QTest::addColumn<qint64>("stage");
  QTest::addColumn<qint64>("nonRelease");
  QTest::addColumn<QString>("title");
  // The build instant in German short style, the time zone being UTC here.
  const QString built = QStringLiteral(" (15.10.24 19:53)");
  QTest::newRow("this build") << qint64(1) << qint64(9) << qint64(81) << qint64(3) << qint64(0)
                              << QStringLiteral("Kerfmill 1.9.81");
  QTest::newRow("no bug-fix number") << qint64(2) << qint64(0) << qint64(0) << qint64(3) << qint64(0)
                                     << QStringLiteral("Kerfmill 2.0");
  QTest::newRow("negative bug-fix") << qint64(2) << qint64(0) << qint64(-1) << qint64(3) << qint64(0)
                                    << QStringLiteral("Kerfmill 2.0");
  QTest::newRow("bug-fix 1") << qint64(2) << qint64(0) << qint64(1) << qint64(3) << qint64(7)
                             << QStringLiteral("Kerfmill 2.0.1");
  QTest::newRow("development") << qint64(2) << qint64(0) << qint64(0) << qint64(0) << qint64(5)
                               << QStringLiteral("Kerfmill 2.0 - Development v5") + built;
  QTest::newRow("alpha") << qint64(1) << qint64(9) << qint64(81) << qint64(1) << qint64(2)
                         << QStringLiteral("Kerfmill 1.9.81 - Alpha v2") + built;
  QTest::newRow("beta, pre-release 0") << qint64(1) << qint64(9) << qint64(81) << qint64(2) << qint64(0)
                                       << QStringLiteral("Kerfmill 1.9.81 - Beta v0") + built;
  QTest::newRow("stage 4") << qint64(1) << qint64(9) << qint64(5) << qint64(4) << qint64(3)
                           << QStringLiteral("Kerfmill 1.9.5");
  QTest::newRow("stage -1") << qint64(1) << qint64(10) << qint64(0) << qint64(-1) << qint64(3)
                            << QStringLiteral("Kerfmill 1.10");
}

void OpenCloseTest::titleText() {
  QFETCH(qint64, major);
  QFETCH(qint64, minor);
  QFETCH(qint64, bugFix);
  QFETCH(qint64, stage);
  QFETCH(qint64, nonRelease);
  QFETCH(QString, title);
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString text =
      km::AppNameAndVersion(major, minor, bugFix, stage, nonRelease, km::AppInstance().BuildDateTime());
  QLocale::setDefault(before);
  QCOMPARE(text, title);
}

void OpenCloseTest::openingSequence() {
  ScopedConfigHome config;
  km::App& app = km::AppInstance();
  km::MainWindow w;
  // Leave traces where the sequence must set things.
  w.ws.selection.setPreviewOpen(true);
  w.ws.selection.setDrawnLast(7);
  w.ScrollBar1->setEnabled(true);
  w.ScrollBar1->setValue(5);
  w.StaticText1->setText(QStringLiteral("old"));
  w.Event_Open();

  QVERIFY(app.bolHandleAIFFFormat);
  QCOMPARE(w.acceptedDropTypes(), std::string("wavefiles;audio/aiff"));
  QVERIFY(w.acceptDrops());
  QVERIFY(!w.dlgTestistan);
  QCOMPARE(w.zuletztgezeichnet, 0);
  QCOMPARE(w.offscreenCanvas1.size(), QSize(636, 252));
  QCOMPARE(app.strAppNameAndVersion, QStringLiteral("Kerfmill 1.9.81"));
  QCOMPARE(w.windowTitle(), app.strAppNameAndVersion);
  QCOMPARE(w.StaticText1->text(), QString());
  // The zoom geometry of the stored mode (none stored: normal).
  QVERIFY(!w.CheckBox4->isChecked());
  QCOMPARE(w.zoom.drawingpicture.size(), QSize(2544, 252));
  QCOMPARE(w.Slider4->maximum(), 60);
  QCOMPARE(w.ScrollBar1->maximum(), 1908);
  QCOMPARE(w.ScrollBar1->value(), 0);  // "Full view" is checked
  QVERIFY(!w.ScrollBar1->isEnabled());
  // The About menu stays in the menu bar.
  QVERIFY(w.menuBar()->findChild<QMenu*>(QStringLiteral("AboutMenu"))->menuAction()->isVisible());
  // Detection defaults with no session.
  QCOMPARE(w.Slider1->value(), 300);
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.GroupBox1->title(), QStringLiteral("Waveform Display"));
  QCOMPARE(w.selecteditemnumber, 0);
  QVERIFY(w.EditField1->text().isEmpty());
  QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EditField1));

  // "Full view" unchecked: the scroll bar opens disabled and keeps its value.
  km::MainWindow unchecked;
  unchecked.CheckBox2->setChecked(false);
  unchecked.ScrollBar1->setEnabled(true);
  unchecked.ScrollBar1->setValue(5);
  unchecked.Event_Open();
  QVERIFY(!unchecked.ScrollBar1->isEnabled());
  QCOMPARE(unchecked.ScrollBar1->value(), 5);
}

void OpenCloseTest::windowTop_data() {
  QTest::addColumn<int>("offset");  // the window's top against the usable area's top
  QTest::addColumn<bool>("moved");
  QTest::newRow("above") << -40 << true;
  QTest::newRow("at the top") << 0 << false;
  QTest::newRow("below") << 100 << false;
}

void OpenCloseTest::windowTop() {
  QFETCH(int, offset);
  QFETCH(bool, moved);
  ScopedConfigHome config;
  const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
  km::MainWindow w;
  w.move(30, top + offset);
  const QSize size = w.geometry().size();
  const QRect before = w.geometry();
  w.Event_Open();
  QCOMPARE(w.geometry().top(), moved ? top : before.top());
  QCOMPARE(w.geometry().left(), before.left());
  QCOMPARE(w.geometry().size(), size);
}

void OpenCloseTest::companionButton_data() {
  QTest::addColumn<QString>("setting");
  QTest::addColumn<bool>("shown");
  QTest::newRow("not installed") << QString() << false;
  QTest::newRow("an installed program") << QStringLiteral("<program>") << true;
  QTest::newRow("a program that is gone") << QStringLiteral("/nonexistent/loopmere") << false;
}

void OpenCloseTest::companionButton() {
  QFETCH(QString, setting);
  QFETCH(bool, shown);
  ScopedConfigHome config;
  if (setting == QLatin1String("<program>")) {
    setting = QDir(config.path()).filePath(QStringLiteral("loopmere"));
    QVERIFY(!writeText(setting, "#!/bin/sh\n").isEmpty());
    QVERIFY(QFile(setting).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  }
  if (!setting.isEmpty()) ScopedConfigHome::store(QStringLiteral("loopmerebundleid"), setting);
  km::MainWindow w;
  w.show();
  w.Event_Open();
  QCOMPARE(w.btnToLoopmere->isVisible(), shown);
  QCOMPARE(w.btnToLoopmere->isEnabled(), shown);
}

void OpenCloseTest::storedXXLZoomAtOpen() {
  ScopedConfigHome config;
  ScopedConfigHome::store(QStringLiteral("xxlzoom"), QStringLiteral("1"));
  km::MainWindow w;
  int questions = 0;
  w.questionHook = [&](const QString&, const QString&) {
    ++questions;
    return false;
  };
  w.Event_Open();
  QVERIFY(km::AppInstance().bolXXLZoom);
  QVERIFY(w.CheckBox4->isChecked());
  QCOMPARE(w.zoom.drawingpicture.size(), QSize(10176, 252));
  QCOMPARE(w.ScrollBar1->maximum(), 9540);
  QCOMPARE(questions, 0);
  km::AppInstance().bolXXLZoom = false;
}

void OpenCloseTest::closeStoresTheSettings() {
  ScopedConfigHome config;
  km::App& app = km::AppInstance();
  // First run: nothing stored; the close stores both, "0" unless the box is checked.
  {
    km::MainWindow w;
    w.Event_Open();
    w.show();
    QVERIFY(w.close());
    QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("0"));
    QCOMPARE(ScopedConfigHome::stored(QStringLiteral("SoundOnOff")), QStringLiteral("0"));
  }
  // "SoundOnOff" is carried only and always stored as "0"; of "XXL Zoom"
  // only the state at the close counts.
  ScopedConfigHome::store(QStringLiteral("soundonoff"), QStringLiteral("1"));
  km::MainWindow w;
  w.Event_Open();
  QVERIFY(app.bolSoundOnOff);
  w.show();
  for (const bool state : {true, false, true}) w.CheckBox4->setChecked(state);
  QVERIFY(w.close());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("1"));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("SoundOnOff")), QStringLiteral("0"));
  QVERIFY(!app.bolSoundOnOff);
  // The close handler runs once: a later change is not stored.
  w.CheckBox4->setChecked(false);
  w.Event_Close();
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("1"));
  app.bolXXLZoom = false;
}

void OpenCloseTest::launchDocuments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("loaded");  // the session's path; empty: none
  QTest::addColumn<QString>("status");
  const QDir d(dir_.path());
  auto at = [&](const char* name) { return d.filePath(QLatin1String(name)); };
  const QString none;
  QTest::newRow("no document") << QStringList() << none << none;
  QTest::newRow(".wav") << QStringList{wav_} << wav_ << none;
  QTest::newRow(".WAV") << QStringList{at("UPPER.WAV")} << at("UPPER.WAV") << none;
  QTest::newRow("file:// address") << QStringList{QUrl::fromLocalFile(wav_).toString(QUrl::FullyEncoded)} << wav_
                                   << none;
  QTest::newRow("relative path") << QStringList{QStringLiteral("my session.wav")} << wav_ << none;
  // A document that is not loaded leaves the window as it opened, with the
  // reason in the status line.
  auto notOpened = [](const char* name, const char* why) {
    return QStringLiteral("Sorry, %1 was not opened: %2").arg(QLatin1String(name), QLatin1String(why));
  };
  const QString noSuchFile = notOpened("missing.wav", "there is no such file.");
  const char* onlyWav = "only files whose names end in \".wav\" are opened at start.";
  QTest::newRow("missing") << QStringList{at("missing.wav")} << none << noSuchFile;
  QTest::newRow("a link to nothing") << QStringList{at("dangling.wav")} << none
                                     << notOpened("dangling.wav", "there is no such file.");
  QTest::newRow("a loop of symbolic links")
      << QStringList{at("loop a.wav")} << none << notOpened("loop a.wav", "it is a loop of symbolic links.");
  QTest::newRow("folder named .wav") << QStringList{at("folder.wav")} << none
                                     << QStringLiteral("Sorry, folder.wav is a folder, not a session file.");
  QTest::newRow("folder") << QStringList{at("takes")} << none
                          << QStringLiteral("Sorry, takes is a folder, not a session file.");
  QTest::newRow("unreadable") << QStringList{at("locked.wav")} << none << notOpened("locked.wav", "it cannot be read.");
  QTest::newRow(".aif") << QStringList{aiff_} << none
                        << notOpened("session.aif", "open AIFF files through \"Open\" or by a drop on the window.");
  QTest::newRow(".txt") << QStringList{at("notes.txt")} << none << notOpened("notes.txt", onlyWav);
  QTest::newRow(".wave") << QStringList{at("session.wave")} << none << notOpened("session.wave", onlyWav);
  QTest::newRow("a blank after .wav") << QStringList{at("blank after.wav ")} << none
                                      << notOpened("blank after.wav ", onlyWav);
  QTest::newRow("a FIFO named .wav") << QStringList{at("pipe.wav")} << none
                                     << notOpened("pipe.wav", "it is not a regular file.");
  QTest::newRow("AIFF data named .wav") << QStringList{at("aiff inside.wav")} << at("aiff inside.wav") << none;
  QTest::newRow("second document ignored") << QStringList{wav_, at("second.wav")} << wav_ << none;
  QTest::newRow("first unusable, second ignored") << QStringList{at("missing.wav"), wav_} << none << noSuchFile;
  QTest::newRow("unsupported .wav") << QStringList{at("notes.wav")} << none
                                    << QStringLiteral("Sorry, no WAV/AIFF data found or unsupported file");
}

void OpenCloseTest::launchDocuments() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, loaded);
  QFETCH(QString, status);
  if (::geteuid() == 0 && QByteArray(QTest::currentDataTag()) == "unreadable") QSKIP("every file is readable for root");
  ScopedConfigHome config;
  const ChildRun run = startProgram(arguments, dir_.path(), config.path());
  QVERIFY(run.finished);
  QCOMPARE(run.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
  QCOMPARE(run.shown.value(QStringLiteral("path")), loaded);
  QCOMPARE(run.shown.value(QStringLiteral("session")), loaded);
  QCOMPARE(run.shown.value(QStringLiteral("regions")), loaded.isEmpty() ? QStringLiteral("0") : QStringLiteral("3"));
  QCOMPARE(run.shown.value(QStringLiteral("status")), status);
  QCOMPARE(run.shown.value(QStringLiteral("caption")),
           loaded.isEmpty() ? QStringLiteral("Waveform Display") : QStringLiteral("Waveform Display / (3 Files)"));
  QCOMPARE(run.shown.value(QStringLiteral("focus")), QStringLiteral("1"));
}

// A start with a document that it does not load says why in the status line,
// whichever way the document is named: by its path, by a path relative to
// the working folder or by a file address. The window opens as with no
// document.
void OpenCloseTest::launchDocumentsTurnedAwaySayWhy_data() {
  QTest::addColumn<QByteArray>("file");  // in the test's folder, as the file system's bytes
  QTest::addColumn<QString>("how");      // "path", "relative path" or "file address"
  QTest::addColumn<QString>("status");
  auto notOpened = [](const QByteArray& name, const char* why) {
    return QStringLiteral("Sorry, %1 was not opened: %2").arg(QString::fromUtf8(name), QLatin1String(why));
  };
  const char* empty = "it is empty.";
  const char* noSamples = "it holds no sample data.";
  const char* tooLarge = "its data chunk declares 2 GiB or more of sample data, more than Kerfmill opens.";
  const char* notUtf8 = "its name is not valid UTF-8: rename it to open it.";
  const QString path = QStringLiteral("path"), relative = QStringLiteral("relative path"),
                address = QStringLiteral("file address");
  QTest::newRow("0 bytes") << QByteArray("empty.wav") << path << notOpened("empty.wav", empty);
  QTest::newRow("0 bytes, by address") << QByteArray("empty.wav") << address << notOpened("empty.wav", empty);
  QTest::newRow("a header, data size 0") << QByteArray("header only.wav") << path
                                         << notOpened("header only.wav", noSamples);
  QTest::newRow("a format chunk, no data chunk")
      << QByteArray("no data chunk.wav") << path << notOpened("no data chunk.wav", noSamples);
  QTest::newRow("data, no format chunk") << QByteArray("no format.wav") << path
                                         << notOpened("no format.wav",
                                                      "it has no usable format chunk (channels and bit depth).");
  QTest::newRow("data size 0xFFFFFFFF") << QByteArray("size FFFFFFFF.wav") << path
                                        << notOpened("size FFFFFFFF.wav", tooLarge);
  QTest::newRow("2 GiB of data") << QByteArray("2 GiB.wav") << relative << notOpened("2 GiB.wav", tooLarge);
  QTest::newRow("a chunk of size 0xFFFFFFFF before the data")
      << QByteArray("big list.wav") << path
      << notOpened("big list.wav", "a chunk before its sample data declares a size of 2 GiB or more.");
  QTest::newRow("byte FF in the name") << QByteArray("take \xFF.wav") << path << notOpened("take \xFF.wav", notUtf8);
  QTest::newRow("byte FF in the name, relative")
      << QByteArray("take \xFF.wav") << relative << notOpened("take \xFF.wav", notUtf8);
  QTest::newRow("byte FF in the name, by address")
      << QByteArray("take \xFF.wav") << address << notOpened("take \xFF.wav", notUtf8);
  QTest::newRow("byte FF in a folder's name")
      << QByteArray("folder \xFF/take.wav") << path
      << notOpened("take.wav", "the name of a folder on its path is not valid UTF-8: rename it to open the file.");
  QTest::newRow("byte FF in the name of a missing file")
      << QByteArray("gone \xFF.wav") << path << notOpened("gone \xFF.wav", "there is no such file.");
}

void OpenCloseTest::launchDocumentsTurnedAwaySayWhy() {
  QFETCH(QByteArray, file);
  QFETCH(QString, how);
  QFETCH(QString, status);
  const QByteArray absolute = QFile::encodeName(dir_.path()) + '/' + file;
  const QByteArray argument = how == QLatin1String("relative path") ? file
                              : how == QLatin1String("file address")
                                  ? QByteArray("file://" + absolute.toPercentEncoding("/"))
                                  : absolute;
  ScopedConfigHome config;
  const ChildRun run = startProgram({}, dir_.path(), config.path(), {}, {}, false, {argument});
  QVERIFY(run.finished);
  QCOMPARE(run.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
  QCOMPARE(run.shown.value(QStringLiteral("status")), status);
  QCOMPARE(run.shown.value(QStringLiteral("path")), QString());
  QCOMPARE(run.shown.value(QStringLiteral("session")), QString());
  QCOMPARE(run.shown.value(QStringLiteral("regions")), QStringLiteral("0"));
  QCOMPARE(run.shown.value(QStringLiteral("caption")), QStringLiteral("Waveform Display"));
  QCOMPARE(run.shown.value(QStringLiteral("focus")), QStringLiteral("1"));
}

// A file that "Open" or a drop brings and that is not opened closes the
// session that was loaded, as closing it does; then the status line says
// why, in the words a start uses for the same file.
void OpenCloseTest::openOrDropTurnedAwaySaysWhy_data() {
  QTest::addColumn<QString>("file");  // in the test's folder
  QTest::addColumn<QString>("how");   // "Open" or "drop"
  QTest::addColumn<QString>("status");
  auto notOpened = [](const char* name, const char* why) {
    return QStringLiteral("Sorry, %1 was not opened: %2").arg(QLatin1String(name), QLatin1String(why));
  };
  const char* tooLarge = "its data chunk declares 2 GiB or more of sample data, more than Kerfmill opens.";
  const struct {
    const char* row;
    const char* file;
    QString status;
  } refused[] = {
      {"0 bytes", "empty.wav", notOpened("empty.wav", "it is empty.")},
      {"a header, data size 0", "header only.wav", notOpened("header only.wav", "it holds no sample data.")},
      {"data size 0xFFFFFFFF", "size FFFFFFFF.wav", notOpened("size FFFFFFFF.wav", tooLarge)},
      {"2 GiB of data, sparse", "2 GiB.wav", notOpened("2 GiB.wav", tooLarge)},
  };
  for (const auto& c : refused) {
    for (const char* how : {"Open", "drop"})
      QTest::addRow("%s, by %s", c.row, how) << QString::fromLatin1(c.file) << QString::fromLatin1(how) << c.status;
  }
  // The open dialog lists no such file; a drop can bring one.
  QTest::newRow("a loop of symbolic links, dropped") << QStringLiteral("loop a.wav") << QStringLiteral("drop")
                                                     << notOpened("loop a.wav", "it is a loop of symbolic links.");
  QTest::newRow("a link to nothing, dropped") << QStringLiteral("dangling.wav") << QStringLiteral("drop")
                                              << notOpened("dangling.wav", "there is no such file.");
  QTest::newRow("a FIFO, dropped") << QStringLiteral("pipe.wav") << QStringLiteral("drop")
                                   << notOpened("pipe.wav", "it is not a regular file.");
  QTest::newRow("a folder, dropped") << QStringLiteral("folder.wav") << QStringLiteral("drop")
                                     << notOpened("folder.wav", "it is a folder, not a session file.");
  QTest::newRow("a file that cannot be read, dropped")
      << QStringLiteral("locked.wav") << QStringLiteral("drop") << notOpened("locked.wav", "it cannot be read.");
}

void OpenCloseTest::openOrDropTurnedAwaySaysWhy() {
  QFETCH(QString, file);
  QFETCH(QString, how);
  QFETCH(QString, status);
  if (::geteuid() == 0 && file == QLatin1String("locked.wav")) QSKIP("every file is readable for root");
  ScopedConfigHome config;
  km::MainWindow w;
  w.Event_Open();
  w.show();
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.regions.count() == km::test::kThreeTonesRegions; }));

  const QString path = QDir(dir_.path()).filePath(file);
  if (how == QLatin1String("Open")) {
    km::test::answerFileDialogWith(path);
    w.menuBar()->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
  } else {
    QVERIFY(km::test::dropFiles(&w, {path}));
    QVERIFY(km::test::runUntil([&] { return !w.session.isLoaded(); }));
  }
  QVERIFY(!w.session.isLoaded());
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.GroupBox1->title(), QStringLiteral("Waveform Display"));
  QCOMPARE(w.EditField1->text(), QString());
  QCOMPARE(w.StaticText1->text(), status);
}

void OpenCloseTest::restartKeepsXXLZoom() {
  ScopedConfigHome config;
  ChildRun first = startProgram({}, dir_.path(), config.path(), QStringLiteral("1"));
  QVERIFY(first.finished);
  QCOMPARE(first.shown.value(QStringLiteral("xxl")), QStringLiteral("0"));
  QCOMPARE(first.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("1"));
  // The next start opens in "XXL Zoom", with the session in its geometry.
  ChildRun second = startProgram({wav_}, dir_.path(), config.path(), QStringLiteral("0"));
  QCOMPARE(second.shown.value(QStringLiteral("xxl")), QStringLiteral("1"));
  QCOMPARE(second.shown.value(QStringLiteral("picture")), QStringLiteral("10176"));
  QCOMPARE(second.shown.value(QStringLiteral("regions")), QStringLiteral("3"));
  ChildRun third = startProgram({}, dir_.path(), config.path());
  QCOMPARE(third.shown.value(QStringLiteral("xxl")), QStringLiteral("0"));
  QCOMPARE(third.shown.value(QStringLiteral("picture")), QStringLiteral("2544"));
}

void OpenCloseTest::settingsFileKinds_data() {
  QTest::addColumn<QString>("kind");
  for (const char* kind : {"link to a settings file", "link to the session", "FIFO", "link to a FIFO", "folder",
                           "dangling link", "FIFO as its lock file"})
    QTest::newRow(kind) << QString::fromLatin1(kind);
}

// What stands at the settings path: only a regular file, or a link to one,
// is read; only such a file is written, and never the loaded session file. In
// every case the program starts at once and quits normally.
void OpenCloseTest::settingsFileKinds() {
  QFETCH(QString, kind);
  ScopedConfigHome config;
  const QDir folder(config.path());
  QVERIFY(folder.mkpath(QStringLiteral("Kerfmill")));
  const QString settings = App::SettingsFilePath();
  const QString target =
      folder.filePath(kind.contains(QLatin1String("FIFO")) ? QStringLiteral("pipe") : QStringLiteral("elsewhere.ini"));
  const QString session = folder.filePath(QStringLiteral("session.wav"));
  QVERIFY(QFile::copy(wav_, session));
  QByteArray sessionBytes;
  {
    QFile file(session);
    QVERIFY(file.open(QIODevice::ReadOnly));
    sessionBytes = file.readAll();
  }
  QStringList arguments;
  if (kind == QLatin1String("link to a settings file")) {
    QVERIFY(!writeText(target, "[General]\nxxlzoom=1\n").isEmpty());
    QVERIFY(QFile::link(target, settings));
  } else if (kind == QLatin1String("link to the session")) {
    QVERIFY(QFile::link(session, settings));
    arguments << session;
  } else if (kind == QLatin1String("FIFO")) {
    QCOMPARE(::mkfifo(qPrintable(settings), 0600), 0);
  } else if (kind == QLatin1String("link to a FIFO")) {
    QCOMPARE(::mkfifo(qPrintable(target), 0600), 0);
    QVERIFY(QFile::link(target, settings));
  } else if (kind == QLatin1String("folder")) {
    QVERIFY(folder.mkpath(QStringLiteral("Kerfmill/Kerfmill.ini")));
  } else if (kind == QLatin1String("FIFO as its lock file")) {
    // Read as usual; the save, which would open the lock file, is left out.
    QVERIFY(!writeText(settings, "[General]\nxxlzoom=1\n").isEmpty());
    QCOMPARE(::mkfifo(qPrintable(settings + QStringLiteral(".lock")), 0600), 0);
  } else {
    QVERIFY(QFile::link(target, settings));  // nothing stands at the target
  }

  // A FIFO would block the start for good; the child is waited for a while only.
  const bool followed = kind == QLatin1String("link to a settings file");
  const bool lockFifo = kind == QLatin1String("FIFO as its lock file");
  const ChildRun run = startProgram(arguments, dir_.path(), config.path(),
                                    followed || lockFifo ? QStringLiteral("0") : QStringLiteral("1"));
  QVERIFY2(run.finished, "the program did not start and quit");
  QCOMPARE(run.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
  // Read through the link to a regular file; anything else reads as no settings.
  QCOMPARE(run.shown.value(QStringLiteral("xxl")), followed || lockFifo ? QStringLiteral("1") : QStringLiteral("0"));

  const QFileInfo after(settings);
  if (lockFifo) {
    QSettings stored(settings, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("xxlzoom")).toString(), QStringLiteral("1"));  // not saved
  } else if (kind == QLatin1String("folder")) {
    QVERIFY(after.isDir());
  } else if (kind == QLatin1String("FIFO")) {
    struct stat info {};
    QCOMPARE(::lstat(qPrintable(settings), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
  } else {
    // The link stays a link, to the same place.
    QVERIFY(after.isSymLink());
    QCOMPARE(after.symLinkTarget(), kind == QLatin1String("link to the session") ? session : target);
  }
  if (followed) {
    // Saved through the link, into the file it leads to.
    QSettings stored(target, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("xxlzoom")).toString(), QStringLiteral("0"));
    QCOMPARE(stored.value(QStringLiteral("soundonoff")).toString(), QStringLiteral("0"));
  }
  if (kind == QLatin1String("link to a FIFO")) {
    struct stat info {};
    QCOMPARE(::lstat(qPrintable(target), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
  }
  if (kind == QLatin1String("dangling link")) QVERIFY(!QFileInfo::exists(target));
  if (kind == QLatin1String("link to the session"))
    QCOMPARE(run.shown.value(QStringLiteral("regions")), QStringLiteral("3"));
  // The session file is never written.
  QFile file(session);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.readAll() == sessionBytes);
}

// Under a file-size limit the kernel's SIGXFSZ would end the program in the
// middle of "Write regions". The program ignores it: the write fails like any
// other, the older region file stays, no temporary file is left, the program
// goes on and quits normally.
void OpenCloseTest::writeUnderAFileSizeLimit() {
  ScopedConfigHome config;
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString session = QDir(folder.path()).filePath(QStringLiteral("take.wav"));
  QVERIFY(QFile::copy(wav_, session));
  const QString older = QDir(folder.path()).filePath(QStringLiteral("take_001.wav"));
  QVERIFY(!writeText(older, "the first region of an earlier cut").isEmpty());

  // 4 KiB: the header fits, the first region's 44100 samples do not.
  const ChildRun run = startProgram({session}, dir_.path(), config.path(), QString(), QStringLiteral("4096"));
  QVERIFY(run.finished);
  QCOMPARE(run.shown.value(QStringLiteral("regions")), QStringLiteral("3"));
  QCOMPARE(run.shown.value(QStringLiteral("export")),
           QStringLiteral("Sorry, could not write take_001.wav. 0 of 3 regions written."));
  QCOMPARE(run.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
  QFile kept(older);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("the first region of an earlier cut"));
  // Nothing else in the folder: no temporary file, hidden or not.
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
           QStringList({QStringLiteral("take.wav"), QStringLiteral("take_001.wav")}));
}

void OpenCloseTest::launchShowsTheWindowDuringTheLoad() {
  // A 64 MiB 16-bit stereo session of silence, written sparse: thirteen
  // pieces of the read, each with its progress report.
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("long take.wav"));
  const uint32_t dataBytes = 64u << 20;
  QByteArray header;
  auto le = [&header](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) header.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  header.append("RIFF");
  le(36 + dataBytes, 4);
  header.append("WAVEfmt ");
  le(16, 4);
  le(1, 2);
  le(2, 2);
  le(44100, 4);
  le(44100 * 4, 4);
  le(4, 2);
  le(16, 2);
  header.append("data");
  le(dataBytes, 4);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(header), qint64(44));
  QVERIFY(file.resize(44 + qint64(dataBytes)));
  file.close();

  ScopedConfigHome config;
  const ChildRun run = startProgram({path}, dir_.path(), config.path(), QString(), QString(), true);
  QFile::remove(path);
  QVERIFY(run.finished);
  QCOMPARE(run.shown.value(QStringLiteral("session")), path);
  QCOMPARE(run.shown.value(QStringLiteral("painted-before-load")), QStringLiteral("1"));
  QCOMPARE(run.shown.value(QStringLiteral("bar-during-load")), QStringLiteral("1"));
  QCOMPARE(run.shown.value(QStringLiteral("exit")), QStringLiteral("0"));
}

int main(int argc, char** argv) {
  // Build times read the same everywhere: UTC.
  qputenv("TZ", "UTC");
  if (qEnvironmentVariableIsSet("KERFMILL_LIFECYCLE_CHILD")) {
    // A command line the test gave as bytes, in hex, separated by commas.
    if (qEnvironmentVariableIsSet("KERFMILL_CHILD_ARGUMENTS")) {
      static std::vector<QByteArray> given{QByteArray(argv[0])};
      for (const QByteArray& hex : qgetenv("KERFMILL_CHILD_ARGUMENTS").split(','))
        given.push_back(QByteArray::fromHex(hex));
      static std::vector<char*> pointers;
      for (QByteArray& argument : given) pointers.push_back(argument.data());
      pointers.push_back(nullptr);
      return runChild(static_cast<int>(given.size()), pointers.data());
    }
    return runChild(argc, argv);
  }
  return km::test::windowTestMain<OpenCloseTest>(argc, argv);
}

#include "OpenCloseTest.moc"
