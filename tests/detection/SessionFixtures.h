#pragma once
// Sessions made in memory for the detection tests: a SessionModel with the
// given format and bytes, as the reader would leave it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "session/SessionModel.h"

namespace km::test {

inline SessionModel makeSession(int64_t bitDepth, int64_t channels, const std::vector<uint8_t>& bytes,
                                int64_t rate = 44100) {
  SessionModel s;
  s.dataalsmemoryblock = std::make_unique<ByteBuffer>(static_cast<int64_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(s.dataalsmemoryblock->data(), bytes.data(), bytes.size());
  s.dataalsmemoryblockpointer = s.dataalsmemoryblock->data();
  s.BitDepth = bitDepth;
  s.Channels = channels;
  s.xasamplingrate = rate;
  s.blockalign = channels * bitDepth / 8;
  s.bytespersecond = s.blockalign * rate;
  s.longfilename = "/tmp/session.wav";
  s.shortfilename = "session.wav";
  return s;
}

// Little-endian sample bytes.
inline void put16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void put24(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
}

}  // namespace km::test
