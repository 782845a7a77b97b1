// The preview window: layout, window events, the region display, playback,
// arrow-key stepping and the export of one region.

#include "preview/dlgTestSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <new>

#include "app/App.h"
#include "ui/ControlFactory.h"
#include "ui/TextFit.h"
#include "app/wavPlayModule.h"
#include "export/RegionFileName.h"
#include "export/RegionWriter.h"
#include "ui/AnchoredLayout.h"
#include "ui/BusyGuard.h"
#include "ui/MainWindowPort.h"
#include "ui/OneInstance.h"
#include "ui/OpenWindows.h"
#include "ui/ToolTips.h"
#include "ui/WarningBox.h"
#include "ui/WaveformCanvas.h"
#include "ui/Workspace.h"
#include "ui/ZoomStartPort.h"
#include "platform/Progress.h"
#include "preview/core/PreviewPictures.h"
#include "preview/core/PreviewTexts.h"

namespace km {

namespace {

void setPixelFont(QWidget* control, int pixels) {
  QFont f = control->font();
  f.setPixelSize(pixels);
  control->setFont(f);
}

}  // namespace

// ---- Construction -------------------------------------------------------------

dlgTestSession::dlgTestSession(MainWindowPort& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("dlgTestSession"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Preview"));
  resize(kMinWidth, kMinHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(32000, 32000);
  CreateControls();
  // Centred on the screen of the main window until the "Preview" button
  // places it.
  if (QWidget* owner = main_.mainWidget(); owner && owner->screen()) {
    const QRect area = owner->screen()->availableGeometry();
    move(area.center() - QPoint(kMinWidth / 2, kMinHeight / 2));
  }
}

dlgTestSession::~dlgTestSession() {
  openWindows().preview.forget(this);
  if (!closed_) {
    // Gone without its close (the main window went first, and its workspace
    // with it): the sound it played goes with it.
    wavPlayModule::StopASound();
  }
}

void dlgTestSession::CreateControls() {
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1->setUniformItemSizes(true);  // one row height: a long list fills quickly
  setPixelFont(ListBox1, 10);
  setTip(ListBox1, QStringLiteral("Region listbox"), QStringLiteral("Displays all regions as listbox."));
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1_Change(ListBox1); });

  GroupBox1 = new QGroupBox(QStringLiteral("Waveform"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  setPixelFont(GroupBox1, 12);

  Canvas1 = new WaveformCanvas(GroupBox1);
  Canvas1->setObjectName(QStringLiteral("Canvas1"));
  Canvas1->setMouseTracking(false);
  Canvas1->setFocusPolicy(Qt::NoFocus);
  setTip(Canvas1, QStringLiteral("Region waveform"),
         QStringLiteral("Displays the currently selected waveform, all channels are layered."));
  Canvas1->onPaint = [this](QPainter& g, const QRegion& areas) { Canvas1_Paint(Canvas1, g, areas); };

  StaticText1 = new QLabel(QStringLiteral("Filename:"), this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  setPixelFont(StaticText1, 10);

  EditField1 = newTextField(this, QStringLiteral("EditField1"), true);
  setPixelFont(EditField1, 10);
  setTip(EditField1, QStringLiteral("Filename"),
         QStringLiteral("Displays the resulting filename of the currently selected region.\""));

  StaticText2 = new QLabel(noPositionText(), this);
  StaticText2->setObjectName(QStringLiteral("StaticText2"));
  StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setPixelFont(StaticText2, 10);

  CheckBox1 = new QCheckBox(QStringLiteral("Autoplay"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  setPixelFont(CheckBox1, 12);
  setTip(CheckBox1, QStringLiteral("Autoplay"),
         QStringLiteral("If checked, files are played by clicking the region in the main window or by stepping "
                        "through the region listbox. Use the arrow keys on your keyboard to step through the files."));

  PushButton2 = new QPushButton(QStringLiteral("Play"), this);
  PushButton2->setObjectName(QStringLiteral("PushButton2"));
  PushButton2->setDefault(true);
  setPixelFont(PushButton2, 12);
  setTip(PushButton2, QString(),
         QStringLiteral("Plays the currently selected region. If you are working with 24 bit files, make sure your "
                        "soundcard / system supports this format..."));
  connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(PushButton2); });

  PushButton1 = new QPushButton(QStringLiteral("Stop"), this);
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  setPixelFont(PushButton1, 12);
  setTip(PushButton1, QString(), QStringLiteral("Stops playback"));
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(PushButton1); });

  PushButton3 = new QPushButton(QStringLiteral("Export region"), this);
  PushButton3->setObjectName(QStringLiteral("PushButton3"));
  setPixelFont(PushButton3, 12);
  setTip(PushButton3, QString(),
         QStringLiteral("Exports the currently selected region. If checked in main window, fade options are "
                        "applied during export."));
  connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(PushButton3); });

