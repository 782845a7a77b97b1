#pragma once
// Byte-exact WAV and AIFF files for the reader's tests, built field by field,
// and a harness that reads them into a session while recording every status,
// progress and close call in order.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace km::test {

using Bytes = std::vector<uint8_t>;

// Appends fields to a byte string.
class ByteWriter {
 public:
  ByteWriter& tag(const char* four) { bytes_.insert(bytes_.end(), four, four + 4); return *this; }
  ByteWriter& u8(uint8_t v) { bytes_.push_back(v); return *this; }
  ByteWriter& le16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  ByteWriter& le32(uint32_t v) { return le16(uint16_t(v)).le16(uint16_t(v >> 16)); }
  ByteWriter& be16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  ByteWriter& be32(uint32_t v) { return be16(uint16_t(v >> 16)).be16(uint16_t(v)); }
  ByteWriter& raw(const Bytes& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); return *this; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- WAV ----

// A chunk: id, little-endian size (the body's length unless given), body, and
// the pad byte after an odd body.
inline Bytes wavChunk(const char* id, const Bytes& body, int64_t declaredSize = -1) {
  ByteWriter w;
  w.tag(id).le32(uint32_t(declaredSize >= 0 ? declaredSize : int64_t(body.size()))).raw(body);
  if (body.size() % 2) w.u8(0);
  return w.take();
}

// The 16-byte format body: tag, channels, rate, bytes per second, block align, bits.
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
  return ByteWriter().le16(tag).le16(channels).le32(rate).le32(rate * align).le16(align).le16(bits).take();
}
inline Bytes fmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  return wavChunk("fmt ", fmtBody(tag, channels, rate, bits));
}

// "RIFF", the RIFF size (the true one unless given), "WAVE", then the chunks.
inline Bytes wavFile(std::initializer_list<Bytes> chunks, int64_t riffSize = -1, const char* magic = "RIFF",
                     const char* form = "WAVE") {
  Bytes body = concat(chunks);
  ByteWriter w;
  w.tag(magic).le32(uint32_t(riffSize >= 0 ? riffSize : int64_t(body.size() + 4))).tag(form).raw(body);
  return w.take();
}

// A plain PCM WAV of the given sample bytes.
inline Bytes simpleWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
  return wavFile({fmtChunk(1, channels, rate, bits), wavChunk("data", samples)});
}

// ---- AIFF ----

inline Bytes aiffChunk(const char* id, const Bytes& body, int64_t declaredSize = -1) {
  ByteWriter w;
  w.tag(id).be32(uint32_t(declaredSize >= 0 ? declaredSize : int64_t(body.size()))).raw(body);
  if (body.size() % 2) w.u8(0);
  return w.take();
}

// The 80-bit extended encoding of a whole, positive rate (as AIFF writers store it).
inline std::array<uint8_t, 10> extended(uint32_t hz) {
  std::array<uint8_t, 10> out{};
  if (hz == 0) return out;
  int shift = 0;
  while (!(uint64_t(hz) << shift & (uint64_t(1) << 63))) ++shift;
  const uint64_t mantissa = uint64_t(hz) << shift;
  const int exponent = 16383 + 63 - shift;
  out[0] = uint8_t(exponent >> 8);
  out[1] = uint8_t(exponent);
  for (int i = 0; i < 8; ++i) out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
  return out;
}

// numChannels, numSampleFrames, sampleSize, sampleRate.
inline Bytes commBody(uint16_t channels, uint32_t frames, uint16_t bits, const std::array<uint8_t, 10>& rate) {
  ByteWriter w;
  w.be16(channels).be32(frames).be16(bits);
  for (uint8_t b : rate) w.u8(b);
  return w.take();
}
inline Bytes commChunk(uint16_t channels, uint16_t bits, uint32_t hz, uint32_t frames = 0) {
  return aiffChunk("COMM", commBody(channels, frames, bits, extended(hz)));
}

// offset, blockSize, then the sample bytes.
inline Bytes ssndChunk(const Bytes& samples, uint32_t offset = 0, int64_t declaredSize = -1) {
  return aiffChunk("SSND", ByteWriter().be32(offset).be32(0).raw(samples).take(), declaredSize);
}

inline Bytes aiffFile(std::initializer_list<Bytes> chunks, const char* magic = "FORM", const char* form = "AIFF") {
  Bytes body = concat(chunks);
  return ByteWriter().tag(magic).be32(uint32_t(body.size() + 4)).tag(form).raw(body).take();
}

inline Bytes simpleAiff(uint16_t channels, uint32_t hz, uint16_t bits, const Bytes& samples) {
  return aiffFile({commChunk(channels, bits, hz), ssndChunk(samples)});
}

// ---- reading ----

// Reads files into one session as the main window would, recording every
// call (the host's closeFile and resetOverview appear as "close-file" and
// "reset-overview" among the progress calls) and checking after every read
// that the buffer never holds more than the file.
class ReaderHarness : public ::testing::Test {
 protected:
  SessionReadResult read(const std::string& path) {
    progress.calls.clear();
    progress.statuses.clear();
    progress.progressCalls = 0;
    SessionReadInputs in = inputs;
    if (pathFieldIsPath) in.pathField = path;
    SessionReaderHost host;
    host.closeFile = [this] {
      progress.calls.push_back({"close-file", {}});
      model.closeSession();
    };
    host.resetOverview = [this] { progress.calls.push_back({"reset-overview", {}}); };
    SessionReadResult r = Einlesen_FuellePuffer(path, model, progress, in, host);
    EXPECT_EQ(r.ok, r.end == SessionReadEnd::Loaded);
    if (model.dataalsmemoryblock && r.ok) {
      std::error_code ec;
      auto fileSize = int64_t(std::filesystem::file_size(path, ec));
      EXPECT_LE(model.bufferSize(), fileSize) << path;
      EXPECT_EQ(model.dataalsmemoryblockpointer, model.dataalsmemoryblock->data());
    }
    return r;
  }
  SessionReadResult readBytes(const Bytes& bytes, const std::string& name = "take.wav") {
    return read(dir.write(name, bytes));
  }
  Bytes buffer() const {
    if (!model.dataalsmemoryblock) return {};
    const auto* p = model.dataalsmemoryblock->data();
    return Bytes(p, p + model.bufferSize());
  }
  // Only the progress reports (total, done), in order.
  std::vector<std::pair<int64_t, int64_t>> reports() const {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const auto& c : progress.calls)
      if (c.what == "progress") out.emplace_back(c.total, c.done);
    return out;
  }
  std::vector<std::string> callNames() const {
    std::vector<std::string> out;
    for (const auto& c : progress.calls) out.push_back(c.what == "status" ? "status:" + c.text : c.what);
    return out;
  }

  TempDir dir;
  SessionModel model;
  RecordingProgress progress;
  SessionReadInputs inputs{"", true, false, false};
  bool pathFieldIsPath = true;  // the openers put the path into the path field first
};

}  // namespace km::test
