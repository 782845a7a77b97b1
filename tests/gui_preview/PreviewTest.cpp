// The preview and zoom-start windows driven as a user drives them, on
// generated sessions whose regions are known in advance.

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "common/FileDialogs.h"
#include "common/PreviewFixture.h"
#include "common/PixelRows.h"
#include "app/wavPlayModule.h"
#include "ui/BusyGuard.h"
#include "platform/Progress.h"
#include "preview/core/PreviewTexts.h"

using km::MainWindow;
using km::test::LoadedWindow;
using km::test::preview;
using km::test::zoomStart;

namespace {

constexpr QRgb kGrey = 0xFFC0C0C0u, kBlack = 0xFF000000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
               kFrameGrey = 0xFF808080u, kRed = 0xFFFF0000u;

using km::test::rowsOf;

bool hasColour(const QImage& p, QRgb colour) { return km::test::countColour(p, colour) > 0; }

QByteArray fileBytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PCM WAV file image whose format field reads `bitsField` (20 for a 20-bit
// file held in 3-byte samples).
std::vector<uint8_t> withBitsField(std::vector<uint8_t> wav, int bitsField) {
  wav[34] = uint8_t(bitsField);
  wav[35] = 0;
  return wav;
}

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string standard_;  // 16-bit mono standard session, five regions
  std::string stereo8_;   // 8-bit stereo
  std::string full_;      // 16-bit mono, one region at full scale

 private Q_SLOTS:
  void initTestCase() {
    standard_ = dir_.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes()));
    stereo8_ = dir_.write("stereo8.wav", km::test::sessionWav(8, 2, km::test::standardNotes()));
    full_ = dir_.write("full.wav", km::test::sessionWav(16, 1, {{1000, 3000, 32767.0 / 32768.0}}));
  }

  void cleanup() {
    km::wavPlayModule::StopASound();
    km::App::setSystemVersionSource({});
    QVERIFY(!preview());
    QVERIFY(!zoomStart());
  }

  // ---- Placement and child windows -------------------------------------------

  void placement_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<int>("gap");
    QTest::newRow("button, 10.15.7") << QStringLiteral("10.15.7") << false << 17;
    QTest::newRow("button, Linux 6.1") << QStringLiteral("6.1.0-18-amd64") << false << 20;
    QTest::newRow("button, 11.2.3") << QStringLiteral("11.2.3") << false << 20;
    QTest::newRow("button, 10.9.5") << QStringLiteral("10.9.5") << false << 20;
    QTest::newRow("waveform click, Linux") << QStringLiteral("6.1.0") << true << 20;
  }
  void placement() {
    QFETCH(QString, system);
    QFETCH(bool, byClick);
    QFETCH(int, gap);
    km::App::setSystemVersionSource([system] { return system; });
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.move(100, 50);
    QTRY_COMPARE(f.w.pos(), QPoint(100, 50));
    if (byClick) {
      km::test::clickWaveform(f.w, km::test::regionColumn(f, 2));
      QCoreApplication::processEvents();
      QCOMPARE(f.w.selecteditemnumber, int64_t{2});
    } else {
      QVERIFY(km::test::pressPreview(f.w));
    }
    QVERIFY(preview() && zoomStart());
    const int left = 100 + f.w.width();
    QCOMPARE(preview()->pos(), QPoint(left, 70));
    QCOMPARE(preview()->size(), QSize(230, 389));
    QCOMPARE(zoomStart()->pos(), QPoint(left, 70 + 389 + gap));
    QCOMPARE(zoomStart()->size(), QSize(230, 200));
    QVERIFY(preview()->isVisible() && zoomStart()->isVisible());
    QCOMPARE(preview()->windowTitle(), QStringLiteral("Preview"));
    QCOMPARE(zoomStart()->windowTitle(), QStringLiteral("Zoom Start"));
    QVERIFY(km::AppInstance().boolVisibledlgTestSession() && km::AppInstance().boolVisibledlgZoomStart());

    // Moved and enlarged, a second press puts both back, in the same windows.
    km::dlgTestSession* same = preview();
    preview()->setGeometry(500, 300, 400, 500);
    zoomStart()->setGeometry(20, 20, 300, 300);
    QVERIFY(km::test::pressPreview(f.w));
    QCOMPARE(preview(), same);
    QCOMPARE(preview()->pos(), QPoint(left, 70));
    QCOMPARE(preview()->size(), QSize(230, 389));
    QCOMPARE(zoomStart()->pos(), QPoint(left, 70 + 389 + gap));
    QCOMPARE(zoomStart()->size(), QSize(230, 200));
    preview()->close();
  }

  void noSessionOpensNothing() {
    LoadedWindow f;
    f.w.ws.selection.setDrawnLast(7);
    f.w.PushButton7->click();
    QVERIFY(!preview() && !zoomStart());
    QVERIFY(!f.w.dlgTestistan);
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{7});
  }

  void bothFollowTheMainWindow() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.move(100, 50);
    QTRY_COMPARE(f.w.pos(), QPoint(100, 50));
    QVERIFY(km::test::pressPreview(f.w));
    const QPoint p0 = preview()->pos(), z0 = zoomStart()->pos();
    f.w.move(160, 85);
    QTRY_COMPARE(preview()->pos(), p0 + QPoint(60, 35));
    QTRY_COMPARE(zoomStart()->pos(), z0 + QPoint(60, 35));
    // Moving changes nothing the program reads.
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QVERIFY(f.w.dlgTestistan);
    // Closed, the preview no longer follows.
    preview()->close();
    QVERIFY(!preview());
  }

  // ---- The list, the caption and the region display ---------------------------

  void listAndCaption_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("16-bit mono") << QStringLiteral("take.wav") << QStringLiteral("Waveform (16 Bit, 1 Channels)");
    QTest::newRow("8-bit stereo") << QStringLiteral("stereo8.wav") << QStringLiteral("Waveform (8 Bit, 2 Channels)");
  }
  void listAndCaption() {
    QFETCH(QString, file);
    QFETCH(QString, caption);
    LoadedWindow f;
    QVERIFY(f.load(dir_.file(file.toStdString())));
    QVERIFY(km::test::pressPreview(f.w));
    QListWidget* list = preview()->ListBox1;
    QCOMPARE(list->count(), 5);
    for (int r = 0; r < 5; ++r) QCOMPARE(list->item(r)->text(), QStringLiteral("00%1").arg(r + 1));
    QCOMPARE(preview()->selectedRow(), -1);
    QCOMPARE(preview()->GroupBox1->title(), caption);
    QCOMPARE(preview()->CheckBox1->isChecked(), true);
    QVERIFY(preview()->PushButton2->isDefault());
    preview()->close();
  }

  void choosingARowShowsTheRegion() {
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 2));
    QCOMPARE(f.w.selecteditemnumber, int64_t{3});
    QVERIFY(f.w.ClickedFromListbox);
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{3});
    QVERIFY(f.w.range.xend > f.w.range.xstart);
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("take_003.wav"));
    QCOMPARE(preview()->EditField2->text(), QString());
    QCOMPARE(preview()->StaticText2->text(), km::positionText(f.w.range));
    // Region 3 (7 s at 48 kHz, 16-bit mono) starts beyond 2048 bytes.
    QVERIFY(preview()->StaticText2->text().startsWith(QStringLiteral("Start: ")));
    QVERIFY(preview()->StaticText2->text().contains(QStringLiteral(" kBytes")));
    // Its box is red on the overview picture.
    QVERIFY(hasColour(f.w.zoom.drawingpicture, kRed));

    // The picture has the canvas's size and is what the canvas shows.
    const QImage& picture = f.w.ws.drawingregion;
    QCOMPARE(picture.size(), preview()->Canvas1->size());
    QCOMPARE(picture.size(), QSize(201, 150));
    QCOMPARE(preview()->offscreenCanvasTestSession.convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(preview()->Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));
    preview()->close();
  }

  // The region picture of a loud note: half scale spans rows 38 to 113 of
  // 150, full scale the whole height up to the frame; grey above and below,
  // the sunken frame around.
  void regionPicturePixels_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("half scale") << QStringLiteral("take.wav") << 1 << 38 << 113;
    QTest::newRow("full scale") << QStringLiteral("full.wav") << 1 << 1 << 148;
  }
  void regionPicturePixels() {
    QFETCH(QString, file);
    QFETCH(int, region);
    QFETCH(int, top);
    QFETCH(int, bottom);
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, dir_.file(file.toStdString()), region - 1));
    const QImage p = f.w.ws.drawingregion;
    for (int x = 20; x < 180; x += 10) {
      QCOMPARE(rowsOf(p, x, kBlack), std::make_pair(top, bottom));
      if (top > 2) QCOMPARE(p.pixel(x, top - 1), kGrey);
      if (bottom < 147) QCOMPARE(p.pixel(x, bottom + 1), kGrey);
      QCOMPARE(p.pixel(x, 0), kFrameGrey);
      QCOMPARE(p.pixel(x, 149), kWhite);
    }
    QCOMPARE(p.pixel(0, 75), kFrameGrey);
    QCOMPARE(p.pixel(200, 75), kWhite);
    preview()->close();
  }

  void nothingSelectedShowsGrey() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::test::clickRow(0);
    // A click beside every region drops the selection: grey pictures, the
    // texts of the region shown before stay.
    km::test::clickWaveform(f.w, 2);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(preview()->selectedRow(), -1);
    QVERIFY(!hasColour(f.w.ws.drawingregion, kBlack));
    QVERIFY(!hasColour(f.w.ws.ZoomImage, kBlack));
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("take_001.wav"));
    QVERIFY(!hasColour(f.w.zoom.drawingpicture, kRed));
    preview()->close();
  }

  // Ctrl-clicking the chosen row leaves no row chosen: the selection goes
  // everywhere and the list is rebuilt.
  void deselectingTheRowClearsTheSelection() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::test::clickRow(2);
    QVERIFY(preview()->kartoffelpuffer);  // Autoplay played it
    QListWidget* list = preview()->ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(list->count(), 5);
    QCOMPARE(preview()->selectedRow(), -1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.range.xstart, int64_t{0});
    QCOMPARE(f.w.range.xend, int64_t{0});
    QVERIFY(!f.w.ClickedFromListbox);
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    QVERIFY(!hasColour(f.w.zoom.drawingpicture, kRed));
    preview()->close();
  }

  // ---- Zoom start ----------------------------------------------------------------

  void zoomStartShowsTheStart() {
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 0));
    const QImage z = f.w.ws.ZoomImage;
    QCOMPARE(z.size(), QSize(230, 178));
    QCOMPARE(z.size(), zoomStart()->Canvas1->size());
    // Silence before the start lies on the centre row 89 (black over blue);
    // the marker stands at x 115; the note's half-scale square wave (16384)
    // reaches rows 0 and 177 at gain 2, which are the frame's.
    for (int x = 5; x < 100; x += 7) QCOMPARE(z.pixel(x, 89), kBlack);
    // The marker covers the step from silence up to the note; the note's
    // first half period is drawn on the frame's edge row.
    for (int y = 1; y < 177; ++y) QCOMPARE(z.pixel(115, y), kBlue);
    QCOMPARE(rowsOf(z, 170, kBlack), std::make_pair(1, 176));  // vertical edges of the square wave
    // The canvas shows the same picture.
    QCOMPARE(zoomStart()->Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32),
             z.convertToFormat(QImage::Format_RGB32));

    // Gain 30 and a larger window: drawn again at once, at the new size.
    zoomStart()->Slider1->setValue(30);
    QVERIFY(f.w.ws.ZoomImage != z);
    zoomStart()->resize(330, 300);
    QCOMPARE(f.w.ws.ZoomImage.size(), QSize(330, 278));
    QCOMPARE(zoomStart()->offScreendlgZoomStartCanvas.size(), QSize(330, 278));
    QCOMPARE(zoomStart()->Slider1->geometry(), QRect(0, 280, 330, 22));
    preview()->close();
  }

  // ---- Arrow keys ------------------------------------------------------------------

  void arrowKeys_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("waveform canvas") << QStringLiteral("canvas");
    QTest::newRow("path field") << QStringLiteral("path");
    QTest::newRow("push button") << QStringLiteral("button");
    QTest::newRow("zoom start window") << QStringLiteral("zoom");
  }
  void arrowKeys() {
    QFETCH(QString, from);
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    auto target = [&]() -> QWidget* {
      if (from == QLatin1String("canvas")) return f.w.Canvas1;
      if (from == QLatin1String("path")) return f.w.EditField1;
      if (from == QLatin1String("button")) return f.w.PushButton3;
      if (from == QLatin1String("zoom")) return zoomStart();
      return &f.w;
    };
    // Closed preview: the keys do nothing (and open nothing).
    if (from != QLatin1String("zoom")) {
      QTest::keyClick(target(), Qt::Key_Down);
      QVERIFY(!preview());
      QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    }
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    struct Step {
      Qt::Key key;
      int64_t selected;
    } steps[] = {{Qt::Key_Up, 1},   {Qt::Key_Left, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 3},
                 {Qt::Key_Down, 4}, {Qt::Key_Down, 5}, {Qt::Key_Down, 5}, {Qt::Key_Right, 5},
                 {Qt::Key_A, 5},    {Qt::Key_Up, 4},   {Qt::Key_Left, 3}};
    for (const Step& s : steps) {
      QTest::keyClick(target(), s.key);
      QCOMPARE(f.w.selecteditemnumber, s.selected);
      QCOMPARE(preview()->selectedRow(), int(s.selected - 1));
    }
    QVERIFY(f.w.ClickedFromListbox);
    preview()->close();
  }

  void keyResults() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(!f.w.Event_KeyDown(QString(QChar(31))));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    // No row selected: a letter is not handled, an arrow selects region 1.
    QVERIFY(!f.w.Event_KeyDown(QStringLiteral("a")));
    QVERIFY(f.w.Event_KeyDown(QString(QChar(30))));
    QCOMPARE(f.w.selecteditemnumber, int64_t{1});
    // A row selected: every key is handled.
    QVERIFY(f.w.Event_KeyDown(QStringLiteral("a")));
    QVERIFY(f.w.Event_KeyDown(QString()));
    QVERIFY(zoomStart()->Event_KeyDown(QStringLiteral("x")));
    // A focused slider keeps its arrows.
    f.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.w));
    f.w.Slider4->setFocus();
    const int zoomValue = f.w.Slider4->value();
    QTest::keyClick(f.w.Slider4, Qt::Key_Right);
    QCOMPARE(f.w.Slider4->value(), zoomValue + 1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{1});
    // An empty list takes no key.
    f.w.CloseFile();
    QCOMPARE(preview()->ListBox1->count(), 0);
    QVERIFY(!f.w.Event_KeyDown(QString(QChar(31))));
    preview()->close();
    QVERIFY(!f.w.Event_KeyDown(QString(QChar(31))));
  }

  void mouseExitRestoresTheArrow() {
    LoadedWindow f;
    f.w.setCursor(Qt::CrossCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.w, &leave);
    QCOMPARE(f.w.cursor().shape(), Qt::ArrowCursor);
  }

  // ---- Closing ---------------------------------------------------------------------

  void closingThePreviewClosesBoth() {
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 3));
    QVERIFY(hasColour(f.w.zoom.drawingpicture, kRed));
    const km::RegionByteRange kept = f.w.range;
    preview()->close();
    QCoreApplication::processEvents();
    QVERIFY(!preview());
    QVERIFY(!zoomStart());
    QVERIFY(!f.w.dlgTestistan);
    QVERIFY(!km::AppInstance().boolVisibledlgTestSession());
    QVERIFY(!km::AppInstance().boolVisibledlgZoomStart());
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.range.xstart, kept.xstart);
    QCOMPARE(f.w.range.xend, kept.xend);
    QVERIFY(!hasColour(f.w.zoom.drawingpicture, kRed));
    QVERIFY(f.w.ws.selection.openPreview() == nullptr);
    // Keys, clicks and loads refer to no preview now.
    QVERIFY(!f.w.Event_KeyDown(QString(QChar(31))));
    QVERIFY(f.load(standard_));
    QVERIFY(!preview());
    // A new press makes a new window from its layout.
    QVERIFY(km::test::pressPreview(f.w));
    QCOMPARE(preview()->ListBox1->count(), 5);
    QVERIFY(preview()->CheckBox1->isChecked());
    QCOMPARE(zoomStart()->Slider1->value(), 2);
    preview()->close();
  }

  // The zoom-start window closed alone comes back, unattached, with the next
  // region shown; the preview's close then closes it once.
  void zoomStartClosedAloneComesBack() {
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 0));
    zoomStart()->close();
    QVERIFY(!zoomStart());
    QVERIFY(!km::AppInstance().boolVisibledlgZoomStart());
    QVERIFY(preview()->isVisible());
    km::test::clickRow(1);
    QVERIFY(zoomStart());
    QVERIFY(km::AppInstance().boolVisibledlgZoomStart());
    QCOMPARE(f.w.ws.ZoomImage.size(), QSize(230, 178));
    // Attached as the first one was: moving the main window moves both.
    const QPoint p0 = preview()->pos(), z0 = zoomStart()->pos();
    f.w.move(f.w.pos() + QPoint(30, 0));
    QTRY_COMPARE(preview()->pos(), p0 + QPoint(30, 0));
    QTRY_COMPARE(zoomStart()->pos(), z0 + QPoint(30, 0));
    preview()->close();
    QVERIFY(!zoomStart());
  }

  // ---- Layout and resizing -----------------------------------------------------------

  void resizing_data() {
    QTest::addColumn<int>("dw");
    QTest::addColumn<int>("dh");
    QTest::newRow("layout size") << 0 << 0;
    QTest::newRow("50 wider") << 50 << 0;
    QTest::newRow("100 taller") << 0 << 100;
    QTest::newRow("both") << 70 << 40;
  }
  void resizing() {
    QFETCH(int, dw);
    QFETCH(int, dh);
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 1));
    km::dlgTestSession* p = preview();
    p->resize(230 + dw, 389 + dh);
    QTRY_VERIFY(!p->win1IsResizing);
    const std::pair<QWidget*, QRect> expected[] = {
        {p->ListBox1, {9, 179 + dh, 89, 173}},           {p->GroupBox1, {9, 2, 212 + dw, 171 + dh}},
        {p->StaticText1, {108, 179 + dh, 110 + dw, 15}}, {p->EditField1, {108, 197 + dh, 113 + dw, 22}},
        {p->StaticText2, {108, 272 + dh, 113 + dw, 56}}, {p->CheckBox1, {9, 359 + dh, 94, 22}},
        {p->PushButton2, {108, 359 + dh, 52, 22}},       {p->PushButton1, {169, 359 + dh, 50, 22}},
        {p->PushButton3, {108, 331 + dh, 110, 22}},      {p->StaticText3, {108, 225 + dh, 110 + dw, 15}},
        {p->EditField2, {108, 243 + dh, 113 + dw, 22}},
    };
    for (const auto& [control, rect] : expected) QCOMPARE(control->geometry(), rect);
    QCOMPARE(p->Canvas1->mapTo(p, QPoint(0, 0)), QPoint(15, 17));
    QCOMPARE(p->Canvas1->size(), QSize(201 + dw, 150 + dh));
    // After the resize the pictures have the new size and the region is
    // drawn again, without being played.
    QCOMPARE(p->offscreenCanvasTestSession.size(), QSize(201 + dw, 150 + dh));
    QCOMPARE(f.w.ws.drawingregion.size(), QSize(201 + dw, 150 + dh));
    QVERIFY(!p->kartoffelpuffer);
    // It cannot be made smaller than its layout.
    p->resize(100, 100);
    QCOMPARE(p->size(), QSize(230, 389));
    p->close();
  }

  // ---- Play, Stop and the keys of the window ------------------------------------------

  void returnPlaysEscapeStops() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::dlgTestSession* p = preview();
    p->CheckBox1->setChecked(false);
    // Nothing selected: Play plays nothing.
    p->PushButton2->click();
    QVERIFY(!p->kartoffelpuffer);
    km::test::clickRow(1);
    QVERIFY(!p->kartoffelpuffer);  // Autoplay off
    QApplication::setActiveWindow(p);
    QTRY_COMPARE(QApplication::activeWindow(), p);
    QTest::keyClick(p->ListBox1, Qt::Key_Return);
    QVERIFY(p->kartoffelpuffer);
    const km::RegionByteRange r = f.w.range;
    QCOMPARE(p->kartoffelpuffer->size(), r.xend - r.xstart + 44);
    QCOMPARE(p->kartoffelpuffer->u16(34), 16);
    QTest::keyClick(p->ListBox1, Qt::Key_Escape);
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    QVERIFY(p->isVisible());  // Escape does not close
    QCOMPARE(preview(), p);
    // With Autoplay, each new region is played once.
    p->CheckBox1->setChecked(true);
    km::test::clickRow(2);
    QVERIFY(p->kartoffelpuffer);
    QCOMPARE(p->kartoffelpuffer->size(), f.w.range.xend - f.w.range.xstart + 44);
    p->close();
  }

  // ---- Export of one region ------------------------------------------------------------

  // The region saved alone is the file "Write regions" writes for it, byte
  // for byte, but for the bits field of a 20-bit session (24 here, 20 there).
  void exportMatchesWriteRegions_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("fade");
    QTest::newRow("16-bit") << 16 << 16 << false;
    QTest::newRow("16-bit faded") << 16 << 16 << true;
    QTest::newRow("24-bit") << 24 << 24 << false;
    QTest::newRow("20-bit") << 24 << 20 << false;
  }
  void exportMatchesWriteRegions() {
    QFETCH(int, bits);
    QFETCH(int, field);
    QFETCH(bool, fade);
    km::test::TempDir dir;
    const std::string session =
        dir.write("take.wav", withBitsField(km::test::sessionWav(bits, 2, km::test::standardNotes()), field));
    LoadedWindow f;
    QVERIFY(f.load(session));
    if (fade) {
      f.w.CheckBox1->click();
      f.w.EditField3->setText(QStringLiteral("500"));
      f.w.EditField2->setText(QStringLiteral("800"));
    }
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    // A 20-bit session is held, shown and played as 24 bits.
    QCOMPARE(preview()->GroupBox1->title(), QStringLiteral("Waveform (%1 Bit, 2 Channels)").arg(bits));
    km::test::clickRow(1);
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("take_002.wav"));
    const std::string alone = dir.file("alone.wav");
    QString proposed;
    km::test::answerFileDialogWith(QString::fromStdString(alone), &proposed);
    preview()->PushButton3->click();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("take_002.wav"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QString::fromStdString(dir.path()));
    const QByteArray exported = fileBytes(alone);
    QVERIFY(!exported.isEmpty());

    f.w.ExportCodeAllRegions();
    QByteArray written = fileBytes(dir.file("take_002.wav"));
    QCOMPARE(written.size(), exported.size());
    QCOMPARE(uint8_t(written[34]), uint8_t(field));
    QCOMPARE(uint8_t(exported[34]), uint8_t(bits));
    written[34] = exported[34];
    QCOMPARE(written, exported);
    // No temporary file is left.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    QCOMPARE(files, 1 + 5 + 1);
    preview()->close();
  }

  // After "Write regions" the byte range names the last region written; the
  // export maps the selected region again.
  void exportMapsTheRegionAfresh() {
    km::test::TempDir dir;
    const std::string session = dir.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes()));
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, session, 0));
    f.w.ExportCodeAllRegions();
    QCOMPARE(f.w.selecteditemnumber, int64_t{1});
    km::test::answerFileDialogWith(QString::fromStdString(dir.file("one.wav")));
    preview()->PushButton3->click();
    QCOMPARE(fileBytes(dir.file("one.wav")), fileBytes(dir.file("take_001.wav")));
    preview()->close();
  }

  void exportRefusals() {
    km::test::TempDir dir;
    const std::string session = dir.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes()));
    const QByteArray original = fileBytes(session);
    std::filesystem::create_symlink(session, dir.file("link.wav"));
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, session));

    // No region selected: no dialog.
    QString proposed = QStringLiteral("<none>");
    km::test::answerFileDialogWith(QString(), &proposed);
    preview()->PushButton3->click();
    QCoreApplication::processEvents();
    QCOMPARE(proposed, QStringLiteral("<none>"));

    km::test::clickRow(0);
    // Cancelled: nothing written.
    km::test::answerFileDialogWith(QString());
    preview()->PushButton3->click();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files += e.is_regular_file() || e.is_symlink();
    QCOMPARE(files, 2);

    // The session file, directly and through a link: refused with a message.
    for (const std::string& target : {session, dir.file("link.wav")}) {
      km::test::answerFileDialogWith(QString::fromStdString(target));
      preview()->PushButton3->click();
      QVERIFY(f.w.StaticText1->text().contains(QStringLiteral("session file")));
      auto* box = preview()->findChild<QMessageBox*>(QStringLiteral("exportRegionFailureMessage"));
      QVERIFY(box);
      box->close();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCOMPARE(fileBytes(session), original);
    }
    preview()->close();
  }

  void exportAfterARefusal_data() {
    QTest::addColumn<QString>("between");  // what the status line shows after the refusal, before the export
    QTest::newRow("the refusal") << QString();
    QTest::newRow("a cancelled build") << QStringLiteral("Cancelled: overview incomplete, regions found so far.");
    QTest::newRow("written regions") << QStringLiteral("<Write regions>");
  }

  // An export onto the session file is refused and says so; an export that
  // works afterwards takes that refusal from the status line, and leaves any
  // text that came after it, which is not the export's to take.
  void exportAfterARefusal() {
    QFETCH(QString, between);
    km::test::TempDir dir;
    const std::string session = dir.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes()));
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, session, 0));
    km::test::answerFileDialogWith(QString::fromStdString(session));
    preview()->PushButton3->click();
    QCOMPARE(f.w.StaticText1->text(),
             QStringLiteral("Sorry, take.wav would replace the session file. It was not written."));
    auto* box = preview()->findChild<QMessageBox*>(QStringLiteral("exportRegionFailureMessage"));
    QVERIFY(box);
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QString stays;
    if (between == QLatin1String("<Write regions>")) {
      f.w.ExportCodeAllRegions();
      stays = QStringLiteral("OK!");
    } else if (!between.isEmpty()) {
      f.w.StatusText(between.toStdString());
      stays = between;
    }
    km::test::answerFileDialogWith(QString::fromStdString(dir.file("one.wav")));
    preview()->PushButton3->click();
    QVERIFY(!fileBytes(dir.file("one.wav")).isEmpty());
    QCOMPARE(f.w.StaticText1->text(), stays);
    preview()->close();
  }

  // ---- Busy guard ----------------------------------------------------------------------

  // While a large session loads, "Play", "Export region", a list row and
  // Return in the preview do nothing.
  void busyGuardCoversThePreview() {
    km::test::TempDir dir;
    // 180 s at 48 kHz: several reports of the overview build.
    const std::string large =
        dir.write("large.wav", km::test::sessionWav(16, 2, km::test::standardNotes(), 48000 * 180));
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::dlgTestSession* p = preview();
    p->CheckBox1->setChecked(true);

    bool tried = false;
    int dialogs = 0;
    int64_t selectedDuring = -1;
    bool playedDuring = true;
    const km::EventLoopHook previous = km::setEventLoopHook([&](int ms) {
      if (!tried && km::BusyGuard::active()) {
        tried = true;
        QTest::mouseClick(p->PushButton2, Qt::LeftButton);
        QTest::keyClick(p, Qt::Key_Return);
        QTimer::singleShot(0, [&] {
          if (QApplication::activeModalWidget()) {
            ++dialogs;
            QApplication::activeModalWidget()->close();
          }
        });
        QTest::mouseClick(p->PushButton3, Qt::LeftButton);
        km::test::clickRow(2);
        QTest::keyClick(&f.w, Qt::Key_Down);
        // Resizes come through; they only stretch the pictures made before.
        p->resize(300, 450);
        zoomStart()->resize(300, 260);
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        selectedDuring = f.w.selecteditemnumber;
        playedDuring = p->kartoffelpuffer != nullptr;
        return;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    });
    f.w.EditField1->setText(QString::fromStdString(large));
    f.w.Einlesen(large, true);
    km::setEventLoopHook(previous);
    QVERIFY(tried);
    QCOMPARE(selectedDuring, int64_t{0});
    QVERIFY(!playedDuring);
    QCOMPARE(dialogs, 0);
    QCOMPARE(f.w.session.longfilename, large);
    // The load's refill drew both pictures at the new sizes.
    QCOMPARE(f.w.ws.ZoomImage.size(), QSize(300, 238));
    QCOMPARE(p->offscreenCanvasTestSession.size(), QSize(271, 211));
    QCOMPARE(f.w.ws.drawingregion.size(), QSize(271, 211));
    // Afterwards the preview works again.
    QVERIFY(f.w.regions.count() >= 2);
    QCOMPARE(p->ListBox1->count(), int(f.w.regions.count()));
    km::test::clickRow(1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{2});
    QVERIFY(p->kartoffelpuffer);
    p->close();
  }
};

KERFMILL_APP_TEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
