// The naming window on the real main window: opened by "Sample CD", laid out
// as designed, keeping the names list and the bold "Sample CD" in step with
// its text, and the words reaching the region boxes and the files that
// "Write regions" writes.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include "common/WindowTestMain.h"
#include "app/App.h"
#include "gui_lifecycle/LifecycleFixtures.h"
#include "mainwindow/MainWindow.h"
#include "naming/gui/NamesTextArea.h"
#include "naming/gui/dlgSampleCD.h"
#include "session/FileTypes.h"

using km::dlgSampleCD;
using km::MainWindow;

namespace {

MainWindow& mainWindow() { return km::MainWindowInstance(); }

// Presses "Sample CD" and waits until the naming window is the active window.
dlgSampleCD& openNaming() {
  mainWindow().PushButton8->click();
  dlgSampleCD& w = km::dlgSampleCDInstance();
  // The main window may take the activation back once more after a naming
  // window closed; wait until the new one holds it.
  for (int round = 0; round < 5; ++round) {
    if (!QTest::qWaitForWindowActive(&w)) break;
    QTest::qWait(20);
    if (QApplication::activeWindow() == &w) return w;
    w.activateWindow();
  }
  qWarning("the naming window did not become active");
  return w;
}

void closeNaming() {
  if (km::dlgSampleCDIsOpen()) km::dlgSampleCDInstance().PushButton1->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Replaces the text area's text by typing `text` into it.
void typeInto(dlgSampleCD& w, const QString& text) {
  w.EditField1->selectAll();
  QTest::keyClick(w.EditField1, Qt::Key_Delete);
  QTest::keyClicks(w.EditField1, text);
}

bool bold(const QWidget* w) { return w->font().bold(); }

// Answers the next modal file dialog with `file`. A file that is to be saved
// is removed first, so that no question about replacing it comes up.
void answerFileDialog(const QString& file, bool save = false) {
  if (save) QFile::remove(file);
  QTimer::singleShot(0, [file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Closes the next message box that comes up and keeps its text.
void answerMessageBox(QString* text) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      *text = box->text();
      box->accept();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class NamingWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanup();
  void layoutAsDesigned();
  void withoutSessionTheFlagStays();
  void keysAndTabOrder();
  void threeWordsNameTheRegionsAndTheirFiles();
  void twoWordsGiveNumbersOnly();
  void unsafeWordsStayInTheSessionFolder();
  void clearAndConversions();
  void namesFileThroughTheDialogs();
  void namesDialogsStartInTheSessionFolder();
  void aFileThatCannotBeReadIsReported();
  void editsKeepTheLineEndsAroundThem();
  void reopeningShowsTheNamesList();
  void openKeepsTheTopOnTheScreen();

 private:
  // Loads the three-tone session and waits for its regions.
  void loadSession();
  // Writes the regions and returns the names of the region files written.
  QStringList writeRegions();

  km::test::ScopedConfigHome config_;
  QTemporaryDir dir_;
  QString wav_;
};

void NamingWindowTest::initTestCase() {
  QVERIFY(dir_.isValid());
  wav_ = km::test::soxSession(dir_.path(), QStringLiteral("session.wav"), km::test::threeTones());
  QVERIFY2(!wav_.isEmpty(), "sox could not make the session");
  mainWindow().show();
  QVERIFY(QTest::qWaitForWindowExposed(&mainWindow()));
}

void NamingWindowTest::cleanup() { closeNaming(); }

void NamingWindowTest::loadSession() {
  MainWindow& w = mainWindow();
  if (w.session.longfilename == wav_.toStdString()) return;
  w.Event_DropObject(km::FileRef(wav_.toStdString()));
  QCOMPARE(w.regions.count(), km::test::kThreeTonesRegions);
}

QStringList NamingWindowTest::writeRegions() {
  QDir dir(dir_.path());
  for (const QString& f : dir.entryList({QStringLiteral("session_*")}, QDir::Files)) dir.remove(f);
  mainWindow().PushButton3->click();
  return dir.entryList({QStringLiteral("session_*")}, QDir::Files, QDir::Name);
}

void NamingWindowTest::layoutAsDesigned() {
  dlgSampleCD& w = openNaming();
  QCOMPARE(w.windowTitle(), QStringLiteral("Sample CD Mode / Comments"));
  QCOMPARE(w.size(), QSize(514, 391));
  QCOMPARE(w.minimumSize(), QSize(514, 391));
  QCOMPARE(w.maximumSize(), QSize(32000, 32000));
  QVERIFY(w.windowFlags() & Qt::Tool);  // floating: kept in front of the main window
  QCOMPARE(w.parentWidget(), static_cast<QWidget*>(&mainWindow()));

  struct Place {
    QWidget* control;
    QRect design;
    QRect wider;  // 100 wider and 50 taller
  };
  const Place places[] = {
      {w.StaticText1, {20, 14, 474, 113}, {20, 14, 574, 113}},
      {w.EditField1, {20, 123, 475, 141}, {20, 123, 575, 191}},
      {w.EditField2, {162, 362, 80, 22}, {162, 412, 80, 22}},
      {w.StaticText2, {18, 362, 141, 22}, {18, 412, 141, 22}},
      {w.PushButton1, {407, 362, 85, 22}, {507, 412, 85, 22}},
      {w.StaticText3, {20, 314, 474, 36}, {20, 364, 574, 36}},
      {w.PushButton2, {182, 264, 150, 22}, {182, 314, 150, 22}},
      {w.PushButton3, {19, 264, 150, 22}, {19, 314, 150, 22}},
      {w.PushButton4, {344, 264, 150, 22}, {344, 314, 150, 22}},
      {w.PushButton5, {19, 287, 150, 22}, {19, 337, 150, 22}},
      {w.PushButton6, {181, 287, 150, 22}, {181, 337, 150, 22}},
  };
  for (const Place& p : places) QCOMPARE(p.control->geometry(), p.design);
  w.resize(614, 441);
  for (const Place& p : places) QCOMPARE(p.control->geometry(), p.wider);

  const QPushButton* buttons[] = {w.PushButton2, w.PushButton3, w.PushButton4, w.PushButton5, w.PushButton6};
  const char* captions[] = {"Clear", "Load Textfile", "Save Textfile", "Convert Name to Nr", "Convert Nr to Name"};
  for (int i = 0; i < 5; ++i) {
    QCOMPARE(buttons[i]->text(), QLatin1String(captions[i]));
    QCOMPARE(buttons[i]->font().pixelSize(), 12);
  }
  QCOMPARE(w.StaticText2->text(), QStringLiteral("Number of regions:"));
  QVERIFY(w.StaticText1->text().contains(QStringLiteral("match the number of files.\n\nExample: c0 d0 e0")));
  QVERIFY(w.PushButton1->isDefault());
  QVERIFY(w.EditField2->isReadOnly());
  QVERIFY(w.PushButton5->toolTip().contains(QStringLiteral("Convert Name to Number<br><br>If used as a root key")));
  QVERIFY(w.PushButton1->toolTip().isEmpty());
}

void NamingWindowTest::withoutSessionTheFlagStays() {
  MainWindow& main = mainWindow();
  QVERIFY(main.session.longfilename.empty());
  dlgSampleCD& w = openNaming();
  QCOMPARE(w.EditField2->text(), QStringLiteral("0"));
  typeInto(w, QStringLiteral("c3 d3 e3"));
  // The names list and the count follow the text ...
  QCOMPARE(main.SampleCDNames, std::string("c3 d3 e3"));
  QCOMPARE(main.Regionwithnames, 3);
  QCOMPARE(w.EditField2->text(), QStringLiteral("3"));
  // ... but without a session the mode stays as it was.
  QVERIFY(!bold(main.PushButton8));
  QVERIFY(!main.namesInUse());
  QCOMPARE(w.PushButton1->text(), QStringLiteral("OK!"));
  QVERIFY(!bold(w.PushButton1));
  QVERIFY(w.StaticText3->isVisible());
}

void NamingWindowTest::keysAndTabOrder() {
  dlgSampleCD& w = openNaming();
  typeInto(w, QStringLiteral("c3"));
  QTest::keyClick(w.EditField1, Qt::Key_Return);
  QTest::keyClick(w.EditField1, Qt::Key_Enter);
  QTest::keyClick(w.EditField1, Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3"));
  QVERIFY(km::dlgSampleCDIsOpen());  // Return in the text area closes nothing either
  // Tab moves on instead of typing a tab, along the order of creation.
  const QWidget* order[] = {w.EditField2, w.PushButton1, w.PushButton2, w.PushButton3,
                            w.PushButton4, w.PushButton5, w.PushButton6, w.EditField1};
  w.EditField1->setFocus();
  for (const QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3"));
  // "Sample CD" again reaches the same window.
  mainWindow().PushButton8->click();
  QCOMPARE(&km::dlgSampleCDInstance(), &w);
}

void NamingWindowTest::threeWordsNameTheRegionsAndTheirFiles() {
  loadSession();
  MainWindow& main = mainWindow();
  const QImage withoutWords = main.zoom.drawingpicture.copy();
  dlgSampleCD& w = openNaming();
  typeInto(w, QStringLiteral("c3 c#3 d3"));
  QCOMPARE(main.SampleCDNames, std::string("c3 c#3 d3"));
  QVERIFY(bold(main.PushButton8));
  QVERIFY(main.namesInUse());
  QCOMPARE(w.PushButton1->text(), QStringLiteral("OK!"));
  QVERIFY(bold(w.PushButton1));
  QVERIFY(w.StaticText3->isHidden());
  QCOMPARE(w.EditField2->text(), QStringLiteral("3"));
  // Closing redraws the overview, now with a word above each region number.
  w.PushButton1->click();
  QVERIFY(!km::dlgSampleCDIsOpen());
  QVERIFY(main.zoom.drawingpicture != withoutWords);
  QCOMPARE(km::test::regionBoxesDrawn(main.zoom.drawingpicture), 3);
  QCOMPARE(writeRegions(), (QStringList{QStringLiteral("session_001_c3.wav"), QStringLiteral("session_002_c#3.wav"),
                                        QStringLiteral("session_003_d3.wav")}));
}

void NamingWindowTest::twoWordsGiveNumbersOnly() {
  loadSession();
  MainWindow& main = mainWindow();
  dlgSampleCD& w = openNaming();
  typeInto(w, QStringLiteral("c3 d3"));
  QVERIFY(!bold(main.PushButton8));
  QVERIFY(!main.namesInUse());
  QCOMPARE(w.PushButton1->text(), QStringLiteral("back..."));
  QVERIFY(!bold(w.PushButton1));
  QVERIFY(w.StaticText3->isVisible());
  QCOMPARE(w.EditField2->text(), QStringLiteral("2"));
  w.PushButton1->click();  // "back..." closes the window as "OK!" does
  QVERIFY(!km::dlgSampleCDIsOpen());
  QVERIFY(!main.namesInUse());
  QCOMPARE(writeRegions(), (QStringList{QStringLiteral("session_001.wav"), QStringLiteral("session_002.wav"),
                                        QStringLiteral("session_003.wav")}));
}

void NamingWindowTest::unsafeWordsStayInTheSessionFolder() {
  loadSession();
  dlgSampleCD& w = openNaming();
  typeInto(w, QStringLiteral("../up .hidden a\\b"));
  QVERIFY(mainWindow().namesInUse());
  w.PushButton1->click();
  QCOMPARE(writeRegions(), (QStringList{QStringLiteral("session_001__._up.wav"),
                                        QStringLiteral("session_002__hidden.wav"),
                                        QStringLiteral("session_003_a_b.wav")}));
  // Nothing was made beside them: no sub-folder, no file elsewhere.
  QVERIFY(QDir(dir_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

void NamingWindowTest::clearAndConversions() {
  loadSession();
  MainWindow& main = mainWindow();
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("c3 C#3 db3"));
  w.PushButton5->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("60 61 61"));
  QCOMPARE(main.SampleCDNames, std::string("60 61 61"));
  w.PushButton6->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3 c#3 c#3"));
  // All or nothing: a list that does not convert stays as it was.
  w.EditField1->setText(QStringLiteral("c3 61 d3"));
  w.PushButton5->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3 61 d3"));
  w.PushButton6->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3 61 d3"));
  // Numbers above 127 become empty words, and the count follows.
  w.EditField1->setText(QStringLiteral("60 128 62 200"));
  w.PushButton6->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3  d3"));
  QCOMPARE(w.EditField2->text(), QStringLiteral("3"));
  QVERIFY(main.namesInUse());
  w.PushButton2->click();  // "Clear"
  QCOMPARE(w.EditField1->text(), QString());
  QCOMPARE(main.SampleCDNames, std::string());
  QCOMPARE(w.EditField2->text(), QStringLiteral("0"));
  QCOMPARE(w.PushButton1->text(), QStringLiteral("back..."));
  QVERIFY(!main.namesInUse());
}

// Both Names.txt dialogs open in the session's folder and name their filter
// in words; the names area shows no selection while it has no focus.
void NamingWindowTest::namesDialogsStartInTheSessionFolder() {
  loadSession();
  dlgSampleCD& w = openNaming();
  for (QPushButton* button : {w.PushButton3, w.PushButton4}) {
    QStringList filters;
    QString folder;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      filters = dialog->nameFilters();
      folder = dialog->directory().absolutePath();
      dialog->reject();
    });
    button->click();
    QCOMPARE(filters, QStringList{QStringLiteral("Text files (*.txt)")});
    QCOMPARE(folder, QFileInfo(wav_).absolutePath());
  }
  const QPalette palette = w.EditField1->palette();
  QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Inactive, QPalette::Base));
}

void NamingWindowTest::namesFileThroughTheDialogs() {
  dlgSampleCD& w = openNaming();
  // Saved as typed: outer blanks, e acute, euro, a no-break space, no line end.
  const QString typed = QStringLiteral(" caf\u00E9 \u20AC1 c3\u00A0d3 ");
  w.EditField1->setText(typed);
  // The window becomes active again (as when a dialog closes): the text that
  // already gives the names list stays as typed.
  w.Event_Activate();
  QCOMPARE(w.EditField1->text(), typed);
  const QString saved = QDir(dir_.path()).filePath(QStringLiteral("Names.txt"));
  answerFileDialog(saved, true);
  w.PushButton4->click();
  QCOMPARE(fileBytes(saved), QByteArray(" caf\xE9 \x80" "1 c3\xA0" "d3 "));

  // A file with CR LF line ends, the undefined bytes and a UTF-8 letter loads
  // as it is and saves back to the same bytes.
  const QByteArray odd("c3\r\nd3 \x81\x8D\x8F\x90\x9D \xC3\xA9\ne3");
  const QString loaded = QDir(dir_.path()).filePath(QStringLiteral("odd.txt"));
  {
    QFile f(loaded);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(odd);
  }
  answerFileDialog(loaded);
  w.PushButton3->click();
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3\r\nd3 \u0081\u008D\u008F\u0090\u009D \u00C3\u00A9\ne3"));
  QCOMPARE(mainWindow().Regionwithnames, 3);  // line ends separate no words
  // An edit in the middle keeps the line ends around it.
  QTextCursor cursor = w.EditField1->textCursor();
  cursor.setPosition(5);  // after "c3", the line end, "d3"
  w.EditField1->setTextCursor(cursor);
  QTest::keyClicks(w.EditField1, QStringLiteral("x"));
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3\r\nd3x \u0081\u008D\u008F\u0090\u009D \u00C3\u00A9\ne3"));
  QTest::keyClick(w.EditField1, Qt::Key_Backspace);
  w.Event_Activate();
  answerFileDialog(saved, true);
  w.PushButton4->click();
  QCOMPARE(fileBytes(saved), odd);

  // An empty text saves as an empty file, which loads as an empty text.
  w.PushButton2->click();
  answerFileDialog(saved, true);
  w.PushButton4->click();
  QCOMPARE(QFileInfo(saved).size(), 0);
  w.EditField1->setText(QStringLiteral("something"));
  answerFileDialog(saved);
  w.PushButton3->click();
  QCOMPARE(w.EditField1->text(), QString());
}

void NamingWindowTest::aFileThatCannotBeReadIsReported() {
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("kept words"));
  const QString pipe = QDir(dir_.path()).filePath(QStringLiteral("pipe.txt"));
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  QString message;
  answerMessageBox(&message);
  answerFileDialog(pipe);
  w.PushButton3->click();
  QVERIFY2(message.startsWith(QStringLiteral("Sorry, could not read pipe.txt")), qPrintable(message));
  QCOMPARE(mainWindow().StaticText1->text(), message);
  QCOMPARE(w.EditField1->text(), QStringLiteral("kept words"));
  QFile::remove(pipe);
}

void NamingWindowTest::editsKeepTheLineEndsAroundThem() {
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("a\r\nb\rc\nd\u00A0e"));
  auto typeAt = [&](int position, auto&& type) {
    QTextCursor cursor = w.EditField1->textCursor();
    cursor.setPosition(position);
    w.EditField1->setTextCursor(cursor);
    type();
  };
  // Each line end is one place in the editor, whatever its bytes.
  typeAt(3, [&] { QTest::keyClicks(w.EditField1, QStringLiteral("B")); });
  QCOMPARE(w.EditField1->text(), QStringLiteral("a\r\nbB\rc\nd\u00A0e"));
  typeAt(2, [&] { QTest::keyClick(w.EditField1, Qt::Key_Backspace); });  // removes the whole CR LF
  QCOMPARE(w.EditField1->text(), QStringLiteral("abB\rc\nd\u00A0e"));
  typeAt(9, [&] { QTest::keyClick(w.EditField1, Qt::Key_Backspace); });  // the last letter
  QCOMPARE(w.EditField1->text(), QStringLiteral("abB\rc\nd\u00A0"));
  w.EditField1->undo();
  QCOMPARE(w.EditField1->text(), QStringLiteral("abB\rc\nd\u00A0e"));
  QCOMPARE(mainWindow().SampleCDNames, std::string("abB\rc\nd\u00A0e"));
}

void NamingWindowTest::reopeningShowsTheNamesList() {
  loadSession();
  dlgSampleCD& first = openNaming();
  typeInto(first, QStringLiteral("  c3 d3 e3 "));
  QCOMPARE(first.EditField1->text(), QStringLiteral("  c3 d3 e3 "));  // shown as typed
  QCOMPARE(mainWindow().SampleCDNames, std::string("c3 d3 e3"));      // stored trimmed
  closeNaming();
  dlgSampleCD& again = openNaming();
  QCOMPARE(again.EditField1->text(), QStringLiteral("c3 d3 e3"));
  QCOMPARE(again.EditField2->text(), QStringLiteral("3"));
  QCOMPARE(again.PushButton1->text(), QStringLiteral("OK!"));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(again.EditField1));
  QVERIFY(mainWindow().namesInUse());
}

void NamingWindowTest::openKeepsTheTopOnTheScreen() {
  dlgSampleCD& w = openNaming();
  const int usableTop = QGuiApplication::screens().constFirst()->availableGeometry().top();
  w.move(40, usableTop - 100);
  w.Event_Open();
  QCOMPARE(w.frameGeometry().top(), usableTop);
  QCOMPARE(w.frameGeometry().left(), 40);
  w.move(40, usableTop + 30);
  w.Event_Open();
  QCOMPARE(w.frameGeometry().top(), usableTop + 30);
}

int main(int argc, char** argv) {
  return km::test::windowTestMain<NamingWindowTest>(argc, argv);
}

#include "NamingWindowTest.moc"
