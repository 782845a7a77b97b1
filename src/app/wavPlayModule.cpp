#include "app/wavPlayModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <limits>
#include <optional>
#include <new>

#include "platform/ByteBuffer.h"
#include "session/PlaybackImage.h"

namespace km::wavPlayModule {

namespace {

// One sound: its samples, the device that reads them and the audio sink.
// Owned by the application object, so that a sound still current at the end
// of the run goes before the audio system does.
class Sound : public QObject {
 public:
  Sound(const QAudioDevice& device, const QAudioFormat& format, QByteArray samples)
      : QObject(QCoreApplication::instance()),
        samples_(std::move(samples)),
        sink_(new QAudioSink(device, format, this)) {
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

void PlayAMemoryBlock(const ByteBuffer& image) { PlayAMemoryBlock(image.data(), image.size()); }

void PlayAMemoryBlock(const uint8_t* image, int64_t size) {
  releaseCurrentSound();
  try {
    const std::optional<PlaybackImage> decoded = DecodeImage(image, size);
    if (!decoded || decoded->sinkBytes() > std::numeric_limits<qsizetype>::max()) return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(decoded->sampleRate);
    format.setChannelCount(decoded->channels);
    format.setSampleFormat(decoded->sinkBytesPerSample == 1   ? QAudioFormat::UInt8
                           : decoded->sinkBytesPerSample == 2 ? QAudioFormat::Int16
                                                              : QAudioFormat::Int32);
    if (!device.isFormatSupported(format)) return;
    QByteArray samples(static_cast<qsizetype>(decoded->sinkBytes()), Qt::Uninitialized);
    convertForSink(*decoded, reinterpret_cast<uint8_t*>(samples.data()));
    auto* sound = new Sound(device, format, std::move(samples));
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
