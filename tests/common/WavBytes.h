#pragma once
// The bytes of WAV and AIFF files for tests, built field by field, so that a
// test can write exactly the header it needs (a wrong size, an odd chunk, a
// chunk id in another letter case) as well as ordinary files. Also the
// little-endian sample stores and reads the tests use on those bytes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace km::test {

using Bytes = std::vector<uint8_t>;

// ---- Little-endian values and samples ----

// The low `bytes` bytes of `value`, lowest first.
inline void putLE(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void put16(Bytes& out, uint32_t v) { putLE(out, v, 2); }
inline void put24(Bytes& out, uint32_t v) { putLE(out, v, 3); }
inline void put32(Bytes& out, uint32_t v) { putLE(out, v, 4); }

inline uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// 16-bit and 24-bit samples (two's complement) as little-endian bytes.
inline Bytes le16s(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) put16(b, static_cast<uint32_t>(v));
  return b;
}
inline Bytes le24s(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) put24(b, static_cast<uint32_t>(v));
  return b;
}
inline Bytes samples16(const std::vector<int16_t>& values) {
  Bytes b;
  for (int16_t s : values) put16(b, static_cast<uint16_t>(s));
  return b;
}
inline std::vector<int16_t> decode16(const Bytes& b, size_t from, size_t count) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < count; ++i) v.push_back(static_cast<int16_t>(get16(b, from + 2 * i)));
  return v;
}

// Appends fields to a byte string.
class ByteWriter {
 public:
  ByteWriter& tag(const char* four) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(four[i]));
    return *this;
  }
  ByteWriter& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  ByteWriter& le16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  ByteWriter& le32(uint32_t v) { return le16(uint16_t(v)).le16(uint16_t(v >> 16)); }
  ByteWriter& be16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  ByteWriter& be32(uint32_t v) { return be16(uint16_t(v >> 16)).be16(uint16_t(v)); }
  ByteWriter& raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- WAV (RIFF, little-endian) ----

// A chunk: its four-letter id, its size (the body's length unless
// `declaredSize` is given), the body, and after an odd body the pad byte `pad`.
inline Bytes wavChunk(const char* id, const Bytes& body, int64_t declaredSize = -1, uint8_t pad = 0) {
  ByteWriter w;
  w.tag(id).le32(uint32_t(declaredSize >= 0 ? declaredSize : int64_t(body.size()))).raw(body);
  if (body.size() % 2) w.u8(pad);
  return w.take();
}

// The 16-byte body of a format chunk.
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
  return ByteWriter()
      .le16(tag)           // format tag: 1 PCM, 3 float, 0xFFFE extensible
      .le16(channels)      // channels
      .le32(rate)          // frames per second
      .le32(rate * align)  // bytes per second
      .le16(align)         // block align: bytes per frame
      .le16(bits)          // bits per sample
      .take();
}
inline Bytes fmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  return wavChunk("fmt ", fmtBody(tag, channels, rate, bits));
}

// "RIFF", the RIFF size (the true one, 4 + the chunks' length, unless
// `riffSize` is given), the form type "WAVE", then the chunks.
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

// The 44-byte header of a PCM WAV whose data chunk holds `dataLength` bytes
// that follow it: RIFF size 36 + dataLength, the format chunk, the data
// chunk's id and size. No pad byte is counted.
inline Bytes pcmWavHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataLength) {
  return ByteWriter()
      .tag("RIFF")
      .le32(36 + dataLength)
      .tag("WAVE")
      .raw(fmtChunk(1, channels, rate, bits))
      .tag("data")
      .le32(dataLength)
      .take();
}

