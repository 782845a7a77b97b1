// The software-update window: its design, the three outcomes with their exact
// texts, buttons and tooltips, and every way a download can go wrong, against
// local HTTPS servers with a certificate authority made for the run.

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/ScopedEnv.h"
#include "common/UrlCatcher.h"
#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/dlgabout.h"
#include "gui_lifecycle/LifecycleFixtures.h"
#include "mainwindow/MainWindow.h"
#include "session/FileTypes.h"
#include "update/Scrambler.h"
#include "common/TextFitChecks.h"
#include "update/gui/UpdateConnection.h"
#include "update/gui/wndwUpdateMe.h"

using km::wndwUpdateMe;
using km::wndwUpdateMeInstance;
using km::test::UrlCatcher;

namespace {

// Drives the real update window against a python3 helper that serves HTTPS on two local ports.
// initTestCase() starts the helper, stores the run's certificate authority in the settings and
// writes encoded update files, so it has to succeed before a check can fetch anything. check()
// hands name, version and address to Init() and gets control back once the check is over, so a
// test can read labels, buttons and fields right after it. The window instance, messages_ and
// catcher_ are shared between tests; cleanup() closes or empties them after each one.
constexpr int kTestDeadlineMs = 2500;
const QString kNotAvailable = QStringLiteral("There is currently no newer version or the service is not available.");
const QString kNeedConnection = QStringLiteral("You need an active internet connection for this to work.");

// The rule under each version heading in the release notes; the comparison of the whole notes text
// depends on its length.
QString hyphens() { return QString(62, QLatin1Char('-')); }

// Builds the text of one product entry. An empty argument leaves its line out, which is how a case
// gets an entry without a web site or download: entry("Kerfmill", "1.9.70") gives just
// "$APP$:Kerfmill" and "$VERMAC$:1.9.70$". The name line has no closing "$", the other lines do.
QString entry(const QString& app, const QString& version, const QString& site = {}, const QString& download = {},
              const QString& notes = {}) {
  QString e = QStringLiteral("$APP$:") + app + QLatin1Char('\n');
  if (!version.isEmpty()) e += QStringLiteral("$VERMAC$:") + version + QStringLiteral("$\n");
  if (!site.isEmpty()) e += QStringLiteral("$URLINFO$:") + site + QStringLiteral("$\n");
  if (!download.isEmpty()) e += QStringLiteral("$URLMAC$:") + download + QStringLiteral("$\n");
  if (!notes.isEmpty()) e += QStringLiteral("$INFOMAC$:") + notes + QStringLiteral("$\n");
  return e;
}

// Encodes a plain entry list into the form that is served, using the maker's site address the
// running program holds. A refused text comes back as an empty array.
QByteArray scrambled(const QString& plain) {
  const auto r =
      km::scrambler::Convert(plain.toStdU32String(), true, km::AppInstance().MakerSiteURL().toStdU32String());
  return r.refused ? QByteArray() : QString::fromStdU32String(r.text).toUtf8();
}

}  // namespace

