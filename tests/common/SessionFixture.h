#pragma once
// A loaded session made in memory: a SessionModel holding `bytes` in the
// given format, as the reader would leave it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ByteBuffer.h"
#include "session/SessionModel.h"

namespace km::test {

inline SessionModel makeSession(int64_t bitDepth, int64_t channels, const std::vector<uint8_t>& bytes,
                                const std::string& path = "/nonexistent/session.wav", int64_t rate = 44100) {
  SessionModel m;
  m.setBuffer(std::make_unique<ByteBuffer>(static_cast<int64_t>(bytes.size())));
  if (!bytes.empty()) m.dataalsmemoryblock->store(0, bytes.data(), static_cast<int64_t>(bytes.size()));
  m.BitDepth = bitDepth;
  m.Channels = channels;
  m.xasamplingrate = rate;
  m.blockalign = channels * bitDepth / 8;
  m.bytespersecond = m.blockalign * rate;
  m.longfilename = path;
  m.shortfilename = std::filesystem::path(path).filename().string();
  return m;
}

}  // namespace km::test
