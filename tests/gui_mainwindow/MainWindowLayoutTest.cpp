// The main window as built: every one of its 52 controls with its name, kind,
// caption, place, range, state, font and tooltip; the focus order; captions
// that fit in the fonts at hand; and each control event reaching its handler.

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/Pictures.h"
#include "common/ControlChecks.h"
#include "mainwindow/LineControl.h"
#include "mainwindow/MainWindow.h"
#include "ui/WaveformCanvas.h"
#include "session/FileTypes.h"

using km::MainWindow;
using km::test::captionOf;
using km::test::fontOf;
using km::test::horizontalAlignmentOf;
using km::test::kindOf;

namespace {

// Serves three tests: window() looks each name up, namesInCreationOrder() compares the whole list
// in order, and focusOrder() uses it to tell the window's own controls from other widgets. It
// holds 52 names, 30 in the first group and 22 in the second. ScrollBar1 and Canvas1 must stay
// directly behind GroupBox1, because they are its children and a depth-first walk meets them
// there.
const QStringList kCreationOrder = {
    // first group
    QStringLiteral("GroupBox1"), QStringLiteral("ScrollBar1"), QStringLiteral("Canvas1"), QStringLiteral("EditField1"),
    QStringLiteral("ProgressBar1"), QStringLiteral("StaticText1"), QStringLiteral("Separator1"),
    QStringLiteral("PushButton2"), QStringLiteral("Slider1"), QStringLiteral("StaticText2"), QStringLiteral("Slider2"),
    QStringLiteral("StaticText3"), QStringLiteral("Slider3"), QStringLiteral("StaticText4"),
    QStringLiteral("PushButton3"), QStringLiteral("Slider4"), QStringLiteral("StaticText5"),
    QStringLiteral("Separator2"), QStringLiteral("Slider5"), QStringLiteral("StaticText8"), QStringLiteral("CheckBox2"),
    QStringLiteral("EditField2"), QStringLiteral("StaticText6"), QStringLiteral("EditField3"),
    QStringLiteral("StaticText7"), QStringLiteral("CheckBox1"), QStringLiteral("Separator3"),
    QStringLiteral("Separator4"), QStringLiteral("BevelButton1"), QStringLiteral("PushButton5"),
    // second group
    QStringLiteral("Slider6"), QStringLiteral("StaticText9"), QStringLiteral("CheckBox3"), QStringLiteral("CheckBox4"),
    QStringLiteral("Separator5"), QStringLiteral("Separator6"), QStringLiteral("PushButton7"),
    QStringLiteral("Separator7"), QStringLiteral("PushButton8"), QStringLiteral("Line1"), QStringLiteral("Line3"),
    QStringLiteral("Line4"), QStringLiteral("Line5"), QStringLiteral("btnToLoopmere"), QStringLiteral("Separator8"),
    QStringLiteral("PushButton9"), QStringLiteral("Separator9"), QStringLiteral("btn24To16Bit"),
    QStringLiteral("Separator10"), QStringLiteral("btnStereoToMono"), QStringLiteral("PushButton4"),
    QStringLiteral("PushButton1")};

// Builds the expected tooltip as heading, blank line, body. The controls test compares the text
// exactly, so a changed space or line break in a tooltip fails its row.
QString tip(const char* heading, const char* body) {
  return QString::fromUtf8(heading) + QStringLiteral("\n\n") + QString::fromUtf8(body);
}

// Place of a control relative to the central widget. A plain geometry() would not do: it is
// relative to the parent, and for ScrollBar1 and Canvas1 the parent is GroupBox1, not the central
// widget.
QRect windowRect(const MainWindow& window, const QWidget* w) { return km::test::placeIn(window.centralWidget(), w); }

}  // namespace

// Qt Test runs the private slots in the order declared here. Each test builds a window of its own,
// so values set or clicks made in one test do not reach the next.
class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void window();
  void namesInCreationOrder();
  // A slot named like a test plus "_data" is no test itself: Qt Test calls it first to fill the
  // table, then runs controls() once for each row. frameLines_data() and frameLines() are paired
  // the same way, so the names must be changed together.
  void controls_data();
  void controls();
  void specialStates();
  void frameLines_data();
  void frameLines();
  void focusOrder();
  void captionsFit();
  void bindings();
};

// Checks the size twice, before and after showing, because layout and the window system get their
// say only when the window appears.
void MainWindowLayoutTest::window() {
  MainWindow window;
  QCOMPARE(window.windowTitle(), QStringLiteral("Kerfmill"));
  QCOMPARE(window.centralWidget()->size(), QSize(694, 640));
  // Equal minimum and maximum sizes are what pin the content area; the size check above alone
  // would also pass for a resizable one.
  QCOMPARE(window.centralWidget()->minimumSize(), window.centralWidget()->maximumSize());
  QVERIFY(window.menuBar() != nullptr);
  QVERIFY(!window.menuBar()->isHidden());
  window.show();
  // The window system shows a window asynchronously, so the sizes below are read only once it is
  // really on screen.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Fixed size: the window cannot be resized, maximised or put in full screen.
  QCOMPARE(window.minimumSize(), window.maximumSize());
  QCOMPARE(window.size(), window.minimumSize());
  QCOMPARE(window.centralWidget()->size(), QSize(694, 640));
  // The flags are read after show(), so they are the ones the visible window has. Minimising and
  // closing stay possible; the two hints that would offer a larger window must be absent.
  const Qt::WindowFlags flags = window.windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(flags & Qt::WindowMinimizeButtonHint);
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
  // The controls end at x 676 and y 632, inside the content area.
  for (const QString& name : kCreationOrder) {
    auto* w = window.findChild<QWidget*>(name);
    // A failed check leaves the test function at once, so w is not null in the next line. The name
    // goes into the message because the loop would otherwise not tell which of the 52 controls
    // failed.
    QVERIFY2(w, qPrintable(name));
    // Touching the edge of the content area still counts as inside. The outermost controls in the
    // table are the ones ending at x 459 + 217 = 676 (PushButton3) and y 620 + 12 = 632
    // (ProgressBar1), against a content area of 694 by 640.
    QVERIFY2(window.centralWidget()->rect().contains(windowRect(window, w)), qPrintable(name));
  }
  // The single instance: one window, however often it is asked for.
  MainWindow* first = &km::MainWindowInstance();
  // Compares addresses, not contents: a second object that merely looked the same would fail. The
  // local window above is a separate object and plays no part here.
  QCOMPARE(&km::MainWindowInstance(), first);
}

