// Long operations as the user meets them: the status line, the progress bar
// and Cancel as each report drives them; Cancel during the overview build of
// a large session; and the busy guard, which lets nothing but Cancel through
// while a session loads and holds a close of the window back until the load
// has returned, then quits with the settings saved.

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QMessageBox>
#include <QWheelEvent>
#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/WindowTestMain.h"
#include "LifecycleFixtures.h"
#include "app/App.h"
#include "common/OpenWindow.h"
#include "common/ThreadCount.h"
#include "detection/OverviewBuild.h"
#include "ui/BusyGuard.h"
#include "mainwindow/MainWindow.h"
#include "platform/FaultHook.h"
#include "platform/Progress.h"
#include "session/FileTypes.h"

using km::test::ScopedConfigHome;

namespace {

const QString kOverview = QString::fromLatin1(km::kOverviewStatus);

// A main window that notes every progress report and status text.
class RecordingWindow : public km::MainWindow {
 public:
  struct Report {
    QString status;  // the status line when the report came
    int64_t total, done;
  };
  std::vector<Report> reports;
  QStringList statuses;

  void VerlaufDerArbeit(int64_t total, int64_t done) override {
    reports.push_back({StaticText1->text(), total, done});
    MainWindow::VerlaufDerArbeit(total, done);
  }
  void StatusText(const std::string& text) override {
    statuses << QString::fromStdString(text);
    MainWindow::StatusText(text);
  }
  // Reports of the overview build (with a total) from index `from` on.
  int buildReportsFrom(size_t from) const {
    int n = 0;
    for (size_t i = from; i < reports.size(); ++i) n += reports[i].status == kOverview && reports[i].total >= 1;
    return n;
  }
};

// Runs `onYield` at every yield of a long operation, before the events.
class YieldHook {
 public:
  explicit YieldHook(std::function<void(int ms)> onYield) {
    previous_ = km::setEventLoopHook([onYield](int ms) {
      onYield(ms);
      QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    });
  }
  ~YieldHook() { km::setEventLoopHook(previous_); }

 private:
  km::EventLoopHook previous_;
};

// Answers every modal window at once, and counts them: none may open here.
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++seen;
        modal->close();
      }
    });
    timer_.start(50);
  }
  int seen = 0;

 private:
  QTimer timer_;
};

// 116 s of mostly silence, 5.1 million frames: seven reports of the overview
// build. Soft tones at 10 s and 42 s, a loud one at 104 s.
const std::vector<km::test::Piece>& largeSession() {
  static const std::vector<km::test::Piece> pieces = {{10, 0}, {2, 0.2}, {30, 0}, {2, 0.2}, {60, 0}, {2, 0.9}, {10, 0}};
  return pieces;
}

void openWindow(km::MainWindow& w) { QVERIFY(km::test::openMainWindow(w, true)); }

// Throws std::bad_alloc at the second fault point of one kind, once, on
// whichever thread reaches it, for the life of the object.
class InjectedFault {
 public:
  explicit InjectedFault(km::FaultPoint at) {
    target_ = at;
    left_ = 2;
    thrown_ = 0;
    previous_ = km::setFaultHook(&hook);
  }
  ~InjectedFault() { km::setFaultHook(previous_); }
  static int thrown() { return thrown_.load(); }

 private:
  static void hook(km::FaultPoint at) {
    if (at != target_ || left_.fetch_sub(1) != 1) return;
    thrown_.fetch_add(1);
    throw std::bad_alloc();
  }
  static inline km::FaultPoint target_{};
  static inline std::atomic<int> left_{0}, thrown_{0};
  km::FaultHook previous_ = nullptr;
};

// The visible message boxes of the top-level guard and of a failed export.
QStringList failureBoxes() {
  QStringList shown;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box && box->isVisible()) shown << box->objectName() + QLatin1Char(':') + box->text();
  }
  return shown;
}

