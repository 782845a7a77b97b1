/*
 * Builds the fixed-size main window in code, ties its controls to handler methods and offers the
 * window to the application through callbacks. Positions are written in content-area coordinates,
 * which place converts for controls nested in the group box. Tab indexes are only collected while
 * the controls are made, and applyTabOrder turns them into a focus chain at the end. A single
 * shared window is made on the first call of MainWindowInstance, and its open handler runs after
 * it has been stored.
 */
#include "app/App.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "ui/ControlFactory.h"
#include "ui/OneInstance.h"
#include "ui/TextFit.h"
#include "app/Pictures.h"
#include "mainwindow/LineControl.h"
#include "mainwindow/MenuBar1.h"
#include "ui/ToolTips.h"
#include "ui/WaveformCanvas.h"

namespace km {

namespace {

// The parent owns the line through Qt's object tree and deletes it, so the returned pointer must
// not be deleted by the caller while the parent lives.
LineControl* newLine(QWidget* parent, const QString& name, QPoint from, QPoint to, QColor color) {
  auto* line = new LineControl(parent, from, to, color);
  line->setObjectName(name);
  return line;
}

const QColor kFrameGray(128, 128, 128);
const QColor kFrameWhite(255, 255, 255);

}  // namespace

// The steps depend on each other. Layout makes content_, the parent that the controls need, and
// the loop that turns drops off finds only controls that exist by then, nested ones included. A
// control added later would have to refuse drops itself. shareWindowFacts(true) comes last, when
// the window is built, and the destructor makes the opposite call.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  Layout();
  CreateControls();
  // Only the window itself takes drops. A control that took one (the text
  // fields take dropped text) would keep a dropped file from the window.
  for (QWidget* control : content_->findChildren<QWidget*>()) control->setAcceptDrops(false);
  AddMenuHandlers();
  // Long operations let the event loop run through this hook; a hook that a
  // test installed first stays in place.
  EventLoopHook previous = setEventLoopHook([](int ms) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); });
  // setEventLoopHook hands back the hook it replaced, so one that was there goes back over the new
  // one. With the window's own hook in place, user events are processed too during long work: a
  // handler can be entered while another is still running.
  if (previous) setEventLoopHook(std::move(previous));
  shareWindowFacts(true);
}

MainWindow::~MainWindow() { shareWindowFacts(false); }

// ---- Construction ---------------------------------------------------------