  StaticText3 = new QLabel(QStringLiteral("Comments / MIDI nr:"), this);
  StaticText3->setObjectName(QStringLiteral("StaticText3"));
  setPixelFont(StaticText3, 10);

  EditField2 = newTextField(this, QStringLiteral("EditField2"), true);
  setPixelFont(EditField2, 10);
  setTip(EditField2, QStringLiteral("Comments / MIDI Nr."),
         QStringLiteral("Displays the sample cd information or comments, when the sample cd mode is active."));

  // Return presses "Play" and Escape "Stop", wherever the focus is in the
  // window; Escape does not close it.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
    auto* play = new QShortcut(key, this);
    connect(play, &QShortcut::activated, PushButton2, &QPushButton::click);
  }
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, PushButton1, &QPushButton::click);

  setTabOrder(ListBox1, EditField1);
  setTabOrder(EditField1, CheckBox1);
  setTabOrder(CheckBox1, PushButton2);
  setTabOrder(PushButton2, PushButton1);
  setTabOrder(PushButton1, PushButton3);
  setTabOrder(PushButton3, EditField2);
  anchorControls();
  layoutControls();
  fitTexts(*this);
}

// Every control at its layout place, moved and stretched by the growth of the
// window beyond its layout size along the edges it is anchored to.
void dlgTestSession::layoutControls() { layout_.place(size()); }

void dlgTestSession::anchorControls() {
  using L = AnchoredLayout;
  layout_ = AnchoredLayout(QSize(kMinWidth, kMinHeight));
  layout_.add(ListBox1, {9, 179, 89, 173}, L::kLeftBottom);
  layout_.add(GroupBox1, {9, 2, 212, 171}, L::kAll);
  layout_.add(Canvas1, {15 - 9, 17 - 2, 201, 150}, L::kAll);  // in GroupBox1
  layout_.add(StaticText1, {108, 179, 110, 15}, L::kLeftRightBottom);
  layout_.add(EditField1, {108, 197, 113, 22}, L::kLeftRightBottom);
  layout_.add(StaticText2, {108, 272, 113, 56}, L::kLeftRightBottom);
  layout_.add(CheckBox1, {9, 359, 94, 22}, L::kLeftBottom);
  layout_.add(PushButton2, {108, 359, 52, 22}, L::kLeftBottom);
  layout_.add(PushButton1, {169, 359, 50, 22}, L::kLeftBottom);
  layout_.add(PushButton3, {108, 331, 110, 22}, L::kLeftBottom);
  layout_.add(StaticText3, {108, 225, 110, 15}, L::kLeftRightBottom);
  layout_.add(EditField2, {108, 243, 113, 22}, L::kLeftRightBottom);
}

Workspace& dlgTestSession::ws() const { return main_.workspace(); }

// ---- Window events ------------------------------------------------------------

void dlgTestSession::Event_Open() {
  win1IsResizing = false;
  ws().selection.setPreviewOpen(true, this);
  offscreenCanvasTestSession = QImage(Canvas1->size(), QImage::Format_RGB32);
  offscreenCanvasTestSession.fill(QColor::fromRgb(kPreviewBackground));
  setCaption(waveformCaption(ws().session));
  focusRegionList();
  opened_ = true;
}

void dlgTestSession::Event_Activate() {
  ws().selection.setPreviewOpen(true);
  focusRegionList();
}

void dlgTestSession::focusRegionList() {
  ListBox1->setFocus();
  forgetUnselectedCurrentRow();
}

// The list's keys step from its selected row: with none selected, no row is
// current either (focusing the list makes its first row current), so that
// Down gives the first region, not the second.
void dlgTestSession::forgetUnselectedCurrentRow() {
  if (selectedRow() < 0 && ListBox1->selectionModel()) ListBox1->selectionModel()->clearCurrentIndex();
}

void dlgTestSession::Event_Resizing() { win1IsResizing = true; }

void dlgTestSession::Event_Resized() {
  offscreenCanvasTestSession = QImage(Canvas1->size(), QImage::Format_RGB32);
  offscreenCanvasTestSession.fill(QColor::fromRgb(kPreviewBackground));
  // While a long operation works on the session, the picture made before is
  // shown at the new size; the operation's own refill draws it anew.
  if (BusyGuard::active()) GrafikZeigen();
  else DrawNewItem(true);
  win1IsResizing = false;
}

