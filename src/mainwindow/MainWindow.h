#pragma once
// The main window: a fixed-size window with 52 controls, built once by
// Layout and CreateControls (CreateControls0, then CreateControls1). It owns
// the workspace (the session and all detection and selection state),
// implements the progress interface for the long operations it runs, and
// offers the other windows what they need of it through MainWindowPort.
//
// Every control is a public member named after the control, so tests reach
// it directly; the other windows go through MainWindowPort instead. Positions
// are window coordinates (top left of the content area), also for the canvas
// and the scroll bar that sit inside GroupBox1. Each control event reaches the
// handler named after the control and the event, with the control first:
//   sliders and the scroll bar: valueChanged (also when code sets the value);
//   push buttons, the fade-type toggle and check boxes: clicked, that is a
//   click by the user or click() in code; setChecked() in code runs no handler.

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "detection/Detection.h"
#include "detection/OverviewBuffers.h"
#include "detection/ZoomGeometry.h"
#include "export/RegionRange.h"
#include "platform/FileRef.h"
#include "platform/Progress.h"
#include "ui/MainWindowPort.h"
#include "ui/Workspace.h"
#include "session/SessionModel.h"

class QCheckBox;
class QDateTime;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMoveEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QRegion;
class QScrollBar;
class QSlider;
class QToolButton;

namespace km {

class App;
class LineControl;
class WaveformCanvas;
class dlgZoomStart;

class MainWindow : public QMainWindow, public Progress, public MainWindowPort {
  Q_OBJECT
 public:
  // Content area of the window; nothing resizes it.
  static constexpr int kContentWidth = 694;
  static constexpr int kContentHeight = 640;

  // Builds the window and all its controls; runs no handler. The program
  // reaches the window through MainWindowInstance(), which also opens it.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- Construction ------------------------------------------------------
  void Layout();
  void CreateControls();
  void CreateControls0();
  void CreateControls1();

  // ---- Controls, in creation order ---------------------------------------
  // First group (CreateControls0).
  QGroupBox* GroupBox1 = nullptr;        // "Waveform display"
  QScrollBar* ScrollBar1 = nullptr;      // in GroupBox1, under the canvas
  WaveformCanvas* Canvas1 = nullptr;     // in GroupBox1: the waveform display
  QLineEdit* EditField1 = nullptr;       // session path, read-only
  QProgressBar* ProgressBar1 = nullptr;  // progress of long operations
  QLabel* StaticText1 = nullptr;         // status line
  QFrame* Separator1 = nullptr;
  QPushButton* PushButton2 = nullptr;  // "About"
  QSlider* Slider1 = nullptr;          // threshold
  QLabel* StaticText2 = nullptr;       // "Threshold:"
  QSlider* Slider2 = nullptr;          // add release
  QLabel* StaticText3 = nullptr;       // "Reduce noise:"
  QSlider* Slider3 = nullptr;          // reduce noise
  QLabel* StaticText4 = nullptr;       // "Add release:"
  QPushButton* PushButton3 = nullptr;  // "Write regions"
  QSlider* Slider4 = nullptr;          // vertical zoom
  QLabel* StaticText5 = nullptr;       // "Zoom:"
  QFrame* Separator2 = nullptr;
  QSlider* Slider5 = nullptr;       // merge regions
  QLabel* StaticText8 = nullptr;    // "Merge regions:"
  QCheckBox* CheckBox2 = nullptr;   // "Full view"
  QLineEdit* EditField2 = nullptr;  // fade-out length
  QLabel* StaticText6 = nullptr;    // "Out:"
  QLineEdit* EditField3 = nullptr;  // fade-in length
  QLabel* StaticText7 = nullptr;    // "In:"
  QCheckBox* CheckBox1 = nullptr;   // "Fade"
  QFrame* Separator3 = nullptr;
  QFrame* Separator4 = nullptr;
  QToolButton* BevelButton1 = nullptr;  // fade type: unchecked linear, checked the other curve
  QPushButton* PushButton5 = nullptr;   // "Cancel"
  // Second group (CreateControls1).
  QSlider* Slider6 = nullptr;      // expand short
  QLabel* StaticText9 = nullptr;   // "Expand short:"
  QCheckBox* CheckBox3 = nullptr;  // "x4"
  QCheckBox* CheckBox4 = nullptr;  // "XXL Zoom"
  QFrame* Separator5 = nullptr;
  QFrame* Separator6 = nullptr;
  QPushButton* PushButton7 = nullptr;  // "Preview"
  QFrame* Separator7 = nullptr;
  QPushButton* PushButton8 = nullptr;    // "Sample CD"; bold = names in use
  LineControl* Line1 = nullptr;          // waveform frame, top (gray)
  LineControl* Line3 = nullptr;          // left (gray)
  LineControl* Line4 = nullptr;          // bottom (white)
  LineControl* Line5 = nullptr;          // right (white)
  QPushButton* btnToLoopmere = nullptr;  // "-> LoopM"
  QFrame* Separator8 = nullptr;
  QPushButton* PushButton9 = nullptr;  // "Browse"
  QFrame* Separator9 = nullptr;
  QCheckBox* btn24To16Bit = nullptr;  // "24>16 bit"
  QFrame* Separator10 = nullptr;
  QCheckBox* btnStereoToMono = nullptr;  // "Stereo>Mono"
  QCheckBox* PushButton4 = nullptr;      // "Normalize" (a check box)
  QPushButton* PushButton1 = nullptr;    // "Open"

