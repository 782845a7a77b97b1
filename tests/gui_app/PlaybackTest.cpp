// Playing a WAV image from memory. The image is decoded into what the audio
// output takes; with the private audio server of ./test.sh (a null sink) the
// sound is really played and recorded from the sink's monitor, and its level,
// pitch and length are checked. Without an audio server every call returns
// quietly.

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/MonitorRecorder.h"
#include "common/WindowTestMain.h"
#include "app/wavPlayModule.h"
#include "common/WavBytes.h"
#include "platform/ByteBuffer.h"

namespace play = km::wavPlayModule;

namespace {

using km::test::analyse;
using km::test::Heard;
using km::test::kRecordRate;
using km::test::Recorder;

QByteArray toQt(const km::test::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}
km::test::Bytes fromQt(const QByteArray& q) {
  return km::test::Bytes(reinterpret_cast<const uint8_t*>(q.constData()),
                         reinterpret_cast<const uint8_t*>(q.constData()) + q.size());
}

// The WAV fields of common/WavBytes.h as QByteArray.
void putLE(QByteArray& out, uint32_t v, int bytes) {
  km::test::Bytes b;
  km::test::putLE(b, v, bytes);
  out += toQt(b);
}
QByteArray chunk(const char* id, const QByteArray& payload, int64_t declared = -1) {
  return toQt(km::test::wavChunk(id, fromQt(payload), declared));
}
QByteArray fmtPayload(int tag, int channels, int rate, int bits) {
  return toQt(km::test::fmtBody(static_cast<uint16_t>(tag), static_cast<uint16_t>(channels),
                                static_cast<uint32_t>(rate), static_cast<uint16_t>(bits)));
}
QByteArray riff(const QByteArray& chunks, const char* form = "WAVE", const char* riffId = "RIFF") {
  return toQt(km::test::wavFile({fromQt(chunks)}, -1, riffId, form));
}

// Samples in their stored form: 8-bit offset by 128, the others signed.
QByteArray samplesAs(int bits, const std::vector<int32_t>& values) {
  QByteArray out;
  for (int32_t v : values) {
    if (bits == 8) out.append(static_cast<char>(v + 128));
    else putLE(out, static_cast<uint32_t>(v), (bits + 7) / 8);
  }
  return out;
}

// A region WAV image as the preview builds it: the 44-byte PCM header, then
// the samples.
QByteArray regionImage(int bits, int channels, int rate, const std::vector<int32_t>& values) {
  return riff(chunk("fmt ", fmtPayload(1, channels, rate, bits)) + chunk("data", samplesAs(bits, values)));
}

// A sine of `frequency` Hz per channel at the given amplitudes (fractions of
// full scale), `frames` frames long, starting at phase 0.
std::vector<int32_t> sine(int bits, int rate, int64_t frames, double frequency, const std::vector<double>& amplitude) {
  const double full = std::ldexp(1.0, bits - 1);
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(frames * static_cast<int64_t>(amplitude.size())));
  for (int64_t n = 0; n < frames; ++n)
    for (double a : amplitude)
      out.push_back(
          static_cast<int32_t>(std::lround(a * (full - 1) * std::sin(2 * M_PI * frequency * double(n) / rate))));
  return out;
}

using km::test::noServerMode;

// Plays `image` from a buffer that is overwritten and freed right after the
// call (the module plays its own copy), waits for the end, and returns what
// the sink heard.
Heard playAndRecord(const QByteArray& image, int stopAfterMs = -1) {
  Recorder recorder;
  if (!recorder.start()) {
    QTest::qFail("parec could not record the null sink's monitor", __FILE__, __LINE__);
    return {};
  }
  {
    auto buffer = std::make_unique<km::ByteBuffer>(image.size());
    buffer->store(0, image.constData(), image.size());
    play::PlayAMemoryBlock(*buffer);
    std::memset(buffer->data(), 0x55, size_t(buffer->size()));
  }
  if (!play::HasCurrentSound()) {
    QTest::qFail("the audio server refused the sound", __FILE__, __LINE__);
    return {};
  }
  if (stopAfterMs >= 0) {
    QTest::qWait(stopAfterMs);
    play::StopASound();
  } else if (!QTest::qWaitFor([] { return !play::IsPlaying(); }, 20000)) {
    QTest::qFail("the sound did not end", __FILE__, __LINE__);
    return {};
  }
  Heard heard = analyse(recorder.stop());
  play::StopASound();
  return heard;
}

}  // namespace

class PlaybackTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void nothingToStopBeforeThePlay();
  void refusedImageLeavesNoSound();

  void sixteenBitStereoIsHeardAsWritten();
  void twentyFourBitMonoIsHeardAsWritten();
  void stopEndsTheSound();
  void secondPlayReplacesTheFirst();

  void withoutAudioServerPlayReturnsQuietly();

 private:
  bool needServer();
};

bool PlaybackTest::needServer() { return km::test::needAudioServer(); }

void PlaybackTest::nothingToStopBeforeThePlay() {
  QVERIFY(!play::HasCurrentSound());
  play::StopASound();
  play::StopASound();
  QVERIFY(!play::HasCurrentSound());
  QVERIFY(!play::IsPlaying());
}

void PlaybackTest::refusedImageLeavesNoSound() {
  const QByteArray garbage("this is no sound file at all, just text");
  km::ByteBuffer buffer(garbage.size());
  buffer.store(0, garbage.constData(), garbage.size());
  play::PlayAMemoryBlock(buffer);
  QVERIFY(!play::HasCurrentSound());
  play::PlayAMemoryBlock(nullptr, 0);
  QVERIFY(!play::HasCurrentSound());
  play::StopASound();
  // The caller's buffer is left as it was.
  QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.data()), int(buffer.size())), garbage);
}