// Qt Test calls the private slots in the order they are declared. It treats some names specially:
// initTestCase() and cleanupTestCase() run once around the whole class, cleanup() runs after each
// test function and each data row, and a slot ending in _data fills the table for the test of the
// same name.
class UpdateWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();
  void design();
  void outcomes_data();
  void outcomes();
  void newerVersion();
  void downloadedTextIsPlainAndOnlyHttpsOpens();
  void latestVersion();
  void notAvailableKeepsTheWebSiteButton();
  void secondCheckKeepsWhatItDoesNotSet();
  void unusableArgumentsEndTheWait();
  void inputIsBlockedWhileWaiting();
  void menuItemRunsTheCheck();
  void noWebBrowserSaysSo_data();
  void noWebBrowserSaysSo();

 private:
  // Gives an address on one of the two local servers; path has no leading slash. With trusted
  // false it takes the port whose certificate comes from another authority. The ports are 0 until
  // initTestCase() has read them.
  QString url(const QString& path, bool trusted = true) const {
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(trusted ? trusted_ : untrusted_).arg(path);
  }
  // Puts a file where the helper finds it, under files/ in the address. QFile makes no folders, so
  // served/ has to exist, which is why this is called after the helper has reported ready. A
  // failed open marks the test as failed but returns from this helper alone; the caller goes on.
  void publish(const QString& name, const QByteArray& bytes) const {
    QFile file(dir_.filePath(QStringLiteral("served/")) + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Runs one whole check and returns the window. The hook is set before Init() because messages
  // arise during the check. The default version 1.9.81 lies between the published 1.9.70 and
  // 1.9.90. A second call without closing the window works on the same instance, which some tests
  // depend on.
  wndwUpdateMe& check(const QString& address, const QString& version = QStringLiteral("1.9.81")) {
    wndwUpdateMe& w = wndwUpdateMeInstance();
    w.messageHook = [this](const QString& text) { messages_ << text; };
    w.Init(QStringLiteral("Kerfmill"), version, address);
    return w;
  }

  // Members are destroyed in reverse order, so the server process goes before the folder it serves
  // from, and the settings folder goes last.
  km::test::ScopedConfigHome config_;
  QTemporaryDir dir_;
  QProcess server_;
  int trusted_ = 0, untrusted_ = 0;
  QStringList messages_;
  UrlCatcher catcher_;
};

void UpdateWindowTest::initTestCase() {
  QVERIFY(dir_.isValid());
  // Shortens the wait for an answer, so that the rows which run into the deadline take seconds. It
  // is set before the first check.
  qputenv("KERFMILL_UPDATE_DEADLINE_MS", QByteArray::number(kTestDeadlineMs));
  // The helper's error output goes straight to the test's own, so a Python failure can be read
  // there, while its standard output stays free for the ready line.
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server_.start(QStringLiteral("python3"), {QStringLiteral(KERFMILL_UPDATE_SERVER), dir_.path()});
  QVERIFY2(server_.waitForStarted(10000), "python3 could not be started");
  // A read can bring part of a line, so the loop waits for a complete one, in steps of one second
  // and for about 30 seconds at most.
  QElapsedTimer timer;
  timer.start();
  while (!server_.canReadLine() && timer.elapsed() < 30000) server_.waitForReadyRead(1000);
  // The ready line has four parts parted by single blanks: the word "ready", the trusted port, the
  // untrusted port and the path of the authority's certificate. A blank inside that path would
  // make five parts and stop the run here.
  const QStringList ready = QString::fromUtf8(server_.readLine()).trimmed().split(QLatin1Char(' '));
  QVERIFY2(ready.size() == 4 && ready[0] == QLatin1String("ready"), "the test servers did not start");
  trusted_ = ready[1].toInt();
  untrusted_ = ready[2].toInt();
  // Makes the program accept the first server's certificate. Without this setting the successful
  // downloads would fail just like the row with another authority.
  km::test::ScopedConfigHome::store(QStringLiteral("updatecheckcafile"), ready[3]);

  // In the notes "#+#" stands for a line break: newerVersion() expects "Ninety-five." and "Second
  // line." on two lines.
  const QString newer = entry(QStringLiteral("Kerfmill"), QStringLiteral("1.9.95"), QStringLiteral("/site-95/"),
                              QStringLiteral("/get/1.9.95.zip"), QStringLiteral("Ninety-five.#+#Second line."));
  const QString older = entry(QStringLiteral("Kerfmill"), QStringLiteral("1.9.90"), QStringLiteral("/site-90/"),
                              QStringLiteral("/get/1.9.90.zip"), QStringLiteral("Ninety."));
  // Another product with a higher number than any of ours. It stands between our two entries, so a
  // check that ignored the product name would offer 9.0.0.
  const QString otherProduct = entry(QStringLiteral("Tonarbor"), QStringLiteral("9.0.0"), QStringLiteral("/t/"),
                                     QStringLiteral("/t.zip"), QStringLiteral("Not ours."));
  // The same three entries in both orders, because the newest version must be found wherever it
  // stands in the file.
  publish(QStringLiteral("falling"), scrambled(newer + otherProduct + older));
  publish(QStringLiteral("rising"), scrambled(older + otherProduct + newer));
  // Has a full web site address but no download, so after this check one button can be used and
  // the other cannot.
  publish(QStringLiteral("same"), scrambled(entry(QStringLiteral("Kerfmill"), QStringLiteral("1.9.81"),
                                                  QStringLiteral("https://kerfmill.example.org/product/"))));
  // Carries neither address; secondCheckKeepsWhatItDoesNotSet() needs a file that sets no button.
  publish(QStringLiteral("older"), scrambled(entry(QStringLiteral("Kerfmill"), QStringLiteral("1.9.70"))));
  publish(QStringLiteral("other"), scrambled(otherProduct));
  publish(QStringLiteral("garbled"), QByteArray("\x01\x02\xff\xfe binary \x80\x81", 16));
  // A text that would offer a newer version, padded to 1 MiB exactly and to 2 MiB.
  const QByteArray offer = scrambled(newer);
  for (const auto& [name, size] :
       {std::pair{QStringLiteral("exact1mib"), qint64(1) << 20}, std::pair{QStringLiteral("big"), qint64(2) << 20}}) {
    // The padding is worked out from the encoded length of the unpadded text: 1048576 minus
    // offer.size() blanks for the first file. That holds only while a blank encodes to one byte,
    // so the size is compared before the file is published.
    QByteArray padded = scrambled(newer + QString(size - offer.size(), QLatin1Char(' ')));
    QCOMPARE(padded.size(), size);
    publish(name, padded);
  }
  // Addresses opened through QDesktopServices land in catcher_ instead of starting a browser.
  // "file" and "http" are caught too, so that an address which should have been refused shows up
  // in catcher_.opened.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher_, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher_, "open");
}

void UpdateWindowTest::cleanupTestCase() {
  // The handlers point at catcher_, a member of this object, so they are removed before it is
  // destroyed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  // Closing the helper's standard input asks it to end; it is killed if it is still running after
  // five seconds.
  server_.closeWriteChannel();
  if (!server_.waitForFinished(5000)) server_.kill();
}

void UpdateWindowTest::cleanup() {
  while (QWidget* w = QApplication::activeModalWidget()) w->close();
  // Modal dialogs are closed before this, since they block the window behind them.
  wndwUpdateMeInstance().close();
  // Deferred deletions normally wait for the event loop. Carrying them out here means that a
  // window which deletes itself on closing is gone before the next test asks for the instance.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Tests compare the complete lists, so leftovers from an earlier row would break them.
  messages_.clear();
  catcher_.opened.clear();
}

// Looks at the window before Init() has been called, so the texts and disabled buttons here are
// those a user sees before any answer arrives.
void UpdateWindowTest::design() {
  wndwUpdateMe& w = wndwUpdateMeInstance();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.windowTitle(), QStringLiteral("Software Update"));
  QCOMPARE(w.size(), QSize(620, 286));
  QCOMPARE(w.lblInfoBoldLine()->text(), QStringLiteral("Please wait a moment."));
  QCOMPARE(w.txtDisplayReleaseNotes()->toPlainText(),
           QStringLiteral("Please wait a moment. Information on any available updates is currently being "
                          "downloaded...\n\n") +
               kNeedConnection);
  QVERIFY(w.lblInfoWithVersionNumbers()->text().isEmpty() && w.lblReleaseNotes()->text().isEmpty());
  QVERIFY(!w.btnDownloadUpdate()->isEnabled() && !w.btnGotoProductWebsite()->isEnabled());
  QCOMPARE(w.btnAskMeLater()->text(), QStringLiteral("Close"));
  QCOMPARE(w.btnAskMeLater()->toolTip(), QStringLiteral("Close this window and do nothing..."));
  QVERIFY(!w.ProgressWheel1()->isVisible());
  QCOMPARE(w.minimumSize(), QSize(620, 286));
  QCOMPARE(w.maximumSize(), QSize(800, 400));
  // At the largest size the controls follow their edges.
  w.resize(800, 400);
  // Label and notes field both end at x = 780 (110 + 670 and 107 + 673), which keeps 20 pixels
  // free at the right edge of 800.
  QCOMPARE(w.lblInfoBoldLine()->geometry(), QRect(110, 16, 670, 20));
  QCOMPARE(w.txtDisplayReleaseNotes()->geometry(), QRect(107, 84, 673, 264));
  QCOMPARE(w.btnDownloadUpdate()->pos(), QPoint(635, 360));
  QCOMPARE(w.btnGotoProductWebsite()->pos(), QPoint(438, 360));
  QCOMPARE(w.btnAskMeLater()->pos(), QPoint(107, 360));
  QCOMPARE(w.ProgressWheel1()->pos(), QPoint(20, 324));
  QCOMPARE(w.cnvsIconDisplay()->geometry(), QRect(24, 24, 64, 64));
  // Typing changes nothing; Return does nothing while "Download Update" is
  // disabled; Escape closes.
  QTest::keyClicks(w.txtDisplayReleaseNotes(), QStringLiteral("typed"));
  QVERIFY(!w.txtDisplayReleaseNotes()->toPlainText().contains(QLatin1String("typed")));
  // Closing may delete the window, so from here on it is reached through a guarded pointer that
  // turns null instead of dangling.
  QPointer<wndwUpdateMe> window(&w);
  QTest::keyClick(&w, Qt::Key_Return);
  QVERIFY(window && window->isVisible());
  QTest::keyClick(&w, Qt::Key_Escape);
  QVERIFY(!window || !window->isVisible());
}