// Guards the order in which the window makes its controls. That order also decides stacking, since
// later siblings lie on top, so moving a control in the construction code shows up here first.
void MainWindowLayoutTest::namesInCreationOrder() {
  MainWindow window;
  // Depth first, in the order the controls were added: creation order.
  QStringList names;
  // findChildren() searches the whole tree, not just direct children, so the scroll bar and canvas
  // inside the group box are listed too.
  for (QWidget* w : window.centralWidget()->findChildren<QWidget*>()) {
    // Qt makes helper widgets inside some controls, either unnamed or with a name starting with
    // "qt_". They are left out, so the list holds only controls the window named itself.
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) names << w->objectName();
  }
  // The count comes first, so a missing or additional control is reported as such before the lists
  // are compared entry by entry.
  QCOMPARE(names.size(), 52);
  QCOMPARE(names, kCreationOrder);
  // Each member points at the control of its name.
  QCOMPARE(window.Slider1, window.findChild<QSlider*>(QStringLiteral("Slider1")));
  // findChild() matches type as well as name, so this also proves that PushButton4 is a check box
  // in spite of its name; for another type it would return null and the comparison would fail.
  QCOMPARE(window.PushButton4, window.findChild<QCheckBox*>(QStringLiteral("PushButton4")));
  QCOMPARE(window.Line5, window.findChild<km::LineControl*>(QStringLiteral("Line5")));
  // The parent decides what a control's position is relative to and what it is hidden or disabled
  // with. The scroll bar and the canvas belong to the group box; the frame lines around the canvas
  // belong to the central widget.
  QCOMPARE(window.ScrollBar1->parentWidget(), window.GroupBox1);
  QCOMPARE(window.Canvas1->parentWidget(), window.GroupBox1);
  QCOMPARE(window.Line1->parentWidget(), window.centralWidget());
}

