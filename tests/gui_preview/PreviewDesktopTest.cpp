// The preview windows as a desktop user meets them: where the arrow keys go
// after a slider, a click or an activation had the focus; the windows kept
// inside the screen wherever the main window stands; and nothing shown from
// a session read before, or under a name given before.
//
// The offscreen screen is 1600 x 1000 (screen-1600x1000.json), wide enough
// for the main window and the preview side by side.

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include "common/FileDialogs.h"
#include "common/OpenWindow.h"
#include "common/PendingEvents.h"
#include "common/PreviewFixture.h"
#include "app/dlgabout.h"
#include "app/wavPlayModule.h"
#include "common/PixelRows.h"
#include "naming/gui/dlgSampleCD.h"
#include "preview/core/PreviewPictures.h"
#include "preview/core/PreviewTexts.h"

using km::MainWindow;
using km::test::LoadedWindow;
using km::test::preview;
using km::test::zoomStart;

namespace {

// Where a key typed now goes: the focused control of the active window.
QWidget* keyTarget() {
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  return QApplication::activeWindow();
}

QRect frameOf(const QWidget* w) { return w->frameGeometry(); }

// The place for the frame corner of `w`: `at`, where -1 stands for as far
// right or as far down as the frame fits inside `area`.
QPoint frameCornerAt(const QWidget& w, QPoint at, const QRect& area) {
  const QSize size = frameOf(&w).size();
  return {at.x() < 0 ? area.right() + 1 - size.width() : at.x(),
          at.y() < 0 ? area.bottom() + 1 - size.height() : at.y()};
}

// Counts the events of the given types that two windows receive while it lives.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget& a, QWidget& b, std::initializer_list<QEvent::Type> types) : types_(types) {
    a.installEventFilter(this);
    b.installEventFilter(this);
  }
  int count() const { return count_; }
  bool eventFilter(QObject*, QEvent* event) override {
    count_ += types_.contains(event->type());
    return false;
  }

 private:
  QList<QEvent::Type> types_;
  int count_ = 0;
};

}  // namespace

class PreviewDesktopTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string mono_, stereo_, stereo24_, noData_;

 private Q_SLOTS:
  void initTestCase() {
    mono_ = dir_.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes()));
    stereo_ = dir_.write("stereo.wav", km::test::sessionWav(16, 2, km::test::standardNotes()));
    stereo24_ = dir_.write("stereo24.wav", km::test::sessionWav(24, 2, km::test::standardNotes()));
    noData_ = dir_.write("nodata.wav", std::vector<uint8_t>(64, 0x5A));
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
  }

  void cleanup() {
    km::wavPlayModule::StopASound();
    QVERIFY(!preview());
    QVERIFY(!zoomStart());
  }

  // ---- Focus and arrow keys ------------------------------------------------------

  // Each row brings the focus somewhere as a user does, with region `before`
  // selected (0: none), then types the keys into whatever has the focus.
  void keysGoWhereTheFocusIs_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("before");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("canvas clicked after a slider")
        << QStringLiteral("canvas after slider") << 0 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
        << QList<int>{3, 4, 3};
    QTest::newRow("zoom start activated") << QStringLiteral("zoom start") << 0
                                          << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << QList<int>{1, 2, 1};
    QTest::newRow("zoom start, its slider clicked")
        << QStringLiteral("zoom start slider") << 2 << QList<int>{Qt::Key_Right, Qt::Key_Up} << QList<int>{3, 2};
    QTest::newRow("preview list activated, nothing selected")
        << QStringLiteral("preview") << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down} << QList<int>{1, 2};
    QTest::newRow("preview list activated after a reload")
        << QStringLiteral("preview after reload") << 0 << QList<int>{Qt::Key_Down} << QList<int>{1};
    QTest::newRow("naming window button")
        << QStringLiteral("naming button") << 2 << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}
        << QList<int>{2, 2, 2};
    QTest::newRow("about window button") << QStringLiteral("about button") << 2 << QList<int>{Qt::Key_Right, Qt::Key_Up}
                                         << QList<int>{2, 2};
  }
  void keysGoWhereTheFocusIs() {
    QFETCH(QString, where);
    QFETCH(int, before);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, selected);
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    // Windows of the main window made before the preview opens.
    std::unique_ptr<QWidget> other;
    if (where == QLatin1String("naming button")) other = std::make_unique<km::dlgSampleCD>(f.w, &f.w);
    if (where == QLatin1String("about button")) other = std::make_unique<km::dlgabout>(&f.w);
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    if (before > 0) km::test::clickRow(before - 1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{before});

    if (where == QLatin1String("canvas after slider")) {
      QVERIFY(km::test::activateAndKeep(&f.w));
      // The threshold dragged: the slider has the focus.
      const int threshold = f.w.Slider1->value();
      QTest::mouseClick(f.w.Slider1, Qt::LeftButton, Qt::NoModifier, QPoint(f.w.Slider1->width() / 3, 8));
      QCOMPARE(QApplication::focusWidget(), f.w.Slider1);
      QVERIFY(f.w.Slider1->value() != threshold);
      QCOMPARE(f.w.regions.count(), int64_t{5});
      km::test::clickWaveform(f.w, km::test::regionColumn(f, 2));
      QCOMPARE(f.w.selecteditemnumber, int64_t{2});
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.w.Canvas1));
    } else if (where.startsWith(QLatin1String("zoom start"))) {
      QVERIFY(km::test::activateAndKeep(zoomStart()));
      if (where.endsWith(QLatin1String("slider")))
        QTest::mouseClick(zoomStart()->Slider1, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
      QVERIFY(QApplication::focusWidget() != zoomStart()->Slider1);
    } else if (where.startsWith(QLatin1String("preview"))) {
      if (where.endsWith(QLatin1String("reload"))) {
        f.w.Einlesen(mono_, true);
        QCoreApplication::processEvents();
      }
      QVERIFY(km::test::activateAndKeep(&f.w));
      QVERIFY(km::test::activateAndKeep(preview()));
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(preview()->ListBox1));
    } else {
      other->show();
      QVERIFY(km::test::activateAndKeep(other.get()));
      auto* button = other->findChild<QPushButton*>();
      QVERIFY(button);
      button->setFocus();
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
    }

    const int zoomGain = zoomStart()->Slider1->value();
    for (qsizetype i = 0; i < keys.size(); ++i) {
      QTest::keyClick(keyTarget(), Qt::Key(keys[i]));
      QCOMPARE(f.w.selecteditemnumber, int64_t{selected[i]});
      QCOMPARE(preview()->selectedRow(), selected[i] - 1);
    }
    QCOMPARE(zoomStart()->Slider1->value(), zoomGain);
    other.reset();
    preview()->close();
  }

  // ---- Windows inside the screen -------------------------------------------------

  // "Preview" puts the preview beside the main window and Zoom Start below it
  // (20 pixels under this system); where that would cross an edge of the
  // screen, the windows are moved inside it.
  void windowsInsideTheScreen_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("offsetsFit");
    QTest::newRow("left edge") << QStringLiteral("left") << true;
    QTest::newRow("middle") << QStringLiteral("middle") << false;
    QTest::newRow("right edge") << QStringLiteral("right") << false;
    QTest::newRow("bottom") << QStringLiteral("bottom") << false;
    QTest::newRow("bottom right corner") << QStringLiteral("corner") << false;
  }
  void windowsInsideTheScreen() {
    QFETCH(QString, at);
    QFETCH(bool, offsetsFit);
    km::App::setSystemVersionSource([] { return QStringLiteral("6.1.0"); });
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize main = frameOf(&f.w).size();
    const int right = area.right() + 1 - main.width(), bottom = area.bottom() + 1 - main.height();
    const QPoint pos = at == QLatin1String("left")     ? QPoint(0, 50)
                       : at == QLatin1String("middle") ? QPoint(900, 50)
                       : at == QLatin1String("right")  ? QPoint(right, 50)
                       : at == QLatin1String("bottom") ? QPoint(300, bottom)
                                                       : QPoint(right, bottom);
    f.w.move(pos);
    QTRY_COMPARE(f.w.pos(), pos);
    QVERIFY(km::test::pressPreview(f.w));
    for (QWidget* w : {static_cast<QWidget*>(preview()), static_cast<QWidget*>(zoomStart())})
      QVERIFY2(area.contains(frameOf(w)),
               qPrintable(QStringLiteral("%1 at %2,%3").arg(w->windowTitle()).arg(w->x()).arg(w->y())));
    QCOMPARE(preview()->size(), QSize(230, 389));
    QCOMPARE(zoomStart()->size(), QSize(230, 200));
    if (offsetsFit) {
      QCOMPARE(preview()->pos(), pos + QPoint(f.w.width(), 20));
      QCOMPARE(zoomStart()->pos(), preview()->pos() + QPoint(0, 389 + 20));
    } else {
      // Moved in only as far as needed.
      QVERIFY(preview()->x() == pos.x() + f.w.width() || frameOf(preview()).right() == area.right());
      QVERIFY(preview()->y() == pos.y() + 20 || frameOf(preview()).bottom() == area.bottom());
    }

    // Zoom Start closed alone and made again by the next selection: below
    // the preview, as "Preview" put it.
    const QPoint placed = zoomStart()->pos();
    zoomStart()->close();
    QVERIFY(!zoomStart());
    preview()->CheckBox1->setChecked(false);
    km::test::clickRow(1);
    QVERIFY(zoomStart());
    QCOMPARE(zoomStart()->pos(), placed);
    QVERIFY(zoomStart()->isVisible());

    // The other windows placed over the main window stay inside too.
    km::dlgabout about(&f.w);
    about.Event_Open();
    QVERIFY(area.contains(frameOf(&about)));
    km::dlgSampleCD& naming = km::dlgSampleCDInstance(f.w);
    QVERIFY(area.contains(frameOf(&naming)));
    naming.close();
    preview()->close();
    km::App::setSystemVersionSource({});
  }

  // "Preview" places the preview and Zoom Start as one pair: wherever the
  // main window stands, even partly past the screen's bottom or corner,
  // Zoom Start lies below the preview, never over it, and both inside the
  // screen; the preview moves up only as far as the pair needs.
  void previewAndZoomStartPlacedAsAPair_data() {
    QTest::addColumn<QPoint>("at");  // the main window's frame corner; -1: as far right or down as it fits
    QTest::addColumn<bool>("offsetsFit");
    QTest::newRow("normal") << QPoint(100, 50) << true;
    QTest::newRow("near the bottom right corner") << QPoint(-1, -1) << false;
    QTest::newRow("near the bottom") << QPoint(300, -1) << false;
    QTest::newRow("partly past the bottom right corner") << QPoint(1400, 700) << false;
    QTest::newRow("partly past the bottom") << QPoint(200, 800) << false;
  }
  void previewAndZoomStartPlacedAsAPair() {
    QFETCH(QPoint, at);
    QFETCH(bool, offsetsFit);
    km::App::setSystemVersionSource([] { return QStringLiteral("6.1.0"); });
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pos = frameCornerAt(f.w, at, area);
    f.w.move(pos);
    QTRY_COMPARE(f.w.pos(), pos);
    QVERIFY(km::test::pressPreview(f.w));
    const auto checkPair = [&area] {
      const QRect p = frameOf(preview()), z = frameOf(zoomStart());
      const QString where = QStringLiteral("preview %1,%2 %3x%4, zoom start %5,%6 %7x%8")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(p.width())
                                .arg(p.height())
                                .arg(z.x())
                                .arg(z.y())
                                .arg(z.width())
                                .arg(z.height());
      return std::pair{area.contains(p) && area.contains(z) && z.top() > p.bottom() && z.left() == p.left(), where};
    };
    const auto [placed, where] = checkPair();
    QVERIFY2(placed, qPrintable(where));
    if (offsetsFit) {
      QCOMPARE(preview()->pos(), pos + QPoint(f.w.width(), 20));
      QCOMPARE(zoomStart()->pos(), preview()->pos() + QPoint(0, 389 + 20));
    } else {
      // Up only as far as the pair needs: at its wanted height or with Zoom
      // Start at the bottom edge, the offset between the two kept.
      QVERIFY(preview()->y() == pos.y() + 20 || frameOf(zoomStart()).bottom() == area.bottom());
      QCOMPARE(zoomStart()->pos(), preview()->pos() + QPoint(0, 389 + 20));
    }
    // Zoom Start closed alone and made again comes back below the preview.
    const QPoint zoomAt = zoomStart()->pos(), previewAt = preview()->pos();
    zoomStart()->close();
    QVERIFY(!zoomStart());
    km::test::clickRow(1);
    QVERIFY(zoomStart());
    QCOMPARE(preview()->pos(), previewAt);
    QCOMPARE(zoomStart()->pos(), zoomAt);
    preview()->close();
    km::App::setSystemVersionSource({});
  }

  // Wherever the main window stands, a second press leaves both windows as
  // they are (neither hidden nor moved), and a Zoom Start closed alone and
  // made again comes back below the preview and follows it as the first did.
  void secondPressAndZoomStartMadeAgain_data() {
    QTest::addColumn<QPoint>("at");  // the main window's frame corner; -1: as far right or down as it fits
    QTest::newRow("offsets fit") << QPoint(100, 50);
    QTest::newRow("near the right edge") << QPoint(-1, 50);
    QTest::newRow("near the bottom right corner") << QPoint(-1, -1);
    QTest::newRow("partly past the bottom") << QPoint(200, 800);
  }
  void secondPressAndZoomStartMadeAgain() {
    QFETCH(QPoint, at);
    km::App::setSystemVersionSource([] { return QStringLiteral("6.1.0"); });
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pos = frameCornerAt(f.w, at, area);
    f.w.move(pos);
    QTRY_COMPARE(f.w.pos(), pos);
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    const QPoint previewAt = preview()->pos(), zoomAt = zoomStart()->pos();

    km::test::processPendingEvents();
    const EventCounter hiddenOrMoved(*preview(), *zoomStart(), {QEvent::Hide, QEvent::Move});
    QVERIFY(km::test::pressPreview(f.w));
    QCOMPARE(hiddenOrMoved.count(), 0);
    QCOMPARE(preview()->pos(), previewAt);
    QCOMPARE(zoomStart()->pos(), zoomAt);

    zoomStart()->close();
    QVERIFY(!zoomStart());
    km::test::clickRow(1);
    QVERIFY(zoomStart() && zoomStart()->isVisible());
    QCOMPARE(zoomStart()->pos(), zoomAt);
    const QPoint by(-30, -20);
    f.w.move(pos + by);
    QTRY_COMPARE(preview()->pos(), previewAt + by);
    QTRY_COMPARE(zoomStart()->pos(), zoomAt + by);
    preview()->close();
    km::App::setSystemVersionSource({});
  }

  // ---- Nothing stale ----------------------------------------------------------------

  // A reload by "Stereo>Mono" forgets the region drawn before: selecting the
  // same region again draws it, describes it in the mono session's bytes and
  // plays it.
  void reloadDrawsTheSameRegionAfresh() {
    LoadedWindow f;
    QVERIFY(f.load(stereo_));
    QVERIFY(km::test::pressPreview(f.w));
    km::test::clickRow(1);
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{2});
    const QString stereoText = preview()->StaticText2->text();

    f.w.btnStereoToMono->click();
    QCOMPARE(f.w.session.Channels, int64_t{1});
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{0});
    km::wavPlayModule::StopASound();
    preview()->kartoffelpuffer.reset();
    km::test::clickRow(1);
    QCOMPARE(f.w.selecteditemnumber, int64_t{2});
    QCOMPARE(f.w.zuletztgezeichnet, int64_t{2});
    const km::RegionByteRange mono = f.w.mapSelectedRegion();
    QCOMPARE(preview()->StaticText2->text(), km::positionText(mono));
    QVERIFY(preview()->StaticText2->text() != stereoText);
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("stereo_002.wav"));
    // Drawn: the picture holds the waveform, not only the background.
    QVERIFY(km::test::countColour(f.w.ws.drawingregion, 0xFF000000u) > 0);
    // Played: the image made for the sink holds the mono region.
    QVERIFY(preview()->kartoffelpuffer);
    QCOMPARE(int64_t(preview()->kartoffelpuffer->size()), 44 + mono.length());
    preview()->close();
  }

  // A reload by each way a user reloads, with a region shown in the open
  // preview: the preview then shows what it shows with no region selected,
  // no file name, word or position of the session read before.
  void reloadLeavesNoTextOfTheRegionBefore_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("reading directly") << QStringLiteral("read");
    QTest::newRow("Stereo>Mono") << QStringLiteral("option");
    QTest::newRow("File > Open of the same session") << QStringLiteral("open same");
    QTest::newRow("File > Open of another session") << QStringLiteral("open other");
    QTest::newRow("a drop") << QStringLiteral("drop");
  }
  void reloadLeavesNoTextOfTheRegionBefore() {
    QFETCH(QString, how);
    LoadedWindow f;
    QVERIFY(f.load(stereo_));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    f.w.ws.names.SampleCDNames = "c3 d3 e3 f3 g3";
    f.w.ws.names.inUse = true;
    km::test::clickRow(1);
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("stereo_002_d3.wav"));
    QVERIFY(!preview()->StaticText2->text().isEmpty());
    QVERIFY(!preview()->EditField2->text().isEmpty());

    if (how == QLatin1String("read")) {
      f.w.Einlesen(stereo_, true);
    } else if (how == QLatin1String("option")) {
      f.w.btnStereoToMono->click();
      QCOMPARE(f.w.session.Channels, int64_t{1});
    } else if (how.startsWith(QLatin1String("open"))) {
      km::test::answerFileDialogWith(QString::fromStdString(how.endsWith(QLatin1String("same")) ? stereo_ : mono_));
      f.w.mtdFileOpen();
    } else {
      f.w.Event_DropObject(km::FileRef(mono_));
    }
    QCoreApplication::processEvents();
    QVERIFY(f.w.session.isLoaded());
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QVERIFY(preview());
    QCOMPARE(preview()->ListBox1->count(), 5);
    QVERIFY(preview()->ListBox1->selectedItems().isEmpty());
    QCOMPARE(preview()->EditField1->text(), QString());
    QCOMPARE(preview()->EditField2->text(), QString());
    QCOMPARE(preview()->StaticText2->text(), km::noPositionText());
    // The next selection draws and describes the region of the session now loaded.
    km::test::clickRow(1);
    QCOMPARE(preview()->StaticText2->text(), km::positionText(f.w.mapSelectedRegion()));
    QVERIFY(!preview()->EditField1->text().isEmpty());
    preview()->close();
  }

  // File > Open with a region of a 24-bit stereo session shown in the open
  // preview: whatever the load gives, the preview shows nothing of the
  // session before, neither its caption nor its region's texts; with a
  // session loaded it shows no region as it did when it opened.
  void loadLeavesNothingOfTheSessionBefore_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("rows");
    QTest::newRow("refused: no WAV/AIFF data") << QStringLiteral("nodata.wav") << QStringLiteral("Waveform") << 0;
    QTest::newRow("another session") << QStringLiteral("take.wav") << QStringLiteral("Waveform (16 Bit, 1 Channels)")
                                     << 5;
    QTest::newRow("the same session") << QStringLiteral("stereo24.wav")
                                      << QStringLiteral("Waveform (24 Bit, 2 Channels)") << 5;
  }
  void loadLeavesNothingOfTheSessionBefore() {
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(int, rows);
    LoadedWindow f;
    QVERIFY(f.load(stereo24_));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    // No region selected, as the preview opens.
    const QString noRegion = preview()->StaticText2->text();
    QCOMPARE(preview()->EditField1->text(), QString());
    km::test::clickRow(1);
    QCOMPARE(preview()->GroupBox1->title(), QStringLiteral("Waveform (24 Bit, 2 Channels)"));
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("stereo24_002.wav"));

    km::test::answerFileDialogWith(QString::fromStdString(dir_.path() + "/" + file.toStdString()));
    f.w.mtdFileOpen();
    QCoreApplication::processEvents();
    QVERIFY(preview());
    QCOMPARE(f.w.session.isLoaded(), rows > 0);
    QCOMPARE(preview()->GroupBox1->title(), caption);
    QCOMPARE(preview()->ListBox1->count(), rows);
    QVERIFY(preview()->ListBox1->selectedItems().isEmpty());
    QCOMPARE(preview()->EditField1->text(), QString());
    QCOMPARE(preview()->EditField2->text(), QString());
    // Nothing to show without a session; no region with one.
    QCOMPARE(preview()->StaticText2->text(), rows > 0 ? noRegion : QString());
    preview()->close();
  }

  // A region whose byte range maps empty has no start to show: Zoom Start
  // shows the empty picture, as with nothing selected.
  void emptyRangeDrawsNoCloseUp() {
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    km::test::clickRow(1);
    const QImage drawn = f.w.ws.ZoomImage;
    const QImage nothing =
        km::zoomStartPicture(drawn.width(), drawn.height(), f.w.session, 0, 0, zoomStart()->Slider1->value());
    QVERIFY(drawn != nothing);
    f.w.regions.endpunkte[2] = f.w.regions.startpunkte[2];
    QVERIFY(f.w.mapSelectedRegion().empty());
    f.w.FuelleZoomStart();
    QCOMPARE(f.w.ws.ZoomImage, nothing);
    preview()->close();
  }

  // "Export region" is Qt's own dialog, which matches its pattern in any
  // letter case, with its filter in words as the session dialogs have it.
  void exportDialogFilterInWords() {
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    km::test::clickRow(1);
    QStringList filters;
    bool ownDialog = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      filters = dialog->nameFilters();
      ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
      dialog->reject();
    });
    preview()->PushButton3->click();
    QCOMPARE(filters, QStringList{QStringLiteral("WAV files (*.wav)")});
    QVERIFY(ownDialog);
    preview()->close();
  }

  // Names given after a region was drawn: "Export region" proposes the region
  // under its name as it is now.
  void exportProposesTheCurrentName() {
    LoadedWindow f;
    QVERIFY(f.load(mono_));
    QVERIFY(km::test::pressPreview(f.w));
    preview()->CheckBox1->setChecked(false);
    km::test::clickRow(1);
    QCOMPARE(preview()->EditField1->text(), QStringLiteral("take_002.wav"));
    f.w.ws.names.SampleCDNames = "c3 d3 e3 f3 g3";
    f.w.ws.names.inUse = true;
    QString proposed;
    km::test::answerFileDialogWith(QString(), &proposed);
    preview()->PushButton3->click();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("take_002_d3.wav"));
    f.w.ws.names.inUse = false;
    km::test::answerFileDialogWith(QString(), &proposed);
    preview()->PushButton3->click();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("take_002.wav"));
    preview()->close();
  }
};

KERFMILL_APP_TEST_MAIN(PreviewDesktopTest)
#include "PreviewDesktopTest.moc"
