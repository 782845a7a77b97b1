// The application object: launch documents, the settings file, the companion
// lookup, the system version text, child windows and the exception guard.

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <stdexcept>
#include <unistd.h>

#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/DesktopEntry.h"
#include "common/PendingEvents.h"
#include "common/ScopedEnv.h"
#include "mainwindow/MainWindow.h"

using km::App;
using km::AppInstance;
using km::FileRef;

namespace {

std::string toStd(const QString& s) { return s.toStdString(); }

// Two overloads let strings() mix literals, read as UTF-8, with QStrings passed through unchanged.
QString text(const char* s) { return QString::fromUtf8(s); }
QString text(const QString& s) { return s; }
// Builds an expected list from mixed items, one text() call per item. Called with no items it
// gives an empty list, which the rows for invalid input use.
template <typename... T>
QStringList strings(const T&... items) {
  return QStringList{text(items)...};
}

// Creates the missing parent folders first, then replaces whatever the file held. It returns void
// because QVERIFY2 leaves its function with a bare return when the check fails.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
  file.write(content);
  file.close();
  // Only files meant to be run get the execute bits. The lookup tests depend on the difference
  // between such a file and a plain one.
  if (executable)
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

// A file that cannot be opened reads as empty, so a settings file that was not written shows up as
// a failed content check in the caller.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

using km::test::ScopedEnv;

// An object whose custom events throw, for the exception guard.
class Thrower : public QObject {
 public:
  // One value for each kind of failure that must be told apart: an exception with its own text,
  // the out-of-memory exception, and a thrown value that is no std::exception at all.
  enum Kind { Runtime, Memory, Other };
  Kind kind = Runtime;

 protected:
  bool event(QEvent* e) override {
    // Only the test's own event throws. Everything else Qt sends to the object goes to the base
    // class as usual.
    if (e->type() != QEvent::User) return QObject::event(e);
    switch (kind) {
      case Runtime: throw std::runtime_error("the handler broke");
      case Memory: throw std::bad_alloc();
      case Other: throw 42;
    }
    return true;
  }
};

// Finds the guard's message box by its object name among the top-level windows. A hidden box does
// not count, so one that is closed but not yet deleted is passed over. The result is null when no
// such box is showing.
QMessageBox* failureMessage() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->objectName() == QLatin1String("unexpectedFailureMessage"))
      if (box->isVisible()) return box;
  return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row. All slots
// share the one App object, so a test that depends on a setting or a flag sets it itself instead
// of trusting what the previous slot left.
class AppTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The order of these first slots matters: one App per process, and its
  // launch document is set once for the whole run.
  void launchDocumentsRememberFirstUsable();
  void laterDocumentsAreIgnored();
  void newDocumentOnlyShowsTheWindow();
  void documentFromArgument_data();
  void documentFromArgument();
  void desktopEntryOffersWhatALaunchOpens();

  void versionData();

  void settingsRead_data();
  void settingsRead();
  void settingsRoundTripThroughTheFile();
  void settingsKeysIgnoreCase();
  void siteAndCompanionSettings_data();
  void siteAndCompanionSettings();

  void splitExec_data();
  void splitExec();
  void unescapeDesktopValue();
  void companionLookup_data();
  void companionLookup();
  void companionFieldCodes();

  void systemVersionText_data();
  void systemVersionText();
  void realSystemVersionHasThreeNumbers();
  void replaceCmdWithCtrl();

  void childWindowsFollowTheirParent();
  void childWindowsAttachedInEitherOrder();
  void exceptionsStopAtTheEventLoop();

 private:
  // Belongs to the test object and not to a single slot, so the folder remembered by the first
  // test still exists on disk while the later document tests run.
  QTemporaryDir docs_;
};

// ---- Document events ----

void AppTest::launchDocumentsRememberFirstUsable() {
  App& app = AppInstance();
  // Holds only while no document has reached the App, which is why this slot has to run first.
  QVERIFY(app.commandlinefolderitem.isNull());
  QVERIFY(docs_.isValid());

  // A folder with a blank in its name, given as a file:// address: folders
  // are remembered here (the main window decides what it loads).
  const QString folder = docs_.filePath(QStringLiteral("Take one"));
  QVERIFY(QDir().mkpath(folder));
  const QString file = docs_.filePath(QStringLiteral("session.aiff"));
  writeFile(file, "FORM");
  const QString missing = docs_.filePath(QStringLiteral("missing.wav"));
  const QString dangling = docs_.filePath(QStringLiteral("dangling.wav"));
  // The link is made at the second path and points to the first, which is never created. The link
  // itself exists, but opening it fails.
  QVERIFY(QFile::link(missing, dangling));
  // The list starts with an empty argument, a file that does not exist and a broken link. Each
  // must be passed over without ending the search.
  QByteArrayList args{QByteArray(), QFile::encodeName(missing), QFile::encodeName(dangling)};
  if (::geteuid() != 0) {  // root reads everything
    const QString unreadable = docs_.filePath(QStringLiteral("unreadable.wav"));
    writeFile(unreadable, "RIFF");
    // Write permission alone remains, so the file exists but this user cannot read it.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    args << QFile::encodeName(unreadable);
  }
  // The refused ones come first: only the first usable one is kept.
  args << QUrl::fromLocalFile(folder).toEncoded() << QFile::encodeName(file);
  // The folder address is the last but one argument. This makes sure the blank in "Take one"
  // really was encoded, because otherwise the decoding of addresses would go untested.
  QVERIFY(args[args.size() - 2].contains("%20"));
  app.RaiseStartEvents(args);

  // The folder comes before session.aiff and both are usable, so this also shows that the second
  // usable document does not replace the first. The path comes back decoded, with a plain blank.
  QCOMPARE(QString::fromStdString(app.commandlinefolderitem.nativePath()), folder);
  QVERIFY(km::MainWindowInstance().isVisible());
}

