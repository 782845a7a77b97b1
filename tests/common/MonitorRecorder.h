#pragma once
// Recording what the private audio server of ./test.sh plays: its null sink's
// monitor, read with parec as 16-bit stereo at 48 kHz, and what was heard in
// it (the sounding span, peaks, zero crossings).

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace km::test {

inline constexpr int kRecordRate = 48000;
inline const char* const kSink = "kerfmill_null";

// What the null sink's monitor heard: 16-bit stereo at 48 kHz.
struct Heard {
  std::vector<int16_t> left, right;
  int64_t first = -1, last = -1;  // the sounding span, in frames
  int64_t span() const { return first < 0 ? 0 : last - first + 1; }
  double peak(const std::vector<int16_t>& ch) const {
    int m = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) m = std::max(m, std::abs(int(ch[size_t(i)])));
    return m / 32768.0;
  }
  // Sign changes per second within the span: twice the pitch of a sine.
  double crossingsPerSecond(const std::vector<int16_t>& ch) const {
    int crossings = 0, previous = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) {
      const int v = ch[size_t(i)];
      if (std::abs(v) < 200) continue;  // ignore the noise floor around zero
      const int sign = v > 0 ? 1 : -1;
      if (previous != 0 && sign != previous) ++crossings;
      previous = sign;
    }
    return span() > 0 ? crossings * double(kRecordRate) / double(span()) : 0;
  }
};

inline Heard analyse(const QByteArray& raw) {
  Heard h;
  const qsizetype frames = raw.size() / 4;
  h.left.resize(size_t(frames));
  h.right.resize(size_t(frames));
  const auto* bytes = reinterpret_cast<const uint8_t*>(raw.constData());
  auto sample = [bytes](qsizetype at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  for (qsizetype i = 0; i < frames; ++i) {
    const int16_t l = sample(4 * i);
    const int16_t r = sample(4 * i + 2);
    h.left[size_t(i)] = l;
    h.right[size_t(i)] = r;
    if (std::abs(int(l)) > 650 || std::abs(int(r)) > 650) {  // 2 % of full scale
      if (h.first < 0) h.first = i;
      h.last = i;
    }
  }
  return h;
}

// Records the null sink's monitor with parec, from start() to stop().
class Recorder {
 public:
  bool start() {
    process_.setProgram(QStringLiteral("parec"));
    process_.setArguments({QStringLiteral("-d"), QString::fromLatin1(kSink) + QStringLiteral(".monitor"),
                           QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--rate=%1").arg(kRecordRate), QStringLiteral("--channels=2"),
                           QStringLiteral("--latency-msec=10")});
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    // Wait until the recording stream is connected to the monitor.
    for (int i = 0; i < 100; ++i) {
      QProcess list;
      list.start(QStringLiteral("pactl"),
                 {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
      list.waitForFinished(3000);
      if (!list.readAllStandardOutput().trimmed().isEmpty()) {
        QTest::qWait(150);
        return process_.state() == QProcess::Running;
      }
      QTest::qWait(30);
    }
    return false;
  }
  QByteArray stop() {
    QTest::qWait(300);  // the sink's own latency
    process_.terminate();
    process_.waitForFinished(5000);
    return process_.readAllStandardOutput();
  }

 private:
  QProcess process_;
};

// This run plays to no audio server (KERFMILL_TEST_NO_AUDIO_SERVER=1).
inline bool noServerMode() { return qEnvironmentVariable("KERFMILL_TEST_NO_AUDIO_SERVER") == QLatin1String("1"); }

// True when the private audio server runs and parec can record it; otherwise
// the calling test function is skipped (no server) or failed (no parec).
inline bool needAudioServer() {
  if (noServerMode()) {
    QTest::qSkip("this run has no audio server", __FILE__, __LINE__);
    return false;
  }
  if (qEnvironmentVariable("KERFMILL_TEST_AUDIO") != QLatin1String("1")) {
    QTest::qSkip("the test script could not start the private audio server", __FILE__, __LINE__);
    return false;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
    QTest::qFail("parec is missing (package pulseaudio-utils)", __FILE__, __LINE__);
    return false;
  }
  return true;
}

}  // namespace km::test