// One row for each of the 52 controls, in the order of kCreationOrder. The row's tag is the
// control's object name, and controls() uses it to find the widget, so a tag must match the name
// exactly. Values are streamed in the order of the columns below and must have the columns' types.
void MainWindowLayoutTest::controls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");    // window coordinates
  // Three lengths occur: five numbers for sliders and the scroll bar, three for the progress bar,
  // which has no steps, and an empty list for everything else. controls() checks the length
  // against the kind of widget.
  QTest::addColumn<QList<int>>("range");  // minimum, maximum, value, line step, page step
  QTest::addColumn<int>("checked");       // -1: not a check box or toggle
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<QString>("font");
  QTest::addColumn<int>("alignment");  // horizontal; 0: not checked
  QTest::addColumn<QString>("tooltip");

  // An empty list is itself an expectation: controls() fails if a control without a range is given
  // numbers, or if a slider is given none.
  const QList<int> none;
  const int L = Qt::AlignLeft, R = Qt::AlignRight;
  const QString V12 = QStringLiteral("Verdana 12");
  const QString Sys = QStringLiteral("System");
  // The return type is spelled out because a plain lambda would return by value, and QTestData
  // cannot be copied. The reference lets the << chain fill the row just added.
  auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
  // Turns plain text into a QString, the type the text columns hold. A function is needed because
  // QStringLiteral takes only a literal, not a pointer.
  auto S = [](const char* text) { return QString::fromUtf8(text); };

  // First group.
  row("GroupBox1") << S("group box") << S("Waveform display") << QRect(20, 40, 655, 302) << none << -1 << true << true
                   << S("Verdana 12 bold") << 0 << QString();
  // Starts disabled, so bindings() enables it before moving it. The place is given in window
  // coordinates although the group box is the parent: its top, y 319, is the first row below the
  // canvas (67 + 252 = 319).
  row("ScrollBar1") << S("scroll bar (horizontal)") << QString() << QRect(29, 319, 637, 17)
                    << QList<int>{0, 100, 0, 1, 10} << -1 << false << true << QString() << 0 << QString();
  row("Canvas1") << S("canvas") << QString() << QRect(29, 67, 636, 252) << none << -1 << true << true << QString() << 0
                 << tip("Waveform Display",
                        "This is the Waveform Display. Displays a layer of all channels in your "
                        "session. Click to open the preview window. Click again to select/play a "
                        "region.");
  // EditField1 is enabled here although its text cannot be edited; the read-only flag has no
  // column and is checked in specialStates().
  row("EditField1") << S("text field") << QString() << QRect(20, 16, 574, 22) << none << -1 << true << true << Sys << L
                    << tip("Full Pathname",
                           "This is the full pathname to your session. You can't edit this field "
                           "directly, please click the 'open'-button or drag a file to the "
                           "programs icon.");
  // Starts hidden, with the range 0 to 2 and the value 0. Hidden controls still have a place and
  // are still checked for it.
  row("ProgressBar1") << S("progress bar") << QString() << QRect(21, 620, 655, 12) << QList<int>{0, 2, 0} << -1 << true
                      << false << QString() << 0 << QString();
  // The caption is empty at the start, so captionsFit() passes over this label and its count has
  // to leave it out.
  row("StaticText1") << S("label") << QString() << QRect(20, 594, 334, 21) << none << -1 << true << true << Sys << L
                     << QString();
  row("Separator1") << S("separator (horizontal)") << QString() << QRect(20, 549, 655, 4) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("PushButton2") << S("push button") << S("About") << QRect(600, 594, 75, 21) << none << -1 << true << true << V12
                     << 0
                     << tip("About",
                            "If you ever need updates or support, feel free to visit my website "
                            "and/or contact me by email.");
  // The range starts at 100, not 0, and the start value is that minimum. A test that wants a
  // change event must therefore set something above 100, as bindings() does with 200.
  row("Slider1") << S("slider") << QString() << QRect(182, 373, 489, 22) << QList<int>{100, 1000, 100, 1, 5} << -1
                 << true << true << QString() << 0
                 << tip("Threshold",
                        "Threshold (-dB): This is the most important parameter! Sets the threshold "
                        "between silence and audio. Use this parameter first, before you try any "
                        "of the other options.");
  row("StaticText2") << S("label") << S("Threshold:") << QRect(20, 372, 150, 22) << none << -1 << true << true << Sys
                     << R << QString();
  // Shorter than the other sliders: it ends at x 182 + 436 = 618, which leaves room for CheckBox3
  // at x 630 in the same row. The others are 489 wide and end at 671.
  row("Slider2") << S("slider") << QString() << QRect(182, 454, 436, 22) << QList<int>{0, 100, 0, 1, 5} << -1 << true
                 << true << QString() << 0 << tip("Add release", "Add release to all regions.");
  row("StaticText3") << S("label") << S("Reduce noise:") << QRect(20, 426, 150, 22) << none << -1 << true << true << Sys
                     << R << QString();
  row("Slider3") << S("slider") << QString() << QRect(182, 427, 489, 22) << QList<int>{0, 100, 0, 1, 5} << -1 << true
                 << true << QString() << 0
                 << tip("Reduce noise",
                        "This parameter deletes shortest regions. Reduce the default setting if "
                        "you are working with really large files (1 hour and up).");
  // Belongs to Slider2 by its place, not to Slider3, which was made just before it: the label is
  // at y 453 and Slider2 at y 454. The slider captions sit one pixel above their sliders
  // throughout, so go by y, not by number or order, to pair them.
  row("StaticText4") << S("label") << S("Add release:") << QRect(20, 453, 150, 22) << none << -1 << true << true << Sys
                     << R << QString();
  row("PushButton3") << S("push button") << S("Write regions") << QRect(459, 558, 217, 22) << none << -1 << true << true
                     << S("Verdana 12 bold") << 0
                     << tip("Write regions",
                            "Export all regions to disk. Regions are placed in the same folder as "
                            "the session file. If checked, a fade is applied to every region "
                            "during export. This software only saves files in WAV format. Even if "
                            "you have imported a session file in AIFF format, individual files "
                            "are saved in WAV format.");
  // The smallest value is 2, which is also the start value; setting 2 again would raise no change
  // event.
  row("Slider4") << S("slider") << QString() << QRect(182, 346, 489, 22) << QList<int>{2, 64, 2, 1, 5} << -1 << true
                 << true << QString() << 0
                 << tip("Zoom", "Zoom vertically, helps a lot to set the length of a region...");
  row("StaticText5") << S("label") << S("Zoom:") << QRect(111, 345, 59, 22) << none << -1 << true << true << Sys << R
                     << QString();
  row("Separator2") << S("separator (horizontal)") << QString() << QRect(20, 510, 655, 4) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("Slider5") << S("slider") << QString() << QRect(182, 400, 489, 22) << QList<int>{0, 100, 0, 1, 5} << -1 << true
                 << true << QString() << 0
                 << tip("Merge regions",
                        "Combines two or more regions, that are delimited by only a short amount "
                        "of silence. Reduce the default setting if you are working with really "
                        "large files (1 hour and up).");
  row("StaticText8") << S("label") << S("Merge regions:") << QRect(20, 399, 150, 22) << none << -1 << true << true
                     << Sys << R << QString();
  // The one check box that starts switched on; the other check boxes and the toggle have 0 in this
  // column.
  row("CheckBox2") << S("check box") << S("Full view") << QRect(20, 346, 90, 20) << none << 1 << true << true << V12
                   << 0 << tip("Full view", "Toggles between zoom views: 'Fit to window' or 'Zoom'");
  // The two fade fields, their labels "Out:" and "In:" and the fade-type toggle all start
  // disabled, matching CheckBox1 ("Fade"), which starts off.
  row("EditField2") << S("text field") << QString() << QRect(214, 521, 50, 22) << none << -1 << false << true << Sys
                    << L << tip("Fade Out (Samples)", "Set the Fade Out length in samples.");
  row("StaticText6") << S("label") << S("Out:") << QRect(172, 522, 40, 20) << none << -1 << false << true << Sys << R
                     << QString();
  row("EditField3") << S("text field") << QString() << QRect(116, 521, 50, 22) << none << -1 << false << true << Sys
                    << L << tip("Fade In (Samples)", "Set the Fade-In length in samples.");
  row("StaticText7") << S("label") << S("In:") << QRect(86, 522, 28, 20) << none << -1 << false << true << Sys << R
                     << QString();
  row("CheckBox1") << S("check box") << S("Fade") << QRect(20, 522, 60, 20) << none << 0 << true << true << V12 << 0
                   << tip("Fade",
                          "If checked, a fade is applied during file export to all of your "
                          "regions. Values are in samples.");
  row("Separator3") << S("separator (vertical)") << QString() << QRect(450, 513, 3, 38) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("Separator4") << S("separator (vertical)") << QString() << QRect(566, 513, 3, 38) << none << -1 << true << true
                    << QString() << 0 << QString();
  // A checkable tool button, hence 0 and not -1 in the checked column. It has no caption, only a
  // picture, and that is compared in specialStates().
  row("BevelButton1") << S("bevel button (toggle)") << QString() << QRect(277, 520, 44, 24) << none << 0 << false
                      << true << S("System 12") << 0
                      << tip("Fade Type",
                             "Choose between a linear and a 2xlinear fade-type. Applies to fade-in "
                             "and -out.");
  // Starts hidden but enabled. Its tooltip is a single sentence without a heading, so it is
  // written with S and not with tip().
  row("PushButton5") << S("push button") << S("Cancel") << QRect(519, 594, 75, 21) << none << -1 << true << false << V12
                     << 0 << S("Cancel current operation.");

  // Second group.
  row("Slider6") << S("slider") << QString() << QRect(182, 481, 489, 22) << QList<int>{0, 100, 0, 1, 5} << -1 << true
                 << true << QString() << 0 << tip("Expand Short", "Expand short regions to length of longest region.");
  row("StaticText9") << S("label") << S("Expand short:") << QRect(20, 480, 150, 22) << none << -1 << true << true << Sys
                     << R << QString();
  row("CheckBox3") << S("check box") << S("x4") << QRect(630, 453, 40, 19) << none << 0 << true << true << V12 << 0
                   << tip("Add release x4", "Releasetime will be multiplicated by four!");
  row("CheckBox4") << S("check box") << S("XXL Zoom") << QRect(20, 561, 84, 20) << none << 0 << true << true << V12 << 0
                   << tip("XXL Zoom",
                          "Remember: You need a very fast computer for this. Switches to a more "
                          "detailed horizontal zoom mode. Needs a lot CPU and RAM. This setting "
                          "will be saved in preferences.");
  row("Separator5") << S("separator (horizontal)") << QString() << QRect(20, 587, 655, 4) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("Separator6") << S("separator (vertical)") << QString() << QRect(450, 552, 3, 37) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("PushButton7") << S("push button") << S("Preview") << QRect(344, 519, 99, 22) << none << -1 << true << true << V12
                     << 0
                     << tip("Preview",
                            "Opens the preview windows. You can resize both windows to get a "
                            "larger view. Please remember that fade options are only applied "
                            "during export. You preview all regions without fades...");
  row("Separator7") << S("separator (vertical)") << QString() << QRect(209, 552, 3, 37) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("PushButton8") << S("push button") << S("Sample CD") << QRect(459, 519, 99, 22) << none << -1 << true << true
                     << V12 << 0
                     << tip("Sample CD Mode",
                            "You can enter space-delimited root-keys/note-numbers/comments or "
                            "something like that, that will be added to the filename of your "
                            "regions.");
  // One pixel thick. The extent follows from the end points in frameLines_data(), both included: x
  // 28 to 666 gives 666 - 28 + 1 = 639. A line moved there must be moved here as well.
  row("Line1") << S("line") << QString() << QRect(28, 66, 639, 1) << none << -1 << true << true << QString() << 0
               << QString();
  // Upright line from y 66 to y 318, both included, so 318 - 66 + 1 = 253 pixels high.
  row("Line3") << S("line") << QString() << QRect(28, 66, 1, 253) << none << -1 << true << true << QString() << 0
               << QString();
  row("Line4") << S("line") << QString() << QRect(27, 319, 639, 1) << none << -1 << true << true << QString() << 0
               << QString();
  row("Line5") << S("line") << QString() << QRect(666, 67, 1, 253) << none << -1 << true << true << QString() << 0
               << QString();
  row("btnToLoopmere") << S("push button") << S("-> LoopM") << QRect(438, 594, 75, 21) << none << -1 << true << true
                       << V12 << 0
                       << tip("Send folder to Loopmere",
                              "This button will send your folder to the loop-editor 'Loopmere'. If "
                              "you have exported your single files already, it will ask, if you "
                              "want to move your session file to trash. This way, only the created "
                              "single files show up in Loopmere.");
  row("Separator8") << S("separator (vertical)") << QString() << QRect(333, 552, 3, 37) << none << -1 << true << true
                    << QString() << 0 << QString();
  row("PushButton9") << S("push button") << S("Browse") << QRect(577, 519, 99, 22) << none << -1 << true << true << V12
                     << 0
                     << tip("Browse",
                            "Opens the windows explorer / finder with your currently selected "
                            "folder.");
  row("Separator9") << S("separator (vertical)") << QString() << QRect(107, 552, 3, 37) << none << -1 << true << true
                    << QString() << 0 << QString();
  // A check box in spite of the "btn" in its name, as are btnStereoToMono and PushButton4. The
  // kind column decides which branch of controls() applies, not the name.
  row("btn24To16Bit") << S("check box") << S("24>16 bit") << QRect(118, 561, 85, 20) << none << 0 << true << true << V12
                      << 0
                      << tip("Convert 24 to 16 Bit",
                             "If you don't need 24 Bit quality, you can convert them back to 'good "
                             "old' 16 Bit. This is a non-destructive option, your session-data on "
                             "disk will still use 24 Bit.");
  row("Separator10") << S("separator (vertical)") << QString() << QRect(333, 513, 3, 38) << none << -1 << true << true
                     << QString() << 0 << QString();
  row("btnStereoToMono") << S("check box") << S("Stereo>Mono") << QRect(220, 561, 107, 20) << none << 0 << true << true
                         << V12 << 0
                         << tip("Convert Stereo to Mono",
                                "Converts a session from stereo (2 channels) to mono (1 "
                                "channel)... This is a non-destructive option, your session-data "
                                "on disk will still be stereo...");
  row("PushButton4") << S("check box") << S("Normalize") << QRect(344, 561, 103, 20) << none << 0 << true << true << V12
                     << 0
                     << tip("Normalize",
                            "Normalize to -0.001dB. This is a non-destructive option, your "
                            "session-data on disk will not be changed...");
  // The body of this tooltip holds a line break of its own, with a space before it; both are part
  // of the exact comparison.
  row("PushButton1") << S("push button") << S("Open") << QRect(600, 14, 75, 22) << none << -1 << true << true << V12
                     << 0
                     << tip("Open Session File",
                            "Open a session file in WAV/AIFF-Format (uncompressed 8, 16 and 24 Bit "
                            "with 1 or 2 channels are supported). \nPlease remember: Sessions are "
                            "always RAM based! You need the same amount of RAM + about 18 MB to "
                            "work with a session file.");
}