// Needs the document remembered by launchDocumentsRememberFirstUsable, and tries to replace it in
// two ways: by a direct call and by a Qt file-open event.
void AppTest::laterDocumentsAreIgnored() {
  App& app = AppInstance();
  const std::string kept = app.commandlinefolderitem.nativePath();
  // With nothing remembered, the comparisons below would not show that an existing document is
  // kept.
  QVERIFY(!kept.empty());
  const QString other = docs_.filePath(QStringLiteral("other.aiff"));
  writeFile(other, "FORM");

  // Hidden first, so that the visibility check after the call proves the call itself brought the
  // window up.
  km::MainWindowInstance().hide();
  app.Event_OpenDocument(FileRef(toStd(other)));
  QCOMPARE(app.commandlinefolderitem.nativePath(), kept);
  QVERIFY(km::MainWindowInstance().isVisible());

  // A document handed over by the desktop while the program runs.
  km::MainWindowInstance().hide();
  QFileOpenEvent open(other);
  // sendEvent delivers at once, so the result can be checked on the next line without running the
  // event loop.
  QCoreApplication::sendEvent(&app, &open);
  QCOMPARE(app.commandlinefolderitem.nativePath(), kept);
  QVERIFY(km::MainWindowInstance().isVisible());
}

void AppTest::newDocumentOnlyShowsTheWindow() {
  App& app = AppInstance();
  const std::string kept = app.commandlinefolderitem.nativePath();
  km::MainWindowInstance().hide();
  app.Event_NewDocument();
  QVERIFY(km::MainWindowInstance().isVisible());
  QCOMPARE(app.commandlinefolderitem.nativePath(), kept);
}

// The file manager offers the program for the types its desktop entry names:
// each of them is a type whose files a launch loads (names ending in ".wav"),
// and WAV files are among them.
void AppTest::desktopEntryOffersWhatALaunchOpens() {
  QFile entry(QStringLiteral(KERFMILL_SOURCE_DIR "/packaging/kerfmill.desktop"));
  QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList offered;
  // The nine characters of "MimeType=" are cut off and the rest is split at semicolons. The list
  // may end in a semicolon, and skipping empty parts keeps that from adding a nameless type.
  for (const QByteArray& line : entry.readAll().split('\n'))
    if (line.startsWith("MimeType="))
      offered = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // An entry without types would pass the loop below without checking anything.
  QVERIFY(!offered.isEmpty());
  const QMimeDatabase types;
  for (const QString& name : offered) {
    const QMimeType type = types.mimeTypeForName(name);
    // A type name the MIME database of this machine does not know fails here, before its patterns
    // are looked at.
    QVERIFY2(type.isValid(), qPrintable(name));
    // Every pattern of the type must be "*.wav" in some letter case. A type that also covers
    // another ending would offer the program for files it does not load.
    for (const QString& glob : type.globPatterns())
      QVERIFY2(glob.toLower() == QLatin1String("*.wav"), qPrintable(name + QLatin1String(": ") + glob));
  }
  // MatchExtension goes by the name alone, so take.wav need not exist. The entry has to use the
  // name the database itself reports for WAV files; an alias of it would not be found in the list.
  QVERIFY(offered.contains(types.mimeTypeForFile(QStringLiteral("take.wav"), QMimeDatabase::MatchExtension).name()));
}

// None of these paths is created by the test, so the conversion has to work on the text alone,
// whether or not the file exists.
void AppTest::documentFromArgument_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<QString>("path");  // empty: a null reference
  // Relative arguments are completed with the current folder, so the expected paths are built from
  // it and the test can run from anywhere.
  const QString cwd = QDir::currentPath();
  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("absolute path") << QStringLiteral("/music/a.wav") << QStringLiteral("/music/a.wav");
  QTest::newRow("relative path") << QStringLiteral("takes/a.wav") << cwd + QStringLiteral("/takes/a.wav");
  QTest::newRow("dot segments") << QStringLiteral("/music/x/../a.wav") << QStringLiteral("/music/a.wav");
  QTest::newRow("file address") << QStringLiteral("file:///music/take%20one/a.wav")
                                << QStringLiteral("/music/take one/a.wav");
  QTest::newRow("relative file address") << QStringLiteral("file:takes/a.wav") << cwd + QStringLiteral("/takes/a.wav");
  QTest::newRow("file address, upper case") << QStringLiteral("FILE:///music/a.wav") << QStringLiteral("/music/a.wav");
  // Only file addresses can name a document. Other schemes give a null reference and are not taken
  // for relative paths.
  QTest::newRow("web address") << QStringLiteral("https://example.org/a.wav") << QString();
  QTest::newRow("network share") << QStringLiteral("smb://host/share/a.wav") << QString();
  // The text starts with a slash, so the "://" further on does not make it an address. It is
  // cleaned like any other path, and the doubled slash becomes one.
  QTest::newRow("colon in a file name") << QStringLiteral("/music/odd://name.wav")
                                        << QStringLiteral("/music/odd:/name.wav");
}

