// Every window at its default size, in each of its states, with every label,
// button, check box and group title checked: its text fits its rectangle.

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "app/dlgabout.h"
#include "common/TextFitChecks.h"
#include "common/WindowTestMain.h"
#include "gui_controls/SessionFixture.h"
#include "mainwindow/MainWindow.h"
#include "naming/gui/NamesTextArea.h"
#include "naming/gui/dlgSampleCD.h"
#include "preview/dlgTestSession.h"
#include "preview/dlgZoomStart.h"
#include "update/gui/wndwUpdateMe.h"

using km::test::LoadedWindow;

// Puts windows into a chosen state by driving their real controls, then takes the list of cut
// texts from textsCutIn, where an empty list is a pass. Qt Test pairs each slot with the _data
// slot of the same name and calls it once per row. Every call builds its own LoadedWindow, so main
// window state does not carry over from row to row. What the calls share is the temporary folder
// and the paths of two session files in it. The preview and update windows are reached through
// free functions, not owned here, so the slots close them at their end.
class TextsFitTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string stereo24_;
  // Stays empty until previewPositionsShowWhole first needs it; that slot's later rows then reuse
  // the file.
  std::string longNotes_;

 private Q_SLOTS:
  // Qt Test runs this once, before the first test slot, so the path is set for every row that
  // loads it.
  void initTestCase() { stereo24_ = dir_.write("take.wav", km::test::sessionWav(24, 2, km::test::standardNotes())); }

  // The tag is only for the report; the string in the column selects the branches in
  // everyTextFits. A string that matches no branch checks the main window with the session loaded,
  // which is just how "main loaded" works, so a mistyped string would pass unnoticed.
  void everyTextFits_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main, no session") << QStringLiteral("main");
    QTest::newRow("main, session loaded") << QStringLiteral("main loaded");
    QTest::newRow("main, normalised") << QStringLiteral("main normalised");
    QTest::newRow("main, names in use") << QStringLiteral("main names");
    QTest::newRow("preview") << QStringLiteral("preview");
    QTest::newRow("zoom start") << QStringLiteral("zoom start");
    QTest::newRow("naming") << QStringLiteral("naming");
    QTest::newRow("naming, names in use") << QStringLiteral("naming in use");
    QTest::newRow("update, waiting") << QStringLiteral("update waiting");
    QTest::newRow("update, not available") << QStringLiteral("update not available");
    QTest::newRow("about") << QStringLiteral("about");
  }
  void everyTextFits() {
    QFETCH(QString, window);
    LoadedWindow f;
    QVERIFY(f.exposed);
    QWidget* shown = &f.w;
    // Declared after f so that it is destroyed first. The dialogs put here also have f.w as
    // parent: were f.w to go first, it would delete them as its children and this pointer would
    // delete them again.
    std::unique_ptr<QWidget> own;
    if (window != QLatin1String("main")) QVERIFY(f.load(stereo24_));
    if (window == QLatin1String("main normalised")) f.w.PushButton4->click();
    if (window == QLatin1String("main names")) f.w.setNamesInUse(true);  // "Sample CD" in bold
    if (window == QLatin1String("preview") || window == QLatin1String("zoom start")) {
      // One click serves both rows; the row's string then decides which of the two resulting
      // windows is measured.
      f.w.PushButton7->click();
      QCoreApplication::processEvents();
      if (window == QLatin1String("preview")) shown = km::existingTestSession();
      else shown = km::existingZoomStart();
    } else if (window.startsWith(QLatin1String("naming"))) {
      own = std::make_unique<km::dlgSampleCD>(f.w, &f.w);
      auto& naming = static_cast<km::dlgSampleCD&>(*own);
      naming.show();
      naming.Event_Open();
      if (window.endsWith(QLatin1String("in use"))) naming.EditField1->setText(QStringLiteral("c3 d3 e3 f3 g3"));
      shown = own.get();
    } else if (window.startsWith(QLatin1String("update"))) {
      km::wndwUpdateMe& update = km::wndwUpdateMeInstance();
      // The "update waiting" row skips Init and measures the window as the instance function hands
      // it over.
      if (window.endsWith(QLatin1String("not available")))
        update.Init(QStringLiteral("Kerfmill"), QStringLiteral("1.9.81"), QStringLiteral("no-address"));
      shown = &update;
    } else if (window == QLatin1String("about")) {
      own = std::make_unique<km::dlgabout>(&f.w);
      static_cast<km::dlgabout&>(*own).Event_Open();
      own->show();
      shown = own.get();
    }
    // The existing... functions return pointers that can be null, so a window that did not open
    // fails here instead of being dereferenced below.
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QStringList cut = km::test::textsCutIn(*shown);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    if (window.startsWith(QLatin1String("update"))) shown->close();
    // Needed for the zoom start row too, as its click on PushButton7 can leave a preview behind.
    if (km::dlgTestSession* preview = km::existingTestSession()) preview->close();
  }

  // The longest texts the status line shows, with file names of a length
  // that recordings get: each shows whole, at the largest size that lets it.
  void statusTextsFit_data() {
    QTest::addColumn<QString>("text");
    const QString session = QStringLiteral("Cello sustained pianissimo take 12");  // 34 characters
    const QString region = session + QStringLiteral("_001.wav");
    const QString names = QStringLiteral("Names for the cello sustained take 12.txt");
    // The texts are written out here and not taken from the program, so a message reworded there
    // needs its row reworded as well to stay covered.
    auto row = [](const char* tag, const QString& text) { QTest::newRow(tag) << text; };
    row("no file manager", QStringLiteral("Sorry, no file manager could be started to show the folder."));
    row("overview cancelled", QStringLiteral("Cancelled: overview incomplete, regions found so far."));
    row("regions cancelled", QStringLiteral("Cancelled: 118 of 120 regions written."));
    row("write failed",
        QStringLiteral("Sorry, could not write ") + region + QStringLiteral(". 118 of 120 regions written."));
    row("over 4 GiB", QStringLiteral("Sorry, ") + region +
                          QStringLiteral(" is larger than a WAV file can hold (4 GiB). It was not written."));
    row("would replace the session",
        QStringLiteral("Sorry, ") + region + QStringLiteral(" would replace the session file. It was not written."));
    row("names file too large",
        QStringLiteral("Sorry, ") + names +
            QStringLiteral(" is larger than 1 MiB, the limit for a names file. It was not loaded."));
    row("names file unreadable",
        QStringLiteral("Sorry, could not read ") + names + QStringLiteral(": Permission denied"));
    row("companion broken", QStringLiteral("Sorry, Loopmere could not be started. Its desktop entry names no program "
                                           "that can be run."));
    row("AIFF at start", QStringLiteral("Sorry, ") + session +
                             QStringLiteral(".aiff was not opened: open AIFF files through \"Open\" or by a drop on "
                                            "the window."));
    row("no .wav at start", QStringLiteral("Sorry, ") + session +
                                QStringLiteral(".flac was not opened: only files whose names end in \".wav\" are "
                                               "opened at start."));
    row("2 GiB at start", QStringLiteral("Sorry, ") + session +
                              QStringLiteral(".wav was not opened: its data chunk declares 2 GiB or more of sample "
                                             "data, more than Kerfmill opens."));
    row("folder not UTF-8 at start", QStringLiteral("Sorry, ") + session +
                                         QStringLiteral(".wav was not opened: the name of a folder on its path is "
                                                        "not valid UTF-8: rename it to open the file."));
    row("bit depths", QStringLiteral("Sorry, only 8, 16, 20 and 24 Bit files are supported!"));
    row("no memory", QStringLiteral("Sorry, not enough memory for this session file."));
  }
  void statusTextsFit() {
    QFETCH(QString, text);
    LoadedWindow f;
    QVERIFY(f.exposed);
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // would return -1. It is read before the long text can shrink the font.
    const int own = QFontInfo(f.w.StaticText1->font()).pixelSize();
    f.w.StatusText(text.toStdString());
    // Guards against a text that fits only because it was shortened: an elided text would pass the
    // check for cut texts.
    QCOMPARE(f.w.StaticText1->text(), text);
    const QStringList cut = km::test::textsCutIn(f.w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // A short text afterwards has the status line's own size again.
    f.w.StatusText("OK!");
    QCOMPARE(QFontInfo(f.w.StaticText1->font()).pixelSize(), own);
  }

  // The preview's start, end and length at their longest in kBytes, and in
  // MBytes, show whole in every line of the label: a note that starts just
  // under 2 MB, one nearly 2 MB long, and one over 2 MB long.
  void previewPositionsShowWhole_data() {
    // With 281.25 kBytes a second, row 0 starts at 7.26 s, about 2041.9 kBytes; row 1 lasts 7.25
    // s, about 2039.1 kBytes; row 2 lasts 8 s, 2250 kBytes or about 2.2 MBytes. The expected
    // strings stop after the leading digits, so small shifts in the detected edges do not matter.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("line");  // a line the label shows
    QTest::newRow("Start in kBytes") << 0 << QStringLiteral("Start: 204");
    QTest::newRow("Length in kBytes") << 1 << QStringLiteral("Length: 20");
    QTest::newRow("Length in MBytes") << 2 << QStringLiteral("Length: 2.");
  }
  void previewPositionsShowWhole() {
    QFETCH(int, row);
    QFETCH(QString, line);
    // 24-bit stereo at 48 kHz: 281.25 kBytes a second.
    if (longNotes_.empty())
      longNotes_ = dir_.write(
          "long.wav",
          km::test::sessionWav(24, 2, {{7260, 8000, 0.5}, {9000, 16250, 0.5}, {17000, 25000, 0.5}}, 48000 * 26));
    LoadedWindow f;
    QVERIFY(f.load(longNotes_));
    // The row numbers stand for the three notes in order, so a missed or split note must stop the
    // test here.
    QCOMPARE(f.w.regions.count(), int64_t{3});
    f.w.PushButton7->click();
    QCoreApplication::processEvents();
    km::dlgTestSession* preview = km::existingTestSession();
    QVERIFY(preview);
    preview->CheckBox1->setChecked(false);
    preview->ListBox1->setCurrentRow(row);
    const QString shown = preview->StaticText2->text();
    // The copy is there because replace() changes its string in place; it only puts the label's
    // lines on one line for the failure message.
    QVERIFY2(shown.contains(line), qPrintable(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    const QStringList cut = km::test::textsCutIn(*preview);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    preview->close();
  }

  // A question whose text is shorter than its caption ("Reload session?") is
  // wide enough for the title bar to show the caption whole beside the window
  // buttons; No stays the default answer.
  void questionsLeaveRoomForTheirCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("reload") << QStringLiteral("Reload session?") << QStringLiteral("Reload session?");
    QTest::newRow("zoom") << QStringLiteral("Recalculate overviews, OK?") << QStringLiteral("Switch Zoom-Options");
    QTest::newRow("trash") << QStringLiteral("Move session file to trash?") << QStringLiteral("Delete Session?");
  }
  void questionsLeaveRoomForTheirCaption() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    LoadedWindow f;
    // These values fail the checks below if the timer finds no message box to measure.
    int width = 0, needed = 0;
    bool noIsDefault = false;
    // Must be queued before askQuestion, which blocks until the box is answered; the timer fires
    // inside the box's own event loop. Capturing locals by reference works because they outlive
    // that call.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      // Measured in bold, the wider case, since a title bar may draw its caption so.
      QFont bold = box->font();
      bold.setBold(true);
      width = box->width();
      needed = QFontMetrics(bold).horizontalAdvance(caption);
      noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
      // Ends the modal loop, so the box has to be measured before this click.
      box->button(QMessageBox::No)->click();
    });
    QVERIFY(!f.w.askQuestion(text, caption));
    QVERIFY(noIsDefault);
    // The 100 px are the room for the window buttons: a caption 120 px wide needs a box of at
    // least 220 px.
    QVERIFY2(width >= needed + 100, qPrintable(QStringLiteral("%1 px for a caption of %2 px").arg(width).arg(needed)));
  }
};

// The .moc include below must follow the class, as the generated code needs its full definition.
KERFMILL_APP_TEST_MAIN(TextsFitTest)
#include "TextsFitTest.moc"