void closeFailureBoxes() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(top)) box->close();
  QCoreApplication::processEvents();
}

}  // namespace

class LongOperationsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void statusText();
  void progressPercent_data();
  void progressPercent();
  void progressRepaintsOnlyOnChange();
  void progressFirstReportOfAnOperation();
  void progressHidden();
  void cancelButton();
  void cancelDuringTheOverviewBuild();
  void cancelledBuildSkipsNormalising();
  void cancelWithAPopupOpen();
  void closeDuringAReportOfAnyOperationWaits();
  void aFailureDuringTheBuildLeavesAClosedSession();
  void anExceptionLeavesNothingOfTheOperation_data();
  void anExceptionLeavesNothingOfTheOperation();
  // Last: it quits the event loop.
  void busyGuardDuringALoad();

 private:
  QTemporaryDir dir_;
  QString large_, other_;
};

void LongOperationsTest::initTestCase() {
  QVERIFY(dir_.isValid());
  large_ = km::test::soxSession(dir_.path(), QStringLiteral("large.wav"), largeSession());
  other_ = km::test::soxSession(dir_.path(), QStringLiteral("other.wav"), km::test::threeTones());
  QVERIFY2(!large_.isEmpty() && !other_.isEmpty(), "sox could not make the sessions");
}

void LongOperationsTest::statusText() {
  km::MainWindow w;
  std::vector<int> yields;
  YieldHook hook([&](int ms) { yields.push_back(ms); });
  w.StatusText("   ");
  QCOMPARE(w.StaticText1->text(), QString());
  w.StatusText("  Loading  ");
  QCOMPARE(w.StaticText1->text(), QStringLiteral("  Loading  "));
  w.StatusText("  Loading  ");  // the same text again still yields
  w.StatusText("");
  QCOMPARE(w.StaticText1->text(), QString());
  QCOMPARE(yields, (std::vector<int>{5, 5, 5, 5}));
}

void LongOperationsTest::progressPercent_data() {
  QTest::addColumn<qint64>("total");
  QTest::addColumn<qint64>("done");
  QTest::addColumn<int>("percent");
  QTest::newRow("1 of 3") << qint64(3) << qint64(1) << 33;
  QTest::newRow("2 of 3") << qint64(3) << qint64(2) << 66;
  QTest::newRow("3 of 3") << qint64(3) << qint64(3) << 100;
  // (100 / total) * done, truncated: not always 100 at the end.
  QTest::newRow("97 of 97") << qint64(97) << qint64(97) << 99;
  QTest::newRow("161 of 161") << qint64(161) << qint64(161) << 99;
  QTest::newRow("5 GiB session") << qint64(5368709120) << qint64(2684354560) << 50;
}

void LongOperationsTest::progressPercent() {
  QFETCH(qint64, total);
  QFETCH(qint64, done);
  QFETCH(int, percent);
  km::MainWindow w;
  YieldHook hook([](int) {});
  w.VerlaufDerArbeit(total, done);
  QVERIFY(w.ProgressBar1->isVisibleTo(&w));
  QCOMPARE(w.ProgressBar1->maximum(), 100);
  QCOMPARE(w.ProgressBar1->value(), percent);
}

void LongOperationsTest::progressRepaintsOnlyOnChange() {
  km::MainWindow w;
  std::vector<int> yields;
  YieldHook hook([&](int ms) { yields.push_back(ms); });
  w.VerlaufDerArbeit(1000, 0);  // shows the bar
  QCOMPARE(yields, (std::vector<int>{5}));
  w.VerlaufDerArbeit(1000, 5);
  w.VerlaufDerArbeit(1000, 9);
  QCOMPARE(w.ProgressBar1->value(), 0);
  QCOMPARE(yields.size(), size_t(1));
  w.VerlaufDerArbeit(1000, 10);
  QCOMPARE(w.ProgressBar1->value(), 1);
  QCOMPARE(yields, (std::vector<int>{5, 1}));
}