// Runs once for each row of controls_data(), each time on a newly built window that is never
// shown. It therefore sees the state the constructor leaves behind, before any event.
void MainWindowLayoutTest::controls() {
  QFETCH(QString, kind);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  QFETCH(QList<int>, range);
  QFETCH(int, checked);
  QFETCH(bool, enabled);
  QFETCH(bool, visible);
  QFETCH(QString, font);
  QFETCH(int, alignment);
  QFETCH(QString, tooltip);

  MainWindow window;
  const QString name = QString::fromUtf8(QTest::currentDataTag());
  auto* w = window.findChild<QWidget*>(name);
  // Without this check a mistyped tag or a renamed control would end in a null pointer below
  // instead of a failed row.
  QVERIFY(w);
  // The kind is compared first, so a control of the wrong class fails with that message and not
  // with some odd difference in its range or font.
  QCOMPARE(kindOf(w), kind);
  QCOMPARE(captionOf(w), caption);
  QCOMPARE(windowRect(window, w), geometry);
  // QSlider and QScrollBar both derive from QAbstractSlider, so this branch serves both.
  // QProgressBar does not, and needs a branch of its own.
  if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
    // The length is checked before the list is indexed; a row with too few numbers then fails
    // cleanly and does not read past the end.
    QCOMPARE(range.size(), 5);
    QCOMPARE(s->minimum(), range[0]);
    QCOMPARE(s->maximum(), range[1]);
    QCOMPARE(s->value(), range[2]);
    QCOMPARE(s->singleStep(), range[3]);
    QCOMPARE(s->pageStep(), range[4]);
    QVERIFY(s->hasTracking());  // live scrolling
  } else if (auto* p = qobject_cast<QProgressBar*>(w)) {
    QCOMPARE(range.size(), 3);
    QCOMPARE(p->minimum(), range[0]);
    QCOMPARE(p->maximum(), range[1]);
    QCOMPARE(p->value(), range[2]);
  } else {
    QVERIFY(range.isEmpty());
  }
  // Covers push buttons, check boxes and the tool button through their common base. For labels,
  // fields, sliders and the like it is null, and a row with -1 then checks nothing more.
  auto* button = qobject_cast<QAbstractButton*>(w);
  if (checked >= 0) {
    // Both halves matter: a row with 0 or 1 for something that is no button, or for a button that
    // cannot be checked, must fail and not pass as "unchecked".
    QVERIFY(button && button->isCheckable());
    QCOMPARE(button->isChecked(), checked == 1);
  } else if (button) {
    // The reverse case: a button with -1 in the table must not be checkable, so a push button that
    // has become a toggle is noticed.
    QVERIFY(!button->isCheckable());
  }
  QCOMPARE(w->isEnabled(), enabled);
  // isVisible() would be false for every control here, because the window is not shown. isHidden()
  // tells whether the control itself was hidden, so it gives true for PushButton5 and ProgressBar1
  // and false for the rest.
  QCOMPARE(!w->isHidden(), visible);
  QCOMPARE(fontOf(w), font);
  // The table gives an alignment only for labels and text fields; other rows hold 0 and skip the
  // comparison.
  if (alignment != 0) QCOMPARE(horizontalAlignmentOf(w), alignment);
  QCOMPARE(w->toolTip(), tooltip);
}

