// The main road of the main window, as the program is started: a session made
// by sox is the launch document; then "Write regions" and "Close session"
// through their shortcuts, drops of AIFF, unsupported and missing files, the
// open dialog, the menus, and last the quit item.

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSettings>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "common/WindowTestMain.h"
#include "LifecycleFixtures.h"
#include "common/PendingEvents.h"
#include "app/App.h"
#include "app/dlgabout.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "ui/WaveformCanvas.h"
#include "platform/FileTypeRegistry.h"
#include "session/FileTypes.h"
#include "update/gui/wndwUpdateMe.h"

using km::MainWindow;
using km::test::ScopedConfigHome;

namespace {

MainWindow& window() { return km::MainWindowInstance(); }

QAction* item(const char* name) { return window().menuBar()->findChild<QAction*>(QLatin1String(name)); }

// The three region files of a session path ending in ".wav" or ".aiff".
QStringList regionFiles(const QString& session) {
  QString base = session;
  base.chop(session.endsWith(QLatin1String(".aiff")) ? 5 : 4);
  QStringList files;
  for (int n = 1; n <= km::test::kThreeTonesRegions; ++n)
    files << base + QStringLiteral("_%1.wav").arg(n, 3, 10, QLatin1Char('0'));
  return files;
}

// What a file dialog showed when it was answered.
struct DialogSeen {
  QStringList filters;
  QString folder;
  bool ownDialog = false;  // Qt's own dialog, not the desktop's
  QStringList listed;      // the entries of its folder, once at least `waitFor` are listed
  int waitFor = 0;
};

// Answers the next modal file dialog: chooses `file`, or cancels when empty.
// Records what the dialog showed in `seen`.
void answerFileDialog(const QString& file, DialogSeen* seen = nullptr) {
  QTimer::singleShot(0, [file, seen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    if (seen) {
      seen->filters = dialog->nameFilters();
      seen->folder = dialog->directory().absolutePath();
      seen->ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
      // The folder's entries are listed as the file system model reads them.
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      if (view && seen->waitFor > 0)
        km::test::runUntil([&] { return view->model()->rowCount(view->rootIndex()) >= seen->waitFor; }, 5000);
      if (view) {
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
          seen->listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        seen->listed.sort();
      }
    }
    if (file.isEmpty()) {
      dialog->reject();
    } else {
      dialog->selectFile(file);
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}

// Takes the addresses that the program hands to the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

}  // namespace

class MainRoadTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void launchDocumentIsLoadedAndDrawn();
  void writeRegionsShortcut();
  void closeSessionShortcut();
  void dropOfAnAiffSession();
  void dropTakesTheFirstAcceptedFileOnly();
  void dropOfAnUnsupportedFile();
  void dropOfAMissingFileClosesTheSession();
  void refusedFileAfterALoadedOne_data();
  void refusedFileAfterALoadedOne();
  void dropOfAnotherTypeIsRefused();
  void dropOnAControlReachesTheWindow_data();
  void dropOnAControlReachesTheWindow();
  void menuBarAsBuilt();
  void openDialog();
  void openDialogFolderAndCase();
  void aboutAndUpdateItems();
  void writeRegionsWithoutSession();
  void showFileInFinder();
  void quitItemClosesTheWindowAndSavesTheSettings();

 private:
  ScopedConfigHome config_;
  QTemporaryDir dir_;
  QString wav_, aiff_;
};

void MainRoadTest::initTestCase() {
  QVERIFY(dir_.isValid());
  wav_ = km::test::soxSession(dir_.path(), QStringLiteral("session.wav"), km::test::threeTones());
  aiff_ = km::test::soxSession(dir_.path(), QStringLiteral("other session.aiff"), km::test::threeTones(), 48000, 24, 2);
  QVERIFY2(!wav_.isEmpty() && !aiff_.isEmpty(), "sox could not make the sessions");
  // As main() starts the program with the session on its command line.
  km::AppInstance().RaiseStartEvents({QFile::encodeName(wav_)});
  QVERIFY(QTest::qWaitForWindowExposed(&window()));
  window().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window()));
}