void LongOperationsTest::progressFirstReportOfAnOperation() {
  km::MainWindow w;
  std::vector<int> yields;
  YieldHook hook([&](int ms) { yields.push_back(ms); });
  w.VerlaufDerArbeit(10, 4);
  w.VerlaufDerArbeit(0, 0);
  yields.clear();
  // The next operation's first report: the bar is shown again, with the
  // percent it last showed, and the same percent yields no second time.
  w.VerlaufDerArbeit(100, 40);
  QCOMPARE(yields, (std::vector<int>{5}));
  QVERIFY(w.ProgressBar1->isVisibleTo(&w));
  QCOMPARE(w.ProgressBar1->value(), 40);
}

void LongOperationsTest::progressHidden() {
  km::MainWindow w;
  std::vector<int> yields;
  YieldHook hook([&](int ms) { yields.push_back(ms); });
  w.VerlaufDerArbeit(4, 2);
  yields.clear();
  for (const qint64 total : {qint64(0), qint64(-5)}) {
    w.VerlaufDerArbeit(total, 0);
    QVERIFY(!w.ProgressBar1->isVisibleTo(&w));
    QCOMPARE(w.ProgressBar1->maximum(), 0);
  }
  QVERIFY(yields.empty());
}

void LongOperationsTest::cancelButton() {
  km::MainWindow w;
  w.PushButton5->setEnabled(false);
  w.setAbbrechengeklickt(true);
  w.abbrechen_einschalten();
  QVERIFY(w.PushButton5->isVisibleTo(&w) && w.PushButton5->isEnabled());
  QVERIFY(!w.abbrechengeklickt());
  w.setAbbrechengeklickt(true);
  w.abbrechen_ausschalten();
  QVERIFY(!w.PushButton5->isVisibleTo(&w));
  QVERIFY(w.PushButton5->isEnabled());
  QVERIFY(!w.abbrechengeklickt());
  QVERIFY(w.lastRunCancelled());
}

void LongOperationsTest::cancelDuringTheOverviewBuild() {
  RecordingWindow w;
  openWindow(w);
  int buildYields = 0;
  size_t reportsAtClick = 0;
  YieldHook hook([&](int) {
    if (w.StaticText1->text() != kOverview || !w.ProgressBar1->isVisible() || reportsAtClick) return;
    // At the second progress report of the build, the user clicks Cancel.
    if (++buildYields == 3) {
      QTest::mouseClick(w.PushButton5, Qt::LeftButton);
      reportsAtClick = w.reports.size();
    }
  });
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  QVERIFY(reportsAtClick > 0);
  // The build saw the click at its next pass and made no further report.
  QCOMPARE(w.buildReportsFrom(reportsAtClick), 0);
  QCOMPARE(w.reports.back().total, 0);
  // What was built stands: the soft first tone is measured and found, the
  // loud tone at the end was never reached.
  QVERIFY(w.session.isLoaded());
  QVERIFY(w.session.LautestesSampleInSession > 0.15 * 32768);
  QVERIFY(w.session.LautestesSampleInSession < 0.25 * 32768);
  QCOMPARE(w.overview.GrafikPufferMax.back(), 0.0);
  QCOMPARE(w.regions.count(), 1);
  QVERIFY(w.lastRunCancelled());
  // Nothing of the operation is left on screen but the word that the
  // overview, and so the region list, is incomplete.
  QCOMPARE(w.StaticText1->text(), QStringLiteral("Cancelled: overview incomplete, regions found so far."));
  QVERIFY(!w.PushButton5->isVisible());
  QVERIFY(!w.ProgressBar1->isVisible());
  QVERIFY(!w.abbrechengeklickt());
  QVERIFY(!km::BusyGuard::active());

  // The same session again, not cancelled: every tone and the loud peak.
  w.reports.clear();
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  QCOMPARE(w.buildReportsFrom(0), 7);
  QCOMPARE(w.regions.count(), 3);
  QVERIFY(w.session.LautestesSampleInSession > 0.85 * 32768);
  QVERIFY(!w.lastRunCancelled());
  QCOMPARE(w.StaticText1->text(), QString());
}

