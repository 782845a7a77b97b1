// The window kit on its own, without the program's windows: the anchored
// layout moves and stretches controls by the edges they keep, the selection
// names an open preview's window only while the preview is open, an input
// block swallows typing but is no busy time, the one-instance accessor makes
// its window once until the window is forgotten, and the open preview and
// zoom-start windows, and whether the preview is open, are one record that
// every reader reads, and two windows placed as a pair stay one below the
// other inside the screen, also when their frames come later.

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "common/WindowTestMain.h"
#include "ui/AnchoredLayout.h"
#include "ui/BusyGuard.h"
#include "ui/OneInstance.h"
#include "ui/PreviewPort.h"
#include "ui/OpenWindows.h"
#include "ui/ScreenPlacement.h"
#include "ui/Selection.h"
#include "ui/Workspace.h"
#include "ui/ZoomStartPort.h"

namespace {

// A preview that only counts the keys it is handed.
class CountingPreview : public km::PreviewPort {
 public:
  int keys = 0;
  void clearRegionList() override {}
  void showNoRegion() override {}
  void rebuildRegionList(int64_t) override {}
  void selectRow(int64_t) override {}
  void setCaption(const QString&) override {}
  void DrawNewItem(bool) override {}
  void GrafikZeigen() override {}
  QSize canvasSize() const override { return {}; }
  void StopSound() override {}
  bool reagiereAufTastatur(const QString&) override {
    ++keys;
    return true;
  }
  QWidget* widget() override { return window.get(); }
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

// A zoom-start window with nothing to show.
class EmptyZoomStart : public km::ZoomStartPort {
 public:
  QWidget* widget() override { return window.get(); }
  QSize canvasSize() const override { return {}; }
  int gain() const override { return 2; }
  void DrawTheLines() override {}
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

}  // namespace

class KitTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void anchoredLayoutFollowsTheAnchoredEdges() {
    using L = km::AnchoredLayout;
    QWidget window;
    struct Case {
      Qt::Edges edges;
      QRect grown;  // at the design size plus 30 by 20
    };
    const QRect design(10, 20, 40, 15);
    const Case cases[] = {
        {L::kLeftTop, design},
        {L::kLeftTopRight, QRect(10, 20, 70, 15)},
        {L::kAll, QRect(10, 20, 70, 35)},
        {L::kLeftBottom, QRect(10, 40, 40, 15)},
        {L::kLeftRightBottom, QRect(10, 40, 70, 15)},
        {L::kRightBottom, QRect(40, 40, 40, 15)},
    };
    L layout(QSize(200, 100));
    std::vector<QWidget*> controls;
    for (const Case& c : cases) {
      controls.push_back(new QWidget(&window));
      layout.add(controls.back(), design, c.edges);
    }
    layout.add(nullptr, design, L::kAll);  // skipped, not dereferenced
    layout.place(QSize(200, 100));
    for (QWidget* control : controls) QCOMPARE(control->geometry(), design);
    layout.place(QSize(230, 120));
    for (size_t i = 0; i < controls.size(); ++i) QCOMPARE(controls[i]->geometry(), cases[i].grown);
  }

  void selectionNamesThePreviewWindowOnlyWhileOpen() {
    km::Selection selection;
    CountingPreview preview;
    // Opened by "Preview" before a window exists: open, but no window to ask.
    selection.setPreviewOpen(true);
    QVERIFY(selection.dlgTestistan());
    QVERIFY(selection.openPreview() == nullptr);
    QVERIFY(!km::keyToOpenPreview(selection.openPreview(), QString(QChar(31))));
    // The window's open handler names it; an activation keeps it.
    selection.setPreviewOpen(true, &preview);
    selection.setPreviewOpen(true);
    QCOMPARE(selection.openPreview(), static_cast<km::PreviewPort*>(&preview));
    QVERIFY(km::keyToOpenPreview(selection.openPreview(), QString(QChar(31))));
    QCOMPARE(preview.keys, 1);
    // Closing forgets the window: opened again without one, there is none.
    selection.setPreviewOpen(false);
    QVERIFY(selection.openPreview() == nullptr);
    selection.setPreviewOpen(true);
    QVERIFY(selection.openPreview() == nullptr);
    // A window destroyed without its close is forgotten as well.
    selection.setPreviewOpen(true, &preview);
    preview.window.reset();
    QVERIFY(selection.dlgTestistan());
    QVERIFY(selection.openPreview() == nullptr);
    QVERIFY(!km::keyToOpenPreview(selection.openPreview(), QString(QChar(31))));
  }

  // Two workspaces (as the main windows of two tests) and the record itself
  // name the same windows at every step: a zoom-start window closed alone
  // and made again, and windows destroyed without their close.
  void openWindowsAreOneRecordForEveryReader() {
    km::Workspace first, second;
    CountingPreview preview;
    auto zoom = std::make_unique<EmptyZoomStart>();
    const auto agree = [&](km::PreviewPort* shownPreview, km::ZoomStartPort* shownZoom) {
      for (const km::Workspace* ws : {&first, &second}) {
        if (ws->selection.openPreview() != shownPreview || ws->zoomStart.get() != shownZoom) return false;
      }
      return km::openWindows().preview.get() == shownPreview && km::openWindows().zoomStart.get() == shownZoom;
    };
    first.selection.setPreviewOpen(true, &preview);
    // Whether the preview is open is one fact too: opened through one
    // selection, it is open for the other.
    QVERIFY(second.selection.dlgTestistan());
    second.selection.setPreviewOpen(true);
    km::openWindows().zoomStart.set(zoom.get());
    QVERIFY(agree(&preview, zoom.get()));
    // Zoom Start closed alone, then made again.
    first.zoomStart.forget(zoom.get());
    QVERIFY(agree(&preview, nullptr));
    EmptyZoomStart again;
    km::openWindows().zoomStart.set(&again);
    QVERIFY(agree(&preview, &again));
    // The old window's late forgetting leaves the new one named.
    second.zoomStart.forget(zoom.get());
    zoom.reset();
    QVERIFY(agree(&preview, &again));
    // Destroyed without their close: forgotten by every reader.
    again.window.reset();
    QVERIFY(agree(&preview, nullptr));
    preview.window.reset();
    QVERIFY(agree(nullptr, nullptr));
    QVERIFY(first.selection.dlgTestistan());
    first.selection.setPreviewOpen(false);
    QVERIFY(!second.selection.dlgTestistan());
    second.selection.setPreviewOpen(false);
  }

