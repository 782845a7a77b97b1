#include "app/wavPlayModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/ByteBuffer.h"

namespace km::wavPlayModule {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A chunk id compared the way the program's WAV tools compare it: lower-cased
// and without blanks at either end, so "fmt " and "FMT " are both "fmt".
QByteArray chunkId(const uint8_t* p) {
  return QByteArray(reinterpret_cast<const char*>(p), 4).toLower().trimmed();
}

// One sound: its samples, the device that reads them and the audio sink.
// Owned by the application object, so that a sound still current at the end
// of the run goes before the audio system does.
class Sound : public QObject {
 public:
  Sound(const QAudioDevice& device, const QAudioFormat& format, QByteArray samples)
      : QObject(QCoreApplication::instance()), samples_(std::move(samples)), sink_(new QAudioSink(device, format, this)) {
    source_.setBuffer(&samples_);
  }
  ~Sound() override {
    sink_->stop();
    delete sink_;  // before the source it reads from
  }

  bool start() {
    if (!source_.open(QIODevice::ReadOnly)) return false;
    sink_->start(&source_);
    return sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
  }
  bool playing() const { return sink_->state() == QAudio::ActiveState; }
  void stop() { sink_->stop(); }

 private:
  QByteArray samples_;
  QBuffer source_;
  QAudioSink* sink_;
};

// The current sound, or none.
QPointer<Sound> currentSound;

void releaseCurrentSound() {
  if (currentSound) {
    if (currentSound->playing()) currentSound->stop();
    delete currentSound.data();
  }
  currentSound = nullptr;
}

}  // namespace

std::optional<SinkSamples> DecodeImage(const uint8_t* image, int64_t size) {
  if (!image || size < 12) return std::nullopt;
  if (chunkId(image) != "riff" || chunkId(image + 8) != "wave") return std::nullopt;

  bool haveFormat = false;
  int formatTag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  int64_t dataLength = 0;
  for (int64_t offset = 12; offset + 8 <= size;) {
    const QByteArray id = chunkId(image + offset);
    const int64_t length = le32(image + offset + 4);
    const int64_t payload = offset + 8;
    const int64_t present = std::min(length, size - payload);
    if (id == "fmt" && present >= 16 && !haveFormat) {
      const uint8_t* f = image + payload;
      formatTag = le16(f);
      channels = le16(f + 2);
      rate = le32(f + 4);
      bits = le16(f + 14);
      // WAVE_FORMAT_EXTENSIBLE names its real coding in a sub-format.
      if (formatTag == 0xFFFE && present >= 26) formatTag = le16(f + 24);
      haveFormat = true;
    } else if (id == "data" && !data) {
      data = image + payload;
      dataLength = present;
    }
    if (haveFormat && data) break;
    offset = payload + length + (length & 1);
  }
  if (!haveFormat || !data || formatTag != 1 || channels < 1 || rate < 1 ||
      rate > static_cast<uint32_t>(std::numeric_limits<int>::max()))
    return std::nullopt;

  SinkSamples out;
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.bitsPerSample = bits;
  int stored = 0;
  switch (bits) {
    case 8: stored = 1; out.sinkBytesPerSample = 1; break;
    case 16: stored = 2; out.sinkBytesPerSample = 2; break;
    case 20:
    case 24: stored = 3; out.sinkBytesPerSample = 4; break;
    case 32: stored = 4; out.sinkBytesPerSample = 4; break;
    default: return std::nullopt;
  }
  const int64_t frameBytes = int64_t{stored} * channels;
  const int64_t frames = dataLength / frameBytes;  // a partial frame at the end is left out
  if (frames < 1) return std::nullopt;
  const int64_t sinkBytes = frames * channels * out.sinkBytesPerSample;  // < 2^32 * 65535 * 4: no overflow
  if (sinkBytes > std::numeric_limits<qsizetype>::max()) return std::nullopt;

  out.samples = QByteArray(static_cast<qsizetype>(sinkBytes), Qt::Uninitialized);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data());
  if (stored == out.sinkBytesPerSample) {
    std::memcpy(dst, data, static_cast<size_t>(sinkBytes));
  } else {
    // 3-byte samples become 32-bit ones with the same value in the top bits:
    // little-endian b0 b1 b2 -> 0 b0 b1 b2.
    const int64_t samples = frames * channels;
    const uint8_t* src = data;
    for (int64_t i = 0; i < samples; ++i, src += 3, dst += 4) {
      dst[0] = 0;
      dst[1] = src[0];
      dst[2] = src[1];
      dst[3] = src[2];
    }
  }
  return out;
}

void PlayAMemoryBlock(const ByteBuffer& image) { PlayAMemoryBlock(image.data(), image.size()); }

void PlayAMemoryBlock(const uint8_t* image, int64_t size) {
  releaseCurrentSound();
  try {
    auto decoded = DecodeImage(image, size);
    if (!decoded) return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(decoded->sampleRate);
    format.setChannelCount(decoded->channels);
    format.setSampleFormat(decoded->sinkBytesPerSample == 1   ? QAudioFormat::UInt8
                           : decoded->sinkBytesPerSample == 2 ? QAudioFormat::Int16
                                                              : QAudioFormat::Int32);
    if (!device.isFormatSupported(format)) return;
    auto* sound = new Sound(device, format, std::move(decoded->samples));
    if (!sound->start()) {
      delete sound;
      return;
    }
    currentSound = sound;
  } catch (const std::bad_alloc&) {
    // Not enough memory for the copy: the sound is refused like any other.
  }
}

void StopASound() { releaseCurrentSound(); }

bool HasCurrentSound() { return !currentSound.isNull(); }

bool IsPlaying() { return currentSound && currentSound->playing(); }

}  // namespace km::wavPlayModule
