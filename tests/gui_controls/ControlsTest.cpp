// The main window's working controls driven as the user drives them, on a
// generated session whose regions are known in advance: the detection
// sliders and "x4", the threshold caption, the waveform canvas (paint,
// scrolling, vertical zoom, "Full view", the hit test, the pointer), the
// selection model, "XXL Zoom" with its question, and the fade controls.
//
// The preview window does not exist yet. Where a selection needs it open,
// the tests set dlgTestistan as its "Preview" button and its open event set
// it; with it closed a click presses "Preview" and selects nothing.

#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/Pictures.h"
#include "gui_controls/SessionFixture.h"
#include "ui/WaveformCanvas.h"
#include "session/FileTypes.h"

using km::test::LoadedWindow;

namespace {

// The columns of the picture's top row drawn in `rgb`.
QList<int> colouredInRow(const QImage& image, QRgb rgb) {
  QList<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if ((image.pixel(x, 0) & 0xFFFFFF) == rgb) columns << x;
  return columns;
}

// The columns are one run along the top of the full-view box of the region
// from cell `from` to cell `to` (64 cells per column, the box one column
// wider on the left), give or take the rounding of its edges.
bool boxTop(const QList<int>& columns, int64_t from, int64_t to) {
  if (columns.isEmpty() || columns.last() - columns.first() + 1 != columns.size()) return false;
  return std::abs(columns.first() - (from / 64.0 - 1)) <= 1 && std::abs(columns.last() - to / 64.0) <= 1;
}

// Region ends, by number from 1.
std::vector<int64_t> ends(const km::MainWindow& w) {
  return {w.regions.endpunkte.begin() + 1, w.regions.endpunkte.end()};
}

void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
void clickCanvas(km::MainWindow& w, int x) {
  QTest::mouseClick(w.Canvas1, Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
}

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string standard_;  // 16-bit stereo standard session

 private Q_SLOTS:
  void initTestCase() {
    standard_ = dir_.write("standard.wav", km::test::sessionWav(16, 2, km::test::standardNotes()));
  }

  // ---- Detection sliders -----------------------------------------------

  void detectionSliders_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("regions");
    // At the defaults (threshold -70 dB, merge 40 cells, drop below 76
    // cells) the five notes are five regions.
    QTest::newRow("threshold -20 dB drops the soft note") << "Slider1" << 800 << 4;
    QTest::newRow("threshold 0 dB finds nothing") << "Slider1" << 1000 << 0;
    QTest::newRow("threshold -90 dB") << "Slider1" << 100 << 5;
    QTest::newRow("merge below 76 cells keeps the 100 ms gap") << "Slider5" << 15 << 5;
    QTest::newRow("merge below 127 cells joins notes 1 and 2") << "Slider5" << 25 << 4;
    QTest::newRow("merge off") << "Slider5" << 0 << 5;
    QTest::newRow("drop below 101 cells keeps the 150 ms note") << "Slider3" << 8 << 5;
    QTest::newRow("drop below 203 cells drops it") << "Slider3" << 16 << 4;
    QTest::newRow("release adds, never removes") << "Slider2" << 40 << 5;
    QTest::newRow("expand short adds, never removes") << "Slider6" << 80 << 5;
  }

  void detectionSliders() {
    QFETCH(QString, slider);
    QFETCH(int, value);
    QFETCH(int, regions);
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QCOMPARE(f.w.regions.count(), 5);
    QCOMPARE(f.w.GroupBox1->title(), QStringLiteral("Waveform Display / (5 Files)"));
    auto* control = f.w.findChild<QSlider*>(slider);
    QVERIFY(control);
    const QImage before = f.w.zoom.drawingpicture.copy();
    control->setSliderPosition(value);  // what a drag does, the value tracking the thumb
    QCOMPARE(f.w.regions.count(), int64_t{regions});
    QCOMPARE(f.w.GroupBox1->title(), QStringLiteral("Waveform Display / (%1 Files)").arg(regions));
    if (regions != 5) QVERIFY(f.w.zoom.drawingpicture != before);  // redrawn at once
  }

  // "Add release" lengthens every region by its cells (times four with "x4");
  // "Expand short" brings every region shorter than v percent of the longest
  // up to that length. Both clamp to the last cell.
  void releaseAndExpandShort() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    const std::vector<int64_t> plain = ends(f.w);
    const int64_t u = f.w.overview.lastCell();
    QCOMPARE(u, int64_t{40704});