void MainRoadTest::launchDocumentIsLoadedAndDrawn() {
  MainWindow& w = window();
  QCOMPARE(w.windowTitle(), QStringLiteral("Kerfmill 1.9.81"));
  QCOMPARE(w.EditField1->text(), wav_);
  QCOMPARE(QString::fromStdString(w.session.longfilename), wav_);
  QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EditField1));
  QCOMPARE(w.session.BitDepth, 16);
  QCOMPARE(w.session.Channels, 1);
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
  QCOMPARE(w.GroupBox1->title(), QStringLiteral("Waveform Display / (3 Files)"));
  // Drawn: one box per region in the overview picture, and the picture on the canvas.
  QCOMPARE(km::test::regionBoxesDrawn(w.zoom.drawingpicture), km::test::kThreeTonesRegions);
  QCOMPARE(km::test::regionBoxesDrawn(w.Canvas1->grab().toImage()), km::test::kThreeTonesRegions);
  // The long work is over: nothing left of it on screen.
  QCOMPARE(w.StaticText1->text(), QString());
  QVERIFY(w.ProgressBar1->isHidden());
  QVERIFY(w.PushButton5->isHidden());
  QVERIFY(!w.abbrechengeklickt());
  // The defaults of a 16-bit session, the conversions this file allows.
  QCOMPARE(w.Slider1->value(), 300);
  QVERIFY(!w.btnStereoToMono->isEnabled());
  QVERIFY(!w.btn24To16Bit->isEnabled());
  QVERIFY(w.PushButton4->isEnabled());
  QVERIFY2(w.PushButton4->text().startsWith(QLatin1Char('+')), qPrintable(w.PushButton4->text()));
  QVERIFY(!w.ScrollBar1->isEnabled());  // "Full view" is checked
  QCOMPARE(w.session.blockalign, 2);
  QCOMPARE(w.session.bytespersecond, 88200);
}

void MainRoadTest::writeRegionsShortcut() {
  MainWindow& w = window();
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(w.StaticText1->text(), QStringLiteral("OK!"));
  QVERIFY(w.session.schonexportiert);
  // One PCM WAV file per tone, next to the session, as long as its tone to
  // within a millisecond (the detection works in overview cells).
  const int64_t toneBytes[] = {88200, 44100, 88200};
  const QStringList files = regionFiles(wav_);
  for (int n = 0; n < files.size(); ++n) {
    QFile file(files[n]);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(files[n]));
    const QByteArray wav = file.readAll();
    QVERIFY(wav.size() > 44);
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u16(22), 1);       // mono
    QCOMPARE(u32(24), 44100u);  // Hz
    QCOMPARE(u16(34), 16);      // bits
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    const int64_t data = u32(40);
    QCOMPARE(data, static_cast<int64_t>(wav.size()) - 44);
    QVERIFY2(std::abs(data - toneBytes[n]) <= 2 * 44,
             qPrintable(QStringLiteral("%1: %2 bytes").arg(files[n]).arg(data)));
  }
  QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.wav")}).size(), 1 + km::test::kThreeTonesRegions);
  QVERIFY(w.PushButton5->isHidden());
  QVERIFY(w.ProgressBar1->isHidden());
}

void MainRoadTest::closeSessionShortcut() {
  MainWindow& w = window();
  w.ScrollBar1->setEnabled(true);
  QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
  QCOMPARE(w.EditField1->text(), QString());
  QVERIFY(w.session.longfilename.empty());
  QVERIFY(w.session.shortfilename.empty());
  QVERIFY(w.session.hasBuffer());
  QCOMPARE(w.session.bufferSize(), 0);
  QVERIFY(w.session.dataalsmemoryblockpointer == nullptr);
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.overview.lastCell(), 0);
  QCOMPARE(w.selecteditemnumber, 0);
  QVERIFY(!w.session.schonexportiert);
  QCOMPARE(w.GroupBox1->title(), QStringLiteral("Waveform Display"));
  QVERIFY(km::test::isBlank(w.zoom.drawingpicture));
  QVERIFY(!w.ScrollBar1->isEnabled());
  QCOMPARE(w.ScrollBar1->value(), 0);
  QCOMPARE(w.PushButton4->text(), QStringLiteral("Normalize"));
  QVERIFY(w.btnStereoToMono->isEnabled() && w.PushButton4->isEnabled() && w.btn24To16Bit->isEnabled());
  // The status line keeps what it showed; the format stays as it was.
  QCOMPARE(w.StaticText1->text(), QStringLiteral("OK!"));
  QCOMPARE(w.session.BitDepth, 16);
  // Closing again gives the same empty state.
  QVERIFY(item("FileClose")->isEnabled());
  item("FileClose")->trigger();
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.session.bufferSize(), 0);
}