  // ---- Session, detection and selection state ---------------------------
  // The one workspace of the program: the session and everything derived from
  // it. The other windows reach it through MainWindowPort::workspace(); the
  // names below are the window's own names for its parts.
  Workspace ws;
  SessionModel& session = ws.session;
  ZoomGeometry& zoom = ws.zoom;
  OverviewBuffers& overview = ws.overview;
  RegionList& regions = ws.regions;
  DetectionParameters& detection = ws.detection;
  RegionByteRange& range = ws.range;  // xstart, xend
  // The selection as the window reads it; it changes through ws.selection's
  // setters only.
  const int64_t& selecteditemnumber = ws.selection.selecteditemnumber();
  const int64_t& zuletztgezeichnet = ws.selection.zuletztgezeichnet();
  const bool& dlgTestistan = ws.selection.dlgTestistan();
  const bool& ClickedFromListbox = ws.selection.ClickedFromListbox();
  const std::string& SampleCDNames = ws.names.SampleCDNames;  // the names list: set by ws.names.setText
  const int64_t& Regionwithnames = ws.names.Regionwithnames;
  QImage offscreenCanvas1;  // the canvas's off-screen picture

  // ---- Detection and drawing ----------------------------------------------
  // Thin calls into src/detection with this window's state and control values.
  void ZoomEinstellungen();               // geometry from "XXL Zoom", new blank picture, slider/scroll ranges
  void StandardEinstellungen();           // detection defaults: sliders, parameters, detection
  void FuelleGrafikPuffer();              // overview buffers and peak level (status, progress, Cancel)
  void aktualisieregaplength();           // xgaplength from Slider5
  void aktualisierextreshold();           // xTreshold from Slider1, and the threshold caption
  void aktualisiereminimallength();       // minimallength from Slider3
  void aktualisiererelease();             // xrelease from Slider2 and "x4"
  void aktualisiereexpandshort();         // expand short from Slider6, as it stands
  void berechneschnittpunkte() override;  // region list, count caption, names-in-use flag
  void ZeichneGrafik() override;          // waveform and region boxes into the picture, then DisplayGrafik
  void ZeichneSchnittpunkte() override;   // region boxes only
  void DisplayGrafik() override;          // asks Canvas1 to repaint
  // The two steps that every rebuild of the overview and every new detection
  // take: the overview and the peak level built anew from the samples as they
  // are (status, progress, Cancel); and the regions detected anew, then drawn
  // and shown. Callers that rebuild set the detection defaults again before
  // they detect, since the lengths follow the overview's size.
  void RebuildOverview();
  void DetectAndRedraw();
  // The names-in-use flag; "Sample CD" (PushButton8) is shown bold while set.
  bool namesInUse() const { return ws.names.inUse; }
  void setNamesInUse(bool inUse) override;

  // ---- Selection (preview feeding) ----------------------------------------
  // Selects region n: maps it to xstart/xend, redraws the boxes (the selected
  // one red) and refills the preview. Acts only while the preview is open.
  // Without session data, or with n outside 1 .. the number of regions, it
  // clears instead: selection and byte range 0, boxes redrawn, no refill.
  void SelectedRegion(int64_t n) override;
  // While the preview is open: drops the selection, stops playback and
  // refills the preview. Leaves xstart/xend and the overview picture alone.
  void TestDlgAktuellHalten() override;
  // The selected region mapped afresh (see MainWindowPort).
  RegionByteRange mapSelectedRegion() override;
  // Refills the open preview: its region list (unless the selection came from
  // that list), the selected region's view and its caption. A selection
  // beyond the regions is reset to 0 here.
  void FuelledlgTestSession() override;

  // ---- Pictures of the preview and the zoom-start window ------------------
  void ZeichneRegiondlgTestSession() override;
  void FuelleZoomStart() override;
  void LoescheZoomStart() override;

  // ---- What the other windows use (MainWindowPort) -------------------------
  Workspace& workspace() override { return ws; }
  QWidget* mainWidget() override { return this; }
  Progress& progress() override { return *this; }
  QWidget* cancelButton() override;
  QString sessionPathText() const override;
  FadeSettings fadeSettings() const override;
  void writeFailed(Write write, const std::string& message) override;
  void writeSucceeded(Write write) override;