    f.w.Slider2->setSliderPosition(10);  // trunc(40704 * 0.1 / 16) = 254 cells
    std::vector<int64_t> expected = plain;
    for (int64_t& e : expected) e += 254;
    QCOMPARE(ends(f.w), expected);

    click(f.w.CheckBox3);  // "x4"
    QVERIFY(f.w.CheckBox3->isChecked());
    expected = plain;
    for (int64_t& e : expected) e += 1016;
    QCOMPARE(ends(f.w), expected);

    f.w.Slider2->setSliderPosition(100);  // 2544 * 4 cells: note 5 runs into the last cell
    QCOMPARE(ends(f.w).back(), std::min(plain.back() + 4 * 2544, u));
    click(f.w.CheckBox3);
    f.w.Slider2->setSliderPosition(0);
    QCOMPARE(ends(f.w), plain);

    // Note 5 (6000 cells) is the longest; at 50 % every other note ends
    // 3000 cells after its start.
    f.w.Slider6->setSliderPosition(50);
    const int64_t longest = plain[4] - f.region(5).first;
    for (int64_t n = 1; n <= 4; ++n)
      QCOMPARE(f.region(n).second, f.region(n).first + static_cast<int64_t>(50 * (longest / 100.0)));
    QCOMPARE(f.region(5).second, plain[4]);
    // The value is read from the slider by every later detection too.
    click(f.w.CheckBox2);  // "Full view" off reruns the detection
    QCOMPARE(f.region(1).second, f.region(1).first + static_cast<int64_t>(50 * (longest / 100.0)));
  }

  void thresholdCaptionFollowsSlider() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QCOMPARE(f.w.StaticText2->text(), QStringLiteral("Threshold (-70 dB):"));
    f.w.Slider1->setFocus();
    QTest::keyClick(f.w.Slider1, Qt::Key_Right);  // one line step
    QCOMPARE(f.w.Slider1->value(), 301);
    QCOMPARE(f.w.StaticText2->text(), QStringLiteral("Threshold (-69.9 dB):"));
    QTest::keyClick(f.w.Slider1, Qt::Key_PageUp);  // one page step of 5
    QCOMPARE(f.w.StaticText2->text(), QStringLiteral("Threshold (-69.4 dB):"));
    QTest::keyClick(f.w.Slider1, Qt::Key_End);
    QCOMPARE(f.w.StaticText2->text(), QStringLiteral("Threshold (0 dB):"));
    QCOMPARE(f.w.regions.count(), int64_t{0});
    QTest::keyClick(f.w.Slider1, Qt::Key_Home);
    QCOMPARE(f.w.StaticText2->text(), QStringLiteral("Threshold (-90 dB):"));
    QCOMPARE(f.w.regions.count(), int64_t{5});
  }

  // Without a session the controls move and nothing else happens; the next
  // load sets the sliders to their defaults and uses "x4" as it stands.
  void withoutSessionOnlyTheControlMoves() {
    LoadedWindow f;
    const QString caption = f.w.StaticText2->text();
    f.w.Slider1->setSliderPosition(800);
    f.w.Slider5->setSliderPosition(50);
    f.w.Slider4->setSliderPosition(40);
    click(f.w.CheckBox3);
    QCOMPARE(f.w.StaticText2->text(), caption);
    QCOMPARE(f.w.regions.count(), int64_t{0});
    QCOMPARE(f.w.zoom.zoomfaktor, 1.0);
    click(f.w.CheckBox2);  // "Full view" off: the scroll bar stays as it was
    QVERIFY(!f.w.ScrollBar1->isEnabled());
    QVERIFY(!f.w.Canvas1_MouseDown(f.w.Canvas1, 100, 100));

    click(f.w.CheckBox2);
    QVERIFY(f.load(standard_));
    QCOMPARE(f.w.Slider1->value(), 300);
    QCOMPARE(f.w.Slider5->value(), 8);
    QVERIFY(f.w.CheckBox3->isChecked());
    f.w.Slider2->setSliderPosition(10);
    QCOMPARE(f.region(1).second - f.region(1).first, int64_t{2000 + 1016});
  }

  // With the preview open a detection change drops the selection; with it
  // closed the region number stays.
  void detectionChangeAndSelection() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.ws.selection.setPreviewOpen(true);
    f.w.SelectedRegion(3);
    QCOMPARE(f.w.selecteditemnumber, int64_t{3});
    f.w.ws.selection.setDrawnLast(3);
    f.w.Slider3->setSliderPosition(7);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{0});

    f.w.SelectedRegion(2);
    f.w.ws.selection.setPreviewOpen(false);
    f.w.Slider3->setSliderPosition(6);
    QCOMPARE(f.w.selecteditemnumber, int64_t{2});
  }

  // ---- Waveform canvas ---------------------------------------------------

  void paintShowsSliceAtScrollOffset() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(!f.w.ScrollBar1->isEnabled());
    // Full view: the whole session in the picture's first canvas width.
    QImage shown = f.w.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, f.w.zoom.drawingpicture.copy(0, 0, 636, 252));

    click(f.w.CheckBox2);  // "Full view" off
    QVERIFY(f.w.ScrollBar1->isEnabled());
    QCOMPARE(f.w.ScrollBar1->maximum(), 1908);
    f.w.ScrollBar1->setValue(500);
    shown = f.w.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, f.w.zoom.drawingpicture.copy(500, 0, 636, 252));
    QTest::keyClick(f.w.ScrollBar1, Qt::Key_End);
    shown = f.w.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, f.w.zoom.drawingpicture.copy(1908, 0, 636, 252));

    f.w.ScrollBar1->setValue(500);
    click(f.w.CheckBox2);  // back on: offset 0, scroll bar disabled, redrawn
    QCOMPARE(f.w.ScrollBar1->value(), 0);
    QVERIFY(!f.w.ScrollBar1->isEnabled());
    shown = f.w.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, f.w.zoom.drawingpicture.copy(0, 0, 636, 252));
  }

  void paintNeedsBothPictures() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.offscreenCanvas1 = QImage();
    const QImage shown = f.w.Canvas1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shown != f.w.zoom.drawingpicture.copy(0, 0, 636, 252));
    f.w.zoom.drawingpicture = QImage();
    f.w.offscreenCanvas1 = QImage(636, 252, QImage::Format_RGB32);
    f.w.Canvas1->grab();  // paints nothing, and does not fail
  }

  void verticalZoom() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QCOMPARE(f.w.zoom.zoomfaktor, 1.0);
    const QImage flat = f.w.zoom.drawingpicture.copy();
    f.w.Slider4->setSliderPosition(2);
    QCOMPARE(f.w.zoom.zoomfaktor, 1.0);
    f.w.Slider4->setSliderPosition(60);
    QCOMPARE(f.w.zoom.zoomfaktor, 30.0);
    QCOMPARE(f.w.Slider4->maximum(), 60);
    QVERIFY(f.w.zoom.drawingpicture != flat);
    // The zoom does not touch the regions.
    QCOMPARE(f.w.regions.count(), int64_t{5});
  }

  // The hit test's edges: the pointer's overview position must lie strictly
  // between a region's start and end cells. Scrolled view: 16 cells per
  // column from the scroll offset; full view: 64 cells per column.
  void hitTestEdges_data() {
    QTest::addColumn<bool>("fullView");
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("hit");
    QTest::newRow("scrolled, on the start cell") << false << 0 << qint64(160) << qint64(320) << 10 << false;
    QTest::newRow("scrolled, first column inside") << false << 0 << qint64(160) << qint64(320) << 11 << true;
    QTest::newRow("scrolled, last column inside") << false << 0 << qint64(160) << qint64(320) << 19 << true;
    QTest::newRow("scrolled, on the end cell") << false << 0 << qint64(160) << qint64(320) << 20 << false;
    QTest::newRow("scrolled by 100, start") << false << 100 << qint64(1760) << qint64(1920) << 10 << false;
    QTest::newRow("scrolled by 100, inside") << false << 100 << qint64(1760) << qint64(1920) << 11 << true;
    QTest::newRow("scrolled by 100, end") << false << 100 << qint64(1760) << qint64(1920) << 20 << false;
    QTest::newRow("full view, X 100 is cell 6400") << true << 0 << qint64(6399) << qint64(6401) << 100 << true;
    QTest::newRow("full view, start on 6400") << true << 0 << qint64(6400) << qint64(7000) << 100 << false;
    QTest::newRow("full view, next column") << true << 0 << qint64(6400) << qint64(7000) << 101 << true;
    QTest::newRow("region from cell 0, column 1") << true << 0 << qint64(0) << qint64(100) << 1 << true;
    QTest::newRow("column 0 hits nothing") << true << 0 << qint64(0) << qint64(100) << 0 << false;
    QTest::newRow("scrolled, column 0 at offset 0") << false << 0 << qint64(0) << qint64(100) << 0 << false;
  }

  void hitTestEdges() {
    QFETCH(bool, fullView);
    QFETCH(int, offset);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, x);
    QFETCH(bool, hit);
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    if (!fullView) click(f.w.CheckBox2);
    f.w.ScrollBar1->setValue(offset);
    // One region far away, then the one under test.
    f.w.regions.startpunkte = {0, 39000, from};
    f.w.regions.endpunkte = {0, 39100, to};
    f.w.ws.selection.setPreviewOpen(true);
    f.w.ws.selection.setDrawnLast(7);

    QCOMPARE(f.w.regionAtCanvasX(x), hit ? int64_t{2} : int64_t{0});
    clickCanvas(f.w, x);
    if (hit) {
      QCOMPARE(f.w.selecteditemnumber, int64_t{2});
      QVERIFY(f.w.range.xend > f.w.range.xstart);
      QCOMPARE(f.w.zuletztgezeichnet, int64_t{7});  // a hit does not drop the selection afterwards
    } else {
      QCOMPARE(f.w.selecteditemnumber, int64_t{0});
      QCOMPARE(f.w.zuletztgezeichnet, int64_t{0});  // the preview was brought in line, nothing selected
    }

    QTest::mouseMove(f.w.Canvas1, QPoint(x, 100));
    QCOMPARE(f.w.Canvas1->cursor().shape(), hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

  // A click on a region selects it (red box, byte range); a click beside
  // every region clears it again.
  void clickSelectsAndClears() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.ws.selection.setPreviewOpen(true);  // as the "Preview" button leaves it
    const auto [s3, e3] = f.region(3);
    const int inside = static_cast<int>((s3 + e3) / 2 / 64);
    clickCanvas(f.w, inside);
    QCOMPARE(f.w.selecteditemnumber, int64_t{3});
    const km::RegionByteRange expected =
        km::mapRegionToBytes(f.w.session, f.w.overview.lastCell(), s3, e3, f.w.detection.xTreshold);
    QCOMPARE(f.w.range.xstart, expected.xstart);
    QCOMPARE(f.w.range.xend, expected.xend);
    QVERIFY(f.w.range.xstart >= 7000 * 48 * 4 && f.w.range.xend <= 9002 * 48 * 4);
    QCOMPARE(f.w.range.xstart % 4, int64_t{0});
    // Region 3's box is red, the others blue, on the picture and the canvas.
    const QList<int> red = colouredInRow(f.w.zoom.drawingpicture, 0xFF0000);
    QVERIFY(boxTop(red, s3, e3));
    QCOMPARE(colouredInRow(f.w.Canvas1->grab().toImage(), 0xFF0000), red);
    const QList<int> blue = colouredInRow(f.w.zoom.drawingpicture, 0x0000FF);
    QVERIFY(blue.contains(static_cast<int>(f.region(2).first / 64) + 5) && !blue.contains(red.first()));

    // Beside every region (before note 1): cleared, range 0, box blue again.
    clickCanvas(f.w, 5);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.range.xstart, int64_t{0});
    QCOMPARE(f.w.range.xend, int64_t{0});
    QVERIFY(colouredInRow(f.w.zoom.drawingpicture, 0xFF0000).isEmpty());
    QVERIFY(colouredInRow(f.w.zoom.drawingpicture, 0x0000FF).contains(red.first()));
  }

  // With the preview closed the click presses "Preview" first, which opens
  // the preview, and then selects.
  void clickWithPreviewClosedPressesPreview() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QSignalSpy preview(f.w.PushButton7, &QPushButton::clicked);
    const auto [s1, e1] = f.region(1);
    clickCanvas(f.w, static_cast<int>((s1 + e1) / 2 / 64));
    QCOMPARE(preview.count(), 1);
    QVERIFY(f.w.dlgTestistan);
    QCOMPARE(f.w.selecteditemnumber, int64_t{1});
    const auto [s2, e2] = f.region(2);
    clickCanvas(f.w, static_cast<int>((s2 + e2) / 2 / 64));
    QCOMPARE(preview.count(), 1);  // open: not pressed again
    QCOMPARE(f.w.selecteditemnumber, int64_t{2});
  }

  void pointerAndKeys() {
    LoadedWindow f;
    // No session: the cursor stays as it is.
    f.w.Canvas1->setCursor(Qt::CrossCursor);
    f.w.Canvas1_MouseMove(f.w.Canvas1, 10, 10);
    QCOMPARE(f.w.Canvas1->cursor().shape(), Qt::CrossCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.w.Canvas1, &leave);
    QCOMPARE(f.w.Canvas1->cursor().shape(), Qt::ArrowCursor);

    QVERIFY(f.load(standard_));
    const auto [s5, e5] = f.region(5);
    QTest::mouseMove(f.w.Canvas1, QPoint(static_cast<int>((s5 + e5) / 2 / 64), 50));
    QCOMPARE(f.w.Canvas1->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});  // moving selects nothing
    QApplication::sendEvent(f.w.Canvas1, &leave);
    QCOMPARE(f.w.Canvas1->cursor().shape(), Qt::ArrowCursor);

    // Keys: not taken while the preview is closed.
    QVERIFY(!f.w.Canvas1_KeyDown(f.w.Canvas1, QString(QChar(29))));
  }

  // ---- Selection model -----------------------------------------------------

  void selectedRegionRules() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    // Preview closed: nothing changes.
    f.w.SelectedRegion(3);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.range.xend, int64_t{0});

    f.w.ws.selection.setPreviewOpen(true);
    f.w.SelectedRegion(2);
    QCOMPARE(f.w.selecteditemnumber, int64_t{2});
    // 0 and count + 1 both clear, byte range too.
    for (const int64_t n : {int64_t{0}, int64_t{6}, int64_t{-1}}) {
      f.w.SelectedRegion(2);
      QVERIFY(f.w.range.xend > 0);
      f.w.SelectedRegion(n);
      QCOMPARE(f.w.selecteditemnumber, int64_t{0});
      QCOMPARE(f.w.range.xstart, int64_t{0});
      QCOMPARE(f.w.range.xend, int64_t{0});
    }

    // TestDlgAktuellHalten keeps the byte range; closed it changes nothing.
    f.w.SelectedRegion(4);
    const km::RegionByteRange kept = f.w.range;
    f.w.ws.selection.setDrawnLast(4);
    f.w.ws.selection.setClickedFromListbox(true);
    f.w.ws.selection.setPreviewOpen(false);
    f.w.TestDlgAktuellHalten();
    QCOMPARE(f.w.selecteditemnumber, int64_t{4});
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{4});
    QVERIFY(f.w.ClickedFromListbox);
    f.w.ws.selection.setPreviewOpen(true);
    f.w.TestDlgAktuellHalten();
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{0});
    QVERIFY(!f.w.ClickedFromListbox);
    QCOMPARE(f.w.range.xstart, kept.xstart);
    QCOMPARE(f.w.range.xend, kept.xend);

    // A selection beyond the regions is reset by the refill, unless it came
    // from the preview's list.
    f.w.ws.selection.select(13);
    f.w.ws.selection.setClickedFromListbox(true);
    f.w.FuelledlgTestSession();
    QCOMPARE(f.w.selecteditemnumber, int64_t{13});
    f.w.ws.selection.setClickedFromListbox(false);
    f.w.FuelledlgTestSession();
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});

    // Without session data every call clears, also with the preview closed.
    f.w.SelectedRegion(1);
    f.w.ws.selection.setPreviewOpen(false);
    f.w.session.setBuffer(std::make_unique<km::ByteBuffer>());
    f.w.SelectedRegion(1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.range.xend, int64_t{0});
  }

  // ---- "XXL Zoom" ----------------------------------------------------------

  void xxlZoomYesRebuildsInTheOtherGeometry() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QStringList asked;
    f.w.questionHook = [&](const QString& text, const QString& title) {
      asked << text + QLatin1Char('|') + title;
      return true;
    };
    f.w.Slider1->setSliderPosition(500);
    f.w.Slider4->setSliderPosition(10);
    f.w.ws.selection.setPreviewOpen(true);
    f.w.SelectedRegion(2);
    const double peak = f.w.session.LautestesSampleInSession;

    click(f.w.CheckBox4);
    QCOMPARE(asked, QStringList{QStringLiteral("Recalculate overviews, OK?|Switch Zoom-Options")});
    QVERIFY(f.w.CheckBox4->isChecked());
    QCOMPARE(f.w.zoom.horizzoom, 16);
    QCOMPARE(f.w.zoom.widthOversampling, 32);
    QCOMPARE(f.w.zoom.drawingpicture.width(), 636 * 16);
    QCOMPARE(f.w.overview.lastCell(), int64_t{636 * 16 * 32});
    QCOMPARE(f.w.ScrollBar1->maximum(), 9540);
    QCOMPARE(f.w.Slider1->value(), 300);  // defaults again
    QCOMPARE(f.w.zoom.zoomfaktor, 1.0);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.session.LautestesSampleInSession, peak);  // measured again
    QCOMPARE(f.w.PushButton4->text(), QStringLiteral("+6.02 dB"));
    QCOMPARE(f.w.regions.count(), int64_t{5});  // the same notes at the finer geometry
    // Full view of the finer overview: 512 cells per column.
    const auto [s5, e5] = f.region(5);
    QCOMPARE(f.w.regionAtCanvasX(static_cast<int>((s5 + e5) / 2 / 512)), int64_t{5});

    // Back to normal.
    click(f.w.CheckBox4);
    QVERIFY(!f.w.CheckBox4->isChecked());
    QCOMPARE(f.w.overview.lastCell(), int64_t{40704});
    QCOMPARE(f.w.regions.count(), int64_t{5});
  }

  // No puts the box back where it was, whichever way it was switched, and
  // leaves geometry, overview and regions alone.
  void xxlZoomNoKeepsEverything() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    bool answer = false;
    int questions = 0;
    f.w.questionHook = [&](const QString&, const QString&) {
      ++questions;
      return answer;
    };
    f.w.Slider1->setSliderPosition(800);
    const QImage picture = f.w.zoom.drawingpicture.copy();
    click(f.w.CheckBox4);
    QCOMPARE(questions, 1);
    QVERIFY(!f.w.CheckBox4->isChecked());
    QCOMPARE(f.w.zoom.horizzoom, 4);
    QCOMPARE(f.w.overview.lastCell(), int64_t{40704});
    QCOMPARE(f.w.Slider1->value(), 800);
    QCOMPARE(f.w.regions.count(), int64_t{4});
    QCOMPARE(f.w.zoom.drawingpicture, picture);

    answer = true;
    click(f.w.CheckBox4);
    QCOMPARE(f.w.zoom.horizzoom, 16);
    answer = false;
    click(f.w.CheckBox4);  // unchecking and saying No: still checked, still XXL
    QCOMPARE(questions, 3);
    QVERIFY(f.w.CheckBox4->isChecked());
    QCOMPARE(f.w.zoom.horizzoom, 16);
    QCOMPARE(f.w.overview.lastCell(), int64_t{636 * 16 * 32});
  }

  // Cancel during the rebuild ends the overview early; the handler goes on
  // with the shortened overview: detection, drawing, no selection.
  void xxlZoomCancelledRebuild() {
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    f.w.questionHook = [](const QString&, const QString&) { return true; };
    bool clicked = false;
    km::EventLoopHook previous = km::setEventLoopHook([&](int ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
      if (!clicked && f.w.PushButton5->isVisible() && f.w.ProgressBar1->isVisible()) {
        clicked = true;
        QTest::mouseClick(f.w.PushButton5, Qt::LeftButton);
      }
    });
    f.w.ws.selection.setPreviewOpen(true);
    f.w.SelectedRegion(1);
    click(f.w.CheckBox4);
    km::setEventLoopHook(std::move(previous));
    QVERIFY(clicked);
    QVERIFY(f.w.lastRunCancelled());
    QVERIFY(f.w.CheckBox4->isChecked());
    QCOMPARE(f.w.zoom.horizzoom, 16);
    QCOMPARE(f.w.overview.GrafikPufferMax.back(), 0.0);  // the end was never reached
    // The build stopped at its first report (700001 frames, 14.6 s): note 5,
    // 14 .. 20 s, is cut off there (8 cells a millisecond).
    QCOMPARE(f.w.regions.count(), int64_t{5});
    QVERIFY(f.region(5).second < 15000 * 8);
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QVERIFY(!f.w.PushButton5->isVisible());
    QCOMPARE(f.w.StaticText1->text(), QStringLiteral("Cancelled: overview incomplete, regions found so far."));
  }

  void xxlZoomWithoutSessionAsksNothing() {
    LoadedWindow f;
    int questions = 0;
    f.w.questionHook = [&](const QString&, const QString&) { return ++questions, true; };
    click(f.w.CheckBox4);
    QVERIFY(f.w.CheckBox4->isChecked());
    QCOMPARE(questions, 0);
    QCOMPARE(f.w.zoom.horizzoom, 4);  // takes effect with the next load
  }

  // The real question box: Yes and No with No as the default button, so
  // that Return answers No.
  void questionDefaultsToNo() {
    LoadedWindow f;
    QString shownText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      shownText = box->text();
      QCOMPARE(box->icon(), QMessageBox::Question);
      QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
      QVERIFY(box->button(QMessageBox::Yes));
      QTest::keyClick(box, Qt::Key_Return);
    });
    QVERIFY(!f.w.askQuestion(QStringLiteral("Reload session?"), QStringLiteral("Reload session?")));
    QCOMPARE(shownText, QStringLiteral("Reload session?"));
  }

  // ---- Fade controls -------------------------------------------------------

  void fadeBox_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("inOn");   // fade-in text once "Fade" is checked
    QTest::addColumn<QString>("inOff");  // ... and unchecked again
    QTest::addColumn<QString>("outOff");
    // clang-format off
    QTest::newRow("empty fields") << "" << "" << "15" << "" << "";
    QTest::newRow("blanks") << "   " << " " << "15" << "" << " ";
    QTest::newRow("zeros") << "0" << "0" << "0" << "" << "";
    QTest::newRow("zeros with blanks") << " 0 " << " 0" << " 0 " << "" << "";
    QTest::newRow("15 with blanks") << " 15 " << "15" << " 15 " << "" << "15";
    QTest::newRow("kept lengths") << "150" << "20" << "150" << "150" << "20";
    QTest::newRow("leading zero") << "015" << "x" << "015" << "015" << "x";
    // clang-format on
  }

  void fadeBox() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, inOn);
    QFETCH(QString, inOff);
    QFETCH(QString, outOff);
    LoadedWindow f;
    f.w.EditField3->setText(in);
    f.w.EditField2->setText(out);
    QWidget* const faded[] = {f.w.EditField3, f.w.EditField2, f.w.StaticText7, f.w.StaticText6, f.w.BevelButton1};
    for (QWidget* c : faded) QVERIFY(!c->isEnabled());
    click(f.w.CheckBox1);
    QVERIFY(f.w.CheckBox1->isChecked());
    QCOMPARE(f.w.EditField3->text(), inOn);
    QCOMPARE(f.w.EditField2->text(), out);
    for (QWidget* c : faded) QVERIFY(c->isEnabled());
    click(f.w.CheckBox1);
    QCOMPARE(f.w.EditField3->text(), inOff);
    QCOMPARE(f.w.EditField2->text(), outOff);
    for (QWidget* c : faded) QVERIFY(!c->isEnabled());
  }

  void fadeCurveToggle() {
    LoadedWindow f;
    const QImage linear = km::fadelinear()->toImage();
    const QImage squared = km::fadelinear2()->toImage();
    QVERIFY(linear != squared);
    auto shown = [&] {
      return f.w.BevelButton1->icon().pixmap(QSize(36, 18)).toImage().convertToFormat(linear.format());
    };
    click(f.w.BevelButton1);  // disabled: nothing
    QVERIFY(!f.w.BevelButton1->isChecked());
    click(f.w.CheckBox1);
    click(f.w.BevelButton1);
    QVERIFY(f.w.BevelButton1->isChecked());
    QCOMPARE(shown(), squared.convertToFormat(linear.format()));
    click(f.w.CheckBox1);
    click(f.w.CheckBox1);  // off and on again: the last chosen curve stays
    QVERIFY(f.w.BevelButton1->isChecked());
    click(f.w.BevelButton1);
    QVERIFY(!f.w.BevelButton1->isChecked());
    QCOMPARE(shown(), linear);
  }

  // ---- Command buttons -----------------------------------------------------

  void cancelRaisesTheFlag() {
    LoadedWindow f;
    f.w.abbrechen_einschalten();
    QVERIFY(!f.w.abbrechengeklickt());
    click(f.w.PushButton5);
    QVERIFY(f.w.abbrechengeklickt());
    QVERIFY(f.w.PushButton5->isVisible());  // hidden by the operation, not the button
  }
};

int main(int argc, char** argv) { return km::test::windowTestMain<ControlsTest>(argc, argv); }

#include "ControlsTest.moc"