void MainRoadTest::dropOfAnAiffSession() {
  MainWindow& w = window();
  QVERIFY(km::test::dropFiles(&w, {aiff_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  QCOMPARE(w.EditField1->text(), aiff_);
  QCOMPARE(w.EditField1->selectedText(), aiff_);
  QCOMPARE(w.session.BitDepth, 24);
  QCOMPARE(w.session.Channels, 2);
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
  QCOMPARE(km::test::regionBoxesDrawn(w.zoom.drawingpicture), km::test::kThreeTonesRegions);
  QCOMPARE(w.StaticText1->text(), QString());
  QVERIFY(w.btnStereoToMono->isEnabled() && w.btn24To16Bit->isEnabled());
}

void MainRoadTest::dropTakesTheFirstAcceptedFileOnly() {
  MainWindow& w = window();
  const QString notes = QDir(dir_.path()).filePath(QStringLiteral("notes.txt"));
  QFile(notes).open(QIODevice::WriteOnly);
  QVERIFY(km::test::dropFiles(&w, {notes, wav_, aiff_}));
  QVERIFY(km::test::runUntil([&] { return w.EditField1->text() == wav_ && w.session.isLoaded(); }));
  QCOMPARE(w.session.Channels, 1);
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
}

void MainRoadTest::dropOfAnUnsupportedFile() {
  MainWindow& w = window();
  const QString bad = QDir(dir_.path()).filePath(QStringLiteral("not audio.aif"));
  QFile file(bad);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("These are the notes of the session, not its sound.");
  file.close();
  QVERIFY(km::test::dropFiles(&w, {bad}));
  QVERIFY(km::test::runUntil([&] { return w.StaticText1->text().startsWith(QLatin1String("Sorry, ")); }));
  QCOMPARE(w.StaticText1->text(), QStringLiteral("Sorry, no WAV/AIFF data found or unsupported file"));
  // The session that was open is closed.
  QCOMPARE(w.EditField1->text(), QString());
  QVERIFY(!w.session.isLoaded());
  QCOMPARE(w.regions.count(), 0);
  QVERIFY(w.btnStereoToMono->isEnabled() && w.PushButton4->isEnabled() && w.btn24To16Bit->isEnabled());
}

void MainRoadTest::dropOfAMissingFileClosesTheSession() {
  MainWindow& w = window();
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  w.StaticText1->setText(QStringLiteral("before"));
  QVERIFY(km::test::dropFiles(&w, {QDir(dir_.path()).filePath(QStringLiteral("gone.wav"))}));
  QVERIFY(km::test::runUntil([&] { return !w.session.isLoaded(); }));
  QCOMPARE(w.session.bufferSize(), 0);
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.StaticText1->text(), QStringLiteral("Sorry, gone.wav was not opened: there is no such file."));
}

void MainRoadTest::refusedFileAfterALoadedOne_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("status");  // the reason the reader gives, if any
  const QDir d(dir_.path());
  // A WAV file whose format chunk names no channel: 44 bytes of header and 4 of samples.
  QByteArray noChannels("RIFF");
  auto le = [&](quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) noChannels.append(char((v >> (8 * i)) & 0xFF));
  };
  le(40, 4);
  noChannels += "WAVEfmt ";
  le(16, 4);
  le(1, 2);      // PCM
  le(0, 2);      // channels: none
  le(44100, 4);  // sample rate
  le(88200, 4);  // bytes per second
  le(2, 2);      // block align
  le(16, 2);     // bits per sample
  noChannels += "data";
  le(4, 4);
  le(0x01000100, 4);
  QFile zero(d.filePath(QStringLiteral("no channels.wav")));
  QVERIFY(zero.open(QIODevice::WriteOnly) && zero.write(noChannels) == 48);
  zero.close();
  QFile(d.filePath(QStringLiteral("empty.wav"))).open(QIODevice::WriteOnly);
  QCOMPARE(::mkfifo(qPrintable(d.filePath(QStringLiteral("pipe.wav"))), 0600), 0);
  QVERIFY(d.mkpath(QStringLiteral("folder.wav")));
  QVERIFY(QFile::copy(wav_, d.filePath(QStringLiteral("locked.wav"))));
  QVERIFY(QFile(d.filePath(QStringLiteral("locked.wav"))).setPermissions(QFileDevice::Permissions()));
  QTest::newRow("no channels.wav")
      << d.filePath(QStringLiteral("no channels.wav"))
      << QStringLiteral(
             "Sorry, no channels.wav was not opened: it has no usable format chunk (channels and bit depth).");
  QTest::newRow("empty.wav") << d.filePath(QStringLiteral("empty.wav"))
                             << QStringLiteral("Sorry, empty.wav was not opened: it is empty.");
  QTest::newRow("pipe.wav") << d.filePath(QStringLiteral("pipe.wav"))
                            << QStringLiteral("Sorry, pipe.wav was not opened: it is not a regular file.");
  QTest::newRow("folder.wav") << d.filePath(QStringLiteral("folder.wav"))
                              << QStringLiteral(
                                     "Sorry, folder.wav was not opened: it is a folder, not a session file.");
  QTest::newRow("locked.wav") << d.filePath(QStringLiteral("locked.wav"))
                              << QStringLiteral("Sorry, locked.wav was not opened: it cannot be read.");
}