// Covers settings that the table has no columns for, mostly ones that apply to a single control or
// a single kind.
void MainWindowLayoutTest::specialStates() {
  MainWindow window;
  // The path field is read-only; the fade fields take any text, of any length.
  QVERIFY(window.EditField1->isReadOnly());
  // Only the two fade fields are in this loop. They are disabled at the start, but that is a
  // separate state from read-only: once enabled they must accept typing.
  for (QLineEdit* field : {window.EditField2, window.EditField3}) {
    QVERIFY(!field->isReadOnly());
    QVERIFY(field->validator() == nullptr);
    QVERIFY(field->inputMask().isEmpty());
    QVERIFY(field->hasFrame());
  }
  // 32767 characters is QLineEdit's own default limit, so this passes as long as nobody sets a
  // shorter one. A long path would otherwise be cut off in EditField1.
  for (QLineEdit* field : {window.EditField1, window.EditField2, window.EditField3})
    QVERIFY(field->maxLength() >= 32767);
  // Labels are plain, single-line and cannot be selected; only the status
  // line takes a second line, for a message that one line shows only at an
  // unreadable size.
  for (QLabel* label : window.centralWidget()->findChildren<QLabel*>()) {
    // With automatic format detection, a file name or message that looks like markup could be
    // shown as rich text; plain text shows it as written.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Compares two truth values: wrapping must be on for StaticText1 and off for all other labels,
    // in one check.
    QCOMPARE(label->wordWrap(), label == window.StaticText1);
    QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
  }
  // The fade-type toggle: linear-fade picture from the start, no focus.
  QCOMPARE(window.BevelButton1->focusPolicy(), Qt::NoFocus);
  QCOMPARE(window.BevelButton1->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // The same picture serves as the expected value for size and content, so the test follows along
  // if the picture is replaced.
  const QPixmap* linear = km::fadelinear();
  QVERIFY(linear);
  QCOMPARE(window.BevelButton1->iconSize(), linear->size());
  // QPixmap has no comparison of its own, so both sides are turned into images and compared by
  // pixels. The icon is asked for at the picture's own size, to avoid scaling. The button is
  // disabled here, but QIcon::pixmap() gives the normal look unless told otherwise, so no greyed
  // version gets in.
  QCOMPARE(window.BevelButton1->icon().pixmap(linear->size()).toImage(), linear->toImage());
  // The progress bar shows no text; the canvas takes the focus on a click
  // only (not by Tab) and tracks the mouse.
  QVERIFY(!window.ProgressBar1->isTextVisible());
  QCOMPARE(window.Canvas1->focusPolicy(), Qt::ClickFocus);
  // Without tracking, Qt delivers move events only while a button is held, and Canvas1_MouseMove
  // would not hear of plain hovering.
  QVERIFY(window.Canvas1->hasMouseTracking());
  // Push buttons are never the window's default button.
  for (QPushButton* b : window.centralWidget()->findChildren<QPushButton*>()) {
    // Both properties are checked because an auto-default button can become the default one later,
    // in a dialog for instance, although isDefault() is still false now.
    QVERIFY(!b->isDefault());
    QVERIFY(!b->autoDefault());
  }
  // "Sample CD" starts plain: no names in use.
  QVERIFY(!window.PushButton8->font().bold());
}

// End points and colours of the four lines framing the canvas. Points are in window coordinates
// and both ends belong to the line; Line3 and Line5 run from bottom to top, and from() and to()
// must keep that direction.
void MainWindowLayoutTest::frameLines_data() {
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QColor>("color");
  // The top and left lines are gray, the bottom and right ones white, so the canvas looks sunk
  // into the box.
  const QColor gray(128, 128, 128), white(255, 255, 255);
  QTest::newRow("Line1") << QPoint(28, 66) << QPoint(666, 66) << gray;
  QTest::newRow("Line3") << QPoint(28, 318) << QPoint(28, 66) << gray;
  QTest::newRow("Line4") << QPoint(27, 319) << QPoint(665, 319) << white;
  QTest::newRow("Line5") << QPoint(666, 319) << QPoint(666, 67) << white;
}

// Complements controls(), which sees only the lines' rectangles. Besides the end points and colour
// it checks that the lines stay out of the user's way and lie on top of the group box.
void MainWindowLayoutTest::frameLines() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QColor, color);
  MainWindow window;
  auto* line = window.findChild<km::LineControl*>(QString::fromUtf8(QTest::currentDataTag()));
  QVERIFY(line);
  QCOMPARE(line->from(), from);
  QCOMPARE(line->to(), to);
  QCOMPARE(line->color(), color);
  QCOMPARE(line->focusPolicy(), Qt::NoFocus);
  // Clicks on a line go through to the widget below; otherwise a press on the frame would end at
  // the line.
  QVERIFY(line->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Lines lie over the group box: made later, on the window itself.
  QVERIFY(window.centralWidget()->children().indexOf(line) >
          window.centralWidget()->children().indexOf(window.GroupBox1));
}