void LongOperationsTest::cancelledBuildSkipsNormalising() {
  RecordingWindow w;
  openWindow(w);
  w.PushButton4->setChecked(true);  // "Normalize"
  bool clicked = false;
  YieldHook hook([&](int) {
    if (!clicked && w.StaticText1->text() == kOverview && w.ProgressBar1->isVisible()) {
      QTest::mouseClick(w.PushButton5, Qt::LeftButton);
      clicked = true;
    }
  });
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  QVERIFY(clicked);
  // Only a complete measurement may set the gain: no normalising, one build.
  QVERIFY2(!w.statuses.contains(QStringLiteral("Normalizing...")), qPrintable(w.statuses.join(QLatin1Char('|'))));
  QCOMPARE(w.statuses.count(kOverview), 1);
  QCOMPARE(w.PushButton4->text(), QStringLiteral("Normalize"));
  QVERIFY(w.PushButton4->isEnabled());
  QVERIFY(!w.session.convertiondone);

  // Uncancelled, the session is measured, normalised and measured again.
  w.statuses.clear();
  clicked = true;
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  QCOMPARE(w.statuses.count(kOverview), 2);
  QVERIFY(w.statuses.contains(QStringLiteral("Normalizing...")));
  QVERIFY(w.session.convertiondone);
  QCOMPARE(w.PushButton4->text(), QStringLiteral("Normalized."));
}

void LongOperationsTest::cancelWithAPopupOpen() {
  RecordingWindow w;
  openWindow(w);
  // A popup left open when the load starts (a menu here; the open dialog's
  // completion list is another): the window system would send it every click.
  QMenu menu(&w);
  menu.addAction(QStringLiteral("an item"));
  menu.popup(w.mapToGlobal(QPoint(40, 40)));
  QVERIFY(QTest::qWaitForWindowExposed(&menu));
  QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(&menu));
  int clicks = 0;
  YieldHook hook([&](int) {
    if (clicks < 5 && !w.abbrechengeklickt() && w.StaticText1->text() == kOverview && w.ProgressBar1->isVisible()) {
      ++clicks;
      // Through the window, as the window system delivers a click: with a
      // popup open, Qt hands it to the popup.
      const QPoint at = w.PushButton5->mapTo(&w, w.PushButton5->rect().center());
      QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
  });
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  // The first click on Cancel ended the build.
  QCOMPARE(clicks, 1);
  QVERIFY(w.lastRunCancelled());
  QVERIFY(!menu.isVisible());
  QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(nullptr));
}

void LongOperationsTest::aFailureDuringTheBuildLeavesAClosedSession() {
  // Something unexpected goes wrong at the second report of the overview
  // build, with Cancel and the bar on screen.
  class FailingWindow : public RecordingWindow {
   public:
    int buildReports = 0;
    void VerlaufDerArbeit(int64_t total, int64_t done) override {
      RecordingWindow::VerlaufDerArbeit(total, done);
      if (total >= 1 && StaticText1->text() == kOverview && ++buildReports == 2) throw std::runtime_error("unexpected");
    }
  };
  FailingWindow w;
  openWindow(w);
  w.Event_DropObject(km::FileRef(large_.toStdString()));
  QCOMPARE(w.buildReports, 2);
  QCOMPARE(w.StaticText1->text(), QStringLiteral("Sorry, this session file could not be loaded."));
  QVERIFY(!w.session.isLoaded());
  QCOMPARE(w.session.bufferSize(), 0);
  QCOMPARE(w.regions.count(), 0);
  QVERIFY(!w.PushButton5->isVisible());
  QVERIFY(!w.ProgressBar1->isVisible());
  QVERIFY(!km::BusyGuard::active());
  QVERIFY(w.btnStereoToMono->isEnabled() && w.PushButton4->isEnabled() && w.btn24To16Bit->isEnabled());

  // The window works on: the next load succeeds.
  w.buildReports = -1000;
  w.Event_DropObject(km::FileRef(other_.toStdString()));
  QVERIFY(w.session.isLoaded());
  QCOMPARE(w.regions.count(), 3);
  QCOMPARE(w.StaticText1->text(), QString());
}