void MainWindow::Layout() {
  // The program's menu bar; it is always visible.
  setMenuBar(MenuBar1ForWindow());

  // A document window with close and minimise buttons only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Kerfmill"));

  // The content area has one fixed size; the window is that plus its menu
  // bar, and the user cannot resize it.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("content"));
  content_->setFixedSize(kContentWidth, kContentHeight);
  setCentralWidget(content_);
  // This is the main window's own layout. content_ has none: its controls sit at absolute
  // positions, so a new control must be fitted into the fixed area by hand.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// CreateControls1 ends by applying the tab order, so a control that records its index after that
// gets no place in the chain. fitTexts runs once both halves have set their texts and sizes.
void MainWindow::CreateControls() {
  CreateControls0();
  CreateControls1();
  fitTexts(*this);
}

void MainWindow::CreateControls0() {
  GroupBox1 = new QGroupBox(content_);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setTitle(QStringLiteral("Waveform display"));
  GroupBox1->setFont(verdana12(true));
  // The group box has to be placed before the scroll bar and the canvas, because place works out
  // their positions from where their parent is at that moment.
  place(GroupBox1, 20, 40, 655, 302);
  setTabIndex(GroupBox1, 3);

  ScrollBar1 = new QScrollBar(Qt::Horizontal, GroupBox1);
  ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
  place(ScrollBar1, 29, 319, 637, 17);
  ScrollBar1->setEnabled(false);
  // Range and value are set before valueChanged is connected below, so building the window does
  // not call the handler.
  ScrollBar1->setRange(0, 100);
  ScrollBar1->setValue(0);
  ScrollBar1->setSingleStep(1);
  ScrollBar1->setPageStep(10);
  // With tracking on, valueChanged arrives throughout a drag and not just at its end, so the
  // handler can run many times in a row.
  ScrollBar1->setTracking(true);
  // A scroll bar takes no focus by default, and applyTabOrder leaves such controls out; this lets
  // both Tab and a click reach it.
  ScrollBar1->setFocusPolicy(Qt::StrongFocus);
  setTabIndex(ScrollBar1, 3, 0);
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(ScrollBar1); });

  Canvas1 = new WaveformCanvas(GroupBox1);
  Canvas1->setObjectName(QStringLiteral("Canvas1"));
  place(Canvas1, 29, 67, 636, 252);
  // A click takes the focus from a slider dragged before, so that the arrow
  // keys step the regions again.
  Canvas1->setFocusPolicy(Qt::ClickFocus);
  setWrappedTip(Canvas1, QStringLiteral("Waveform Display"),
                QStringLiteral("This is the Waveform Display. Displays a layer of all channels in your "
                               "session. Click to open the preview window. Click again to select/play a "
                               "region."));
  setTabIndex(Canvas1, 3, 1);
  // The canvas reports through function members instead of signals. The mouse-down and key-down
  // handlers give a result that goes back to the canvas; paint, move and exit return nothing.
  Canvas1->onMouseDown = [this](int x, int y) { return Canvas1_MouseDown(Canvas1, x, y); };
  Canvas1->onPaint = [this](QPainter& g, const QRegion& areas) { Canvas1_Paint(Canvas1, g, areas); };
  Canvas1->onMouseMove = [this](int x, int y) { Canvas1_MouseMove(Canvas1, x, y); };
  Canvas1->onMouseExit = [this] { Canvas1_MouseExit(Canvas1); };
  Canvas1->onKeyDown = [this](const QString& key) { return Canvas1_KeyDown(Canvas1, key); };

  EditField1 = newTextField(content_, QStringLiteral("EditField1"), true);
  place(EditField1, 20, 16, 574, 22);
  setWrappedTip(EditField1, QStringLiteral("Full Pathname"),
                QStringLiteral("This is the full pathname to your session. You can't edit this field "
                               "directly, please click the 'open'-button or drag a file to the programs "
                               "icon."));
  setTabIndex(EditField1, 1);

  ProgressBar1 = new QProgressBar(content_);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  place(ProgressBar1, 21, 620, 655, 12);
  // A range of 0 to 2 shows a normal empty bar at value 0; a range of 0 to 0 would make Qt show
  // its busy indicator.
  ProgressBar1->setRange(0, 2);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // A child hidden explicitly stays hidden when its window is shown, so the bar appears only after
  // code makes it visible. The same holds for PushButton5 below.
  ProgressBar1->setVisible(false);
  setTabIndex(ProgressBar1, 4);

  StaticText1 = newLabel(content_, QStringLiteral("StaticText1"), QString(), Qt::AlignLeft);
  // A message too long for one line at a readable size takes a second line
  // (StatusText fits each text to the line's room).
  StaticText1->setWordWrap(true);
  // The label ends at 20 + 334 = 354, clear of btnToLoopmere, the leftmost button of this row, at
  // 438.
  place(StaticText1, 20, 594, 334, 21);
  setTabIndex(StaticText1, 5);

  Separator1 = newSeparator(content_, QStringLiteral("Separator1"), 655, 4);
  // The size stands in the call above and again here. place sets the final geometry, so change
  // both together.
  place(Separator1, 20, 549, 655, 4);
  setTabIndex(Separator1, 6);

  PushButton2 = newPushButton(content_, QStringLiteral("PushButton2"), QStringLiteral("About"));
  place(PushButton2, 600, 594, 75, 21);
  setWrappedTip(PushButton2, QStringLiteral("About"),
                QStringLiteral("If you ever need updates or support, feel free to visit my website "
                               "and/or contact me by email."));
  setTabIndex(PushButton2, 7);
  // The lambda passes the control on to the handler, which clicked alone would not do. Naming this
  // as the context object makes Qt drop the connection when the window is destroyed.
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

  Slider1 = newSlider(content_, QStringLiteral("Slider1"), 100, 100, 1000);
  place(Slider1, 182, 373, 489, 22);
  setWrappedTip(Slider1, QStringLiteral("Threshold"),
                QStringLiteral("Threshold (-dB): This is the most important parameter! Sets the threshold "
                               "between silence and audio. Use this parameter first, before you try any "
                               "of the other options."));
  setTabIndex(Slider1, 8);
  // valueChanged also fires when code moves the slider, not just on a drag, so a setValue
  // elsewhere reaches the handler unless signals are blocked. The starting value went to newSlider
  // before this connection and causes no call.
  connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(Slider1); });

  StaticText2 = newLabel(content_, QStringLiteral("StaticText2"), QStringLiteral("Threshold:"), Qt::AlignRight);
  place(StaticText2, 20, 372, 150, 22);
  setTabIndex(StaticText2, 9);

  Slider2 = newSlider(content_, QStringLiteral("Slider2"), 0, 0, 100);
  // Shorter than the other sliders: it ends at 182 + 436 = 618 and leaves room for CheckBox3,
  // which starts at 630 in the same row.
  place(Slider2, 182, 454, 436, 22);
  setWrappedTip(Slider2, QStringLiteral("Add release"), QStringLiteral("Add release to all regions."));
  setTabIndex(Slider2, 10);
  connect(Slider2, &QSlider::valueChanged, this, [this] { Slider2_ValueChanged(Slider2); });

  StaticText3 = newLabel(content_, QStringLiteral("StaticText3"), QStringLiteral("Reduce noise:"), Qt::AlignRight);
  place(StaticText3, 20, 426, 150, 22);
  setTabIndex(StaticText3, 11);

  Slider3 = newSlider(content_, QStringLiteral("Slider3"), 0, 0, 100);
  place(Slider3, 182, 427, 489, 22);
  setWrappedTip(Slider3, QStringLiteral("Reduce noise"),
                QStringLiteral("This parameter deletes shortest regions. Reduce the default setting if you "
                               "are working with really large files (1 hour and up)."));
  setTabIndex(Slider3, 12);
  connect(Slider3, &QSlider::valueChanged, this, [this] { Slider3_ValueChanged(Slider3); });

  // Label and slider numbers do not always match. StaticText4 names Slider2, StaticText5 names
  // Slider4, StaticText8 names Slider5 and StaticText9 names Slider6. The pairs show in the
  // positions: a label's top is one pixel above its slider's, here 453 and 454.
  StaticText4 = newLabel(content_, QStringLiteral("StaticText4"), QStringLiteral("Add release:"), Qt::AlignRight);
  place(StaticText4, 20, 453, 150, 22);
  setTabIndex(StaticText4, 13);

  PushButton3 = newPushButton(content_, QStringLiteral("PushButton3"), QStringLiteral("Write regions"), true);
  place(PushButton3, 459, 558, 217, 22);
  setWrappedTip(PushButton3, QStringLiteral("Write regions"),
                QStringLiteral("Export all regions to disk. Regions are placed in the same folder as the "
                               "session file. If checked, a fade is applied to every region during "
                               "export. This software only saves files in WAV format. Even if you have "
                               "imported a session file in AIFF format, individual files are saved in "
                               "WAV format."));
  setTabIndex(PushButton3, 14);
  connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

  Slider4 = newSlider(content_, QStringLiteral("Slider4"), 2, 2, 64);
  place(Slider4, 182, 346, 489, 22);
  setWrappedTip(Slider4, QStringLiteral("Zoom"),
                QStringLiteral("Zoom vertically, helps a lot to set the length of a region..."));
  setTabIndex(Slider4, 15);
  connect(Slider4, &QSlider::valueChanged, this, [this] { Slider4_ValueChanged(Slider4); });

  StaticText5 = newLabel(content_, QStringLiteral("StaticText5"), QStringLiteral("Zoom:"), Qt::AlignRight);
  place(StaticText5, 111, 345, 59, 22);
  setTabIndex(StaticText5, 16);

  Separator2 = newSeparator(content_, QStringLiteral("Separator2"), 655, 4);
  place(Separator2, 20, 510, 655, 4);
  setTabIndex(Separator2, 17);

  Slider5 = newSlider(content_, QStringLiteral("Slider5"), 0, 0, 100);
  place(Slider5, 182, 400, 489, 22);
  setWrappedTip(Slider5, QStringLiteral("Merge regions"),
                QStringLiteral("Combines two or more regions, that are delimited by only a short amount of "
                               "silence. Reduce the default setting if you are working with really large "
                               "files (1 hour and up)."));
  setTabIndex(Slider5, 18);
  connect(Slider5, &QSlider::valueChanged, this, [this] { Slider5_ValueChanged(Slider5); });

  StaticText8 = newLabel(content_, QStringLiteral("StaticText8"), QStringLiteral("Merge regions:"), Qt::AlignRight);
  place(StaticText8, 20, 399, 150, 22);
  setTabIndex(StaticText8, 19);

  CheckBox2 = newCheckBox(content_, QStringLiteral("CheckBox2"), QStringLiteral("Full view"), true);
  place(CheckBox2, 20, 346, 90, 20);
  setWrappedTip(CheckBox2, QStringLiteral("Full view"),
                QStringLiteral("Toggles between zoom views: 'Fit to window' or 'Zoom'"));
  setTabIndex(CheckBox2, 20);
  // clicked, unlike toggled, is not emitted when code calls setChecked, so setting a box from code
  // does not run its handler. The code that does so must bring about the effect itself. This goes
  // for the other check boxes as well.
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2_Action(CheckBox2); });

  EditField2 = newTextField(content_, QStringLiteral("EditField2"), false);
  place(EditField2, 214, 521, 50, 22);
  // Both length fields, their two labels and BevelButton1 start disabled. They are siblings, so
  // enabling one does not reach the others; code that switches them has to handle all five.
  EditField2->setEnabled(false);
  setWrappedTip(EditField2, QStringLiteral("Fade Out (Samples)"),
                QStringLiteral("Set the Fade Out length in samples."));
  setTabIndex(EditField2, 21);

  StaticText6 = newLabel(content_, QStringLiteral("StaticText6"), QStringLiteral("Out:"), Qt::AlignRight);
  place(StaticText6, 172, 522, 40, 20);
  StaticText6->setEnabled(false);
  setTabIndex(StaticText6, 22);

  EditField3 = newTextField(content_, QStringLiteral("EditField3"), false);
  place(EditField3, 116, 521, 50, 22);
  EditField3->setEnabled(false);
  setWrappedTip(EditField3, QStringLiteral("Fade In (Samples)"), QStringLiteral("Set the Fade-In length in samples."));
  setTabIndex(EditField3, 23);

  StaticText7 = newLabel(content_, QStringLiteral("StaticText7"), QStringLiteral("In:"), Qt::AlignRight);
  place(StaticText7, 86, 522, 28, 20);
  StaticText7->setEnabled(false);
  setTabIndex(StaticText7, 24);

  CheckBox1 = newCheckBox(content_, QStringLiteral("CheckBox1"), QStringLiteral("Fade"), false);
  place(CheckBox1, 20, 522, 60, 20);
  setWrappedTip(CheckBox1, QStringLiteral("Fade"),
                QStringLiteral("If checked, a fade is applied during file export to all of your regions. "
                               "Values are in samples."));
  setTabIndex(CheckBox1, 25);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1_Action(CheckBox1); });

  Separator3 = newSeparator(content_, QStringLiteral("Separator3"), 3, 38);
  place(Separator3, 450, 513, 3, 38);
  setTabIndex(Separator3, 26);

  Separator4 = newSeparator(content_, QStringLiteral("Separator4"), 3, 38);
  place(Separator4, 566, 513, 3, 38);
  setTabIndex(Separator4, 27);

  // The fade-type toggle shows the linear-fade picture from the start, while
  // it is still disabled.
  BevelButton1 = new QToolButton(content_);
  BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
  const QPixmap* linear = fadelinear();  // none when the picture cannot be read
  // A null picture gives an empty icon, so the button is still made and works without an image.
  // QIcon keeps its own reference to the pixmap data and does not depend on the pointer
  // afterwards.
  BevelButton1->setIcon(linear ? QIcon(*linear) : QIcon());
  place(BevelButton1, 277, 520, 44, 24);
  BevelButton1->setEnabled(false);
  // Qt flips a checkable button before it emits clicked, so the handler finds the new state in
  // isChecked().
  BevelButton1->setCheckable(true);
  BevelButton1->setChecked(false);
  // This also keeps the button out of the focus chain, whatever index it records below.
  BevelButton1->setFocusPolicy(Qt::NoFocus);
  BevelButton1->setFont(systemFont(12));
  BevelButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  BevelButton1->setIconSize(QSize(36, 18));  // the fade pictures' own size
  setWrappedTip(BevelButton1, QStringLiteral("Fade Type"),
                QStringLiteral("Choose between a linear and a 2xlinear fade-type. Applies to fade-in and "
                               "-out."));
  setTabIndex(BevelButton1, 28);
  connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(BevelButton1); });

  PushButton5 = newPushButton(content_, QStringLiteral("PushButton5"), QStringLiteral("Cancel"));
  place(PushButton5, 519, 594, 75, 21);
  // The button keeps its place between btnToLoopmere and PushButton2 while hidden, since no layout
  // closes the gap.
  PushButton5->setVisible(false);
  setWrappedTip(PushButton5, QString(), QStringLiteral("Cancel current operation."));
  setTabIndex(PushButton5, 29);
  connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(PushButton5); });
}