// "messages" is the number of texts that must reach messageHook, and "untilDeadline" marks the
// rows that have to use up the whole waiting time.
void UpdateWindowTest::outcomes_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("headline");
  QTest::addColumn<int>("messages");
  QTest::addColumn<bool>("untilDeadline");
  const QString newer = QStringLiteral("A new version of Kerfmill is available!");
  const QString latest = QStringLiteral("You are using the latest version 1.9.81.");
  QTest::newRow("newer, falling order") << url(QStringLiteral("files/falling")) << newer << 0 << false;
  QTest::newRow("newer, rising order") << url(QStringLiteral("files/rising")) << newer << 0 << false;
  QTest::newRow("same version") << url(QStringLiteral("files/same")) << latest << 0 << false;
  QTest::newRow("older version") << url(QStringLiteral("files/older")) << latest << 0 << false;
  QTest::newRow("no entry of this program") << url(QStringLiteral("files/other")) << kNotAvailable << 0 << false;
  QTest::newRow("404") << url(QStringLiteral("files/missing")) << kNotAvailable << 0 << false;
  // The body alone would give "You are using the latest version", so this row shows that the
  // status decides before the text does.
  QTest::newRow("404 with this version's entry")
      << url(QStringLiteral("status/404/same")) << kNotAvailable << 0 << false;
  // The one row with a message: the decoder refuses the bytes and says so, and the window still
  // ends in its usual "not available" state.
  QTest::newRow("garbled body") << url(QStringLiteral("files/garbled")) << kNotAvailable << 1 << false;
  QTest::newRow("server that never answers") << url(QStringLiteral("silent")) << kNotAvailable << 0 << true;
  // A limit on idle time would never end this one, because something keeps arriving; the total
  // time has to be limited.
  QTest::newRow("a byte every half second") << url(QStringLiteral("trickle")) << kNotAvailable << 0 << true;
  QTest::newRow("certificate of another CA")
      << url(QStringLiteral("files/falling"), false) << kNotAvailable << 0 << false;
  // The limit itself is still accepted. The next rows pass it, once with the length announced and
  // once without, where the size can be known only by counting what arrives.
  QTest::newRow("body of exactly 1 MiB") << url(QStringLiteral("files/exact1mib")) << newer << 0 << false;
  QTest::newRow("body of 2 MiB") << url(QStringLiteral("files/big")) << kNotAvailable << 0 << false;
  QTest::newRow("body of 2 MiB, no length given") << url(QStringLiteral("stream/big")) << kNotAvailable << 0 << false;
  // The same file and port as a successful row, but asked for without TLS, must not lead to an
  // offer.
  QTest::newRow("http address") << QStringLiteral("http://127.0.0.1:%1/files/falling").arg(trusted_) << kNotAvailable
                                << 0 << false;
}

