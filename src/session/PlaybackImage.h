#pragma once
// Reading a PCM WAV file image held in memory for playback: where its samples
// lie, and their conversion into the form an audio output takes them (8-bit
// unsigned, 16-bit and 32-bit signed as stored, 24-bit and 20-bit in 3 bytes
// widened to 32-bit). Only whole frames are played.

#include <cstdint>
#include <optional>

namespace km {

struct PlaybackImage {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;             // of the image: 8, 16, 20, 24 or 32
  int sinkBytesPerSample = 0;        // 1, 2 or 4
  const uint8_t* samples = nullptr;  // the first sample byte inside the image
  int64_t frames = 0;                // whole frames present, at least 1
  // Bytes the converted samples take.
  int64_t sinkBytes() const { return frames * channels * sinkBytesPerSample; }
};

// nullopt when `image` is no RIFF/WAVE file with a PCM "fmt " chunk and a
// non-empty "data" chunk of a supported width. The first of each chunk counts. A data
// chunk longer than the bytes present is cut to what is there. The result
// points into `image`.
std::optional<PlaybackImage> DecodeImage(const uint8_t* image, int64_t size);

// Writes the image's samples, converted, to `out` (image.sinkBytes() bytes).
void convertForSink(const PlaybackImage& image, uint8_t* out);

}  // namespace km
