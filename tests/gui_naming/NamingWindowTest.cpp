// The naming window on the real main window: opened by "Sample CD", laid out
// as designed, keeping the names list and the bold "Sample CD" in step with
// its text, and the words reaching the region boxes and the files that
// "Write regions" writes.

#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/OpenWindow.h"
#include "common/WindowTestMain.h"
#include "app/App.h"
#include "gui_lifecycle/LifecycleFixtures.h"
#include "mainwindow/MainWindow.h"
#include "naming/NamesList.h"
#include "naming/Windows1252.h"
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
  dlgSampleCD& w = km::dlgSampleCDInstance(mainWindow());
  // The main window may take the activation back once more after a naming
  // window closed; asked again until the new one holds it.
  if (!km::test::activateAndKeep(&w)) qWarning("the naming window did not become active");
  return w;
}

void closeNaming() {
  if (km::dlgSampleCDIsOpen()) km::dlgSampleCDInstance(mainWindow()).PushButton1->click();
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
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

// Answers every message box that comes up until the naming window's own
// message has been shown: a question (the save dialog's "replace?") with Yes,
// any other box with OK. Keeps the texts, in order.
void answerMessageBoxes(QStringList* texts) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || (!texts->isEmpty() && texts->constLast() == box->text())) return;
    *texts << box->text();
    const bool last = box->objectName() == QLatin1String("namesFileMessage");
    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
    else box->accept();
    if (last) {
      timer->stop();  // deleted only once the event loop gets back to where it was made
      timer->deleteLater();
    }
  });
  timer->start(10);
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The text area's lines as the window shows them: its text split at every
// paragraph break and line separator (for texts too short to be shown in
// pieces).
QStringList linesShown(const dlgSampleCD& w) {
  QTextCursor all(w.EditField1->document());
  all.select(QTextCursor::Document);
  QString shown = all.selectedText();
  shown.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
  return shown.split(QChar::ParagraphSeparator);
}