void UpdateWindowTest::outcomes() {
  QFETCH(QString, address);
  QFETCH(QString, headline);
  QFETCH(int, messages);
  QFETCH(bool, untilDeadline);
  // Started before the check, so the elapsed time covers connecting, waiting and giving up.
  QElapsedTimer timer;
  timer.start();
  wndwUpdateMe& w = check(address);
  const qint64 elapsed = timer.elapsed();
  QCOMPARE(w.lblInfoBoldLine()->text(), headline);
  // Every outcome's texts show whole at the window's size.
  const QStringList cut = km::test::textsCutIn(w);
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
  // A wrong count ends the test here, so front() below is never called on an empty list.
  QCOMPARE(messages_.size(), messages);
  if (messages)
    QCOMPARE(messages_.front(), QStringLiteral("Sorry, this text encoder / decoder is only suitable for simple text "
                                               "files. It is not suitable for binary files!"));
  QVERIFY(!w.ProgressWheel1()->isVisible());
  QVERIFY(!w.checking());
  if (headline == kNotAvailable) {
    QCOMPARE(w.txtDisplayReleaseNotes()->toPlainText(), kNotAvailable + QLatin1Char('\n') + kNeedConnection);
    // The flag for a valid file may stay set after a failure only if the status was not 200, as
    // with a 404 whose body is a good entry. A 200 that ends as "not available" must have cleared
    // it.
    QVERIFY(!w.boolWarDasEineGueltigeDatei || w.MyConnection()->HTTPStatusCode() != 200);
  }
  // The deadline is our own and whole: it ends a silent server and one that
  // keeps sending, long before the shipped 30 seconds.
  if (untilDeadline) QVERIFY2(elapsed >= kTestDeadlineMs && elapsed < 20000, qPrintable(QString::number(elapsed)));
}

