#pragma once
// The 44-byte PCM WAV header of every WAV file the program writes or builds in
// memory: "RIFF", RIFF size, "WAVE", a 16-byte "fmt " chunk, "data", data
// length. All numbers little-endian; 2-byte fields take the low 16 bits of
// their value, 4-byte fields the low 32 bits.

#include <array>
#include <cstdint>

namespace km {

constexpr int64_t kPcmWavHeaderSize = 44;
// Largest value a 32-bit RIFF size field can hold.
constexpr int64_t kMaxRiffSize = 0xFFFFFFFFll;

struct PcmWavFormat {
  int64_t channels = 0;
  int64_t sampleRate = 0;
  int64_t bytesPerSecond = 0;
  int64_t blockAlign = 0;
  int64_t bitsPerSample = 0;
};

std::array<uint8_t, kPcmWavHeaderSize> pcmWavHeader(const PcmWavFormat& format, int64_t dataLength, int64_t riffSize);

// RIFF size of a file of one "fmt " and one "data" chunk of `dataLength`
// bytes: 36 + n, plus the pad byte after an odd n.
inline int64_t pcmRiffSize(int64_t dataLength) { return 36 + dataLength + (dataLength & 1); }

}  // namespace km