  // ---- Controls -----------------------------------------------------------
  // The region under canvas column x as a click or the pointer sees it (the
  // first region, in number order, whose start and end cells lie strictly on
  // either side of the pointer's overview position); 0 when there is none.
  int64_t regionAtCanvasX(int x) const;
  // A modal Yes/No question with the question icon, No the default. True only
  // for Yes. Tests answer through questionHook instead of a message box.
  bool askQuestion(const QString& text, const QString& title);
  std::function<bool(const QString& text, const QString& title)> questionHook;

  // ---- Progress reporting (the km::Progress of every long operation) -----
  void StatusText(const std::string& text) override;
  void VerlaufDerArbeit(int64_t total, int64_t done) override;
  void abbrechen_einschalten() override;
  void abbrechen_ausschalten() override;
  bool abbrechengeklickt() const override { return abbrechengeklickt_; }
  void setAbbrechengeklickt(bool clicked) override { abbrechengeklickt_ = clicked; }

  // ---- Lifecycle, menus and session commands -------------------------------
  // The load pipeline: stops playback, reads the file at `path` (the reader
  // goes by its content), applies the chosen conversions, normalises when
  // "Normalize" is checked, builds the overview, sets the detection defaults,
  // detects and draws the regions and refills an open preview. Every caller
  // passes true for `readFile`; the file is always read afresh from disk.
  // A failed read empties the path field and the session's names; a file
  // that the reader refuses closes the session and, where the reader says
  // why, the status line gives that reason ("Sorry, NAME was not opened: it
  // is empty."). A load that fails on its way (memory, or anything
  // unexpected) closes the session and says so in the status line.
  void Einlesen(const std::string& path, bool readFile);
  void StopTheSound();  // stops the in-memory sound, if one plays
  // Closes the session: empty buffer, regions and overview, detection
  // defaults, a blank picture, scroll bar off, conversion boxes enabled. The
  // status line, the format fields and the peak level stay as they are.
  void CloseFile();
  // The Open command: a file dialog for WAV and AIFF files; a cancelled
  // dialog closes the session, and so does a file that is gone, with the
  // reason in the status line.
  void mtdFileOpen();
  // Shows a folder in the file manager: `item` itself when it is a folder,
  // else the folder that holds it; nothing for a null or missing item.
  void ShowFileInFinder(const FileRef& item);
  void mtdAbout();  // shows the About window, not modal
  // "Write regions": every region as its own WAV file next to the session;
  // nothing without a session. A failed write is also shown in a message box.
  void ExportCodeAllRegions();

  // Binds the five menu items, by their names, to the handlers below; the
  // constructor runs it. Each handler returns true once its command has run.
  void AddMenuHandlers();
  bool _mnuOpen_Action();
  bool HelpAbout_Action();
  bool FileExportregions_Action();
  bool FileClose_Action();
  bool AboutCheckforUpdates_Action();

  // A file dropped on the window (the first accepted one of the drop); a null
  // item closes the session instead, and so does one that is not there, with
  // the reason in the status line.
  void Event_DropObject(const FileRef& item);
  // Adds a registered file type (by name) to the types a drop may carry.
  void AcceptFileDrop(const std::string& typeName);
  const std::string& acceptedDropTypes() const { return acceptedDropTypes_; }
  // The last cancellable operation (overview build, export) ended by Cancel.
  bool lastRunCancelled() const { return lastRunCancelled_; }

  // ---- Window events -----------------------------------------------------
  // Run once by MainWindowInstance() after construction, and by a close.
  virtual void Event_Open();
  virtual void Event_Close();
  // A key typed in the window (the arrows as characters 28 to 31): while the
  // preview is open it goes to the preview's arrow-key stepping, whose answer
  // is returned; otherwise false. Arrow keys typed while the focus is on the
  // path field, a button or a check box come here too.
  virtual bool Event_KeyDown(const QString& key);
  // The pointer left the window: the window's cursor back to the arrow.
  virtual void Event_MouseExit();
  // The window moved: nothing of the program's own (the preview windows
  // follow as child windows).
  virtual void Event_Moved();