void UpdateWindowTest::newerVersion() {
  wndwUpdateMe& w = check(url(QStringLiteral("files/falling")));
  QCOMPARE(w.lblReleaseNotes()->text(), QStringLiteral("Release Notes:"));
  QCOMPARE(w.lblInfoWithVersionNumbers()->text(),
           QStringLiteral("Kerfmill 1.9.95 is now available - you have 1.9.81. Would you like to download it now?"));
  // Both versions above 1.9.81 are listed, in the order of the file, and the other product is left
  // out. The two addresses at the end are those of the newest version, 1.9.95.
  const QString notes = QStringLiteral("Kerfmill 1.9.95\n") + hyphens() +
                        QStringLiteral("\nNinety-five.\nSecond line.\n\n") + QStringLiteral("Kerfmill 1.9.90\n") +
                        hyphens() + QStringLiteral("\nNinety.\n\n") +
                        QStringLiteral("\n\nProduct Website: /site-95/\nDownload URL: /get/1.9.95.zip\n");
  QCOMPARE(w.txtDisplayReleaseNotes()->toPlainText(), notes);
  QVERIFY(w.btnDownloadUpdate()->isEnabled());
  QCOMPARE(w.btnDownloadUpdate()->toolTip(), QStringLiteral("Download /get/1.9.95.zip"));
  QVERIFY(w.btnGotoProductWebsite()->isEnabled());
  QCOMPARE(w.btnGotoProductWebsite()->toolTip(), QStringLiteral("Visit /site-95/"));
  QCOMPARE(w.btnAskMeLater()->text(), QStringLiteral("Ask Me Later"));
  // A relative address is opened on the update host; Return presses
  // "Download Update", which closes the window.
  QPointer<wndwUpdateMe> window(&w);
  QTest::keyClick(&w, Qt::Key_Return);
  // "/get/1.9.95.zip" has no host of its own, so it is completed with the scheme, host and port
  // the update file came from.
  QCOMPARE(catcher_.opened, QList<QUrl>{QUrl(url(QStringLiteral("get/1.9.95.zip")))});
  QVERIFY(!window || !window->isVisible());
}