// Has to follow CreateControls0. Siblings made later are stacked above earlier ones, which the
// frame lines over GroupBox1 rely on, and the closing applyTabOrder needs the entries of both
// halves.
void MainWindow::CreateControls1() {
  Slider6 = newSlider(content_, QStringLiteral("Slider6"), 0, 0, 100);
  place(Slider6, 182, 481, 489, 22);
  setWrappedTip(Slider6, QStringLiteral("Expand Short"),
                QStringLiteral("Expand short regions to length of longest region."));
  setTabIndex(Slider6, 30);
  connect(Slider6, &QSlider::valueChanged, this, [this] { Slider6_ValueChanged(Slider6); });

  StaticText9 = newLabel(content_, QStringLiteral("StaticText9"), QStringLiteral("Expand short:"), Qt::AlignRight);
  place(StaticText9, 20, 480, 150, 22);
  setTabIndex(StaticText9, 31);

  CheckBox3 = newCheckBox(content_, QStringLiteral("CheckBox3"), QStringLiteral("x4"), false);
  place(CheckBox3, 630, 453, 40, 19);
  setWrappedTip(CheckBox3, QStringLiteral("Add release x4"),
                QStringLiteral("Releasetime will be multiplicated by four!"));
  setTabIndex(CheckBox3, 32);
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3_Action(CheckBox3); });

  CheckBox4 = newCheckBox(content_, QStringLiteral("CheckBox4"), QStringLiteral("XXL Zoom"), false);
  place(CheckBox4, 20, 561, 84, 20);
  setWrappedTip(CheckBox4, QStringLiteral("XXL Zoom"),
                QStringLiteral("Remember: You need a very fast computer for this. Switches to a more "
                               "detailed horizontal zoom mode. Needs a lot CPU and RAM. This setting will "
                               "be saved in preferences."));
  setTabIndex(CheckBox4, 34);
  connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4_Action(CheckBox4); });

  Separator5 = newSeparator(content_, QStringLiteral("Separator5"), 655, 4);
  place(Separator5, 20, 587, 655, 4);
  setTabIndex(Separator5, 35);

  Separator6 = newSeparator(content_, QStringLiteral("Separator6"), 3, 37);
  place(Separator6, 450, 552, 3, 37);
  setTabIndex(Separator6, 36);

  PushButton7 = newPushButton(content_, QStringLiteral("PushButton7"), QStringLiteral("Preview"));
  place(PushButton7, 344, 519, 99, 22);
  setWrappedTip(PushButton7, QStringLiteral("Preview"),
                QStringLiteral("Opens the preview windows. You can resize both windows to get a larger "
                               "view. Please remember that fade options are only applied during export. "
                               "You preview all regions without fades..."));
  setTabIndex(PushButton7, 37);
  connect(PushButton7, &QPushButton::clicked, this, [this] { PushButton7_Action(PushButton7); });

  Separator7 = newSeparator(content_, QStringLiteral("Separator7"), 3, 37);
  place(Separator7, 209, 552, 3, 37);
  setTabIndex(Separator7, 38);

  PushButton8 = newPushButton(content_, QStringLiteral("PushButton8"), QStringLiteral("Sample CD"));
  place(PushButton8, 459, 519, 99, 22);
  setWrappedTip(PushButton8, QStringLiteral("Sample CD Mode"),
                QStringLiteral("You can enter space-delimited root-keys/note-numbers/comments or something "
                               "like that, that will be added to the filename of your regions."));
  setTabIndex(PushButton8, 39);
  connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Action(PushButton8); });

  // The sunken frame around the canvas: gray above and left, white below
  // and right. The lines belong to the window and lie over the group box.
  Line1 = newLine(content_, QStringLiteral("Line1"), {28, 66}, {666, 66}, kFrameGray);
  // Given from bottom to top, which makes no difference to the rectangle, as LineControl sorts the
  // ends itself.
  Line3 = newLine(content_, QStringLiteral("Line3"), {28, 318}, {28, 66}, kFrameGray);
  // Row 319 is also the top row of ScrollBar1; the line is stacked above the group box and so
  // covers that row.
  Line4 = newLine(content_, QStringLiteral("Line4"), {27, 319}, {665, 319}, kFrameWhite);
  // Starts at y 67, one below Line1, so the top right corner pixel stays gray.
  Line5 = newLine(content_, QStringLiteral("Line5"), {666, 319}, {666, 67}, kFrameWhite);

  btnToLoopmere = newPushButton(content_, QStringLiteral("btnToLoopmere"), QStringLiteral("-> LoopM"));
  place(btnToLoopmere, 438, 594, 75, 21);
  setWrappedTip(btnToLoopmere, QStringLiteral("Send folder to Loopmere"),
                QStringLiteral("This button will send your folder to the loop-editor 'Loopmere'. If you "
                               "have exported your single files already, it will ask, if you want to move "
                               "your session file to trash. This way, only the created single files show "
                               "up in Loopmere."));
  setTabIndex(btnToLoopmere, 44);
  connect(btnToLoopmere, &QPushButton::clicked, this, [this] { btnToLoopmere_Action(btnToLoopmere); });

  Separator8 = newSeparator(content_, QStringLiteral("Separator8"), 3, 37);
  place(Separator8, 333, 552, 3, 37);
  setTabIndex(Separator8, 45);

  PushButton9 = newPushButton(content_, QStringLiteral("PushButton9"), QStringLiteral("Browse"));
  place(PushButton9, 577, 519, 99, 22);
  setWrappedTip(PushButton9, QStringLiteral("Browse"),
                QStringLiteral("Opens the windows explorer / finder with your currently selected folder."));
  setTabIndex(PushButton9, 46);
  connect(PushButton9, &QPushButton::clicked, this, [this] { PushButton9_Action(PushButton9); });

  Separator9 = newSeparator(content_, QStringLiteral("Separator9"), 3, 37);
  place(Separator9, 107, 552, 3, 37);
  setTabIndex(Separator9, 47);

  btn24To16Bit = newCheckBox(content_, QStringLiteral("btn24To16Bit"), QStringLiteral("24>16 bit"), false);
  place(btn24To16Bit, 118, 561, 85, 20);
  setWrappedTip(btn24To16Bit, QStringLiteral("Convert 24 to 16 Bit"),
                QStringLiteral("If you don't need 24 Bit quality, you can convert them back to 'good old' "
                               "16 Bit. This is a non-destructive option, your session-data on disk will "
                               "still use 24 Bit."));
  setTabIndex(btn24To16Bit, 48);
  connect(btn24To16Bit, &QCheckBox::clicked, this, [this] { btn24To16Bit_Action(btn24To16Bit); });

  Separator10 = newSeparator(content_, QStringLiteral("Separator10"), 3, 38);
  place(Separator10, 333, 513, 3, 38);
  setTabIndex(Separator10, 49);

  btnStereoToMono = newCheckBox(content_, QStringLiteral("btnStereoToMono"), QStringLiteral("Stereo>Mono"), false);
  place(btnStereoToMono, 220, 561, 107, 20);
  setWrappedTip(btnStereoToMono, QStringLiteral("Convert Stereo to Mono"),
                QStringLiteral("Converts a session from stereo (2 channels) to mono (1 channel)... This is "
                               "a non-destructive option, your session-data on disk will still be "
                               "stereo..."));
  setTabIndex(btnStereoToMono, 50);
  connect(btnStereoToMono, &QCheckBox::clicked, this, [this] { btnStereoToMono_Action(btnStereoToMono); });

  // A check box in spite of its name. It keeps an on or off state, and its handler runs when the
  // user ticks it and again when the user clears it.
  PushButton4 = newCheckBox(content_, QStringLiteral("PushButton4"), QStringLiteral("Normalize"), false);
  place(PushButton4, 344, 561, 103, 20);
  setWrappedTip(PushButton4, QStringLiteral("Normalize"),
                QStringLiteral("Normalize to -0.001dB. This is a non-destructive option, your session-data "
                               "on disk will not be changed..."));
  setTabIndex(PushButton4, 51);
  connect(PushButton4, &QCheckBox::clicked, this, [this] { PushButton4_Action(PushButton4); });

  PushButton1 = newPushButton(content_, QStringLiteral("PushButton1"), QStringLiteral("Open"));
  place(PushButton1, 600, 14, 75, 22);
  setWrappedTip(PushButton1, QStringLiteral("Open Session File"),
                QStringLiteral("Open a session file in WAV/AIFF-Format (uncompressed 8, 16 and 24 Bit with "
                               "1 or 2 channels are supported). \nPlease remember: Sessions are always "
                               "RAM based! You need the same amount of RAM + about 18 MB to work with a "
                               "session file."));
  // Made last, yet index 2 puts it right after EditField1 at 1. Tab order comes from these numbers
  // and not from the order of creation.
  setTabIndex(PushButton1, 2);
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

  // Must stay behind the last setTabIndex call, because indexes recorded later are not linked in.
  applyTabOrder();
}