  // A pair wanted at the top left, low, or past the bottom right of a
  // 1000 x 800 area: the second window's frame starts below the first's,
  // with the offset asked for where it clears the first's frame (a title bar
  // taller than the gap does not), and both lie inside.
  void pairPlacementKeepsTheSecondBelowTheFirst_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<int>("titleBar");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    // Frames of 230 x 389 and 230 x 200 contents plus the title bar; offset 409.
    QTest::newRow("fits") << QPoint(100, 50) << 0 << QPoint(100, 50) << QPoint(100, 459);
    QTest::newRow("fits, title bar taller than the gap")
        << QPoint(100, 50) << 30 << QPoint(100, 50) << QPoint(100, 50 + 389 + 30);
    QTest::newRow("low") << QPoint(100, 500) << 0 << QPoint(100, 800 - 409 - 200) << QPoint(100, 600);
    QTest::newRow("low, title bar") << QPoint(100, 500) << 30 << QPoint(100, 800 - 419 - 230) << QPoint(100, 800 - 230);
    QTest::newRow("past the bottom right") << QPoint(900, 900) << 0 << QPoint(770, 191) << QPoint(770, 600);
    QTest::newRow("area too short: first at the top") << QPoint(0, 300) << 300 << QPoint(0, 0) << QPoint(0, 300);
  }
  void pairPlacementKeepsTheSecondBelowTheFirst() {
    QFETCH(QPoint, wanted);
    QFETCH(int, titleBar);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    const QRect area(0, 0, 1000, 800);
    const km::PairPlacement placed =
        km::keptInsideAsPair(wanted, QSize(230, 389 + titleBar), QSize(230, 200 + titleBar), 409, area);
    QCOMPARE(placed.first, first);
    QCOMPARE(placed.second, second);
  }

  // Placed before they have frames, both are placed again, as a pair, once
  // the frames are known: Zoom Start's frame below the preview's, both inside.
  void pairPlacedAgainOnceFramed() {
    QWidget first, second;
    first.resize(230, 389);
    second.resize(230, 200);
    const QRect area = km::usableAreaOf(nullptr);
    QVERIFY(!area.isEmpty());
    QVERIFY(first.frameGeometry() == first.geometry());  // not framed yet
    km::movePairInsideScreen(first, QPoint(area.right() - 100, area.bottom() - 100), second, 389, nullptr);
    first.show();
    second.show();
    QTRY_VERIFY(first.frameGeometry() != first.geometry() && second.frameGeometry() != second.geometry());
    QTRY_VERIFY(area.contains(first.frameGeometry()) && area.contains(second.frameGeometry()) &&
                second.frameGeometry().top() > first.frameGeometry().bottom());
    QCOMPARE(second.x(), first.x());
    QCOMPARE(second.frameGeometry().bottom(), area.bottom());
    // A later placement of the first alone leaves no pending placement of the pair to undo it.
    // A pending placement runs from the event queue after a paint of its
    // window: past a paint of both and an event posted after them, none ran.
    km::moveInsideScreen(first, area.topLeft(), nullptr);
    first.repaint();
    second.repaint();
    bool past = false;
    QMetaObject::invokeMethod(
        &first, [&past] { past = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(past);
    QCOMPARE(first.pos(), area.topLeft());
  }

  void inputBlockSwallowsTypingButIsNoBusyTime() {
    QLineEdit field;
    field.show();
    const auto type = [&field] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QApplication::sendEvent(&field, &press);
    };
    {
      km::BusyGuard::InputBlock block;
      QVERIFY(!km::BusyGuard::active());
      type();
      QCOMPARE(field.text(), QString());
    }
    type();
    QCOMPARE(field.text(), QStringLiteral("a"));
  }

  void oneInstanceMakesItsWindowOnceUntilForgotten() {
    km::OneInstance<QWidget> instance;
    int made = 0, opened = 0;
    const auto make = [&made] {
      ++made;
      return new QWidget();
    };
    const auto open = [&opened](QWidget&) { ++opened; };
    QWidget& first = instance.get(make, open);
    QCOMPARE(&instance.get(make, open), &first);
    QCOMPARE(made, 1);
    QCOMPARE(opened, 1);
    instance.forget(&first);
    QVERIFY(instance.existing() == nullptr);
    QWidget& second = instance.get(make, open);
    QCOMPARE(made, 2);
    delete &first;
    QCOMPARE(instance.existing(), &second);
    delete &second;  // a deleted window is gone for the accessor too
    QVERIFY(instance.existing() == nullptr);
  }
};

KERFMILL_APP_TEST_MAIN(KitTest)
#include "KitTest.moc"
