/*
 * Ties the naming window's text area to the names list in the workspace. Typing, loading, clearing
 * and converting all change the text area alone; its textChange callback then stores the list,
 * shows the count and runs check, so the button handlers leave that to the callback. check
 * compares the word count with the number of regions, adapts the button and the hint, and tells
 * the main window whether the names are in use. In the other direction, opening and activating the
 * window bring the stored list back into the text area. The accessor at the end creates, centres,
 * shows and opens the window in that order, and closeEvent gives up the instance before the last
 * redraw.
 */
#include "naming/gui/dlgSampleCD.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/App.h"
#include "ui/AnchoredLayout.h"
#include "ui/ControlFactory.h"
#include "ui/TextFit.h"
#include "ui/ScreenPlacement.h"
#include "ui/MainWindowPort.h"
#include "ui/OneInstance.h"
#include "ui/PathText.h"
#include "ui/ToolTips.h"
#include "ui/Workspace.h"
#include "naming/NoteNames.h"
#include "naming/file/NamesFile.h"
#include "naming/gui/NamesTextArea.h"
#include "platform/Progress.h"

namespace km {

namespace {

// Shared by the accessor, dlgSampleCDIsOpen and closeEvent. It does not follow the window's
// lifetime by itself here: closeEvent has to call forget, or the accessor could hand out a window
// that is about to be destroyed.
OneInstance<dlgSampleCD> openNamingWindow;

// Push buttons use the system font at 12 pixels (systemFont); labels and
// fields keep the system font's own size.

// A plain label in black; a multi-line one wraps and starts at the top.
QLabel* blackLabel(QWidget* parent, const QString& name, const QString& text, bool multiLine) {
  QLabel* label = newLabel(parent, name, text, Qt::AlignLeft);
  if (multiLine) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  blackText(label);
  return label;
}

QPushButton* newButton(QWidget* parent, const QString& name, const QString& caption) {
  QPushButton* button = newPushButton(parent, name, caption, systemFont(12));
  blackText(button);
  return button;
}

// check calls this after each text change, so a weight that is already right returns early and
// spares the new font and the refitting. The text is fitted again after a switch because bold
// letters are wider.
void setBold(QPushButton* button, bool bold) {
  QFont font = button->font();
  if (font.bold() == bold) return;
  font.setBold(bold);
  button->setFont(font);
  fitText(*button);
}

// Replaces the text area's text with a converted list; a list that did not
// convert leaves it as it was.
void takeConverted(NamesTextArea* area, const std::optional<std::string>& converted) {
  // setText raises textChange, so the converted list reaches the workspace and the count without a
  // further call here. An empty optional raises nothing, and the stored list stays too.
  if (converted) area->setText(QString::fromStdString(*converted));
}

}  // namespace

// Layout comes first because CreateControls ends by placing the controls for the size that Layout
// sets; fitTexts comes last because it needs the finished controls. The window keeps a reference
// to the port, not a copy, so the port must outlive it.
dlgSampleCD::dlgSampleCD(MainWindowPort& mainWindow, QWidget* parent) : QWidget(parent), main_(mainWindow) {
  Layout();
  CreateControls();
  fitTexts(*this);
}

void dlgSampleCD::Layout() {
  setObjectName(QStringLiteral("dlgSampleCD"));
  setWindowTitle(QStringLiteral("Sample CD Mode / Comments"));
  // A floating window: a tool window kept in front of the main window.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  resize(kWidth, kHeight);
  // The smallest size equals the size layout_ was built with, so resizing can add room to the
  // designed positions but never take it away.
  setMinimumSize(kWidth, kHeight);
  setMaximumSize(32000, 32000);
  // Qt destroys the window through the event loop after close, not inside it, so a handler that
  // closes the window can still finish. A reference obtained from the accessor must not be kept
  // beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
}

void dlgSampleCD::CreateControls() { CreateControls0(); }

// Coordinates belong to the design size of 514 by 391, not to the current window size.
// PushButton1, for example, at left 407 and 85 wide leaves 514 - 407 - 85 = 22 pixels to its
// right. A new control has to be added before the layout_.place call that ends CreateControls0, or
// it misses the first placement.
void dlgSampleCD::place(QWidget* control, int left, int top, int width, int height, Qt::Edges edges) {
  layout_.add(control, QRect(left, top, width, height), edges);
}

void dlgSampleCD::CreateControls0() {
  constexpr Qt::Edges LTR = AnchoredLayout::kLeftTopRight;
  constexpr Qt::Edges LTRB = AnchoredLayout::kAll;
  constexpr Qt::Edges LB = AnchoredLayout::kLeftBottom;
  constexpr Qt::Edges LRB = AnchoredLayout::kLeftRightBottom;
  constexpr Qt::Edges RB = AnchoredLayout::kRightBottom;

  StaticText1 = blackLabel(this, QStringLiteral("StaticText1"),
                           QStringLiteral("This function allows you to add pitch information to the exported file "
                                          "names. Please enter the MIDI note numbers / note names of the samples. Use "
                                          "a space to separate the values. The number of values should match the "
                                          "number of files.\n\nExample: c0 d0 e0 f#0 g#0 a0 b0 c1... or 24 28 32..."),
                           true);
  place(StaticText1, 20, 14, 474, 113, LTR);

  EditField1 = new NamesTextArea(this);
  EditField1->setObjectName(QStringLiteral("EditField1"));
  EditField1->setFrameShape(QFrame::StyledPanel);
  EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Wrapping at the widget's width keeps long lines readable, since the horizontal scroll bar is
  // switched off.
  EditField1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves on to the next control; otherwise it would type a tab into the names and hold the
  // keyboard focus in the field.
  EditField1->setTabChangesFocus(true);
  blackOnWhite(EditField1, true);
  setWrappedTip(EditField1, QStringLiteral("Enter information"),
                QStringLiteral("Enter text information, that will be added to the filename during export. Use space as "
                               "separator between descriptions. The number of descriptions must match the number of "
                               "regions."));
  // The one control tied to all four edges, so it takes up the height gained when the window
  // grows. Its lower end, 123 + 141 = 264, is the top of the first button row, which is tied to
  // the bottom edge and moves down with it.
  place(EditField1, 20, 123, 475, 141, LTRB);

  EditField2 = newTextField(this, QStringLiteral("EditField2"), true);
  blackOnWhite(EditField2);
  setWrappedTip(EditField2, QStringLiteral("Number of regions"),
                QStringLiteral("Displays the number of comments/root keys that will be added to the end of the region "
                               "filenames. Must match the number of regions in main window."));
  place(EditField2, 162, 362, 80, 22, LB);

  StaticText2 = blackLabel(this, QStringLiteral("StaticText2"), QStringLiteral("Number of regions:"), false);
  place(StaticText2, 18, 362, 141, 22, LB);

  PushButton1 = newButton(this, QStringLiteral("PushButton1"), QStringLiteral("OK!"));
  // A default button answers Return by itself only inside a QDialog. This window is a plain
  // QWidget, so keyPressEvent makes the click.
  PushButton1->setDefault(true);
  place(PushButton1, 407, 362, 85, 22, RB);

  StaticText3 = blackLabel(this, QStringLiteral("StaticText3"),
                           QStringLiteral("To activate the sample cd mode, the number of values must match the number "
                                          "of regions in the main window."),
                           true);
  place(StaticText3, 20, 314, 474, 36, LRB);

  PushButton2 = newButton(this, QStringLiteral("PushButton2"), QStringLiteral("Clear"));
  setWrappedTip(
      PushButton2, QStringLiteral("Clear"),
      QStringLiteral("Clears all comments/root keys/information. Please remember to save your text if you might "
                     "need it again!"));
  place(PushButton2, 182, 264, 150, 22, LB);

  PushButton3 = newButton(this, QStringLiteral("PushButton3"), QStringLiteral("Load Textfile"));
  setWrappedTip(PushButton3, QStringLiteral("Load textfile"), QStringLiteral("Loads a description textfile..."));
  place(PushButton3, 19, 264, 150, 22, LB);

  PushButton4 = newButton(this, QStringLiteral("PushButton4"), QStringLiteral("Save Textfile"));
  setWrappedTip(PushButton4, QStringLiteral("Save textfile"),
                QStringLiteral("Saves a description text as textfile..."));
  place(PushButton4, 344, 264, 150, 22, LB);

  PushButton5 = newButton(this, QStringLiteral("PushButton5"), QStringLiteral("Convert Name to Nr"));
  setWrappedTip(
      PushButton5, QStringLiteral("Convert Name to Number"),
      QStringLiteral("If used as a root key field of a sample cd, this function converts names (c3 c#3 d3) to "
                     "numbers (60 61 62)."));
  place(PushButton5, 19, 287, 150, 22, LB);

  PushButton6 = newButton(this, QStringLiteral("PushButton6"), QStringLiteral("Convert Nr to Name"));
  setWrappedTip(
      PushButton6, QStringLiteral("Convert Number to Name"),
      QStringLiteral("If used as a root key field of a sample cd, this function converts numbers (60 61 62) to "
                     "names (c3 c#3 d3)."));
  place(PushButton6, 181, 287, 150, 22, LB);

  // The tab order is the order of creation. Events are connected last, so
  // that building the window runs no handler.
  EditField1->textChange = [this] { EditField1_TextChange(EditField1); };
  EditField1->keyDown = [this](const QString& key) { return EditField1_KeyDown(EditField1, key); };
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });
  connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });
  connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Action(PushButton4); });
  connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Action(PushButton5); });
  connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Action(PushButton6); });
  layout_.place(size());
}