// Follows Qt's focus chain without pressing Tab, so the window need not be shown. The walk looks
// at the focus policy, not at the state, and so includes controls that Tab would pass over at the
// start: the disabled ScrollBar1, EditField2 and EditField3 and the hidden PushButton5.
void MainWindowLayoutTest::focusOrder() {
  MainWindow window;
  // Tab indexes: path field 1, "Open" 2, the group box 3 (scroll bar inside it;
  // the canvas takes no focus), then the rest by their stored index, so the
  // sliders follow creation order, not their rows.
  const QStringList expected = {
      QStringLiteral("EditField1"),  QStringLiteral("PushButton1"),  QStringLiteral("ScrollBar1"),
      QStringLiteral("PushButton2"), QStringLiteral("Slider1"),      QStringLiteral("Slider2"),
      QStringLiteral("Slider3"),     QStringLiteral("PushButton3"),  QStringLiteral("Slider4"),
      QStringLiteral("Slider5"),     QStringLiteral("CheckBox2"),    QStringLiteral("EditField2"),
      QStringLiteral("EditField3"),  QStringLiteral("CheckBox1"),    QStringLiteral("PushButton5"),
      QStringLiteral("Slider6"),     QStringLiteral("CheckBox3"),    QStringLiteral("CheckBox4"),
      QStringLiteral("PushButton7"), QStringLiteral("PushButton8"),  QStringLiteral("btnToLoopmere"),
      QStringLiteral("PushButton9"), QStringLiteral("btn24To16Bit"), QStringLiteral("btnStereoToMono"),
      QStringLiteral("PushButton4")};
  // The chain is a ring of all widgets in the window, so the walk can start anywhere; starting at
  // EditField1 makes the result line up with the expected list.
  QStringList chain;
  QWidget* w = window.EditField1;
  do {
    // Keeps only what Tab can reach. Canvas1 has ClickFocus and BevelButton1 NoFocus, neither of
    // which contains the TabFocus bit; the name test removes Qt's helper widgets and anything
    // outside the list. The & binds tighter than the &&, so the policy bit is tested first.
    if (w->focusPolicy() & Qt::TabFocus && kCreationOrder.contains(w->objectName())) chain << w->objectName();
    // The walk ends when it is back at the start, or once 26 names are gathered, one more than the
    // 25 expected. That one more is enough for the comparison to fail and stops a chain that keeps
    // yielding names without returning to EditField1.
    w = w->nextInFocusChain();
  } while (w != window.EditField1 && chain.size() <= expected.size());
  QCOMPARE(chain, expected);
}