void MainRoadTest::refusedFileAfterALoadedOne() {
  QFETCH(QString, name);
  QFETCH(QString, status);
  if (::geteuid() == 0 && name.endsWith(QLatin1String("locked.wav"))) QSKIP("every file is readable for root");
  MainWindow& w = window();
  w.CloseFile();
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  w.ExportCodeAllRegions();
  QCOMPARE(w.StaticText1->text(), QStringLiteral("OK!"));
  QVERIFY(w.GroupBox1->title() != QStringLiteral("Waveform Display"));

  QVERIFY(km::test::dropFiles(&w, {name}));
  QVERIFY(km::test::runUntil([&] { return !w.session.isLoaded(); }));
  QCoreApplication::processEvents();
  // As closing the session leaves the window: a plain canvas, no boxes, no
  // count; and nothing that spoke of the earlier file, only the reason the
  // reader gives for this one.
  QVERIFY(km::test::isBlank(w.zoom.drawingpicture));
  QVERIFY(km::test::isBlank(w.Canvas1->grab().toImage()));
  QCOMPARE(w.regions.count(), 0);
  QCOMPARE(w.session.bufferSize(), 0);
  QCOMPARE(w.GroupBox1->title(), QStringLiteral("Waveform Display"));
  QCOMPARE(w.StaticText1->text(), status);
  QCOMPARE(w.EditField1->text(), QString());
  QVERIFY(!w.ScrollBar1->isEnabled());
  // A refusal after a rejection takes the rejection's "Sorry" away too.
  const QString bad = QDir(dir_.path()).filePath(QStringLiteral("not audio.aif"));
  QVERIFY(km::test::dropFiles(&w, {bad}));
  const QString rejection = QStringLiteral("Sorry, no WAV/AIFF data found or unsupported file");
  QVERIFY(km::test::runUntil([&] { return w.StaticText1->text() == rejection; }));
  QVERIFY(km::test::dropFiles(&w, {name}));
  QVERIFY(km::test::runUntil([&] { return w.StaticText1->text() == status; }));
}

void MainRoadTest::dropOfAnotherTypeIsRefused() {
  MainWindow& w = window();
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  const QString text = QDir(dir_.path()).filePath(QStringLiteral("Names.txt"));
  QFile(text).open(QIODevice::WriteOnly);
  QVERIFY(!km::test::dropFiles(&w, {text}));
  QVERIFY(!km::test::dropFiles(&w, {dir_.path()}));
  km::test::processPendingEvents();
  QCOMPARE(w.EditField1->text(), wav_);
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
}