void dlgSampleCD::resizeEvent(QResizeEvent* event) {
  layout_.place(size());
  QWidget::resizeEvent(event);
}

// ---- Handlers ---------------------------------------------------------------

void dlgSampleCD::EditField1_TextChange(NamesTextArea* control) {
  NamesList& names = main_.workspace().names;
  // Has to come before the next two steps: it renews Regionwithnames, which the count field shows
  // and check compares with the regions. The list is stored without a session as well, although
  // check then does nothing.
  names.setText(control->text().toStdString());
  EditField2->setText(QString::number(names.Regionwithnames));
  check();
}

bool dlgSampleCD::EditField1_KeyDown(NamesTextArea*, const QString& key) {
  // This holds back typed line ends only. Text set by code, such as a loaded file, does not pass
  // through keyDown and keeps the line ends it has.
  return key == QLatin1String("\r") || key == QLatin1String("\n");
}

void dlgSampleCD::PushButton1_Action(QPushButton*) { close(); }

void dlgSampleCD::PushButton2_Action(QPushButton*) { EditField1->setText(QString()); }

namespace {

// A Names.txt dialog as the session dialogs are: Qt's own (which matches
// "*.txt" in any letter case), its filter in words, in the session's folder.
void prepareNamesDialog(QFileDialog& dialog, const std::string& session) {
  // Set before the other properties, as Qt asks for this option, so that they apply to Qt's own
  // dialog from the start.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
  // A session at /music/set/one.x gives the folder /music/set. Without a session, or when that
  // folder no longer exists, the dialog starts in the home folder.
  const QString folder = session.empty() ? QString() : QFileInfo(QString::fromStdString(session)).absolutePath();
  dialog.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath());
}

}  // namespace