void dlgTestSession::Event_Close() {
  if (closed_) return;
  closed_ = true;
  App& app = AppInstance();
  app.LoeseZweiFenster(main_.mainWidget(), this);
  ws().selection.setPreviewOpen(false);
  if (ZoomStartPort* zoom = ws().zoomStart.get()) {
    app.LoeseZweiFenster(this, zoom->widget());
    zoom->widget()->close();
  }
  // Before the window and the image the sound was made from go.
  StopSound();
  ws().selection.select(0);
  main_.ZeichneSchnittpunkte();
  main_.DisplayGrafik();
}

void dlgTestSession::closeEvent(QCloseEvent* event) {
  Event_Close();
  QWidget::closeEvent(event);
}

void dlgTestSession::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
  if (!opened_ || closed_) return;
  // Each step of a resize stretches the picture made before; once the steps
  // waiting in the event queue are done, the picture is made at the new size.
  Event_Resizing();
  if (resizeEndQueued_) return;
  resizeEndQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        resizeEndQueued_ = false;
        if (!closed_) Event_Resized();
      },
      Qt::QueuedConnection);
}

void dlgTestSession::moveEvent(QMoveEvent* event) {
  Event_Moved();
  QWidget::moveEvent(event);
}

void dlgTestSession::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && opened_ && !closed_) Event_Activate();
  QWidget::changeEvent(event);
}

// ---- The region list ----------------------------------------------------------

void dlgTestSession::clearRegionList() {
  {
    // Emptying the list is no choice of the user's: no change handler.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
  }
  EditField1->clear();
  EditField2->clear();
  StaticText2->clear();
}

void dlgTestSession::showNoRegion() {
  EditField1->clear();
  EditField2->clear();
  StaticText2->setText(noPositionText());
  fitText(*StaticText2);
}

void dlgTestSession::rebuildRegionList(int64_t count) {
  const QSignalBlocker quiet(ListBox1);
  ListBox1->clear();
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(count));
  for (int64_t i = 1; i <= count; ++i) rows << QString::fromStdString(formatRegionNumber(i));
  ListBox1->addItems(rows);
  forgetUnselectedCurrentRow();
}

int dlgTestSession::selectedRow() const {
  const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
  return chosen.isEmpty() ? -1 : ListBox1->row(chosen.constFirst());
}

void dlgTestSession::selectRow(int64_t row) {
  if (row < 0 || row >= ListBox1->count() || selectedRow() == row) return;
  // The change handler runs, as for a click.
  ListBox1->setCurrentRow(static_cast<int>(row), QItemSelectionModel::ClearAndSelect);
}

void dlgTestSession::setCaption(const QString& caption) {
  GroupBox1->setTitle(caption);
  fitText(*GroupBox1);
}

void dlgTestSession::ListBox1_Change(QListWidget*) {
  if (ListBox1->count() < 1) return;
  const int row = selectedRow();
  const QString text = row < 0 ? QString() : ListBox1->item(row)->text();
  Selection& selection = ws().selection;
  selection.setClickedFromListbox(true);
  if (!text.isEmpty()) {
    main_.SelectedRegion(text.toLongLong());
    return;
  }
  main_.TestDlgAktuellHalten();
  main_.SelectedRegion(0);
}

bool dlgTestSession::reagiereAufTastatur(const QString& key) {
  if (!ws().selection.dlgTestistan()) return true;
  const int rows = ListBox1->count();
  if (rows < 1) return false;
  const int s = selectedRow();
  const int code = key.isEmpty() ? 0 : key.at(0).unicode();
  const bool back = code == 28 || code == 30;
  const bool on = code == 29 || code == 31;
  if (s < 0) {
    if (!back && !on) return false;
    selectRow(0);
    return true;
  }
  if (back && s >= 1) selectRow(s - 1);
  else if (on && s + 1 < rows) selectRow(s + 1);
  return true;
}

// ---- The region display -------------------------------------------------------

void dlgTestSession::DrawNewItem(bool force) {
  if (closed_) return;
  if (ListBox1->count() < 1) {
    EditField1->clear();
    EditField2->clear();
    StaticText2->clear();
    return;
  }
  Selection& selection = ws().selection;
  if (selection.selecteditemnumber() < 1) {
    main_.FuelleZoomStart();
    main_.ZeichneRegiondlgTestSession();
    GrafikZeigen();
    return;
  }
  if (!force && selection.zuletztgezeichnet() == selection.selecteditemnumber()) return;
  const int64_t n = selection.selecteditemnumber();
  // The texts show the region as it maps now, not a range another command
  // left behind.
  const RegionByteRange range = main_.mapSelectedRegion();
  const NamesList& names = ws().names;
  EditField1->setText(displayedRegionName(ws().session.shortfilename, n, names.inUse, names.SampleCDNames));
  EditField2->setText(names.inUse ? QString::fromStdString(std::string(names.word(n))) : QString());
  StaticText2->setText(positionText(range));
  fitText(*StaticText2);  // "Length: 2047.99 kBytes" is wider than the label at its pixel size
  if (!force && CheckBox1->isChecked()) playRange(range);
  // Playing may have let a closing of the window through.
  if (closed_) return;
  main_.FuelleZoomStart();
  main_.ZeichneRegiondlgTestSession();
  GrafikZeigen();
  selection.setDrawnLast(n);
}