// The lines of a names file as any reader takes them: CR LF, CR and LF each
// end a line.
QStringList linesOfFile(const QByteArray& bytes) {
  return QString::fromStdString(km::decodeWindows1252(bytes.toStdString()))
      .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

// Places the text area's cursor at `position`, selecting from `anchor`.
void select(dlgSampleCD& w, int anchor, int position) {
  QTextCursor cursor = w.EditField1->textCursor();
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  w.EditField1->setTextCursor(cursor);
}

// Puts `mime` on the clipboard and pastes it with the paste key.
void pasteKey(dlgSampleCD& w, QMimeData* mime) {
  QGuiApplication::clipboard()->setMimeData(mime);
  QTest::keySequence(w.EditField1, QKeySequence::Paste);
}

QMimeData* plainText(const QString& text) {
  auto* mime = new QMimeData;
  mime->setText(text);
  return mime;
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
  void aNamesFileOverTheLimitIsRefused();
  void theSessionFileIsNeverSavedOver();
  void aSaveTakesAnEarlierRefusedSaveAway_data();
  void aSaveTakesAnEarlierRefusedSaveAway();
  void aLongFileNameIsShortenedInTheMessage();
  void editsKeepTheLineEndsAroundThem();
  void aLongLineEditsAsItStands();
  void manyEditsKeepTheTextInStepWithTheEditor_data();
  void manyEditsKeepTheTextInStepWithTheEditor();
  void undoneEditsAndPastesBackKeepTheBytes_data();
  void undoneEditsAndPastesBackKeepTheBytes();
  void namesFilesOfEveryShapeAtTheLimit_data();
  void namesFilesOfEveryShapeAtTheLimit();
  void aCrBroughtBeforeAnLfShowsAsTheOneLineEndTheyMake_data();
  void aCrBroughtBeforeAnLfShowsAsTheOneLineEndTheyMake();
  void aCharacterTheFileCannotHoldComesInAsItsQuestionMark_data();
  void aCharacterTheFileCannotHoldComesInAsItsQuestionMark();
  void pastedTextKeepsItsLineEnds_data();
  void pastedTextKeepsItsLineEnds();
  void aCopyOffersTheTextAsHeld_data();
  void aCopyOffersTheTextAsHeld();
  void theTextAreaClipboardFormatIsReadWholeAndLittleEndian_data();
  void theTextAreaClipboardFormatIsReadWholeAndLittleEndian();
  void reopeningShowsTheNamesList();
  void openKeepsTheTopOnTheScreen();

 private:
  // Loads the three-tone session and waits for its regions.
  void loadSession();
  // Writes the regions and returns the names of the region files written.
  QStringList writeRegions();
  // Gives `bytes` to "Load Textfile" of `w`.
  void loadNamesFile(dlgSampleCD& w, const QByteArray& bytes);
  // The bytes that "Save Textfile" of `w` writes.
  QByteArray savedNamesFile(dlgSampleCD& w);
  // Saves the text of `w`, which must give `expected`, and checks that the
  // file holds the lines that the window showed, and that loading it shows
  // them again with the same word count.
  void savesWhatItShows(dlgSampleCD& w, const QByteArray& expected);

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

void NamingWindowTest::loadNamesFile(dlgSampleCD& w, const QByteArray& bytes) {
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("load.txt"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  file.close();
  answerFileDialog(path);
  w.PushButton3->click();
}

QByteArray NamingWindowTest::savedNamesFile(dlgSampleCD& w) {
  const QString path = QDir(dir_.path()).filePath(QStringLiteral("Names.txt"));
  answerFileDialog(path, true);
  w.PushButton4->click();
  return fileBytes(path);
}

void NamingWindowTest::savesWhatItShows(dlgSampleCD& w, const QByteArray& expected) {
  const QStringList shown = linesShown(w);
  const QString words = w.EditField2->text();
  const QByteArray saved = savedNamesFile(w);
  QCOMPARE(saved, expected);
  QCOMPARE(linesOfFile(saved), shown);
  loadNamesFile(w, saved);
  QCOMPARE(linesShown(w), shown);
  QCOMPARE(w.EditField2->text(), words);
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
  QVERIFY(w.PushButton5->toolTip().contains(QStringLiteral("Convert Name to Number\n\nIf used as a root key")));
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
  const QWidget* order[] = {w.EditField2,  w.PushButton1, w.PushButton2, w.PushButton3,
                            w.PushButton4, w.PushButton5, w.PushButton6, w.EditField1};
  w.EditField1->setFocus();
  for (const QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  QCOMPARE(w.EditField1->text(), QStringLiteral("c3"));
  // "Sample CD" again reaches the same window.
  mainWindow().PushButton8->click();
  QCOMPARE(&km::dlgSampleCDInstance(mainWindow()), &w);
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
  QCOMPARE(writeRegions(),
           (QStringList{QStringLiteral("session_001__._up.wav"), QStringLiteral("session_002__hidden.wav"),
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
  QCOMPARE(fileBytes(saved), QByteArray(" caf\xE9 \x80"
                                        "1 c3\xA0"
                                        "d3 "));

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

void NamingWindowTest::aNamesFileOverTheLimitIsRefused() {
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("kept words"));
  // One line of words: exactly the limit loads, one byte more does not.
  QByteArray words;
  while (words.size() < (1 << 20)) words += "c#3 ";
  words.truncate(1 << 20);
  const QString atLimit = QDir(dir_.path()).filePath(QStringLiteral("limit.txt"));
  const QString big = QDir(dir_.path()).filePath(QStringLiteral("big.txt"));
  for (const auto& [path, bytes] : {std::pair{atLimit, words}, std::pair{big, QByteArray(words + words)}}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
  }

  QString message;
  answerMessageBox(&message);
  answerFileDialog(big);
  w.PushButton3->click();
  QCOMPARE(message,
           QStringLiteral("Sorry, big.txt is larger than 1 MiB, the limit for a names file. It was not loaded."));
  QCOMPARE(mainWindow().StaticText1->text(), message);
  QCOMPARE(w.EditField1->text(), QStringLiteral("kept words"));
  QCOMPARE(mainWindow().SampleCDNames, std::string("kept words"));

  answerFileDialog(atLimit);
  w.PushButton3->click();
  QCOMPARE(w.EditField1->text(), QString::fromLatin1(words));
  QCOMPARE(w.EditField2->text(), QString::number((1 << 20) / 4));
  QFile::remove(atLimit);
  QFile::remove(big);
}

void NamingWindowTest::theSessionFileIsNeverSavedOver() {
  loadSession();
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("c3 d3 e3"));
  const QByteArray session = fileBytes(wav_);
  const QString link = QDir(dir_.path()).filePath(QStringLiteral("link.txt"));
  const QString hard = QDir(dir_.path()).filePath(QStringLiteral("hard.txt"));
  QVERIFY(QFile::link(wav_, link));
  QCOMPARE(::link(QFile::encodeName(wav_).constData(), QFile::encodeName(hard).constData()), 0);
  for (const QString& target : {wav_, link, hard}) {
    QStringList messages;
    answerMessageBoxes(&messages);
    answerFileDialog(target);
    w.PushButton4->click();
    QVERIFY2(!messages.isEmpty(), qPrintable(target));
    const QString refusal = QStringLiteral("Sorry, ") + QFileInfo(target).fileName() +
                            QStringLiteral(" would replace the session file. It was not written.");
    QCOMPARE(messages.constLast(), refusal);
    QCOMPARE(fileBytes(wav_), session);
  }
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(fileBytes(hard), session);
  QFile::remove(link);
  QFile::remove(hard);

  // Renamed while open, it is still the session file under its new name.
  const QString moved = QDir(dir_.path()).filePath(QStringLiteral("moved.wav"));
  QVERIFY(QFile::rename(wav_, moved));
  QStringList messages;
  answerMessageBoxes(&messages);
  answerFileDialog(moved);
  w.PushButton4->click();
  const QByteArray afterSave = fileBytes(moved);
  QVERIFY(QFile::rename(moved, wav_));
  QVERIFY(!messages.isEmpty());
  QCOMPARE(messages.constLast(),
           QStringLiteral("Sorry, moved.wav would replace the session file. It was not written."));
  QCOMPARE(afterSave, session);
}

void NamingWindowTest::aSaveTakesAnEarlierRefusedSaveAway_data() {
  QTest::addColumn<QString>("between");  // what the status line shows after the refusal, before the save
  QTest::newRow("the refusal") << QString();
  QTest::newRow("a cancelled build") << QStringLiteral("Cancelled: overview incomplete, regions found so far.");
  QTest::newRow("a load that failed") << QStringLiteral("<load of a FIFO>");
}

// A save onto the session file is refused and says so; a save that works
// afterwards takes that refusal from the status line, and leaves any text
// that came after it, which is not the save's to take.
void NamingWindowTest::aSaveTakesAnEarlierRefusedSaveAway() {
  QFETCH(QString, between);
  loadSession();
  dlgSampleCD& w = openNaming();
  w.EditField1->setText(QStringLiteral("c3 d3 e3"));
  QStringList messages;
  answerMessageBoxes(&messages);
  answerFileDialog(wav_);
  w.PushButton4->click();
  QCOMPARE(mainWindow().StaticText1->text(),
           QStringLiteral("Sorry, session.wav would replace the session file. It was not written."));

  QString stays;
  if (between == QLatin1String("<load of a FIFO>")) {
    const QString pipe = QDir(dir_.path()).filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString message;
    answerMessageBox(&message);
    answerFileDialog(pipe);
    w.PushButton3->click();
    QFile::remove(pipe);
    stays = mainWindow().StaticText1->text();
    QVERIFY2(stays.startsWith(QStringLiteral("Sorry, could not read pipe.txt")), qPrintable(stays));
  } else if (!between.isEmpty()) {
    mainWindow().StatusText(between.toStdString());
    stays = between;
  }
  QCOMPARE(savedNamesFile(w), QByteArray("c3 d3 e3"));
  QCOMPARE(mainWindow().StaticText1->text(), stays);
}

void NamingWindowTest::aLongFileNameIsShortenedInTheMessage() {
  loadSession();
  dlgSampleCD& w = openNaming();
  // The first region's file name is too long for the file system.
  const QString word(5000, QLatin1Char('a'));
  typeInto(w, word + QStringLiteral(" d3 e3"));
  w.PushButton1->click();
  QVERIFY(writeRegions().isEmpty());
  auto* box = mainWindow().findChild<QMessageBox*>(QStringLiteral("exportFailureMessage"));
  QVERIFY(box);
  const QString text = box->text();
  // The shortened name, then how far "Write regions" got.
  const QString tail =
      QStringLiteral(". 0 of ") + QString::number(mainWindow().regions.count()) + QStringLiteral(" regions written.");
  QVERIFY2(text.endsWith(tail), qPrintable(text));
  const QString failure = text.chopped(tail.size());
  QVERIFY2(failure.startsWith(QStringLiteral("Sorry, could not write session_001_aaaa")), qPrintable(text));
  QVERIFY2(failure.contains(QStringLiteral("aaaa\u2026aaaa")) && failure.endsWith(QStringLiteral("aaaa.wav")),
           qPrintable(text));
  QVERIFY(failure.size() < 100);
  QVERIFY(box->sizeHint().width() <= box->screen()->availableGeometry().width());
  box->close();
  openNaming().PushButton2->click();  // "Clear": no long word for the cases after this one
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

void NamingWindowTest::aLongLineEditsAsItStands() {
  dlgSampleCD& w = openNaming();
  km::NamesTextArea* area = w.EditField1;
  // 3000 words on one line, then a CR LF and one more word.
  QString line;
  for (int i = 0; i < 3000; ++i) line += QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
  line.chop(1);
  const QString text = line + QStringLiteral("\r\ntail");
  area->setText(text);
  QCOMPARE(area->text(), text);
  QCOMPARE(w.EditField2->text(), QStringLiteral("3000"));  // a line end separates no words
  // The editor shows the long line in pieces, each break one of its blanks.
  QVERIFY(area->document()->blockCount() > 4);
  const int split = area->document()->firstBlock().length() - 1;  // a blank, shown as a break
  QCOMPARE(text[split], QLatin1Char(' '));
  auto placeCursor = [&](int position, int anchor = -1) {
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
  };

  // Typed before and after the break, the letters land beside the blank.
  placeCursor(split);
  QTest::keyClicks(area, QStringLiteral("x"));
  placeCursor(split + 2);
  QTest::keyClicks(area, QStringLiteral("y"));
  QCOMPARE(area->text(), text.left(split) + QStringLiteral("x y") + text.mid(split + 1));
  QCOMPARE(w.EditField2->text(), QStringLiteral("3000"));
  // Backspace after the break removes the blank: two words become one.
  placeCursor(split + 2);
  QTest::keyClick(area, Qt::Key_Backspace);
  QCOMPARE(area->text(), text.left(split) + QStringLiteral("xy") + text.mid(split + 1));
  QCOMPARE(w.EditField2->text(), QStringLiteral("2999"));
  area->undo();
  area->undo();
  area->undo();
  QCOMPARE(area->text(), text);

  // Copied across the break, the blank is copied.
  placeCursor(split + 4, split - 4);
  area->copy();
  QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(split - 4, 8));
  // Pasted: its line ends are kept as they come, its blanks are blanks,
  // however long; one step to undo.
  const QString pasted = QStringLiteral("p\r\nq ") + line;
  QGuiApplication::clipboard()->setText(pasted);
  placeCursor(0);
  area->paste();
  QCOMPARE(area->text(), pasted + text);
  QCOMPARE(mainWindow().Regionwithnames, 6000);
  area->undo();
  QCOMPARE(area->text(), text);
  // Deleting a stretch over several breaks and undoing it.
  placeCursor(3 * km::NamesTextArea::kLongParagraph, 3);
  QTest::keyClick(area, Qt::Key_Delete);
  QCOMPARE(area->text(), text.left(3) + text.mid(3 * km::NamesTextArea::kLongParagraph));
  area->undo();
  QCOMPARE(area->text(), text);
  QCOMPARE(mainWindow().SampleCDNames, text.toStdString());
}

void NamingWindowTest::manyEditsKeepTheTextInStepWithTheEditor_data() {
  // Edits, pastes of pieces of the text and undos chosen by a fixed seed;
  // the longest selection and paste fit the text's lines.
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("steps");
  QTest::addColumn<int>("longestSelection");
  QTest::addColumn<int>("longestPaste");
  QString longLines, shortLines;
  for (int i = 0; i < 2500; ++i)
    longLines += QStringLiteral("n%1").arg(i) + (i % 700 == 699   ? QStringLiteral("\r\n")
                                                 : i % 900 == 899 ? QStringLiteral("\n")
                                                                  : QStringLiteral(" "));
  // Words of their own lines between lone CRs and LFs: an edit of one or two
  // letters brings a CR before an LF.
  for (int i = 0; i < 2500; ++i)
    shortLines += QStringLiteral("n%1").arg(i) + (i % 2 == 0   ? QStringLiteral("\r")
                                                  : i % 3 == 1 ? QStringLiteral("\n")
                                                               : QStringLiteral(" "));
  QTest::newRow("long lines, CR LF and LF") << longLines << 400 << 9000 << 6000;
  QTest::newRow("short lines, lone CRs and LFs") << shortLines << 1500 << 4 << 8;
}

void NamingWindowTest::manyEditsKeepTheTextInStepWithTheEditor() {
  QFETCH(QString, text);
  QFETCH(int, steps);
  QFETCH(int, longestSelection);
  QFETCH(int, longestPaste);
  dlgSampleCD& w = openNaming();
  km::NamesTextArea* area = w.EditField1;
  area->setText(text);
  // What the editor shows, every break read as held: a paragraph break marked
  // as a blank (in its character format) is a blank, any other paragraph
  // break and every line separator a line end, as a load reads CR LF, CR and
  // LF.
  auto inStep = [&] {
    QString held = area->text();
    held.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor all(area->document());
    all.select(QTextCursor::Document);
    QString shown = all.selectedText();
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown[i] == QChar::LineSeparator) shown[i] = QLatin1Char('\n');
      if (shown[i] != QChar::ParagraphSeparator) continue;
      const QTextBlock next = area->document()->findBlock(static_cast<int>(i + 1));
      shown[i] = next.charFormat().boolProperty(QTextFormat::UserProperty + 1) ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    return held == shown && mainWindow().SampleCDNames == km::trimWhite(area->text().toStdString());
  };
  QVERIFY(inStep());
  QRandomGenerator random(20261226);
  for (int step = 0; step < steps; ++step) {
    const int length = area->document()->characterCount() - 1;
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(random.bounded(length + 1));
    if (random.bounded(4) == 0)
      cursor.setPosition(std::min(length, cursor.position() + random.bounded(longestSelection)),
                         QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
    switch (random.bounded(7)) {
      case 0: QTest::keyClicks(area, QStringLiteral("x")); break;
      case 1: QTest::keyClicks(area, QStringLiteral(" ")); break;
      case 2: QTest::keyClick(area, Qt::Key_Backspace); break;
      case 3: QTest::keyClick(area, Qt::Key_Delete); break;
      case 4:
        QGuiApplication::clipboard()->setText(text.mid(random.bounded(text.size()), random.bounded(longestPaste)));
        area->paste();
        break;
      case 5: area->undo(); break;
      default: area->redo(); break;
    }
    QVERIFY2(inStep(), qPrintable(QStringLiteral("step %1").arg(step)));
  }
  // Undone to the start, the text is the text set again, every line end as
  // it was.
  while (area->document()->isUndoAvailable()) area->undo();
  QCOMPARE(area->text(), text);
}

void NamingWindowTest::undoneEditsAndPastesBackKeepTheBytes_data() {
  QTest::addColumn<QByteArray>("loaded");
  // The selection the keys start from, in the editor's places (one place per
  // line end, whatever its bytes).
  QTest::addColumn<int>("anchor");
  QTest::addColumn<int>("position");
  QTest::addColumn<QList<QKeySequence>>("keys");
  const QKeySequence backspace(Qt::Key_Backspace), del(Qt::Key_Delete), undo(QKeySequence::Undo),
      redo(QKeySequence::Redo), all(QKeySequence::SelectAll), cut(QKeySequence::Cut), paste(QKeySequence::Paste);
  const QByteArray abc("a\r\nb\r\nc");
  QByteArray words;
  for (int i = 0; i < 3000; ++i) words += QByteArray("w") + QByteArray::number(i) + ' ';
  const QByteArray longLine = words + "\r\ntail";
  const QByteArray longWord = QByteArray(10000, 'a') + "\r\nb";

  QTest::newRow("Backspace at a line's start, undone") << abc << 2 << 2 << QList{backspace, undo};
  QTest::newRow("Delete at a line's end, undone") << abc << 1 << 1 << QList{del, undo};
  QTest::newRow("undone, redone, undone again") << abc << 2 << 2 << QList{backspace, undo, redo, undo};
  QTest::newRow("empty lines of other line ends removed, undone")
      << QByteArray("a\r\n\n\rb") << 4 << 4 << QList{backspace, backspace, undo, undo};
  QTest::newRow("a selection over line ends deleted, undone")
      << QByteArray("a\rb\nc\r\nd") << 2 << 5 << QList{del, undo};
  QTest::newRow("from a line's start into the next, then all deleted, undone")
      << QByteArray("x\r\nbb\ncc") << 2 << 6 << QList{del, all, del, undo, undo};
  QTest::newRow("all cut and pasted back") << abc << 0 << 0 << QList{all, cut, paste};
  QTest::newRow("a line cut with its line end and pasted back") << abc << 2 << 4 << QList{cut, paste};
  QTest::newRow("a no-break space and a line end cut and pasted back") << QByteArray(
                                                                              "c3\xA0"
                                                                              "d3\r\ne3")
                                                                       << 2 << 7 << QList{cut, paste};
  QTest::newRow("a long line and its line end cut and pasted back") << longLine << 0 << 0 << QList{all, cut, paste};
  QTest::newRow("a long word cut and pasted back") << longWord << 0 << 0 << QList{all, cut, paste};
  // The editor shows the word broken after half a long paragraph; Backspace
  // there first removes only that break.
  const int shownBreak = static_cast<int>(km::NamesTextArea::kLongParagraph / 2 + 1);
  QTest::newRow("a long word, Backspace twice where it is shown broken, undone")
      << longWord << shownBreak << shownBreak << QList{backspace, backspace, undo, undo};
}

void NamingWindowTest::undoneEditsAndPastesBackKeepTheBytes() {
  QFETCH(QByteArray, loaded);
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(QList<QKeySequence>, keys);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, loaded);
  QTextCursor cursor = w.EditField1->textCursor();
  cursor.setPosition(anchor);
  cursor.setPosition(position, QTextCursor::KeepAnchor);
  w.EditField1->setTextCursor(cursor);
  for (const QKeySequence& key : keys) QTest::keySequence(w.EditField1, key);
  QCOMPARE(savedNamesFile(w), loaded);
}

void NamingWindowTest::namesFilesOfEveryShapeAtTheLimit_data() {
  // A names file of the largest size that loads, its word count, and what
  // "Save Textfile" writes after "Convert Name to Nr", then after "Convert Nr
  // to Name" (a list that does not convert stays as it is).
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("words");
  QTest::addColumn<QByteArray>("numbers");
  QTest::addColumn<QByteArray>("names");
  const int limit = 1 << 20;
  auto repeated = [limit](const QByteArray& piece) { return piece.repeated(limit / piece.size()); };
  const QByteArray noBlank(limit, 'a'), oneLine = repeated("c#3 "), oneALine = repeated("c3\r\n");
  QTest::newRow("no blank") << noBlank << 1 << noBlank << noBlank;
  QTest::newRow("one line") << oneLine << limit / 4 << QByteArray("61 ").repeated(limit / 4).chopped(1)
                            << oneLine.chopped(1);
  QTest::newRow("one name a line") << oneALine << 1 << oneALine << oneALine;
  QTest::newRow("only line ends") << repeated("\r\n") << 0 << QByteArray() << QByteArray();
}

void NamingWindowTest::namesFilesOfEveryShapeAtTheLimit() {
  QFETCH(QByteArray, file);
  QFETCH(int, words);
  QFETCH(QByteArray, numbers);
  QFETCH(QByteArray, names);
  QCOMPARE(file.size(), 1 << 20);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, file);
  QCOMPARE(w.EditField2->text(), QString::number(words));
  QCOMPARE(savedNamesFile(w), file);
  w.PushButton5->click();
  QCOMPARE(savedNamesFile(w), numbers);
  w.PushButton6->click();
  QCOMPARE(savedNamesFile(w), names);
}

void NamingWindowTest::aCrBroughtBeforeAnLfShowsAsTheOneLineEndTheyMake_data() {
  QTest::addColumn<QByteArray>("loaded");
  QTest::addColumn<int>("anchor");  // the selection the keys start from, in the editor's places
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("clipboard");  // plain text for the paste key, if any
  QTest::addColumn<QList<QKeySequence>>("keys");
  QTest::addColumn<QByteArray>("saved");
  const QKeySequence backspace(Qt::Key_Backspace), del(Qt::Key_Delete), undo(QKeySequence::Undo),
      redo(QKeySequence::Redo), cut(QKeySequence::Cut), paste(QKeySequence::Paste), left(Qt::Key_Left),
      right(Qt::Key_Right), wordBefore(QKeySequence::SelectPreviousWord), wordAfter(QKeySequence::SelectNextWord);
  const QByteArray three("c3\rd3\ne3");  // "d3" at places 3 and 4, between a CR and an LF

  QTest::newRow("the line between deleted") << three << 3 << 5 << QString() << QList{del} << QByteArray("c3\r\ne3");
  QTest::newRow("the line between cut") << three << 3 << 5 << QString() << QList{cut} << QByteArray("c3\r\ne3");
  QTest::newRow("the line between backspaced")
      << three << 5 << 5 << QString() << QList{backspace, backspace} << QByteArray("c3\r\ne3");
  QTest::newRow("deleted, undone") << three << 3 << 5 << QString() << QList{del, undo} << three;
  // Qt records a lone Backspace or Delete as a step that no later change
  // joins; undone, the last key comes back with the line end it made.
  QTest::newRow("backspaced, undone") << three << 5 << 5 << QString() << QList{backspace, backspace, undo}
                                      << QByteArray("c3\rd\ne3");
  QTest::newRow("backspaced, undone, redone")
      << three << 5 << 5 << QString() << QList{backspace, backspace, undo, redo} << QByteArray("c3\r\ne3");
  QTest::newRow("Delete twice, undone") << three << 3 << 3 << QString() << QList{del, del, undo}
                                        << QByteArray("c3\r3\ne3");
  QTest::newRow("deleted, undone, redone")
      << three << 3 << 5 << QString() << QList{del, undo, redo} << QByteArray("c3\r\ne3");
  QTest::newRow("an empty line pasted after a CR")
      << QByteArray("c3\rd3") << 3 << 3 << QStringLiteral("\n") << QList{paste} << QByteArray("c3\r\nd3");
  QTest::newRow("pasted, undone") << QByteArray("c3\rd3") << 3 << 3 << QStringLiteral("\n") << QList{paste, undo}
                                  << QByteArray("c3\rd3");
  QTest::newRow("the line between replaced by an empty line")
      << three << 3 << 5 << QStringLiteral("\n") << QList{paste} << QByteArray("c3\r\n\ne3");
  QTest::newRow("a line ending in a CR pasted before an LF")
      << QByteArray("c3\ne3") << 2 << 2 << QStringLiteral("x\r") << QList{paste} << QByteArray("c3x\r\ne3");

  // A word too long for one paragraph between a CR and an LF: shown as
  // "c3", the CR, 2048 letters, a break that stands for nothing, 2952
  // letters, the LF. Deleted in two pieces, the break between them is left.
  const QByteArray longWord = "c3\r" + QByteArray(5000, 'a') + "\nd3";
  const int shownBreak = 3 + static_cast<int>(km::NamesTextArea::kLongParagraph / 2);
  QTest::newRow("a long word between, deleted before its shown break, then after")
      << longWord << 3 << shownBreak << QString() << QList{del, right, wordAfter, del} << QByteArray("c3\r\nd3");
  QTest::newRow("a long word between, deleted after its shown break, then before")
      << longWord << shownBreak + 1 << shownBreak + 1 + 2952 << QString() << QList{del, left, wordBefore, del}
      << QByteArray("c3\r\nd3");
}

void NamingWindowTest::aCrBroughtBeforeAnLfShowsAsTheOneLineEndTheyMake() {
  QFETCH(QByteArray, loaded);
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(QString, clipboard);
  QFETCH(QList<QKeySequence>, keys);
  QFETCH(QByteArray, saved);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, loaded);
  select(w, anchor, position);
  if (!clipboard.isNull()) QGuiApplication::clipboard()->setText(clipboard);
  for (const QKeySequence& key : keys) QTest::keySequence(w.EditField1, key);
  savesWhatItShows(w, saved);
}

void NamingWindowTest::aCharacterTheFileCannotHoldComesInAsItsQuestionMark_data() {
  QTest::addColumn<QString>("how");  // "pasted", "typed" or "committed" by an input method
  QTest::addColumn<QString>("inserted");
  QTest::addColumn<QByteArray>("saved");  // after "inserted" came in between "c3" and " d3"
  const QString pasted = QStringLiteral("pasted"), typed = QStringLiteral("typed"),
                committed = QStringLiteral("committed");
  QTest::newRow("a line separator pasted") << pasted << QStringLiteral("\u2028") << QByteArray("c3? d3");
  QTest::newRow("a paragraph separator pasted") << pasted << QStringLiteral("\u2029") << QByteArray("c3? d3");
  // The editor takes these two for the marks of its own frames.
  QTest::newRow("U+FDD0 and U+FDD1 pasted") << pasted << QStringLiteral("\uFDD0\uFDD1") << QByteArray("c3?? d3");
  QTest::newRow("two CJK characters pasted") << pasted << QStringLiteral("\u65E5\u672C") << QByteArray("c3?? d3");
  QTest::newRow("a character beyond U+FFFF pasted") << pasted << QStringLiteral("\U0001F3B5") << QByteArray("c3? d3");
  QTest::newRow("a lone surrogate pasted") << pasted << QString(QChar(0xDC00)) << QByteArray("c3? d3");
  QTest::newRow("euro, ellipsis and the undefined 81 pasted")
      << pasted << QStringLiteral("\u20AC\u2026\u0081") << QByteArray("c3\x80\x85\x81 d3");
  QTest::newRow("o double acute typed") << typed << QStringLiteral("\u0151") << QByteArray("c3? d3");
  QTest::newRow("euro typed") << typed << QStringLiteral("\u20AC") << QByteArray("c3\x80 d3");
  QTest::newRow("omega and a line separator committed")
      << committed << QStringLiteral("\u03A9\u2028") << QByteArray("c3?? d3");
}

void NamingWindowTest::aCharacterTheFileCannotHoldComesInAsItsQuestionMark() {
  QFETCH(QString, how);
  QFETCH(QString, inserted);
  QFETCH(QByteArray, saved);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, "c3 d3");
  select(w, 2, 2);
  if (how == QLatin1String("pasted")) {
    pasteKey(w, plainText(inserted));
  } else if (how == QLatin1String("typed")) {
    // One key, as a keyboard with the letter on it sends it.
    const auto key = static_cast<Qt::Key>(inserted.at(0).toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, w.EditField1, key, inserted, Qt::NoModifier);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(inserted);
    QApplication::sendEvent(w.EditField1, &commit);
  }
  savesWhatItShows(w, saved);
}

void NamingWindowTest::pastedTextKeepsItsLineEnds_data() {
  QTest::addColumn<QByteArray>("loaded");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("pasted");  // from another program: plain text only
  QTest::addColumn<QByteArray>("saved");
  QTest::newRow("CR LF, CR and LF into an empty text")
      << QByteArray() << 0 << QStringLiteral("X1\r\nX2\rX3\nX4") << QByteArray("X1\r\nX2\rX3\nX4");
  QTest::newRow("into a line") << QByteArray("c3 d3") << 3 << QStringLiteral("X1\r\nX2\rX3 ")
                               << QByteArray("c3 X1\r\nX2\rX3 d3");
  QTest::newRow("empty lines of each line end")
      << QByteArray("c3") << 2 << QStringLiteral("\r\n\r\n\r\r\n\n") << QByteArray("c3\r\n\r\n\r\r\n\n");
  QTest::newRow("a no-break space") << QByteArray() << 0 << QStringLiteral("c3\u00A0d3")
                                    << QByteArray(
                                           "c3\xA0"
                                           "d3");
}

void NamingWindowTest::pastedTextKeepsItsLineEnds() {
  QFETCH(QByteArray, loaded);
  QFETCH(int, position);
  QFETCH(QString, pasted);
  QFETCH(QByteArray, saved);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, loaded);
  select(w, position, position);
  pasteKey(w, plainText(pasted));
  savesWhatItShows(w, saved);
}

void NamingWindowTest::aCopyOffersTheTextAsHeld_data() {
  QTest::addColumn<QByteArray>("loaded");
  QTest::addColumn<int>("anchor");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("copied");
  // Shown as a, CR LF, b, CR, c, LF, d, no-break space, e: nine places.
  const QByteArray mixed(
      "a\r\nb\rc\nd\xA0"
      "e");
  QTest::newRow("all, every kind of line end and a no-break space")
      << mixed << 0 << 9 << QStringLiteral("a\r\nb\rc\nd\u00A0e");
  QTest::newRow("from a CR LF into the line after a CR") << mixed << 1 << 5 << QStringLiteral("\r\nb\rc");
  // Shown in pieces of 2048 letters; the break between them stands for nothing.
  QTest::newRow("across the shown break of a long word")
      << QByteArray(5000, 'a') << 2040 << 2060 << QString(19, QLatin1Char('a'));
}

void NamingWindowTest::aCopyOffersTheTextAsHeld() {
  QFETCH(QByteArray, loaded);
  QFETCH(int, anchor);
  QFETCH(int, position);
  QFETCH(QString, copied);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, loaded);
  select(w, anchor, position);
  QTest::keySequence(w.EditField1, QKeySequence::Copy);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  QVERIFY(mime);
  QCOMPARE(mime->text(), copied);
  QCOMPARE(mime->data(QStringLiteral("text/plain")), copied.toUtf8());
  // The text area's own format: the same characters, UTF-16 little-endian.
  QByteArray utf16le;
  for (const QChar c : copied)
    utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  QCOMPARE(mime->data(QStringLiteral("application/x-kerfmill-names-text")), utf16le);

  // Pasted back as plain text alone, as another program gives it, the copy
  // saves as those characters.
  const QString plain = mime->text();
  w.EditField1->setText(QString());
  pasteKey(w, plainText(plain));
  savesWhatItShows(w, QByteArray::fromStdString(km::encodeWindows1252(copied.toStdString())));
}