void AppTest::documentFromArgument() {
  QFETCH(QString, argument);
  QFETCH(QString, path);
  QCOMPARE(QString::fromStdString(App::DocumentFromArgument(argument.toUtf8()).nativePath()), path);
}

void AppTest::versionData() {
  const App& app = AppInstance();
  QCOMPARE(app.MajorVersion, 1);
  QCOMPARE(app.MinorVersion, 9);
  QCOMPARE(app.BugVersion, 81);
  QCOMPARE(app.NonReleaseVersion, 0);
  QCOMPARE(app.StageCode, 3);
  QCOMPARE(app.Version, QStringLiteral("1.9.81"));
  QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.9.81"));
  QCOMPARE(app.PackageInfo, QStringLiteral("Kerfmill"));
  QVERIFY(app.LongVersion.contains(QLatin1String("1.9.81")));
  // Seconds since the epoch do not depend on the time zone, so this holds on any machine. That the
  // value is given in local time is checked separately below.
  QCOMPARE(app.BuildDateTime().toSecsSinceEpoch(), 1729022000);
  QCOMPARE(app.BuildDateTime().timeSpec(), Qt::LocalTime);
  QVERIFY(!QApplication::windowIcon().isNull());
}

// ---- Settings ----

void AppTest::settingsRead_data() {
  QTest::addColumn<bool>("hasFile");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("initial");  // both flags before the read
  QTest::addColumn<bool>("sound");
  QTest::addColumn<bool>("xxl");
  QTest::newRow("no file") << false << QByteArray() << false << false << false;
  QTest::newRow("ones") << true << QByteArray("soundonoff=1\nxxlzoom=1\n") << false << true << true;
  QTest::newRow("zeros") << true << QByteArray("soundonoff=0\nxxlzoom=0\n") << true << false << false;
  // A flag is on for numbers above zero, not for every number other than zero: 5 gives true and -1
  // gives false.
  QTest::newRow("five and minus one") << true << QByteArray("soundonoff=5\nxxlzoom=-1\n") << false << true << false;
  QTest::newRow("only xxlzoom") << true << QByteArray("xxlzoom=1\n") << false << false << true;
  // Values that cannot be read count as not set: the flags keep their value.
  QTest::newRow("abc, flags false") << true << QByteArray("soundonoff=abc\nxxlzoom=abc\n") << false << false << false;
  // Together with the row before, this tells "kept" from "read as false": the same unreadable text
  // leaves false as false and true as true.
  QTest::newRow("abc, flags true") << true << QByteArray("soundonoff=abc\nxxlzoom=abc\n") << true << true << true;
  QTest::newRow("empty values") << true << QByteArray("soundonoff=\nxxlzoom=\n") << true << true << true;
  QTest::newRow("decimal fraction") << true << QByteArray("xxlzoom=1.5\n") << false << false << false;
  QTest::newRow("number too large") << true << QByteArray("xxlzoom=99999999999999999999\n") << false << false << false;
  // An unquoted comma turns the value into a list in an INI file read by QSettings, so it is not
  // the single number 1.
  QTest::newRow("list value") << true << QByteArray("xxlzoom=1, 2\n") << false << false << false;
  // The quotes keep the blanks as part of the value. The number is still read as 7, which is above
  // zero.
  QTest::newRow("blanks around") << true << QByteArray("xxlzoom=\" 7 \"\n") << false << false << true;
  // Keys are stored lower-cased and read in that spelling or as the program
  // names them; the lower-cased one wins. Any other spelling is another key.
  QTest::newRow("keys as named") << true << QByteArray("SoundOnOff=1\nXXLZoom=1\n") << false << true << true;
  // The two spellings contradict each other on purpose. SoundOnOff says 1 and soundonoff says 0,
  // so sound ends false; for the zoom it is the other way round, so it ends true.
  QTest::newRow("both spellings") << true << QByteArray("SoundOnOff=1\nsoundonoff=0\nXXLZoom=0\nxxlzoom=1\n") << false
                                  << false << true;
  QTest::newRow("other spellings") << true << QByteArray("SOUNDONOFF=1\nXxlZoom=1\n") << false << false << false;
}

void AppTest::settingsRead() {
  QFETCH(bool, hasFile);
  QFETCH(QByteArray, content);
  QFETCH(bool, initial);
  QFETCH(bool, sound);
  QFETCH(bool, xxl);

  QTemporaryDir config;
  // Points the settings into a temporary folder, so the user's own file is neither read nor
  // changed. Being declared after the folder, it is destroyed before the folder is removed.
  ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const QString file = config.filePath(QStringLiteral("Kerfmill/Kerfmill.ini"));
  // Checked before anything is written, because the rows mean nothing if the App looks for its
  // file somewhere else. It also shows that the path follows the environment at the time of the
  // call.
  QCOMPARE(App::SettingsFilePath(), file);
  // The rows hold only key lines; the group header they belong under is put in front here.
  if (hasFile) writeFile(file, "[General]\n" + content);

  App& app = AppInstance();
  // The App is shared by all rows, so both flags are set afresh. Otherwise a row would start with
  // the result of the one before.
  app.bolSoundOnOff = initial;
  app.bolXXLZoom = initial;
  app.ReadRegistry();
  QCOMPARE(app.bolSoundOnOff, sound);
  QCOMPARE(app.bolXXLZoom, xxl);
  QCOMPARE(QFileInfo::exists(file), hasFile);  // reading never writes
}

