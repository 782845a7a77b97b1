#pragma once
// The naming window "Sample CD Mode / Comments": the names list typed or
// loaded as one word per region, its word count, a hint while the count does
// not match the regions, and six buttons (close, clear, load, save and the
// two note conversions). The window keeps no data of its own: every change of
// its text stores the names list in the workspace and re-evaluates whether
// the words name the regions (the bold "Sample CD" of the main window). It
// reaches the main window only through MainWindowPort. At most one exists;
// closing it destroys it.

#include <QWidget>

#include "ui/AnchoredLayout.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace km {

class MainWindowPort;
class NamesTextArea;

class dlgSampleCD : public QWidget {
  Q_OBJECT

 public:
  // The design size, which is also the smallest size.
  static constexpr int kWidth = 514;
  static constexpr int kHeight = 391;

  // Applies the window's properties and makes its controls; runs no handler.
  // The accessor below shows the window and runs Event_Open next.
  explicit dlgSampleCD(MainWindowPort& mainWindow, QWidget* parent = nullptr);

  // ---- Construction ----
  void Layout();
  void CreateControls();
  void CreateControls0();

  // ---- Controls, in creation and tab order ----
  QLabel* StaticText1 = nullptr;        // the instructions
  NamesTextArea* EditField1 = nullptr;  // the names list as typed
  QLineEdit* EditField2 = nullptr;      // its word count, read-only
  QLabel* StaticText2 = nullptr;        // "Number of regions:"
  QPushButton* PushButton1 = nullptr;   // "OK!" / "back...": closes the window
  QLabel* StaticText3 = nullptr;        // the hint while the count does not match
  QPushButton* PushButton2 = nullptr;   // "Clear"
  QPushButton* PushButton3 = nullptr;   // "Load Textfile"
  QPushButton* PushButton4 = nullptr;   // "Save Textfile"
  QPushButton* PushButton5 = nullptr;   // "Convert Name to Nr"
  QPushButton* PushButton6 = nullptr;   // "Convert Nr to Name"

  // ---- Handlers ----
  // Stores the trimmed text and its word count as the names list, shows the
  // count, then runs check.
  void EditField1_TextChange(NamesTextArea* control);
  // Consumes carriage return and line feed, so neither can be typed.
  bool EditField1_KeyDown(NamesTextArea* control, const QString& key);
  void PushButton1_Action(QPushButton* control);  // closes the window
  void PushButton2_Action(QPushButton* control);  // empties the text
  // Replaces the text with a chosen text file, read as Windows-1252. A file
  // that cannot be read is reported and the text stays as it was.
  void PushButton3_Action(QPushButton* control);
  // Saves the text, as it stands, to a chosen file ("Names.txt" proposed) in
  // Windows-1252 without a line end added. A failure is reported; a success
  // takes an earlier failure of the save from the status line.
  void PushButton4_Action(QPushButton* control);
  // Note names to note numbers, all or nothing.
  void PushButton5_Action(QPushButton* control);
  // Note numbers to note names, all or nothing.
  void PushButton6_Action(QPushButton* control);

  // ---- Window events ----
  void Event_Activate();  // text from the names list, check, overview redrawn
  void Event_Close();     // check, overview redrawn
  // Keeps the window's top below the first screen's usable top, fills the
  // text from the names list and gives it the focus.
  void Event_Open();
  // With a session loaded: the words name the regions when their count
  // equals the number of regions ("OK!" bold, "Sample CD" bold, no hint);
  // otherwise not ("back...", the hint shown). Without a session: nothing.
  void check();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // check, then the main window's overview redrawn and shown.
  void checkAndRedraw();
  void place(QWidget* control, int left, int top, int width, int height, Qt::Edges edges);
  // Tells the user that a names file could not be read: in the status line
  // and in a message box.
  void report(const QString& message);
  // The message box alone, which the window waits for.
  void showMessage(const QString& message);

  MainWindowPort& main_;
  AnchoredLayout layout_{QSize(kWidth, kHeight)};
};

// The open naming window, or a new one over `mainWindow`, shown and opened,
// when none is open. A closed window is gone for the accessor at once.
dlgSampleCD& dlgSampleCDInstance(MainWindowPort& mainWindow);
// True while a naming window is open.
bool dlgSampleCDIsOpen();

}  // namespace km