  // ---- Control handlers, in binding order --------------------------------
  virtual void ScrollBar1_ValueChanged(QScrollBar* control);
  virtual bool Canvas1_MouseDown(WaveformCanvas* control, int X, int Y);
  virtual void Canvas1_Paint(WaveformCanvas* control, QPainter& g, const QRegion& areas);
  virtual void Canvas1_MouseMove(WaveformCanvas* control, int X, int Y);
  virtual void Canvas1_MouseExit(WaveformCanvas* control);
  virtual bool Canvas1_KeyDown(WaveformCanvas* control, const QString& key);
  virtual void PushButton2_Action(QPushButton* control);
  virtual void Slider1_ValueChanged(QSlider* control);
  virtual void Slider2_ValueChanged(QSlider* control);
  virtual void Slider3_ValueChanged(QSlider* control);
  virtual void PushButton3_Action(QPushButton* control);
  virtual void Slider4_ValueChanged(QSlider* control);
  virtual void Slider5_ValueChanged(QSlider* control);
  virtual void CheckBox2_Action(QCheckBox* control);
  virtual void CheckBox1_Action(QCheckBox* control);
  virtual void BevelButton1_Action(QToolButton* control);
  virtual void PushButton5_Action(QPushButton* control);
  virtual void Slider6_ValueChanged(QSlider* control);
  virtual void CheckBox3_Action(QCheckBox* control);
  virtual void CheckBox4_Action(QCheckBox* control);
  virtual void PushButton7_Action(QPushButton* control);
  virtual void PushButton8_Action(QPushButton* control);
  virtual void btnToLoopmere_Action(QPushButton* control);
  virtual void PushButton9_Action(QPushButton* control);
  virtual void btn24To16Bit_Action(QCheckBox* control);
  virtual void btnStereoToMono_Action(QCheckBox* control);
  virtual void PushButton4_Action(QCheckBox* control);
  virtual void PushButton1_Action(QPushButton* control);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Drops: only files of the accepted types (AcceptFileDrop) are taken.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Lets the application object read whether the preview and the zoom-start
  // window are open from this window's workspace (`on`), or no longer.
  void shareWindowFacts(bool on);
  // Arrow keys typed on the path field, a button or a check box go to
  // Event_KeyDown first (installed once, by the first "Preview").
  void routeArrowKeysToPreview();
  // The preview at `previewAt` and Zoom Start at its layout size below it,
  // both inside the screen as one pair (the preview moves up where the pair
  // would cross the bottom), then shown.
  void placePreviewPair(QWidget& preview, QPoint previewAt, dlgZoomStart& zoomStart);
  bool arrowKeysRouted_ = false;
  // Ends a load that failed part way: Cancel and the bar hidden, the session
  // closed, `message` in the status line.
  void abandonLoad(const std::string& message);
  // Window coordinates -> coordinates of the control's parent.
  void place(QWidget* control, int left, int top, int width, int height) const;
  // Remembers a control's place in the focus order (its tab index); applied
  // once every control exists.
  void setTabIndex(QWidget* control, int tabIndex, int innerTabIndex = 0);
  void applyTabOrder();
  // What the Open command and a drop do with the file they got: its path into
  // the path field, all selected; zoom geometry, no selection, the preview
  // kept in step, no peak level; then the load.
  void OpenChosenFile(const FileRef& file);
  // What the Open command and a drop do with a file that is not there (gone,
  // a link to nothing, a loop of links): the session is closed, as for any
  // file that is not opened, and the status line says why; true then. False,
  // with nothing done, when something is there.
  bool closeIfNothingThere(const FileRef& file);
  // The "Normalize" box's caption and enabled state from the peak level;
  // nothing while the peak is unmeasured.
  void relabelNormalize();

  QWidget* content_ = nullptr;
  bool abbrechengeklickt_ = false;
  // The whole percent the progress bar last showed. Kept here because the bar
  // resets its own value when its range changes, and the first report of an
  // operation compares with the value that the previous one left.
  double progressValue_ = 0;
  std::vector<std::pair<int, QWidget*>> tabIndexes_;
  // Lifecycle state.
  std::string acceptedDropTypes_;  // type names joined by ";"
  bool lastRunCancelled_ = false;  // see lastRunCancelled()
  // The peak level is that of the session file's own samples (read without a
  // conversion, not normalised), measured by an uncancelled overview build.
  bool peakOfFileSamples_ = false;
  bool closed_ = false;        // the close handler has run
  QString lastSessionFolder_;  // folder of the last session loaded; where Open starts without one
  // The failure of another window's write that the status line was given
  // last (see writeFailed): which write, and the text as the line shows it.
  std::optional<Write> failedWrite_;
  QString failedWriteText_;
};

// The single main window: created and opened on the first call.
MainWindow& MainWindowInstance();
// Lets the application object show the main window (making it on first use)
// when a document or a new-document event arrives.
void RegisterMainWindow(App& app);

// The product name and version as the window title shows it: "Kerfmill 1.9",
// ".81" when the bug-fix number is above 0, and for stages 0, 1 and 2
// " - Development v", " - Alpha v" or " - Beta v" with the pre-release number
// and the build time in the user's locale, in parentheses.
QString AppNameAndVersion(int64_t major, int64_t minor, int64_t bugFix, int64_t stageCode, int64_t nonRelease,
                          const QDateTime& buildTime);

}  // namespace km