void UpdateWindowTest::downloadedTextIsPlainAndOnlyHttpsOpens() {
  // This file is written while the helper is already running, just before it is asked for. Its
  // notes hold markup and neither of its addresses is https.
  publish(QStringLiteral("markup"),
          scrambled(entry(QStringLiteral("Kerfmill"), QStringLiteral("2.0.0"), QStringLiteral("javascript:alert(1)"),
                          QStringLiteral("file:///etc/passwd"), QStringLiteral("<b>Bold</b> & <a href=x>link</a>"))));
  wndwUpdateMe& w = check(url(QStringLiteral("files/markup")));
  QCOMPARE(w.lblInfoBoldLine()->text(), QStringLiteral("A new version of Kerfmill is available!"));
  QVERIFY(w.txtDisplayReleaseNotes()->toPlainText().contains(QLatin1String("<b>Bold</b> & <a href=x>link</a>")));
  // Had the text been read as HTML, the tag would have become formatting and vanished from the
  // document; one literal "<b>" shows that it was not.
  QCOMPARE(w.txtDisplayReleaseNotes()->document()->toRawText().count(QLatin1String("<b>")), 1);
  // A QLabel guesses the format by default and would render text that looks like markup, so plain
  // text has to be set on each label that can show downloaded words.
  for (QLabel* label : {w.lblInfoBoldLine(), w.lblInfoWithVersionNumbers(), w.lblReleaseNotes()})
    QCOMPARE(label->textFormat(), Qt::PlainText);
  // The tooltip shows the address as it was downloaded, even one that the button will not open.
  QCOMPARE(w.btnDownloadUpdate()->toolTip(), QStringLiteral("Download file:///etc/passwd"));
  // An empty result means that nothing is opened. Apart from other schemes this also covers an
  // https address with a blank in it, while a well-formed one comes back unchanged.
  QVERIFY(w.AddressToOpen(QStringLiteral("file:///etc/passwd")).isEmpty());
  QVERIFY(w.AddressToOpen(QStringLiteral("javascript:alert(1)")).isEmpty());
  QVERIFY(w.AddressToOpen(QStringLiteral("http://example.org/")).isEmpty());
  QCOMPARE(w.AddressToOpen(QStringLiteral("https://example.org/a b")), QString());
  QCOMPARE(w.AddressToOpen(QStringLiteral("https://example.org/x")), QStringLiteral("https://example.org/x"));
  QPointer<wndwUpdateMe> window(&w);
  w.btnDownloadUpdate()->click();
  QVERIFY(catcher_.opened.isEmpty());
  QVERIFY(!window || !window->isVisible());
  // The first click closed the window, so the second button needs a new check and a new reference;
  // w may no longer be valid.
  wndwUpdateMe& again = check(url(QStringLiteral("files/markup")));
  again.btnGotoProductWebsite()->click();
  QVERIFY(catcher_.opened.isEmpty());
}

void UpdateWindowTest::latestVersion() {
  wndwUpdateMe& w = check(url(QStringLiteral("files/same")));
  QCOMPARE(w.lblInfoBoldLine()->text(), QStringLiteral("You are using the latest version 1.9.81."));
  QCOMPARE(w.txtDisplayReleaseNotes()->toPlainText(),
           QStringLiteral("You are using the latest version 1.9.81.\nThanks for checking, but unfortunately there is "
                          "no newer version yet.\nIf you encounter any problems with the current version, please "
                          "send me an email with some details."));
  QVERIFY(w.lblReleaseNotes()->text().isEmpty());
  QVERIFY(w.lblInfoWithVersionNumbers()->text().isEmpty());
  QVERIFY(!w.btnDownloadUpdate()->isEnabled());
  QCOMPARE(w.btnAskMeLater()->text(), QStringLiteral("Close"));
  QVERIFY(w.btnGotoProductWebsite()->isEnabled());
  QCOMPARE(w.btnGotoProductWebsite()->toolTip(), QStringLiteral("Visit https://kerfmill.example.org/product/"));
  QPointer<wndwUpdateMe> window(&w);
  // An address with a host of its own is opened as it stands, and the window closes afterwards.
  w.btnGotoProductWebsite()->click();
  QCOMPARE(catcher_.opened, QList<QUrl>{QUrl(QStringLiteral("https://kerfmill.example.org/product/"))});
  QVERIFY(!window || !window->isVisible());
}

void UpdateWindowTest::notAvailableKeepsTheWebSiteButton() {
  wndwUpdateMe& w = check(url(QStringLiteral("files/same")));
  QVERIFY(w.btnGotoProductWebsite()->isEnabled());
  // Nothing has closed the window, so w still refers to the one being checked. The file has no
  // entry for this program, so the button and its tooltip keep what the first check set.
  check(url(QStringLiteral("files/other")));
  QCOMPARE(w.lblInfoBoldLine()->text(), kNotAvailable);
  QVERIFY(w.btnGotoProductWebsite()->isEnabled());
  QCOMPARE(w.btnGotoProductWebsite()->toolTip(), QStringLiteral("Visit https://kerfmill.example.org/product/"));
}