void MainRoadTest::dropOnAControlReachesTheWindow_data() {
  QTest::addColumn<QString>("control");
  for (const char* name : {"EditField2", "EditField3", "EditField1", "Slider1", "Canvas1", "PushButton3"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

void MainRoadTest::dropOnAControlReachesTheWindow() {
  QFETCH(QString, control);
  MainWindow& w = window();
  w.CloseFile();
  // "Fade" checked: the fade-length fields are enabled and hold their lengths.
  if (!w.CheckBox1->isChecked()) w.CheckBox1->click();
  w.EditField2->setText(QStringLiteral("100"));
  w.EditField3->setText(QStringLiteral("20"));
  auto* target = w.findChild<QWidget*>(control);
  QVERIFY(target && target->isEnabled());
  // A file manager's drag carries the address and the path as plain text.
  QVERIFY(km::test::dropFiles(target, {wav_}, wav_));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  QCOMPARE(w.EditField1->text(), wav_);
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
  QCOMPARE(w.EditField2->text(), QStringLiteral("100"));
  QCOMPARE(w.EditField3->text(), QStringLiteral("20"));
  w.CheckBox1->click();  // "Fade" off again for the cases after
}

void MainRoadTest::menuBarAsBuilt() {
  MainWindow& w = window();
  const QList<QAction*> menus = w.menuBar()->actions();
  QCOMPARE(menus.size(), 2);
  QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
  QCOMPARE(menus[1]->text(), QStringLiteral("&About"));
  // The About menu stays visible here: there is no application menu.
  QVERIFY(menus[1]->isVisible());
  struct Item {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool separator;
  };
  const Item file[] = {{"mnuOpen", "&Open session", "Ctrl+O", false},
                       {"FileClose", "&Close session", "Ctrl+W", false},
                       {"UntitledSeparator", "", "", true},
                       {"FileExportregions", "Write region&s", "Ctrl+S", false},
                       {"UntitledItem1", "", "", true},
                       {"mnuQuit", "&Quit", "Ctrl+Q", false}};
  const QList<QAction*> fileItems = menus[0]->menu()->actions();
  QCOMPARE(fileItems.size(), 6);
  for (int i = 0; i < 6; ++i) {
    QCOMPARE(fileItems[i]->objectName(), QLatin1String(file[i].name));
    QCOMPARE(fileItems[i]->isSeparator(), file[i].separator);
    // Separators show no text: the menu draws an action's text beside its line.
    QCOMPARE(fileItems[i]->text(), QLatin1String(file[i].caption));
    QCOMPARE(fileItems[i]->shortcut().toString(QKeySequence::PortableText), QLatin1String(file[i].shortcut));
    QVERIFY(fileItems[i]->isEnabled() && fileItems[i]->isVisible());
  }
  const QList<QAction*> aboutItems = menus[1]->menu()->actions();
  QCOMPARE(aboutItems.size(), 2);
  QCOMPARE(aboutItems[0]->objectName(), QStringLiteral("HelpAbout"));
  QCOMPARE(aboutItems[0]->text(), QStringLiteral("&About"));
  QCOMPARE(aboutItems[1]->objectName(), QStringLiteral("AboutCheckforUpdates"));
  QCOMPARE(aboutItems[1]->text(), QStringLiteral("Check for &Updates"));
  QVERIFY(aboutItems[0]->shortcut().isEmpty() && aboutItems[1]->shortcut().isEmpty());
  // The program's one menu bar serves the main window.
  QCOMPARE(w.menuBar(), static_cast<QMenuBar*>(&km::MenuBar1Instance()));
}

void MainRoadTest::openDialog() {
  MainWindow& w = window();
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  // Cancelled: the session is closed.
  DialogSeen seen;
  answerFileDialog(QString(), &seen);
  item("mnuOpen")->trigger();
  QVERIFY(!w.session.isLoaded());
  QCOMPARE(w.EditField1->text(), QString());
  // WAV and AIFF files, with patterns as a user reads them, in Qt's own
  // dialog, which matches them in any letter case (see openDialogFolderAndCase).
  QCOMPARE(seen.filters, QStringList({QStringLiteral("All supported files (*.wav *.aiff *.aif *.aifc *.cdda)"),
                                      QStringLiteral("wavefiles (*.wav)"),
                                      QStringLiteral("audio/aiff (*.aiff *.aif *.aifc *.cdda)")}));
  QVERIFY(seen.ownDialog);
  // A file chosen: its full path in the path field, all of it selected, and loaded.
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  answerFileDialog(aiff_);
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(w.EditField1->text(), aiff_);
  QCOMPARE(w.EditField1->selectedText(), aiff_);
  QVERIFY(w.session.isLoaded());
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
  QCOMPARE(w.selecteditemnumber, 0);
}

void MainRoadTest::openDialogFolderAndCase() {
  MainWindow& w = window();
  // A folder of sessions whose names end in every letter case, and a file of another type.
  const QString cases = QDir(dir_.path()).filePath(QStringLiteral("cases"));
  QVERIFY(QDir().mkpath(cases));
  const QStringList sessions = {QStringLiteral("TAKE.WAV"), QStringLiteral("Take 2.Wav"), QStringLiteral("take 3.wav"),
                                QStringLiteral("take 4.AIF"), QStringLiteral("take 5.aiff")};
  for (const QString& name : sessions) QVERIFY(QFile::copy(wav_, QDir(cases).filePath(name)));
  QFile(QDir(cases).filePath(QStringLiteral("notes.TXT"))).open(QIODevice::WriteOnly);

  // A session loaded: the dialog starts in its folder and lists every session there.
  w.CloseFile();
  QVERIFY(km::test::dropFiles(&w, {QDir(cases).filePath(QStringLiteral("TAKE.WAV"))}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  DialogSeen loaded;
  loaded.waitFor = static_cast<int>(sessions.size());
  answerFileDialog(QString(), &loaded);
  w.mtdFileOpen();
  QCOMPARE(loaded.folder, cases);
  QStringList expected = sessions;
  expected.sort();
  QCOMPARE(loaded.listed, expected);
  // No session (the cancel closed it): the folder of the last session loaded.
  QVERIFY(!w.session.isLoaded());
  DialogSeen last;
  answerFileDialog(QString(), &last);
  w.mtdFileOpen();
  QCOMPARE(last.folder, cases);
  // Another session loaded: its folder.
  QVERIFY(km::test::dropFiles(&w, {wav_}));
  QVERIFY(km::test::runUntil([&] { return w.session.isLoaded(); }));
  DialogSeen other;
  answerFileDialog(wav_, &other);
  w.mtdFileOpen();
  QCOMPARE(other.folder, dir_.path());
  QVERIFY(w.session.isLoaded());
  // A window that never loaded a session: the home folder. (Its opening
  // sequence would load the launch document, so it is left out here.)
  MainWindow fresh;
  DialogSeen none;
  answerFileDialog(QString(), &none);
  fresh.mtdFileOpen();
  QCOMPARE(none.folder, QDir::homePath());
}

void MainRoadTest::aboutAndUpdateItems() {
  MainWindow& w = window();
  item("HelpAbout")->trigger();
  km::dlgabout& about = km::dlgaboutInstance();
  QVERIFY(about.isVisible());
  QVERIFY(!about.isModal());
  QCOMPARE(about.StaticText1()->text(), w.windowTitle());
  about.close();
  // The update item opens the update window and runs its check, here
  // against a port where nothing listens (no network needed).
  QSettings settings(km::App::SettingsFilePath(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("updatecheckurl"),
                    QStringLiteral("https://127.0.0.1:1/resources/downloadversion.txt"));
  settings.sync();
  item("AboutCheckforUpdates")->trigger();
  km::wndwUpdateMe& update = km::wndwUpdateMeInstance();
  QVERIFY(update.isVisible());
  QCOMPARE(update.lblInfoBoldLine()->text(),
           QStringLiteral("There is currently no newer version or the service is not available."));
  update.close();
  QVERIFY(w.session.isLoaded());
  QVERIFY(w.HelpAbout_Action() && w.AboutCheckforUpdates_Action());
  km::wndwUpdateMeInstance().close();
  settings.remove(QStringLiteral("updatecheckurl"));
}

void MainRoadTest::writeRegionsWithoutSession() {
  MainWindow& w = window();
  w.CloseFile();
  w.StaticText1->setText(QStringLiteral("untouched"));
  QVERIFY(w.FileExportregions_Action());
  QCOMPARE(w.StaticText1->text(), QStringLiteral("untouched"));
  QVERIFY(w.FileClose_Action());
}

void MainRoadTest::showFileInFinder() {
  OpenedUrls opened;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
  MainWindow& w = window();
  const QString folder = QDir(dir_.path()).filePath(QStringLiteral("sub folder"));
  QVERIFY(QDir().mkpath(folder));
  w.ShowFileInFinder(km::FileRef(wav_.toStdString()));    // a file: the folder that holds it
  w.ShowFileInFinder(km::FileRef(folder.toStdString()));  // a folder: itself
  w.ShowFileInFinder(km::FileRef(QDir(dir_.path()).filePath(QStringLiteral("deleted.wav")).toStdString()));
  w.ShowFileInFinder(km::FileRef());
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(dir_.path()), QUrl::fromLocalFile(folder)}));
}

void MainRoadTest::quitItemClosesTheWindowAndSavesTheSettings() {
  MainWindow& w = window();
  w.CheckBox4->setChecked(true);
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("<none>"));
  item("mnuQuit")->trigger();
  QVERIFY(!w.isVisible());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("1"));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("SoundOnOff")), QStringLiteral("0"));
  QVERIFY(km::AppInstance().bolXXLZoom);
}

int main(int argc, char** argv) { return km::test::windowTestMain<MainRoadTest>(argc, argv); }

#include "MainRoadTest.moc"
