#pragma once
// Plays a WAV file image held in memory on the default audio output, one
// sound at a time, and stops it again. The module plays from its own copy of
// the samples, so the caller may change or free its buffer as soon as
// PlayAMemoryBlock returns; the image is read by the core's DecodeImage
// (session/PlaybackImage.h). Playback runs on while the event loop runs; no
// signal is given when a sound ends.

#include <cstdint>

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

}  // namespace wavPlayModule
}  // namespace km