void PlaybackTest::sixteenBitStereoIsHeardAsWritten() {
  if (!needServer()) return;
  const int64_t frames = kRecordRate * 6 / 10;  // 0.6 s
  const QByteArray image = regionImage(16, 2, kRecordRate, sine(16, kRecordRate, frames, 1000, {0.5, 0.25}));
  const Heard heard = playAndRecord(image);
  QVERIFY2(heard.first >= 0, "nothing was heard");
  QVERIFY2(std::abs(heard.span() - frames) <= frames / 20, qPrintable(QString::number(heard.span())));
  QVERIFY2(std::abs(heard.peak(heard.left) - 0.5) < 0.02, qPrintable(QString::number(heard.peak(heard.left))));
  QVERIFY2(std::abs(heard.peak(heard.right) - 0.25) < 0.02, qPrintable(QString::number(heard.peak(heard.right))));
  QVERIFY2(std::abs(heard.crossingsPerSecond(heard.left) - 2000) < 60,
           qPrintable(QString::number(heard.crossingsPerSecond(heard.left))));
}

void PlaybackTest::twentyFourBitMonoIsHeardAsWritten() {
  if (!needServer()) return;
  const int64_t frames = kRecordRate * 4 / 10;  // 0.4 s
  const QByteArray image = regionImage(24, 1, kRecordRate, sine(24, kRecordRate, frames, 500, {0.7}));
  const Heard heard = playAndRecord(image);
  QVERIFY2(heard.first >= 0, "nothing was heard");
  QVERIFY2(std::abs(heard.span() - frames) <= frames / 20, qPrintable(QString::number(heard.span())));
  // One channel is heard on both sides at its own level.
  for (const auto* channel : {&heard.left, &heard.right}) {
    QVERIFY2(std::abs(heard.peak(*channel) - 0.7) < 0.02, qPrintable(QString::number(heard.peak(*channel))));
    QVERIFY2(std::abs(heard.crossingsPerSecond(*channel) - 1000) < 40,
             qPrintable(QString::number(heard.crossingsPerSecond(*channel))));
  }
}

void PlaybackTest::stopEndsTheSound() {
  if (!needServer()) return;
  const int64_t frames = kRecordRate * 3;  // 3 s
  const QByteArray image = regionImage(16, 1, kRecordRate, sine(16, kRecordRate, frames, 440, {0.5}));
  const Heard heard = playAndRecord(image, 300);
  QVERIFY(!play::HasCurrentSound());
  QVERIFY2(heard.first >= 0, "nothing was heard");
  QVERIFY2(heard.span() > kRecordRate / 10 && heard.span() < kRecordRate, qPrintable(QString::number(heard.span())));
}

void PlaybackTest::secondPlayReplacesTheFirst() {
  if (!needServer()) return;
  Recorder recorder;
  QVERIFY(recorder.start());
  const QByteArray first = regionImage(16, 1, kRecordRate, sine(16, kRecordRate, kRecordRate * 3, 440, {0.3}));
  const QByteArray second = regionImage(16, 1, kRecordRate, sine(16, kRecordRate, kRecordRate / 2, 440, {0.6}));
  play::PlayAMemoryBlock(reinterpret_cast<const uint8_t*>(first.constData()), first.size());
  QTest::qWait(300);
  play::PlayAMemoryBlock(reinterpret_cast<const uint8_t*>(second.constData()), second.size());
  QVERIFY(play::HasCurrentSound());
  QVERIFY2(QTest::qWaitFor([] { return !play::IsPlaying(); }, 20000), "the sound did not end");
  const Heard heard = analyse(recorder.stop());
  play::StopASound();
  QVERIFY2(heard.first >= 0, "nothing was heard");
  // About 0.3 s of the first, then the 0.5 s of the second; the rest of the
  // first is never heard.
  QVERIFY2(heard.span() < kRecordRate * 12 / 10, qPrintable(QString::number(heard.span())));
  Heard tail = heard;
  tail.first = heard.last - kRecordRate / 5;
  QVERIFY2(std::abs(tail.peak(tail.left) - 0.6) < 0.02, qPrintable(QString::number(tail.peak(tail.left))));
  Heard head = heard;
  head.last = heard.first + kRecordRate / 10;
  QVERIFY2(std::abs(head.peak(head.left) - 0.3) < 0.02, qPrintable(QString::number(head.peak(head.left))));
}

void PlaybackTest::withoutAudioServerPlayReturnsQuietly() {
  if (!noServerMode()) QSKIP("runs as tst_gui_playback_no_server, with the audio server pointing nowhere");
  const QByteArray image = regionImage(16, 2, kRecordRate, sine(16, kRecordRate, kRecordRate / 2, 1000, {0.5, 0.5}));
  play::PlayAMemoryBlock(reinterpret_cast<const uint8_t*>(image.constData()), image.size());
  QVERIFY(!play::HasCurrentSound());
  QVERIFY(!play::IsPlaying());
  play::StopASound();
  play::PlayAMemoryBlock(reinterpret_cast<const uint8_t*>(image.constData()), image.size());
  QVERIFY(!play::HasCurrentSound());
  QVERIFY(QApplication::topLevelWidgets().isEmpty());  // no message either
}

KERFMILL_APP_TEST_MAIN(PlaybackTest)
#include "PlaybackTest.moc"