void UpdateWindowTest::secondCheckKeepsWhatItDoesNotSet() {
  wndwUpdateMe& w = check(url(QStringLiteral("files/falling")));
  // Kept for comparison: the second check ends with "latest version", yet this sentence about
  // 1.9.95 must still be there.
  const QString sentence = w.lblInfoWithVersionNumbers()->text();
  check(url(QStringLiteral("files/older")));
  QCOMPARE(w.lblInfoBoldLine()->text(), QStringLiteral("You are using the latest version 1.9.81."));
  QCOMPARE(w.lblInfoWithVersionNumbers()->text(), sentence);
  QVERIFY(w.btnDownloadUpdate()->isEnabled());
  QCOMPARE(w.btnDownloadUpdate()->toolTip(), QStringLiteral("Download /get/1.9.95.zip"));
  w.btnDownloadUpdate()->click();  // its address is gone: nothing opens
  QVERIFY(catcher_.opened.isEmpty());
}

void UpdateWindowTest::unusableArgumentsEndTheWait() {
  wndwUpdateMe& w = wndwUpdateMeInstance();
  // The text before any check, so that the loop can tell that Init() has replaced it.
  const QString waiting = w.txtDisplayReleaseNotes()->toPlainText();
  const struct {
    const char* name;
    const char* version;
    QString address;
  } cases[] = {{" ", "1.9.81", url(QStringLiteral("files/falling"))},
               {"Kerfmill", "\t", url(QStringLiteral("files/falling"))},
               {"Kerfmill", "1.9.81", QStringLiteral("  ")},
               {"Kerfmill", "1.9.81", QStringLiteral("no-slash-here")}};
  for (const auto& c : cases) {
    // Set to true first, so the check after Init() proves that the call clears the flag.
    w.boolWarDasEineGueltigeDatei = true;
    w.Init(QLatin1String(c.name), QLatin1String(c.version), c.address);
    QVERIFY(!w.boolWarDasEineGueltigeDatei);
    // Nothing can be fetched: the wait ends with the "not available" text.
    QCOMPARE(w.lblInfoBoldLine()->text(), kNotAvailable);
    QVERIFY(w.txtDisplayReleaseNotes()->toPlainText() != waiting);
    QVERIFY(w.txtDisplayReleaseNotes()->toPlainText().startsWith(kNotAvailable));
    QVERIFY(w.strInternalDownloadURL.isEmpty());
    // 0 means that no HTTP answer was received: these arguments are turned down without a
    // download.
    QCOMPARE(w.MyConnection()->HTTPStatusCode(), 0);
  }
  // A running version whose number is below 1 fetches nothing.
  check(url(QStringLiteral("files/falling")), QStringLiteral("beta"));
  QCOMPARE(w.lblInfoBoldLine()->text(), kNotAvailable);
  QCOMPARE(w.MyConnection()->HTTPStatusCode(), 0);
}