// Depends on the fonts of the machine it runs on, unlike the table test: the same layout can pass
// on one system and fail on another with wider letters.
void MainWindowLayoutTest::captionsFit() {
  // Every caption is readable whole in the fonts actually installed.
  MainWindow window;
  // Showing the window lets Qt apply the style and settle each control's font, so the widths below
  // are measured with what the user sees.
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  int checkedCaptions = 0;
  for (QWidget* w : window.centralWidget()->findChildren<QWidget*>()) {
    const QString text = captionOf(w);
    // Text fields are left out because their text can scroll; controls without a caption have
    // nothing to measure. PushButton5 is hidden but has a caption, so it is measured too.
    if (text.isEmpty() || qobject_cast<QLineEdit*>(w)) continue;
    const QFontMetrics fm(w->font());
    // The room for the text is less than the whole widget for some kinds, a check box for example,
    // which also needs space for its box. A kind without a rule gives no value and fails, so a new
    // sort of captioned control cannot slip through unmeasured.
    const std::optional<QRect> place = km::test::captionRoom(w);
    if (!place) QFAIL(qPrintable(w->objectName() + QStringLiteral(": caption of an unknown kind")));
    const QRect room = *place;
    const int needed = fm.horizontalAdvance(text);
    // The name and caption go in through one arg() call with two values. Filled in one after the
    // other, a caption containing something like "%3" would be taken for a place still to be
    // filled.
    QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, has %4 (font %5)")
                                                    .arg(w->objectName(), text)
                                                    .arg(needed)
                                                    .arg(room.width())
                                                    .arg(QFontInfo(w->font()).family())));
    // The width alone is not enough: a larger font can fit sideways and still be cut off at the
    // top or bottom.
    QVERIFY2(
        fm.height() <= room.height(),
        qPrintable(
            QStringLiteral("%1: text %2 px high, room %3").arg(w->objectName()).arg(fm.height()).arg(room.height())));
    ++checkedCaptions;
  }
  // Keeps the loop honest: if captionOf() returned nothing for some kind, those controls would be
  // skipped silently, and only this count would show it. The total is 1 + 8 + 8 + 7 = 24;
  // StaticText1 and BevelButton1 are not in it. Change it when a captioned control is added or
  // removed.
  QCOMPARE(checkedCaptions, 24);  // a group box, 8 labels with text, 8 push buttons, 7 check boxes
}

// Records which handler ran and with which control.
class RecordingWindow : public MainWindow {
 public:
  // Calls in the order they arrived. The order is part of what bindings() compares.
  QStringList calls;
  // Paints are counted apart from the calls, because the window system can ask for one at any
  // moment and an entry in the list would make its order unpredictable.
  int paints = 0;

  // Makes one entry such as "PushButton2_Action(PushButton2)". The control's own name is included
  // to prove that the handler got the right sender. Further arguments must bring their own leading
  // comma: ",10,20" gives "Canvas1_MouseDown(Canvas1,10,20)".
  void record(const char* handler, QWidget* control, const QString& args = QString()) {
    calls << QString::fromUtf8(handler) + QLatin1Char('(') + control->objectName() + args + QLatin1Char(')');
  }
  // The overrides here and below replace the window's handlers and do not call them, so clicking
  // every button in the test opens no file or window and changes no other control. Calls made
  // while the MainWindow part is being constructed do not arrive here, since C++ does not yet
  // dispatch to the derived class then.
  void ScrollBar1_ValueChanged(QScrollBar* c) override { record("ScrollBar1_ValueChanged", c); }
  bool Canvas1_MouseDown(km::WaveformCanvas* c, int x, int y) override {
    record("Canvas1_MouseDown", c, QStringLiteral(",%1,%2").arg(x).arg(y));
    return true;
  }
  // Draws nothing and only counts; it is the one handler that leaves no entry in calls.
  void Canvas1_Paint(km::WaveformCanvas*, QPainter&, const QRegion&) override { ++paints; }
  void Canvas1_MouseMove(km::WaveformCanvas* c, int x, int y) override {
    record("Canvas1_MouseMove", c, QStringLiteral(",%1,%2").arg(x).arg(y));
  }
  void Canvas1_MouseExit(km::WaveformCanvas* c) override { record("Canvas1_MouseExit", c); }
  bool Canvas1_KeyDown(km::WaveformCanvas* c, const QString& key) override {
    record("Canvas1_KeyDown", c, QLatin1Char(',') + key);
    return true;
  }
  void PushButton2_Action(QPushButton* c) override { record("PushButton2_Action", c); }
  void Slider1_ValueChanged(QSlider* c) override { record("Slider1_ValueChanged", c); }
  void Slider2_ValueChanged(QSlider* c) override { record("Slider2_ValueChanged", c); }
  void Slider3_ValueChanged(QSlider* c) override { record("Slider3_ValueChanged", c); }
  void PushButton3_Action(QPushButton* c) override { record("PushButton3_Action", c); }
  void Slider4_ValueChanged(QSlider* c) override { record("Slider4_ValueChanged", c); }
  void Slider5_ValueChanged(QSlider* c) override { record("Slider5_ValueChanged", c); }
  void CheckBox2_Action(QCheckBox* c) override { record("CheckBox2_Action", c); }
  void CheckBox1_Action(QCheckBox* c) override { record("CheckBox1_Action", c); }
  void BevelButton1_Action(QToolButton* c) override { record("BevelButton1_Action", c); }
  void PushButton5_Action(QPushButton* c) override { record("PushButton5_Action", c); }
  void Slider6_ValueChanged(QSlider* c) override { record("Slider6_ValueChanged", c); }
  void CheckBox3_Action(QCheckBox* c) override { record("CheckBox3_Action", c); }
  void CheckBox4_Action(QCheckBox* c) override { record("CheckBox4_Action", c); }
  void PushButton7_Action(QPushButton* c) override { record("PushButton7_Action", c); }
  void PushButton8_Action(QPushButton* c) override { record("PushButton8_Action", c); }
  void btnToLoopmere_Action(QPushButton* c) override { record("btnToLoopmere_Action", c); }
  void PushButton9_Action(QPushButton* c) override { record("PushButton9_Action", c); }
  void btn24To16Bit_Action(QCheckBox* c) override { record("btn24To16Bit_Action", c); }
  void btnStereoToMono_Action(QCheckBox* c) override { record("btnStereoToMono_Action", c); }
  void PushButton4_Action(QCheckBox* c) override { record("PushButton4_Action", c); }
  void PushButton1_Action(QPushButton* c) override { record("PushButton1_Action", c); }
};