// Writes the flags, checks the text in the file, then reads them back. It does this twice with
// opposite values, so that each key is seen as 0 and as 1.
void AppTest::settingsRoundTripThroughTheFile() {
  QTemporaryDir config;
  ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const QString file = config.filePath(QStringLiteral("Kerfmill/Kerfmill.ini"));
  App& app = AppInstance();

  // What the main window's close handler leaves: XXL Zoom on, sound off.
  app.bolXXLZoom = true;
  app.bolSoundOnOff = false;
  app.WriteRegistry();
  QByteArray text = readFile(file);
  QVERIFY2(text.contains("soundonoff=0\n") && text.contains("xxlzoom=1\n"), text.constData());
  // The search is case-sensitive, so this proves that no key was written in its mixed-case
  // spelling, which would leave two entries for one setting.
  QVERIFY2(!text.contains("XXL") && !text.contains("Sound"), text.constData());

  // Changed away from the saved value, so that only a real read of the file can bring it back to
  // true.
  app.bolXXLZoom = false;
  app.ReadRegistry();
  QVERIFY(app.bolXXLZoom);
  QVERIFY(!app.bolSoundOnOff);

  app.bolXXLZoom = false;
  app.bolSoundOnOff = true;
  // The file already exists this time, so the old values must be replaced.
  app.WriteRegistry();
  text = readFile(file);
  QVERIFY2(text.contains("soundonoff=1\n") && text.contains("xxlzoom=0\n"), text.constData());
  app.ReadRegistry();
  QVERIFY(!app.bolXXLZoom);
  QVERIFY(app.bolSoundOnOff);
}

void AppTest::settingsKeysIgnoreCase() {
  QTemporaryDir config;
  ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const QString file = config.filePath(QStringLiteral("Kerfmill/Kerfmill.ini"));
  App& app = AppInstance();

  app.SaveKeyUserDefaults(QString(), QStringLiteral("1"));
  QVERIFY(!QFileInfo::exists(file));  // an empty key writes nothing
  QCOMPARE(app.LoadKeyUserDefaults(QString()), QString());
  // A key that was never saved loads as an empty text.
  QCOMPARE(app.LoadKeyUserDefaults(QStringLiteral("XXLZoom")), QString());

  app.SaveKeyUserDefaults(QStringLiteral("XxLzOoM"), QStringLiteral("1"));
  QCOMPARE(app.LoadKeyUserDefaults(QStringLiteral("XXLZOOM")), QStringLiteral("1"));
  QCOMPARE(app.LoadKeyUserDefaults(QStringLiteral("xxlzoom")), QStringLiteral("1"));
  app.SaveKeyUserDefaults(QStringLiteral("XXLZoom"), QStringLiteral("0"));  // replaces, no second entry
  QCOMPARE(app.LoadKeyUserDefaults(QStringLiteral("xXlZoOm")), QStringLiteral("0"));
  const QByteArray text = readFile(file);
  // Saving under two spellings must leave a single line. With two lines, the value loaded could
  // depend on which one is found first.
  QCOMPARE(text.count("xxlzoom="), 1);
  QVERIFY2(text.contains("xxlzoom=0\n"), text.constData());
}

void AppTest::siteAndCompanionSettings_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("site");
  QTest::addColumn<QString>("companion");
  // The fallbacks are taken from the App's own constants, so the rows stay right when a default
  // changes.
  const QString site = QString::fromLatin1(App::DefaultMakerSiteURL);
  const QString companion = QString::fromLatin1(App::DefaultLoopmereBundleID);
  QTest::newRow("not set") << QByteArray() << site << companion;
  QTest::newRow("both set") << QByteArray(
                                   "makersiteurl=https://other.example.net/\nloopmerebundleid=net.example.Loop\n")
                            << QStringLiteral("https://other.example.net/") << QStringLiteral("net.example.Loop");
  // The maker's site is accepted only as the root page of an https address. This row breaks the
  // scheme rule and the next one the path rule; both fall back to the default.
  QTest::newRow("plain http") << QByteArray("makersiteurl=http://other.example.net/\n") << site << companion;
  QTest::newRow("not the root page") << QByteArray("makersiteurl=https://other.example.net/x\n") << site << companion;
  QTest::newRow("no address") << QByteArray("makersiteurl=javascript:alert(1)\n") << site << companion;
  // A value made of blanks counts as not set and does not become an id that matches nothing.
  QTest::newRow("blank companion") << QByteArray("loopmerebundleid=\" \"\n") << site << companion;
  // Written by hand as the README spells them.
  QTest::newRow("keys as documented")
      << QByteArray("MakerSiteURL=https://other.example.net/\nLoopmereBundleID=net.example.Loop\n")
      << QStringLiteral("https://other.example.net/") << QStringLiteral("net.example.Loop");
  // The lower-cased key wins although it stands second in the file, so precedence depends on the
  // spelling and not on the order of the lines.
  QTest::newRow("lower-cased key first")
      << QByteArray("LoopmereBundleID=net.example.Other\nloopmerebundleid=net.example.Loop\n") << site
      << QStringLiteral("net.example.Loop");
}

void AppTest::siteAndCompanionSettings() {
  QFETCH(QByteArray, content);
  QFETCH(QString, site);
  QFETCH(QString, companion);
  QTemporaryDir config;
  ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  writeFile(config.filePath(QStringLiteral("Kerfmill/Kerfmill.ini")), "[General]\n" + content);
  // The one App lives through all rows while the file changes, so both values have to be read from
  // the file when they are asked for, not once at the start.
  QCOMPARE(AppInstance().MakerSiteURL(), site);
  QCOMPARE(AppInstance().LoopmereBundleID(), companion);
}