void LongOperationsTest::anExceptionLeavesNothingOfTheOperation_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<int>("threads");
  for (const char* operation : {"load", "overview build", "export"})
    for (const int threads : {1, 4})
      QTest::addRow("%s, %d thread(s)", operation, threads) << QString::fromLatin1(operation) << threads;
}

void LongOperationsTest::anExceptionLeavesNothingOfTheOperation() {
  // Memory runs out in the middle of a long operation, on whichever thread
  // does that piece. The operation is started as the user starts it, from
  // the event loop, so that what leaves its handler meets the top-level guard.
  QFETCH(QString, operation);
  QFETCH(int, threads);
  const km::test::ScopedThreadCount threadCount(threads);
  ScopedConfigHome config;  // "XXL Zoom" is switched on below
  QTemporaryDir dir;
  const QString session = dir.filePath(QStringLiteral("take.wav"));
  QVERIFY(QFile::copy(large_, session));
  RecordingWindow w;
  openWindow(w);
  const bool load = operation == QLatin1String("load");
  if (!load) {
    w.Event_DropObject(km::FileRef(session.toStdString()));
    QCOMPARE(w.regions.count(), 3);
  }
  w.questionHook = [](const QString&, const QString&) { return true; };
  w.statuses.clear();
  bool cancelSeen = false;
  YieldHook hook([&](int) { cancelSeen = cancelSeen || w.PushButton5->isVisible(); });
  {
    const InjectedFault fault(load                                   ? km::FaultPoint::LoadPiece
                              : operation == QLatin1String("export") ? km::FaultPoint::ExportRegion
                                                                     : km::FaultPoint::OverviewShare);
    if (load) {
      QTimer::singleShot(0, &w, [&] { w.Event_DropObject(km::FileRef(session.toStdString())); });
      QCoreApplication::processEvents();
    } else if (operation == QLatin1String("export")) {
      QTest::mouseClick(w.PushButton3, Qt::LeftButton);  // "Write regions"
    } else {
      QTest::mouseClick(w.CheckBox4, Qt::LeftButton);  // "XXL Zoom", answered Yes
    }
    QCOMPARE(InjectedFault::thrown(), 1);
  }
  QCOMPARE(cancelSeen, !load);  // the load itself shows no Cancel

  // Nothing of the operation is left on screen, and the window takes input.
  QVERIFY(!w.PushButton5->isVisible());
  QVERIFY(!w.ProgressBar1->isVisible());
  QVERIFY(!km::BusyGuard::active());
  const bool fade = w.CheckBox1->isChecked();
  QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
  QCOMPARE(w.CheckBox1->isChecked(), !fade);

  // One message: the load tells it in the status line and closes the
  // session; the others leave their handler and meet the top-level guard.
  const QString noMemory = QStringLiteral("Sorry, not enough memory for this session file.");
  if (load) {
    QCOMPARE(w.statuses.count(noMemory), 1);
    QCOMPARE(w.StaticText1->text(), noMemory);
    QVERIFY(!w.session.isLoaded());
    QCOMPARE(failureBoxes(), QStringList());
  } else {
    QCOMPARE(w.statuses.count(noMemory), 0);
    QCOMPARE(failureBoxes(), QStringList{QStringLiteral("unexpectedFailureMessage:Sorry, not enough memory.")});
    QVERIFY(!w.session.schonexportiert);
  }
  closeFailureBoxes();
}