// Raises each event once, as the user or Qt would, and compares the resulting list with the
// expected one. It thus finds a missing connection, a double one and one leading to the wrong
// handler.
void MainWindowLayoutTest::bindings() {
  RecordingWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Showing the window must not run a handler by itself, paints aside. It also makes sure the list
  // starts empty for the comparison at the end.
  QVERIFY(window.calls.isEmpty());

  // Each of the 28 bound events, in binding order.
  window.ScrollBar1->setEnabled(true);
  // The change event comes only if the value differs from the present one; the scroll bar starts
  // at 0.
  window.ScrollBar1->setValue(5);
  // The point is relative to the canvas, and the handler must get it unchanged as 10 and 20. The
  // release that follows adds no entry; it only ends the press so that no button counts as held.
  QTest::mousePress(window.Canvas1, Qt::LeftButton, {}, QPoint(10, 20));
  QTest::mouseRelease(window.Canvas1, Qt::LeftButton, {}, QPoint(10, 20));
  // Showing the window has already caused an unknown number of paints, so counting starts anew
  // here.
  window.paints = 0;
  // repaint() paints before it returns, which makes the count exact; update() would leave the
  // paint to the event loop and the next line could still see 0.
  window.Canvas1->repaint();
  QCOMPARE(window.paints, 1);
  // Built by hand with no button held, so it is a hover move at exactly (30, 40), whatever the
  // real pointer is doing.
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), window.Canvas1->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.Canvas1, &move);
  // Sent directly to the canvas for the same reason: a real leave event would need the pointer to
  // be there and move away.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(window.Canvas1, &leave);
  // Without a modifier this key arrives as the small letter "a", which is what the expected list
  // holds.
  QTest::keyClick(window.Canvas1, Qt::Key_A);
  window.PushButton2->click();
  // As with the scroll bar, each slider is set to something other than its start value: Slider1
  // from 100 to 200, Slider4 from 2 to 3, the others from 0 to 1. If a start value is changed to
  // one of these, the event disappears and the test fails.
  window.Slider1->setValue(200);
  window.Slider2->setValue(1);
  window.Slider3->setValue(1);
  window.PushButton3->click();
  window.Slider4->setValue(3);
  window.Slider5->setValue(1);
  window.CheckBox2->click();
  window.CheckBox1->click();
  window.BevelButton1->click();  // disabled: no event
  window.BevelButton1->setEnabled(true);
  // Of the two clicks on this toggle only this one counts, so the expected list has a single entry
  // for it and the toggle ends up checked.
  window.BevelButton1->click();
  QVERIFY(window.BevelButton1->isChecked());
  window.PushButton5->setVisible(true);
  window.PushButton5->click();
  window.Slider6->setValue(1);
  window.CheckBox3->click();
  window.CheckBox4->click();
  window.PushButton7->click();
  window.PushButton8->click();
  window.btnToLoopmere->click();
  window.PushButton9->click();
  window.btn24To16Bit->click();
  window.btnStereoToMono->click();
  window.PushButton4->click();
  window.PushButton1->click();

  // 27 entries for 28 bound events: the missing one is the paint, checked by its counter above.
  // The sequence must match the order of the actions in this function.
  const QStringList expected = {
      QStringLiteral("ScrollBar1_ValueChanged(ScrollBar1)"),
      QStringLiteral("Canvas1_MouseDown(Canvas1,10,20)"),
      QStringLiteral("Canvas1_MouseMove(Canvas1,30,40)"),
      QStringLiteral("Canvas1_MouseExit(Canvas1)"),
      QStringLiteral("Canvas1_KeyDown(Canvas1,a)"),
      QStringLiteral("PushButton2_Action(PushButton2)"),
      QStringLiteral("Slider1_ValueChanged(Slider1)"),
      QStringLiteral("Slider2_ValueChanged(Slider2)"),
      QStringLiteral("Slider3_ValueChanged(Slider3)"),
      QStringLiteral("PushButton3_Action(PushButton3)"),
      QStringLiteral("Slider4_ValueChanged(Slider4)"),
      QStringLiteral("Slider5_ValueChanged(Slider5)"),
      QStringLiteral("CheckBox2_Action(CheckBox2)"),
      QStringLiteral("CheckBox1_Action(CheckBox1)"),
      QStringLiteral("BevelButton1_Action(BevelButton1)"),
      QStringLiteral("PushButton5_Action(PushButton5)"),
      QStringLiteral("Slider6_ValueChanged(Slider6)"),
      QStringLiteral("CheckBox3_Action(CheckBox3)"),
      QStringLiteral("CheckBox4_Action(CheckBox4)"),
      QStringLiteral("PushButton7_Action(PushButton7)"),
      QStringLiteral("PushButton8_Action(PushButton8)"),
      QStringLiteral("btnToLoopmere_Action(btnToLoopmere)"),
      QStringLiteral("PushButton9_Action(PushButton9)"),
      QStringLiteral("btn24To16Bit_Action(btn24To16Bit)"),
      QStringLiteral("btnStereoToMono_Action(btnStereoToMono)"),
      QStringLiteral("PushButton4_Action(PushButton4)"),
      QStringLiteral("PushButton1_Action(PushButton1)"),
  };
  QCOMPARE(window.calls, expected);

  // Check boxes react to the user's switch only: a value set in code (as the
  // open handler does for "XXL Zoom") runs no handler.
  window.calls.clear();
  // Both boxes were switched on by the clicks above, so setting them to false is a real change.
  // With a value they already had, the check would pass even if the handler were bound to every
  // change of state.
  window.CheckBox4->setChecked(false);
  window.PushButton4->setChecked(false);
  QVERIFY(window.calls.isEmpty());
  // Moves with a button held are no hover moves.
  QMouseEvent drag(QEvent::MouseMove, QPointF(5, 5), window.Canvas1->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  // The event names no button as its cause but has the left one held down, as in a drag. Mouse
  // tracking delivers such moves too, so the canvas has to tell them apart by the held buttons.
  QApplication::sendEvent(window.Canvas1, &drag);
  QVERIFY(window.calls.isEmpty());
}

// The single main window runs its opening sequence, which needs the
// application object: made here the way the program makes it.
int main(int argc, char** argv) { return km::test::windowTestMain<MainWindowLayoutTest>(argc, argv); }
#include "MainWindowLayoutTest.moc"