void NamingWindowTest::theTextAreaClipboardFormatIsReadWholeAndLittleEndian_data() {
  QTest::addColumn<QByteArray>("exact");  // the text area's own format, placed at an odd address
  QTest::addColumn<QString>("plain");     // plain text beside it, if any
  QTest::addColumn<QByteArray>("saved");  // after the paste between "c3" and " d3"
  QTest::newRow("a and euro, little-endian") << QByteArray("a\0\xAC\x20", 4) << QString() << QByteArray("c3a\x80 d3");
  QTest::newRow("a CR LF, little-endian")
      << QByteArray("\r\0\n\0", 4) << QStringLiteral("plain") << QByteArray("c3\r\n d3");
  QTest::newRow("an odd number of bytes, plain text beside")
      << QByteArray("x\0y\0z", 5) << QStringLiteral("plain") << QByteArray("c3plain d3");
  QTest::newRow("an odd number of bytes alone") << QByteArray("x\0y\0z", 5) << QString() << QByteArray("c3 d3");
}

void NamingWindowTest::theTextAreaClipboardFormatIsReadWholeAndLittleEndian() {
  QFETCH(QByteArray, exact);
  QFETCH(QString, plain);
  QFETCH(QByteArray, saved);
  dlgSampleCD& w = openNaming();
  loadNamesFile(w, "c3 d3");
  select(w, 2, 2);
  alignas(8) static char buffer[16];
  QVERIFY(exact.size() < 16);
  std::memcpy(buffer + 1, exact.constData(), exact.size());
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("application/x-kerfmill-names-text"), QByteArray::fromRawData(buffer + 1, exact.size()));
  if (!plain.isNull()) mime->setText(plain);
  pasteKey(w, mime);
  savesWhatItShows(w, saved);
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

int main(int argc, char** argv) { return km::test::windowTestMain<NamingWindowTest>(argc, argv); }

#include "NamingWindowTest.moc"
