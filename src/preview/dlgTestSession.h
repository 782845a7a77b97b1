#pragma once
// The preview window "Preview": a floating window beside the main window
// with the region list, the selected region's picture, its file name, word
// and start/end/length, "Play", "Stop", "Autoplay" and "Export region".
//
// One instance at most, reached through dlgTestSessionInstance(), which makes
// it (open handler run) when none exists; the main window places and shows
// it. The window works on the main window's workspace through MainWindowPort;
// its open handler names it, through the workspace's selection, in the
// program's record of open windows (OpenWindows) as the open PreviewPort, and
// its close handler forgets it there. It reaches the zoom-start window
// through its ZoomStartPort.
// A closed window is deleted; the next reference makes a new one.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "export/RegionRange.h"
#include "ui/AnchoredLayout.h"
#include "ui/PreviewPort.h"
#include "platform/ByteBuffer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QRegion;

namespace km {

class MainWindowPort;
class WaveformCanvas;
struct Workspace;

class dlgTestSession : public QWidget, public PreviewPort {
  Q_OBJECT
 public:
  // Layout size, also the smallest size.
  static constexpr int kMinWidth = 230;
  static constexpr int kMinHeight = 389;

  // Builds the window and its twelve controls; runs no handler. The accessor
  // makes the one instance.
  dlgTestSession(MainWindowPort& mainWindow, QWidget* parent);
  ~dlgTestSession() override;

  // ---- Controls, in creation (and tab) order -------------------------------
  QListWidget* ListBox1 = nullptr;     // region list, "001" ... one row per region
  QGroupBox* GroupBox1 = nullptr;      // "Waveform (B Bit, C Channels)"
  WaveformCanvas* Canvas1 = nullptr;   // in GroupBox1: the region picture
  QLabel* StaticText1 = nullptr;       // "Filename:"
  QLineEdit* EditField1 = nullptr;     // the region's file name, read-only
  QLabel* StaticText2 = nullptr;       // "Start:", "End:", "Length:"
  QCheckBox* CheckBox1 = nullptr;      // "Autoplay"
  QPushButton* PushButton2 = nullptr;  // "Play" (Return)
  QPushButton* PushButton1 = nullptr;  // "Stop" (Escape)
  QPushButton* PushButton3 = nullptr;  // "Export region"
  QLabel* StaticText3 = nullptr;       // "Comments / MIDI nr:"
  QLineEdit* EditField2 = nullptr;     // the region's word of the names list, read-only

  // ---- Window state --------------------------------------------------------
  QImage offscreenCanvasTestSession;  // what Canvas1 shows, at its size
  bool win1IsResizing = false;        // a resize is under way
  // The region WAV image of the last play.
  std::unique_ptr<ByteBuffer> kartoffelpuffer;

  // ---- Control handlers ----------------------------------------------------
  // A change of the list's selection (by the user or by code): the region
  // whose number the chosen row shows is selected; no row chosen drops the
  // selection.
  void ListBox1_Change(QListWidget* control);
  // Shows the region picture: copied into the off-screen picture, which is
  // drawn at its size (stretched while a resize is under way).
  void Canvas1_Paint(WaveformCanvas* control, QPainter& g, const QRegion& areas);
  void PushButton2_Action(QPushButton* control);  // "Play"
  void PushButton1_Action(QPushButton* control);  // "Stop"
  // "Export region": the selected region alone as a WAV file at a place the
  // user picks, proposed under the shown file name; faded when "Fade" is
  // checked in the main window. The session file itself is refused. A
  // failure shows in the status line and in a message box; a success takes
  // an earlier failure of the export from the status line.
  void PushButton3_Action(QPushButton* control);

  // ---- Window events -------------------------------------------------------
  void Event_Resizing();
  void Event_Resized();
  void Event_Activate();
  void Event_Close();
  void Event_Open();
  void Event_Moved() {}

  // ---- Methods -------------------------------------------------------------
  // Plays the selected region from its own WAV image, after stopping what
  // plays; nothing to play only stops.
  void PlayItem();
  // PreviewPort.
  void clearRegionList() override;
  void showNoRegion() override;
  void rebuildRegionList(int64_t count) override;
  void selectRow(int64_t row) override;
  void setCaption(const QString& caption) override;
  void DrawNewItem(bool force) override;
  void GrafikZeigen() override;
  QSize canvasSize() const override;
  void StopSound() override;
  bool reagiereAufTastatur(const QString& key) override;
  QWidget* widget() override { return this; }

  // The list's selected row, -1 for none.
  int selectedRow() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // PlayItem for a range already mapped afresh (the drawing of a new selection
  // has just mapped it).
  void playRange(const RegionByteRange& range);
  void CreateControls();
  void anchorControls();
  void layoutControls();
  // Focuses the region list without making a row current.
  void focusRegionList();
  void forgetUnselectedCurrentRow();
  Workspace& ws() const;

  MainWindowPort& main_;
  AnchoredLayout layout_;
  bool opened_ = false;    // the open handler has run
  bool closed_ = false;    // the close handler has run
  bool painting_ = false;  // inside Canvas1_Paint
  bool resizeEndQueued_ = false;
};

// The single preview window, made for `mainWindow` (and opened) when none exists.
dlgTestSession& dlgTestSessionInstance(MainWindowPort& mainWindow);
// The preview window while one exists, else null; makes none.
dlgTestSession* existingTestSession();

}  // namespace km
