// Playback from the preview through the private audio server of ./test.sh:
// what its null sink plays is recorded from the monitor and compared with the
// region's length and level. Skipped when the test script could not start the
// server.

#include <QCheckBox>
#include <QElapsedTimer>

#include "common/PreviewFixture.h"
#include "app/wavPlayModule.h"
#include "common/MonitorRecorder.h"

using km::test::Heard;
using km::test::LoadedWindow;
using km::test::preview;

namespace {

// The standard session in 16-bit mono at 48 kHz: one frame is two bytes.
constexpr int64_t kFrameBytes = 2;

// Frames of note n that lie inside the selected region's byte range.
int64_t soundingFrames(const km::MainWindow& w, size_t note) {
  const km::test::Note& n = km::test::standardNotes()[note];
  const int64_t from = std::max(n.fromMs * 48, w.range.xstart / kFrameBytes);
  const int64_t to = std::min(n.toMs * 48, w.range.xend / kFrameBytes);
  return to - from;
}

bool waitForSilence() {
  return QTest::qWaitFor([] { return !km::wavPlayModule::IsPlaying(); }, 20000);
}

}  // namespace

class PreviewPlaybackTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string standard_;

 private Q_SLOTS:
  void initTestCase() { standard_ = dir_.write("take.wav", km::test::sessionWav(16, 1, km::test::standardNotes())); }
  void cleanup() { km::wavPlayModule::StopASound(); }

  void playIsHeardAsTheRegion() {
    if (!km::test::needAudioServer()) return;
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 0));
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    km::test::Recorder recorder;
    QVERIFY(recorder.start());
    preview()->PushButton2->click();
    QVERIFY(km::wavPlayModule::IsPlaying());
    QVERIFY2(waitForSilence(), "the region did not end");
    const Heard heard = km::test::analyse(recorder.stop());
    QVERIFY2(heard.first >= 0, "nothing was heard");
    const int64_t expected = soundingFrames(f.w, 0);
    QVERIFY2(std::abs(heard.span() - expected) <= 48 * 50,
             qPrintable(QStringLiteral("heard %1 frames, region sounds %2").arg(heard.span()).arg(expected)));
    QVERIFY2(std::abs(heard.peak(heard.left) - 0.5) < 0.02, qPrintable(QString::number(heard.peak(heard.left))));
    preview()->close();
  }

  void stopSilencesAtOnce() {
    if (!km::test::needAudioServer()) return;
    LoadedWindow f;
    QVERIFY(km::test::openPreviewOn(f, standard_, 4));  // 6 s long
    km::test::Recorder recorder;
    QVERIFY(recorder.start());
    QElapsedTimer clock;
    preview()->PushButton2->click();
    clock.start();
    QTest::qWait(400);
    preview()->PushButton1->click();
    const qint64 playedMs = clock.elapsed();
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    const Heard heard = km::test::analyse(recorder.stop());
    QVERIFY2(heard.first >= 0, "nothing was heard");
    // Heard for as long as it played, and at most 100 ms past "Stop".
    QVERIFY2(heard.span() <= (playedMs + 100) * 48 && heard.span() >= (playedMs - 150) * 48,
             qPrintable(QStringLiteral("heard %1 ms, stopped after %2 ms").arg(heard.span() / 48).arg(playedMs)));
    preview()->close();
  }

  // Autoplay: Down cuts region 2 off and plays region 3, the soft one.
  void autoplayWithDownPlaysTheNextRegion() {
    if (!km::test::needAudioServer()) return;
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    QVERIFY(preview()->CheckBox1->isChecked());
    km::test::Recorder recorder;
    QVERIFY(recorder.start());
    km::test::clickRow(1);
    QVERIFY(km::wavPlayModule::IsPlaying());
    QTest::qWait(300);
    QTest::keyClick(&f.w, Qt::Key_Down);
    QCOMPARE(f.w.selecteditemnumber, int64_t{3});
    QVERIFY2(waitForSilence(), "region 3 did not end");
    Heard heard = km::test::analyse(recorder.stop());
    QVERIFY2(heard.first >= 0, "nothing was heard");
    // About 0.3 s of region 2 at half scale, then region 3 at 0.05 to its end.
    const int64_t expected = 48 * 300 + soundingFrames(f.w, 2);
    QVERIFY2(std::abs(heard.span() - expected) <= 48 * 100,
             qPrintable(QStringLiteral("heard %1 frames, expected about %2").arg(heard.span()).arg(expected)));
    Heard head = heard, tail = heard;
    head.last = heard.first + 48 * 100;
    tail.first = heard.last - 48 * 500;
    QVERIFY2(std::abs(head.peak(head.left) - 0.5) < 0.02, qPrintable(QString::number(head.peak(head.left))));
    QVERIFY2(std::abs(tail.peak(tail.left) - 0.05) < 0.01, qPrintable(QString::number(tail.peak(tail.left))));
    preview()->close();
  }

  void closingThePreviewStopsTheSound() {
    if (!km::test::needAudioServer()) return;
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::test::Recorder recorder;
    QVERIFY(recorder.start());
    km::test::clickRow(4);  // Autoplay: 6 s
    QVERIFY(km::wavPlayModule::IsPlaying());
    QTest::qWait(300);
    preview()->close();
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!preview());
    const Heard heard = km::test::analyse(recorder.stop());
    QVERIFY2(heard.span() > 0 && heard.span() < 48 * 1000, qPrintable(QString::number(heard.span())));
    // The program goes on: the next press plays again.
    QVERIFY(f.w.isVisible());
    QVERIFY(km::test::pressPreview(f.w));
    km::test::clickRow(0);
    QVERIFY(km::wavPlayModule::IsPlaying());
    preview()->close();
  }

  // A new load and closing the session stop the sound too.
  void loadAndCloseStopTheSound() {
    if (!km::test::needAudioServer()) return;
    LoadedWindow f;
    QVERIFY(f.load(standard_));
    QVERIFY(km::test::pressPreview(f.w));
    km::test::clickRow(4);
    QVERIFY(km::wavPlayModule::IsPlaying());
    QVERIFY(f.load(standard_));
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    km::test::clickRow(4);
    QVERIFY(km::wavPlayModule::IsPlaying());
    f.w.CloseFile();
    QVERIFY(!km::wavPlayModule::HasCurrentSound());
    preview()->close();
  }
};

KERFMILL_APP_TEST_MAIN(PreviewPlaybackTest)
#include "PreviewPlaybackTest.moc"