// A WAV file assembled chunk by chunk, for files with chunks in any order or
// form. finish() fills in the RIFF size.
struct WavBuilder {
  Bytes bytes;
  explicit WavBuilder(const char* magic = "RIFF", const char* form = "WAVE") {
    bytes = ByteWriter().tag(magic).le32(0).tag(form).take();
  }
  // A chunk with the given id and payload; `declared` overrides the size
  // field; the pad byte after an odd payload is `pad`.
  WavBuilder& chunk(const char* id, const Bytes& payload, int64_t declared = -1, uint8_t pad = 0) {
    return raw(wavChunk(id, payload, declared, pad));
  }
  WavBuilder& fmt(int channels, int bits, int tag = 1, int rate = 44100, const char* id = "fmt ") {
    return chunk(id, fmtBody(uint16_t(tag), uint16_t(channels), uint32_t(rate), uint16_t(bits)));
  }
  WavBuilder& data(const Bytes& samples, const char* id = "data") { return chunk(id, samples); }
  // A sampler chunk with loop records (start, end); `declaredLoops` overrides the count.
  WavBuilder& smpl(const std::vector<std::pair<int32_t, int32_t>>& loops, int64_t declaredLoops = -1,
                   const char* id = "smpl") {
    // manufacturer, product, sample period, MIDI unity note, pitch fraction,
    // SMPTE format, SMPTE offset: all 0.
    Bytes p(28, 0);
    put32(p, static_cast<uint32_t>(declaredLoops >= 0 ? declaredLoops : static_cast<int64_t>(loops.size())));
    put32(p, 0);  // sampler data bytes after the loops
    for (auto [start, end] : loops) {
      put32(p, 0);  // cue point id
      put32(p, 0);  // type
      put32(p, static_cast<uint32_t>(start));
      put32(p, static_cast<uint32_t>(end));
      put32(p, 0);  // fraction
      put32(p, 0);  // play count
    }
    return chunk(id, p);
  }
  WavBuilder& raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Bytes finish() {
    Bytes out = bytes;
    const uint32_t size = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(size >> (8 * i));
    return out;
  }
};

// ---- AIFF (IFF, big-endian) ----

// A chunk: id, big-endian size (the body's length unless given), body, and a
// zero pad byte after an odd body.
inline Bytes aiffChunk(const char* id, const Bytes& body, int64_t declaredSize = -1) {
  ByteWriter w;
  w.tag(id).be32(uint32_t(declaredSize >= 0 ? declaredSize : int64_t(body.size()))).raw(body);
  if (body.size() % 2) w.u8(0);
  return w.take();
}

// The 80-bit extended encoding of a whole, positive rate (as AIFF writers
// store it): sign and 15-bit exponent, then a 64-bit mantissa with its
// leading 1 explicit.
inline std::array<uint8_t, 10> extended(uint32_t hz) {
  std::array<uint8_t, 10> out{};
  if (hz == 0) return out;
  int shift = 0;
  while (!(uint64_t(hz) << shift & (uint64_t(1) << 63))) ++shift;
  const uint64_t mantissa = uint64_t(hz) << shift;
  const int exponent = 16383 + 63 - shift;
  out[0] = uint8_t(exponent >> 8);
  out[1] = uint8_t(exponent);
  for (size_t i = 0; i < 8; ++i) out[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
  return out;
}

// The body of a COMM chunk.
inline Bytes commBody(uint16_t channels, uint32_t frames, uint16_t bits, const std::array<uint8_t, 10>& rate) {
  ByteWriter w;
  w.be16(channels)                 // numChannels
      .be32(frames)                // numSampleFrames
      .be16(bits);                 // sampleSize
  for (uint8_t b : rate) w.u8(b);  // sampleRate, 80-bit extended
  return w.take();
}
inline Bytes commChunk(uint16_t channels, uint16_t bits, uint32_t hz, uint32_t frames = 0) {
  return aiffChunk("COMM", commBody(channels, frames, bits, extended(hz)));
}

// An SSND chunk: offset (bytes to skip before the samples), block size 0,
// then the sample bytes.
inline Bytes ssndChunk(const Bytes& samples, uint32_t offset = 0, int64_t declaredSize = -1) {
  return aiffChunk("SSND", ByteWriter().be32(offset).be32(0).raw(samples).take(), declaredSize);
}

// "FORM", the form size (4 + the chunks' length), the form type "AIFF", then the chunks.
inline Bytes aiffFile(std::initializer_list<Bytes> chunks, const char* magic = "FORM", const char* form = "AIFF") {
  Bytes body = concat(chunks);
  return ByteWriter().tag(magic).be32(uint32_t(body.size() + 4)).tag(form).raw(body).take();
}

inline Bytes simpleAiff(uint16_t channels, uint32_t hz, uint16_t bits, const Bytes& samples) {
  return aiffFile({commChunk(channels, bits, hz), ssndChunk(samples)});
}

}  // namespace km::test