void dlgTestSession::GrafikZeigen() {
  if (offscreenCanvasTestSession.isNull()) return;
  const QImage& picture = ws().drawingregion;
  if (!picture.isNull()) {
    QPainter g(&offscreenCanvasTestSession);
    g.drawImage(offscreenCanvasTestSession.rect(), picture);
  }
  // A paint that called this draws the fresh picture itself.
  if (!painting_) Canvas1->update();
}

QSize dlgTestSession::canvasSize() const { return Canvas1->size(); }

void dlgTestSession::Canvas1_Paint(WaveformCanvas*, QPainter& g, const QRegion&) {
  if (offscreenCanvasTestSession.isNull()) return;
  painting_ = true;
  GrafikZeigen();
  painting_ = false;
  if (!win1IsResizing) g.drawImage(QPoint(0, 0), offscreenCanvasTestSession);
  else g.drawImage(QRect(QPoint(0, 0), Canvas1->size()), offscreenCanvasTestSession);
}

// ---- Playback -----------------------------------------------------------------

void dlgTestSession::PushButton2_Action(QPushButton*) { PlayItem(); }

void dlgTestSession::PushButton1_Action(QPushButton*) { StopSound(); }

void dlgTestSession::StopSound() { wavPlayModule::StopASound(); }

void dlgTestSession::PlayItem() {
  // The region as it maps now (another command may have mapped another).
  playRange(main_.mapSelectedRegion());
}

void dlgTestSession::playRange(const RegionByteRange& range) {
  StopSound();
  if (range.xend == 0 || ws().selection.selecteditemnumber() == 0 || range.empty()) return;
  try {
    auto image = regionWavImage(ws().session, range);
    if (!image) return;
    kartoffelpuffer = std::move(image);  // the previous image goes now, its sound stopped
  } catch (const std::bad_alloc&) {
    return;  // no memory for the image: nothing plays
  }
  wavPlayModule::PlayAMemoryBlock(*kartoffelpuffer);
}

// ---- Export of one region -----------------------------------------------------

void dlgTestSession::PushButton3_Action(QPushButton*) {
  if (ws().selection.selecteditemnumber() == 0) return;
  const RegionByteRange range = main_.mapSelectedRegion();
  if (range.xend == 0 || range.empty()) return;

  SessionModel& session = ws().session;
  QFileDialog dialog(this, QStringLiteral("Export region"));
  dialog.setObjectName(QStringLiteral("exportRegionDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog, as the session dialogs are: it matches "*.wav" in any
  // letter case, so the filter can read in words.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter(QStringLiteral("WAV files (*.wav)"));
  dialog.setDefaultSuffix(QStringLiteral("wav"));
  const QString folder = QFileInfo(QString::fromStdString(session.longfilename)).absolutePath();
  if (!session.longfilename.empty()) dialog.setDirectory(folder);
  // The region's name as it is now: the names list may have changed since
  // it was drawn.
  const NamesList& names = ws().names;
  dialog.selectFile(displayedRegionName(session.shortfilename, ws().selection.selecteditemnumber(), names.inUse,
                                        names.SampleCDNames));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();

  // The session format fields follow the format as it is held.
  session.recomputeFrameSizes();
  const WriteResult result =
      writeRegionFile(session, range.xstart, range.xend, path, session.BitDepth, main_.fadeSettings());
  if (!result.failed()) {
    main_.writeSucceeded(MainWindowPort::Write::Region);
    return;
  }
  main_.writeFailed(MainWindowPort::Write::Region, result.message);
  showWarning(*this, QStringLiteral("Export region"), QString::fromStdString(result.message),
              QStringLiteral("exportRegionFailureMessage"));
}

// ---- The single instance ------------------------------------------------------

dlgTestSession& dlgTestSessionInstance(MainWindowPort& mainWindow) {
  // Its open handler names it as the open preview before anything else.
  return existingOrMade(
      existingTestSession(), [&] { return new dlgTestSession(mainWindow, mainWindow.mainWidget()); },
      [](dlgTestSession& window) { window.Event_Open(); });
}

dlgTestSession* existingTestSession() { return heldWindow<dlgTestSession>(openWindows().preview); }

}  // namespace km