void UpdateWindowTest::inputIsBlockedWhileWaiting() {
  wndwUpdateMe& w = wndwUpdateMeInstance();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  int tries = 0;
  bool wheelShown = false;
  // Init() keeps the event loop running while it waits, so this timer fires in the middle of the
  // check and can act as an impatient user.
  QTimer poke;
  poke.setInterval(200);
  connect(&poke, &QTimer::timeout, &w, [&] {
    // Outside a check these inputs would rightly close the window, so they are sent only while one
    // is running.
    if (!w.checking()) return;
    ++tries;
    // The wheel is hidden again when Init() returns, so it has to be looked at during the wait.
    wheelShown = wheelShown || w.ProgressWheel1()->isVisible();
    // Three ways to close are tried on each tick: the button, Escape and a direct close().
    QTest::mouseClick(w.btnAskMeLater(), Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    w.close();
  });
  poke.start();
  QPointer<wndwUpdateMe> window(&w);
  check(url(QStringLiteral("silent")));
  poke.stop();
  // Guards against passing without a single attempt. With 200 ms between ticks and a deadline of
  // 2500 ms about twelve are possible; three leave room for a slow machine.
  QVERIFY(tries >= 3);
  QVERIFY(wheelShown);
  QVERIFY(window && window->isVisible());
  QCOMPARE(window->lblInfoBoldLine()->text(), kNotAvailable);
}

void UpdateWindowTest::menuItemRunsTheCheck() {
  // The menu command takes its address from the settings, so this setting leads it to the local
  // server.
  km::test::ScopedConfigHome::store(QStringLiteral("updatecheckurl"), url(QStringLiteral("files/rising")));
  km::MainWindow main;
  main.Event_Open();
  QVERIFY(main.AboutCheckforUpdates_Action());
  wndwUpdateMe& w = wndwUpdateMeInstance();
  QCOMPARE(w.strInternalAppName, QStringLiteral("Kerfmill"));
  QCOMPARE(w.strInternalAppVersion, km::AppInstance().Version);
  // The version in this sentence is the program's own, so the expected text has to change together
  // with App's Version.
  QCOMPARE(w.lblInfoWithVersionNumbers()->text(),
           QStringLiteral("Kerfmill 1.9.95 is now available - you have 1.9.81. Would you like to download it now?"));
  // The first 16 characters are exactly "Kerfmill 1.9.90" and its line end. In the rising file the
  // older entry comes first, and the notes keep that order.
  QCOMPARE(w.txtDisplayReleaseNotes()->toPlainText().left(16), QStringLiteral("Kerfmill 1.9.90\n"));
  // With the setting emptied, the program falls back to its built-in address.
  km::test::ScopedConfigHome::store(QStringLiteral("updatecheckurl"), QString());
  QCOMPARE(km::UpdateCheckURL(), QStringLiteral("https://kerfmill.example.org/resources/downloadversion.txt"));
  // The publishing tool's default site is the program's.
  QCOMPARE(QString::fromLatin1(km::App::DefaultMakerSiteURL),
           QString::fromLatin1(km::scrambler::kDefaultMakerSiteURL.data(),
                               static_cast<qsizetype>(km::scrambler::kDefaultMakerSiteURL.size())));
}

// Every button that shows a web page, with no web browser to start (nothing
// to open an address with on the path, no desktop): the window it is in says
// so, and a window that closes after opening its page stays open.
void UpdateWindowTest::noWebBrowserSaysSo_data() {
  QTest::addColumn<QString>("button");
  QTest::newRow("About: the maker's site") << QStringLiteral("about site");
  QTest::newRow("Download Update") << QStringLiteral("download");
  QTest::newRow("Visit Product Website") << QStringLiteral("website");
}

void UpdateWindowTest::noWebBrowserSaysSo() {
  QFETCH(QString, button);
  // Without the handler, opening an https address takes the platform's own route, which the
  // settings below leave with nothing to start.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  // Declared before the PATH override, so PATH is put back before this folder is removed. The test
  // server was started earlier and does not need PATH any more.
  QTemporaryDir empty;
  const km::test::ScopedEnv path("PATH", QFile::encodeName(empty.path()));
  const km::test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray());
  const km::test::ScopedEnv browser("BROWSER", QByteArray());
  const km::test::ScopedEnv defaultBrowser("DEFAULT_BROWSER", QByteArray());
  QWidget* window = nullptr;
  QPushButton* pressed = nullptr;
  if (button == QLatin1String("about site")) {
    km::dlgabout& about = km::dlgaboutInstance(nullptr);
    about.show();
    window = &about;
    pressed = about.PushButton2();
  } else {
    wndwUpdateMe& w = check(url(QStringLiteral("files/falling")));
    window = &w;
    pressed = button == QLatin1String("download") ? w.btnDownloadUpdate() : w.btnGotoProductWebsite();
  }
  QVERIFY(pressed->isEnabled());
  QPointer<QWidget> kept(window);
  // Qt warns when it cannot open an address. ignoreMessage() also fails the test if no such
  // warning comes, so this checks that opening was really attempted.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
  pressed->click();
  // Put back before any check, because a failing check leaves the function and later rows would
  // then run without the catcher.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "open");
  QVERIFY(kept && kept->isVisible());
  // The box is looked up among the window's own children, which ties the message to the window
  // whose button was pressed.
  auto* box = window->findChild<QMessageBox*>(QStringLiteral("noWebBrowserMessage"));
  QVERIFY(box);
  // click() has already returned while the box is still up, so the box is shown without holding up
  // the caller.
  QVERIFY(box->isVisible());
  QCOMPARE(box->text(), QStringLiteral("Sorry, no web browser could be started to show the page."));
  QCOMPARE(box->windowTitle(), window->windowTitle());
  QVERIFY(catcher_.opened.isEmpty());
  box->close();
  window->close();
}

int main(int argc, char** argv) { return km::test::windowTestMain<UpdateWindowTest>(argc, argv); }

#include "UpdateWindowTest.moc"
