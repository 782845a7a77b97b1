/*
 * Fills a fixed 44-byte array field by field at set offsets; nothing is checked or derived, so the
 * caller must pass a matching byte rate, block size and RIFF size.
 */
#include "export/WavHeader.h"

#include <cstring>

#include "platform/Endian.h"

namespace km {

std::array<uint8_t, kPcmWavHeaderSize> pcmWavHeader(const PcmWavFormat& f, int64_t dataLength, int64_t riffSize) {
  std::array<uint8_t, kPcmWavHeaderSize> h{};
  uint8_t* p = h.data();
  std::memcpy(p + 0, "RIFF", 4);
  storeLE32(p + 4, static_cast<uint32_t>(riffSize));
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  // Counts the format payload at offsets 20 to 35, which puts the data tag at 36.
  storeLE32(p + 16, 16);
  storeLE16(p + 20, 1);  // PCM
  storeLE16(p + 22, static_cast<uint32_t>(f.channels));
  storeLE32(p + 24, static_cast<uint32_t>(f.sampleRate));
  storeLE32(p + 28, static_cast<uint32_t>(f.bytesPerSecond));
  storeLE16(p + 32, static_cast<uint32_t>(f.blockAlign));
  storeLE16(p + 34, static_cast<uint32_t>(f.bitsPerSample));
  std::memcpy(p + 36, "data", 4);
  storeLE32(p + 40, static_cast<uint32_t>(dataLength));
  return h;
}

}  // namespace km
