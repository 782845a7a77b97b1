#pragma once
// Plays a WAV file image held in memory on the default audio output, one
// sound at a time, and stops it again. The module plays from its own copy of
// the samples, so the caller may change or free its buffer as soon as
// PlayAMemoryBlock returns. Playback runs on while the event loop runs; no
// signal is given when a sound ends.

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace km {

class ByteBuffer;

namespace wavPlayModule {

// Stops and releases the current sound, then starts playing `image` and
// returns at once. An image that cannot be played (no PCM WAV, no audio
// output, not enough memory) is refused quietly: nothing plays and no sound
// is current afterwards.
void PlayAMemoryBlock(const ByteBuffer& image);
void PlayAMemoryBlock(const uint8_t* image, int64_t size);

// Stops the current sound if it plays and releases it; without a current
// sound it does nothing.
void StopASound();

// A sound is current (playing, or finished and not yet stopped).
bool HasCurrentSound();
// The current sound is playing.
bool IsPlaying();

// The samples of a PCM WAV image in the form the audio output takes them:
// 8-bit unsigned, 16-bit and 32-bit signed as stored, 24-bit (and 20-bit in
// 3 bytes) widened to 32-bit. Only whole frames are kept.
struct SinkSamples {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;  // of the image: 8, 16, 20, 24 or 32
  int sinkBytesPerSample = 0;  // 1, 2 or 4
  QByteArray samples;
};
// nullopt when `image` is no RIFF/WAVE file with a PCM "fmt " chunk and a
// non-empty "data" chunk of a supported width. A data chunk longer than the
// bytes present is cut to what is there.
std::optional<SinkSamples> DecodeImage(const uint8_t* image, int64_t size);

}  // namespace wavPlayModule
}  // namespace km
