/*
 * Reads a WAV file held in memory and describes its samples without copying them, then writes them
 * out in the sample width the sink takes. DecodeImage comes first and its result feeds
 * convertForSink. The result points into the caller's bytes, so these must outlive it.
 */
#include "session/PlaybackImage.h"

#include <cstring>
#include <limits>

#include "platform/Endian.h"
#include "session/RiffCursor.h"
#include "session/SampleCodec.h"

namespace km {

std::optional<PlaybackImage> DecodeImage(const uint8_t* image, int64_t size) {
  MemorySource source(image, size);
  if (!formIs(source, "RIFF", "WAVE")) return std::nullopt;

  bool haveFormat = false;
  int formatTag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  int64_t dataLength = 0;
  RiffCursor walk(source);
  RiffChunk chunk;
  while (walk.next(chunk)) {
    // The first format chunk of at least 16 bytes counts; a shorter one is skipped and the walk
    // goes on. Format and data may come in either order.
    if (chunk.id() == "fmt" && chunk.present >= 16 && !haveFormat) {
      const uint8_t* f = source.at(chunk.payload, chunk.present);
      formatTag = loadLE16(f);
      channels = loadLE16(f + 2);
      rate = loadLE32(f + 4);
      bits = loadLE16(f + 14);
      // WAVE_FORMAT_EXTENSIBLE names its real coding in a sub-format.
      if (formatTag == 0xFFFE && chunk.present >= 26) formatTag = loadLE16(f + 24);
      haveFormat = true;
    } else if (chunk.id() == "data" && !data) {
      data = source.at(chunk.payload, chunk.present);
      dataLength = chunk.present;
    }
    if (haveFormat && data) break;
  }
  // Plain PCM, tag 1, is the one coding accepted. The rate is checked against int because it is
  // narrowed below.
  if (!haveFormat || !data || formatTag != 1 || channels < 1 || rate < 1 ||
      rate > static_cast<uint32_t>(std::numeric_limits<int>::max()))
    return std::nullopt;

  PlaybackImage out;
  out.channels = channels;
  out.sampleRate = static_cast<int>(rate);
  out.bitsPerSample = bits;
  const int64_t stored = wavContainerBytes(bits);
  if (stored == 0) return std::nullopt;
  out.sinkBytesPerSample = stored == 3 ? 4 : static_cast<int>(stored);
  out.samples = data;
  // With 2 stored bytes and 2 channels, 1003 data bytes give 250 frames and leave 3 bytes over.
  out.frames = dataLength / (stored * channels);  // a partial frame at the end is left out
  if (out.frames < 1) return std::nullopt;        // sinkBytes() < 2^32 * 65535 * 4: no overflow
  return out;
}

// The caller provides sinkBytes() bytes at out, not overlapping the source.
void convertForSink(const PlaybackImage& image, uint8_t* out) {
  const int64_t samples = image.frames * image.channels;
  if (wavContainerBytes(image.bitsPerSample) == image.sinkBytesPerSample) {
    std::memcpy(out, image.samples, static_cast<size_t>(image.sinkBytes()));
    return;
  }
  // 3-byte samples become 32-bit ones with the same value in the top bits:
  // little-endian b0 b1 b2 -> 0 b0 b1 b2.
  const uint8_t* src = image.samples;
  // The value grows by a factor of 256: -1, stored FF FF FF, becomes 00 FF FF FF, which is -256.
  for (int64_t i = 0; i < samples; ++i, src += 3, out += 4) {
    out[0] = 0;
    out[1] = src[0];
    out[2] = src[1];
    out[3] = src[2];
  }
}

}  // namespace km