void dlgSampleCD::PushButton3_Action(QPushButton*) {
  QFileDialog dialog(this, QStringLiteral("Load Textfile"));
  prepareNamesDialog(dialog, main_.workspace().session.longfilename);
  dialog.setObjectName(QStringLiteral("loadNamesDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Cancelling ends here, before anything is read, so the text and the stored list stay as they
  // are.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const NamesFileResult read = readNamesFile(nativePath(dialog.selectedFiles().constFirst()));
  if (!read.ok) {
    report(QString::fromStdString(read.error));
    return;
  }
  EditField1->setText(QString::fromStdString(read.text));
}

void dlgSampleCD::PushButton4_Action(QPushButton*) {
  QFileDialog dialog(this, QStringLiteral("Save Textfile"));
  prepareNamesDialog(dialog, main_.workspace().session.longfilename);
  dialog.setObjectName(QStringLiteral("saveNamesDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QStringLiteral("Names.txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The text comes from the field and not from the names list, because the list holds it trimmed
  // and the file would lose the blanks and line ends around it.
  const NamesFileResult written =
      writeNamesFile(nativePath(dialog.selectedFiles().constFirst()), EditField1->text().toStdString(),
                     main_.workspace().session.sessionFile());
  if (written.ok) {
    main_.writeSucceeded(MainWindowPort::Write::NamesFile);
    return;
  }
  // The port hears of the failure before the box opens, because showMessage does not return until
  // the user has closed the box.
  main_.writeFailed(MainWindowPort::Write::NamesFile, written.error);
  showMessage(QString::fromStdString(written.error));
}

void dlgSampleCD::PushButton5_Action(QPushButton*) {
  takeConverted(EditField1, convertNamesToNumbers(EditField1->text().toStdString()));
}

void dlgSampleCD::PushButton6_Action(QPushButton*) {
  takeConverted(EditField1, convertNumbersToNames(EditField1->text().toStdString()));
}

void dlgSampleCD::report(const QString& message) {
  main_.progress().StatusText(message.toStdString());
  showMessage(message);
}

void dlgSampleCD::showMessage(const QString& message) {
  QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("namesFileMessage"));
  box.exec();
}

// ---- Window events ----------------------------------------------------------

void dlgSampleCD::check() {
  MainWindowPort& port = main_;
  const Workspace& ws = port.workspace();
  // Leaves the button, the hint and the main window's setting as they were, since there are no
  // regions to compare with.
  if (ws.session.longfilename.empty()) return;
  // Equal counts are the whole test; the words themselves are not looked at. With 8 regions, 8
  // words switch the names on, while 7 or 9 switch them off.
  const bool on = ws.names.Regionwithnames == ws.regions.count();
  setBold(PushButton1, on);
  PushButton1->setText(on ? QStringLiteral("OK!") : QStringLiteral("back..."));
  // Passed on in both cases, so that one word too many or too few takes the names out of use
  // again.
  port.setNamesInUse(on);
  StaticText3->setVisible(!on);
}

void dlgSampleCD::Event_Open() {
  // Inside the usable area of the main window's screen (never under a top
  // panel).
  moveInsideScreen(*this, frameGeometry().topLeft(), main_.mainWidget());
  AppInstance().DisableTabbingModeCocoa(this);
  // The constructor leaves the field empty, so this is its first filling. As setText raises
  // textChange even for an unchanged text, the count and the button get their first state here
  // too, also when the list is empty.
  EditField1->setText(QString::fromStdString(main_.workspace().names.SampleCDNames));
  EditField1->setFocus();
}

void dlgSampleCD::checkAndRedraw() {
  // check goes first because it settles whether the names are in use, which the redrawn overview
  // depends on. Without a session it changes nothing, yet the redraw still follows.
  check();
  // The overview anew, with the words while they name the regions.
  MainWindowPort& port = main_;
  port.ZeichneGrafik();
  port.ZeichneSchnittpunkte();
  port.DisplayGrafik();
}

void dlgSampleCD::Event_Activate() {
  // The text area follows the names list. A text that already gives that list
  // is kept as it stands, so that the blanks and line ends around a loaded
  // Names.txt survive into the next save.
  const std::string& names = main_.workspace().names.SampleCDNames;
  // With the list "c0 d0", a held text of "c0 d0" plus a line end trims to the same and is left
  // alone, which also spares the cursor a jump to the end. Otherwise fromStdString makes its copy
  // before setText runs; this matters because textChange rewrites the very string that `names`
  // refers to.
  if (trimWhite(EditField1->text().toStdString()) != names) EditField1->setText(QString::fromStdString(names));
  checkAndRedraw();
}

void dlgSampleCD::Event_Close() { checkAndRedraw(); }

bool dlgSampleCD::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Runs after the base class has handled the event, and adds to it without changing the result.
  // Activation also happens when a file dialog or message box gives the focus back, so
  // Event_Activate must cope with being run often.
  if (event->type() == QEvent::WindowActivate) Event_Activate();
  return handled;
}

void dlgSampleCD::closeEvent(QCloseEvent* event) {
  // Forgotten first, so that the window no longer counts as open while Event_Close redraws, and a
  // request for the window before its delayed destruction makes a new one.
  openNamingWindow.forget(this);
  Event_Close();
  QWidget::closeEvent(event);
}

void dlgSampleCD::keyPressEvent(QKeyEvent* event) {
  // Return and Enter press the default button when no other control took them.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    // Goes through the button's clicked signal, so the key takes the same path as the mouse and
    // ends in PushButton1_Action.
    PushButton1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- Single instance ---------------------------------------------------------

dlgSampleCD& dlgSampleCDInstance(MainWindowPort& mainWindow) {
  QWidget* main = mainWindow.mainWidget();
  // A window that is already open is returned as it is, neither moved nor filled again. Both
  // lambdas capture locals by reference and are valid during this call only.
  return openNamingWindow.get([&] { return new dlgSampleCD(mainWindow, main); },
                              [&](dlgSampleCD& made) {
                                dlgSampleCD* window = &made;
                                // Placed centred over the main window, visible at once, then opened.
                                if (main) {
                                  const QRect over = main->frameGeometry();
                                  // Half the difference in size is added to the main window's
                                  // corner: with x = 100 and a width of 1200, the window's 514
                                  // pixels give 100 + 686 / 2 = 443. Over a narrower main window
                                  // the difference is negative and the window sticks out on both
                                  // sides, as far as moveInsideScreen lets it.
                                  moveInsideScreen(*window,
                                                   QPoint(over.x() + (over.width() - window->width()) / 2,
                                                          over.y() + (over.height() - window->height()) / 2),
                                                   main);
                                }
                                window->show();
                                // Follows show because Event_Open works with frameGeometry, which
                                // includes the title bar and borders only once the window has been
                                // shown.
                                window->Event_Open();
                              });
}

bool dlgSampleCDIsOpen() { return openNamingWindow.existing() != nullptr; }

}  // namespace km