// ---- Companion lookup ----

void AppTest::splitExec_data() {
  QTest::addColumn<QString>("exec");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QStringList>("texts");
  // Whether an argument was quoted has to survive the split, because field codes inside quotes are
  // left as text when the command is built; companionFieldCodes shows this with "%f stays".
  QTest::addColumn<QList<bool>>("quoted");
  QTest::newRow("plain") << QStringLiteral("loopmere --open %f") << true << strings("loopmere", "--open", "%f")
                         << QList<bool>{false, false, false};
  QTest::newRow("blanks and tabs") << QStringLiteral("  a \t b  ") << true << strings("a", "b")
                                   << QList<bool>{false, false};
  QTest::newRow("quoted path") << QStringLiteral("\"/opt/Loop Mere/loopmere\" %U") << true
                               << strings("/opt/Loop Mere/loopmere", "%U") << QList<bool>{true, false};
  // Inside quotes a backslash is dropped before a quote, a dollar sign, a backslash or a backtick.
  // Before any other character it stays, so the final \n remains two characters and does not
  // become a line break.
  QTest::newRow("escapes in quotes") << QStringLiteral("sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \\`x\\` \\n\"") << true
                                     << strings("sh", "-c", "echo \"hi\" $HOME \\ `x` \\n")
                                     << QList<bool>{false, false, true};
  // No shell is involved in the split: semicolons, pipes and $(x) are ordinary characters, and
  // only blanks separate the seven arguments.
  QTest::newRow("shell characters stay text") << QStringLiteral("loopmere ;rm -rf / $(x) | y") << true
                                              << strings("loopmere", ";rm", "-rf", "/", "$(x)", "|", "y")
                                              << QList<bool>{false, false, false, false, false, false, false};
  // Quotes with nothing between them still make an argument. Dropping it would shift the arguments
  // behind it.
  QTest::newRow("empty quoted argument") << QStringLiteral("a \"\" b") << true << strings("a", "", "b")
                                         << QList<bool>{false, true, false};
  // A quote left open makes the whole line invalid, and no partial list is returned. An empty or
  // blank line is invalid as well, since it names no program.
  QTest::newRow("unterminated quote") << QStringLiteral("\"/opt/loopmere %f") << false << strings() << QList<bool>{};
  QTest::newRow("empty") << QString() << false << strings() << QList<bool>{};
  QTest::newRow("only blanks") << QStringLiteral("   ") << false << strings() << QList<bool>{};
}

void AppTest::splitExec() {
  QFETCH(QString, exec);
  QFETCH(bool, valid);
  QFETCH(QStringList, texts);
  QFETCH(QList<bool>, quoted);
  const auto args = km::SplitExec(exec);
  QCOMPARE(args.has_value(), valid);
  // The check above has already passed, so no value here means the row expected none.
  if (!args) return;
  QStringList gotTexts;
  QList<bool> gotQuoted;
  for (const auto& a : *args) {
    gotTexts << a.text;
    gotQuoted << a.quoted;
  }
  QCOMPARE(gotTexts, texts);
  QCOMPARE(gotQuoted, quoted);
}

void AppTest::unescapeDesktopValue() {
  // The value goes through this step before the Exec line is split. \s becomes a blank, \t a tab,
  // \n a line feed, \r a carriage return and a doubled backslash a single one.
  QCOMPARE(km::UnescapeDesktopValue(QStringLiteral("a\\sb\\tc\\nd\\re\\\\f")), QStringLiteral("a b\tc\nd\re\\f"));
  // Other backslashes are left for the Exec quoting rules.
  QCOMPARE(km::UnescapeDesktopValue(QStringLiteral("\\\"x\\$ \\")), QStringLiteral("\\\"x\\$ \\"));
}