void LongOperationsTest::closeDuringAReportOfAnyOperationWaits() {
  // An overview build started by a control, with no guard of its own: the
  // reports' yields hold the close back all the same, until the build is over.
  ScopedConfigHome config;
  RecordingWindow w;
  openWindow(w);
  w.Event_DropObject(km::FileRef(other_.toStdString()));
  QVERIFY(w.session.isLoaded());
  bool closeTaken = true;
  int yieldsAfterClose = 0;
  YieldHook hook([&](int) {
    if (!closeTaken) ++yieldsAfterClose;
    if (closeTaken && w.StaticText1->text() == kOverview) closeTaken = w.close();
  });
  w.FuelleGrafikPuffer();
  QVERIFY(!closeTaken);
  QVERIFY(yieldsAfterClose > 0);
  QVERIFY(w.isVisible());
  QVERIFY(km::BusyGuard::closePending());
  QVERIFY(km::test::runUntil([&] { return !w.isVisible(); }, 2000));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("0"));
}

void LongOperationsTest::busyGuardDuringALoad() {
  ScopedConfigHome config;
  RecordingWindow w;
  openWindow(w);
  w.CheckBox4->setChecked(false);
  ModalWatch modals;

  bool tried = false, closeTaken = true, dropTaken = true;
  int slider1 = -1, slider3 = -1, slider5 = -1;
  QString pathDuring;
  YieldHook hook([&](int) {
    if (tried || w.StaticText1->text() != kOverview || !w.ProgressBar1->isVisible()) return;
    tried = true;
    const int s1 = w.Slider1->value(), s3 = w.Slider3->value(), s5 = w.Slider5->value();
    // Open, Close session (its shortcut and the menu), the sliders by
    // mouse, key and wheel, a drop and the window's close.
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTest::mouseClick(w.menuBar(), Qt::LeftButton, Qt::NoModifier, QPoint(10, w.menuBar()->height() / 2));
    QTest::mouseClick(w.Slider1, Qt::LeftButton, Qt::NoModifier, QPoint(w.Slider1->width() - 4, 10));
    QTest::keyClick(w.Slider3, Qt::Key_Right);
    QWheelEvent wheel(QPointF(20, 10), w.Slider5->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Slider5, &wheel);
    dropTaken = km::test::dropFiles(&w, {other_});
    closeTaken = w.close();
    slider1 = w.Slider1->value() - s1;
    slider3 = w.Slider3->value() - s3;
    slider5 = w.Slider5->value() - s5;
    pathDuring = w.EditField1->text();
  });
  QTimer::singleShot(0, &w, [&] { w.Event_DropObject(km::FileRef(large_.toStdString())); });
  QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
  // The held-back close runs once the load has returned: the close handler
  // ends the event loop with 0.
  QCOMPARE(QCoreApplication::exec(), 0);

  QVERIFY(tried);
  QVERIFY(!closeTaken);
  QVERIFY(!dropTaken);
  QCOMPARE(modals.seen, 0);
  QCOMPARE(slider1, 0);
  QCOMPARE(slider3, 0);
  QCOMPARE(slider5, 0);
  QCOMPARE(pathDuring, large_);
  // The load ran to its end on the file it started with.
  QCOMPARE(w.EditField1->text(), large_);
  QCOMPARE(w.regions.count(), 3);
  QCOMPARE(w.buildReportsFrom(0), 7);
  QVERIFY(!km::BusyGuard::active());
  QVERIFY(!km::BusyGuard::closePending());
  // Then the window closed and the settings were saved.
  QVERIFY(!w.isVisible());
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("XXLZoom")), QStringLiteral("0"));
  QCOMPARE(ScopedConfigHome::stored(QStringLiteral("SoundOnOff")), QStringLiteral("0"));
}

int main(int argc, char** argv) { return km::test::windowTestMain<LongOperationsTest>(argc, argv); }

#include "LongOperationsTest.moc"