// ---- Helpers --------------------------------------------------------------

void MainWindow::place(QWidget* control, int left, int top, int width, int height) const {
  QWidget* parent = control->parentWidget();
  // Geometry is relative to the parent, so the parent's offset is taken off. Canvas1 is given as
  // (29, 67) and GroupBox1 sits at (20, 40), which makes (9, 27) inside the box. mapTo needs
  // content_ to be an ancestor of the parent, so a control outside content_ cannot be placed this
  // way.
  const QPoint origin = parent == content_ ? QPoint() : parent->mapTo(content_, QPoint());
  control->setGeometry(left - origin.x(), top - origin.y(), width, height);
}

// The outer index counts in thousands and the inner one in units: ScrollBar1 at 3, 0 gets 3000 and
// Canvas1 at 3, 1 gets 3001. Inner indexes must stay below 1000, or they would run into the next
// outer index.
void MainWindow::setTabIndex(QWidget* control, int tabIndex, int innerTabIndex) {
  // Controls inside a container follow the container's own tab index.
  tabIndexes_.emplace_back(tabIndex * 1000 + innerTabIndex, control);
}

void MainWindow::applyTabOrder() {
  // A stable sort keeps entries with equal keys in the order in which they were recorded. Gaps do
  // no harm, such as the one from 32 to 34; only the order counts.
  std::stable_sort(tabIndexes_.begin(), tabIndexes_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QWidget* previous = nullptr;
  for (const auto& [index, control] : tabIndexes_) {
    // previous stays on the last control that takes focus, so the chain closes over the skipped
    // ones. A focus policy changed after this point does not add a control to the chain.
    if (control->focusPolicy() == Qt::NoFocus) continue;
    // Links neighbours pair by pair from the front, so that A, B, C is set as A to B, then B to C.
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Runs before the base handler, while the window is still open. It does not decide the outcome
  // here: the base class accepts the event next, and the window closes.
  Event_Close();
  QMainWindow::closeEvent(event);
}

namespace {
// The main window once it exists; the callbacks below never make one.
OneInstance<MainWindow> theMainWindow;
}  // namespace

// Only stores callbacks and makes no window. The first call of showMainWindow or raiseMainWindow
// builds it through MainWindowInstance, so these two must not be called before the application
// object exists.
void RegisterMainWindow(App& app) {
  app.showMainWindow = [] { MainWindowInstance().show(); };
  app.raiseMainWindow = [] {
    MainWindow& window = MainWindowInstance();
    // Clears the minimised bit and leaves the other state bits alone. The window is shown before
    // it is raised and activated, because those two act on a visible window.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
  };
  app.loadedSessionPath = []() -> std::string {
    // A plain look-up: without a window the pointer is null and the answer is an empty path, so
    // asking for the session does not open a window. The path is returned as a copy and stays
    // valid when the session changes.
    const MainWindow* window = theMainWindow.existing();
    return window && window->session.isLoaded() ? window->session.longfilename : std::string();
  };
}

// The first call builds the window and runs Event_Open; later calls return the same one. Code
// reached from Event_Open gets a window that is fully constructed but whose open handler has not
// finished.
MainWindow& MainWindowInstance() {
  // The instance before the open handler runs, so that code called from it
  // reaches this window instead of making a second one.
  return theMainWindow.get([] { return new MainWindow(); }, [](MainWindow& window) { window.Event_Open(); });
}

}  // namespace km