// The rows use <bin> and <exe> in place of real paths, because the program lives in a temporary
// folder that companionLookup makes anew for each row.
void AppTest::companionLookup_data() {
  QTest::addColumn<QString>("id");         // "<exe>": the absolute path of the companion program
  QTest::addColumn<QByteArray>("home");    // entry in XDG_DATA_HOME (empty: none)
  QTest::addColumn<QByteArray>("system");  // entry in XDG_DATA_DIRS (empty: none)
  QTest::addColumn<QString>("found");      // "home", "system", "exe" or "" for none
  QTest::addColumn<QStringList>("arguments");

  const QByteArray plain = "[Desktop Entry]\nType=Application\nName=Loopmere\nExec=loopmere --open %f\n";
  const QString folder = QStringLiteral("/music/take one");
  const QString id = QStringLiteral("org.loopmere.Loopmere");
  QTest::newRow("not installed") << id << QByteArray() << QByteArray() << QString() << QStringList();
  QTest::newRow("installed for all users")
      << id << QByteArray() << plain << QStringLiteral("system") << strings("--open", folder);
  // Both folders hold an entry for the id and the user's own wins. Its %U gives a file address,
  // with the blank as %20, where %f and %F give a plain path.
  QTest::newRow("own entry hides the system one")
      << id << QByteArray("[Desktop Entry]\nType=Application\nExec=\"<bin>/loopmere\" %U\n") << plain
      << QStringLiteral("home") << strings("file:///music/take%20one");
  // Without a code that takes the folder, it is added as the last argument. The entry also has no
  // Type line, which is accepted, while "Type=Link" further down is refused.
  QTest::newRow("no file code: folder added") << id << QByteArray("[Desktop Entry]\nExec=loopmere\n") << QByteArray()
                                              << QStringLiteral("home") << strings(folder);
  // Only the plain Exec key of the [Desktop Entry] group counts, so neither the action's "other"
  // nor the translated Exec[de] is taken.
  QTest::newRow("other groups ignored")
      << id
      << QByteArray(
             "# made by hand\n[Desktop Action new]\nExec=other\n\n[Desktop Entry]\nExec[de]=x\nExec=loopmere %F\n")
      << QByteArray() << QStringLiteral("home") << strings(folder);
  // The user's entry decides even when its program cannot be found: the working system entry is
  // not tried in its place.
  QTest::newRow("program missing") << id << QByteArray("[Desktop Entry]\nExec=no-such-loopmere %f\n") << plain
                                   << QString() << QStringList();
  QTest::newRow("program not executable")
      << id << QByteArray("[Desktop Entry]\nExec=<bin>/readme %f\n") << QByteArray() << QString() << QStringList();
  QTest::newRow("relative program path") << id << QByteArray("[Desktop Entry]\nExec=bin/loopmere %f\n") << QByteArray()
                                         << QString() << QStringList();
  // Hidden=true in the user's folder makes the companion count as not installed, although the
  // system entry would work.
  QTest::newRow("hidden entry hides all")
      << id << QByteArray("[Desktop Entry]\nHidden=true\nExec=loopmere\n") << plain << QString() << QStringList();
  QTest::newRow("no application") << id << QByteArray("[Desktop Entry]\nType=Link\nURL=https://x/\nExec=loopmere\n")
                                  << QByteArray() << QString() << QStringList();
  QTest::newRow("no desktop entry group")
      << id << QByteArray("Exec=loopmere\n") << QByteArray() << QString() << QStringList();
  QTest::newRow("unterminated quote") << id << QByteArray("[Desktop Entry]\nExec=\"loopmere %f\n") << QByteArray()
                                      << QString() << QStringList();
  QTest::newRow("empty id") << QString() << plain << plain << QString() << QStringList();
  // Joined to the applications folder, this id would lead back to the entry that really exists
  // there. It is refused for its form, not because the file is missing.
  QTest::newRow("id leaving the folder") << QStringLiteral("../applications/org.loopmere.Loopmere") << plain << plain
                                         << QString() << QStringList();
  // The id may also be the absolute path of an executable. The reference is then the program
  // itself, and the folder is its only argument.
  QTest::newRow("absolute program") << QStringLiteral("<exe>") << QByteArray() << QByteArray() << QStringLiteral("exe")
                                    << strings(folder);
  QTest::newRow("absolute path, not executable")
      << QStringLiteral("<bin>/readme") << QByteArray() << QByteArray() << QString() << QStringList();
}

void AppTest::companionLookup() {
  QFETCH(QString, id);
  QFETCH(QByteArray, home);
  QFETCH(QByteArray, system);
  QFETCH(QString, found);
  QFETCH(QStringList, arguments);

  QTemporaryDir root;
  const QString bin = root.filePath(QStringLiteral("bin"));
  const QString exe = bin + QStringLiteral("/loopmere");
  writeFile(exe, "#!/bin/sh\nexit 0\n", true);
  writeFile(bin + QStringLiteral("/readme"), "not a program\n");
  ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
  ScopedEnv dataDirs("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("system"))));
  // The temporary folder comes first, so the bare name "loopmere" leads to the test's program and
  // not to one installed on the machine.
  ScopedEnv path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");

  const QString fileName = QStringLiteral("org.loopmere.Loopmere.desktop");
  const QString homeEntry = root.filePath(QStringLiteral("home/applications/")) + fileName;
  const QString systemEntry = root.filePath(QStringLiteral("system/applications/")) + fileName;
  // An empty column means that no entry file exists at all, which differs from an entry that is
  // there but cannot be used.
  if (!home.isEmpty()) writeFile(homeEntry, QByteArray(home).replace("<bin>", QFile::encodeName(bin)));
  if (!system.isEmpty()) writeFile(systemEntry, QByteArray(system).replace("<bin>", QFile::encodeName(bin)));
  id.replace(QLatin1String("<exe>"), exe).replace(QLatin1String("<bin>"), bin);

  App& app = AppInstance();
  const FileRef item = app.HoleAppFolderItemAusBundleID(id);
  // Turns the word from the table into the full path the lookup must return: the entry file for
  // "home" and "system", the program for "exe", and nothing for a failed lookup.
  const QString expected = found == QLatin1String("home")     ? homeEntry
                           : found == QLatin1String("system") ? systemEntry
                           : found == QLatin1String("exe")    ? exe
                                                              : QString();
  QCOMPARE(QString::fromStdString(item.nativePath()), expected);
  // Also called when nothing was found, because a null reference must give a null command and not
  // one with an empty program.
  const km::LaunchCommand command = app.CompanionLaunchCommand(item, QStringLiteral("/music/take one"));
  if (found.isEmpty()) {
    QVERIFY(command.isNull());
    return;
  }
  QVERIFY(item.exists());
  // An entry that only says "loopmere" must still end as the full path, so the program found by
  // the lookup is the one that gets started.
  QCOMPARE(command.program, exe);
  QCOMPARE(command.arguments, arguments);
}

void AppTest::companionFieldCodes() {
  QTemporaryDir root;
  // The blank in the program's name means the Exec line has to quote it, and the quotes must be
  // gone from the resulting program path.
  const QString exe = root.filePath(QStringLiteral("loop mere"));
  writeFile(exe, "#!/bin/sh\n", true);
  const QString entryPath = root.filePath(QStringLiteral("entry.desktop"));
  // Covers each code once in a single line. %% gives a percent sign, %d gives no argument at all,
  // %i gives the two arguments --icon and the icon name, %c the name and %k the path of the entry.
  // The quoted %f stays as written, while %u and %F give the folder as an address and as a path.
  writeFile(entryPath, "[Desktop Entry]\nName=Loopmere\nIcon=loopmere-icon\nExec=\"" + QFile::encodeName(exe) +
                           "\" %% 100%% %d %i --name=%c --entry %k \"%f stays\" --at=%u %F\n");
  // The entry is handed over by its path, without a lookup by id, so only the building of the
  // command is tested here.
  const km::LaunchCommand command =
      AppInstance().CompanionLaunchCommand(FileRef(toStd(entryPath)), QStringLiteral("/music/a b"));
  QCOMPARE(command.program, exe);
  QCOMPARE(command.arguments, (strings("%", "100%", "--icon", "loopmere-icon", "--name=Loopmere", "--entry", entryPath,
                                       "%f stays", "--at=file:///music/a%20b", "/music/a b")));
}

// ---- System version and window services ----

void AppTest::systemVersionText_data() {
  QTest::addColumn<QString>("kernel");
  QTest::addColumn<QString>("text");
  // Reading stops after the third number, so the "-18-amd64" of the distribution is dropped.
  QTest::newRow("distribution kernel") << QStringLiteral("6.1.0-18-amd64") << QStringLiteral("6.1.0");
  QTest::newRow("two numbers") << QStringLiteral("5.15") << QStringLiteral("5.15.0");
  // Missing numbers are filled with zeros, so the result has three parts for any input.
  QTest::newRow("one number") << QStringLiteral("4") << QStringLiteral("4.0.0");
  QTest::newRow("leading zeros") << QStringLiteral("06.01.009") << QStringLiteral("6.1.9");
  QTest::newRow("four numbers") << QStringLiteral("3.10.0.1160") << QStringLiteral("3.10.0");
  QTest::newRow("empty") << QString() << QStringLiteral("0.0.0");
  QTest::newRow("no number") << QStringLiteral("unknown") << QStringLiteral("0.0.0");
  // A number that does not fit counts as zero, but the ones behind it keep their places: the
  // result is 0.1.2 and not 1.2.0.
  QTest::newRow("number too large") << QStringLiteral("99999999999999999999999.1.2") << QStringLiteral("0.1.2");
}

void AppTest::systemVersionText() {
  QFETCH(QString, kernel);
  QFETCH(QString, text);
  // Replaces the source of the kernel text with the row's own. The lambda holds a copy of the
  // text.
  App::setSystemVersionSource([kernel] { return kernel; });
  const QString got = AppInstance().WelcheMacOSVersionIstDas();
  // Reset before the comparison, because QCOMPARE leaves the function on failure and the fake
  // source would then stay in place for the tests that follow.
  App::setSystemVersionSource({});
  QCOMPARE(got, text);
}

void AppTest::realSystemVersionHasThreeNumbers() {
  const QString text = AppInstance().WelcheMacOSVersionIstDas();
  // Three numbers separated by dots, each either a single zero or without leading zeros, and
  // nothing before or after them.
  QVERIFY2(QRegularExpression(QStringLiteral("^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$")).match(text).hasMatch(),
           qPrintable(text));
  // Unreadable text gives 0.0.0, which fits the pattern above, so a leading zero is ruled out
  // separately.
  QVERIFY(!text.startsWith(QLatin1String("0.")));
}

// Every CMD in the text is replaced, not just the first, but only in capitals.
void AppTest::replaceCmdWithCtrl() {
  App& app = AppInstance();
  QCOMPARE(app.ReplaceMacCMDWithCTRL(QStringLiteral("CMD+S")), QStringLiteral("CTRL+S"));
  QCOMPARE(app.ReplaceMacCMDWithCTRL(QStringLiteral("CMD-CMD")), QStringLiteral("CTRL-CTRL"));
  QCOMPARE(app.ReplaceMacCMDWithCTRL(QStringLiteral("cmd+s")), QStringLiteral("cmd+s"));
  QCOMPARE(app.ReplaceMacCMDWithCTRL(QString()), QString());
}

void AppTest::childWindowsFollowTheirParent() {
  App& app = AppInstance();
  QWidget parent, child, grandchild;
  parent.setGeometry(100, 100, 300, 200);
  child.setGeometry(450, 120, 150, 100);
  grandchild.setGeometry(450, 260, 120, 80);
  parent.show();
  child.show();
  grandchild.show();
  QVERIFY(QTest::qWaitForWindowExposed(&child));
  // Taken before attaching, because making the window a tool window must not move it.
  const QRect before = child.geometry();

  app.VerbindeZweiFenster(&parent, &child);
  app.VerbindeZweiFenster(&child, &grandchild);
  app.VerbindeZweiFenster(&parent, &child);  // a second attach changes nothing
  QCOMPARE(child.windowType(), Qt::Tool);
  // Qt hides a widget when its window flags change, so being a tool window does not imply that it
  // is still on the screen.
  QVERIFY(child.isVisible());
  QVERIFY(grandchild.isVisible());
  QCOMPARE(child.geometry(), before);  // still where it was
  QVERIFY(child.windowHandle());
  // The transient parent is a link between the native windows, not between the widgets. It is what
  // tells the window system that the child belongs to its parent.
  QCOMPARE(child.windowHandle()->transientParent(), parent.windowHandle());
  QCOMPARE(grandchild.windowHandle()->transientParent(), child.windowHandle());

  // The parent moves: the child follows by the same offset, and its own
  // child with it.
  const QPoint childAt = child.pos(), grandchildAt = grandchild.pos();
  // Apart from window frames, the child goes from (450, 120) to (480, 100) and the grandchild from
  // (450, 260) to (480, 240). The grandchild is attached only to the child, so its move has to be
  // passed on.
  parent.move(parent.pos() + QPoint(30, -20));
  // The report of the move may arrive later through the event loop, so the position is waited for.
  // A plain comparison could come too early.
  QTRY_COMPARE(child.pos(), childAt + QPoint(30, -20));
  QTRY_COMPARE(grandchild.pos(), grandchildAt + QPoint(30, -20));
  km::test::processPendingEvents();  // a late second report of the move must not move them again
  QCOMPARE(child.pos(), childAt + QPoint(30, -20));
  QCOMPARE(grandchild.pos(), grandchildAt + QPoint(30, -20));

  // Detached, the child stays where it is.
  app.LoeseZweiFenster(&parent, &child);
  QCOMPARE(child.windowHandle()->transientParent(), nullptr);
  const QPoint detachedAt = child.pos();
  const QPoint parentAt = parent.pos() + QPoint(40, 40);
  parent.move(parentAt);
  // Waits until the parent has really moved and then lets pending events run. Without that, the
  // child would seem to stay put only because no move had been reported yet.
  QTRY_COMPARE(parent.pos(), parentAt);
  km::test::processPendingEvents();
  QCOMPARE(child.pos(), detachedAt);

  // A child that goes while attached is simply forgotten: the parent's next
  // move skips it and still moves the child attached after it.
  {
    // Destroyed at the closing brace while still attached to the parent.
    QWidget gone;
    gone.setGeometry(50, 400, 100, 60);
    gone.show();
    app.VerbindeZweiFenster(&parent, &gone);
  }
  // Attached again after the destroyed window, so the parent's next move has to get past the
  // missing one to reach this child.
  app.VerbindeZweiFenster(&parent, &child);
  const QPoint reattachedAt = child.pos();
  parent.move(parent.pos() + QPoint(5, 5));
  QTRY_COMPARE(child.pos(), reattachedAt + QPoint(5, 5));
  km::test::processPendingEvents();
  QCOMPARE(child.pos(), reattachedAt + QPoint(5, 5));
}

void AppTest::childWindowsAttachedInEitherOrder() {
  // The zoom-start window attached to the preview before the preview is
  // attached to the main window: the preview's window is made anew then.
  App& app = AppInstance();
  QWidget main, preview, zoom;
  main.setGeometry(100, 100, 300, 200);
  preview.setGeometry(450, 100, 150, 100);
  zoom.setGeometry(450, 250, 150, 100);
  main.show();
  preview.show();
  zoom.show();
  QVERIFY(QTest::qWaitForWindowExposed(&zoom));
  app.VerbindeZweiFenster(&preview, &zoom);
  // Making the preview's window anew drops the link the zoom window had to the old one, so
  // attaching the preview must also join the zoom window to the new one.
  app.VerbindeZweiFenster(&main, &preview);
  QCOMPARE(preview.windowHandle()->transientParent(), main.windowHandle());
  QCOMPARE(zoom.windowHandle()->transientParent(), preview.windowHandle());
  const QPoint zoomAt = zoom.pos();
  // Only the main window is moved. The zoom window can follow only through the preview, so this
  // tests both links at once.
  main.move(main.pos() + QPoint(-10, 25));
  QTRY_COMPARE(zoom.pos(), zoomAt + QPoint(-10, 25));
}

void AppTest::exceptionsStopAtTheEventLoop() {
  Thrower thrower;
  struct Case {
    Thrower::Kind kind;
    const char* text;
  } cases[] = {{Thrower::Runtime, "the handler broke"},
               {Thrower::Memory, "Sorry, not enough memory."},
               {Thrower::Other, "Sorry, an unexpected error occurred."}};
  for (const Case& c : cases) {
    thrower.kind = c.kind;
    // Delivered by the event loop, as a handler's failure would be.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QMessageBox* box = failureMessage();
    // The expected text serves as the failure message, which tells which of the three cases showed
    // no box.
    QVERIFY2(box, c.text);
    QVERIFY2(box->text().contains(QLatin1String(c.text)), qPrintable(box->text()));
    box->close();
    // A box due for deletion goes only when its DeferredDelete event is delivered, and
    // processEvents does not reliably do that here, so those events are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No box may remain, or the next case could find this one's message in place of its own.
    QVERIFY(!failureMessage());
  }
  // Sent directly, the event counts as not handled.
  thrower.kind = Thrower::Runtime;
  // A directly sent event stays with the caller, so it can live on the stack.
  QEvent event(QEvent::User);
  QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
  // Closes the box if one came up, so that none is left on the screen when the test ends.
  if (QMessageBox* box = failureMessage()) box->close();
}

KERFMILL_APP_TEST_MAIN(AppTest)
#include "AppTest.moc"
