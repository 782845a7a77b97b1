#pragma once
// WAV file bytes assembled chunk by chunk for tests: every field written as
// the test says, so a fixture can hold exactly the fault it is about
// (a size that lies, a cut-off header, a missing pad byte).

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace km::test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A RIFF/WAVE file assembled chunk by chunk. finish() fills in the RIFF size.
struct WavBuilder {
  Bytes bytes;
  explicit WavBuilder(const char* form = "RIFF", const char* type = "WAVE") : bytes(form, form + 4) {
    put32(bytes, 0);
    bytes.insert(bytes.end(), type, type + 4);
  }
  // A chunk with the given id and payload; `declared` overrides the size
  // field; the pad byte after an odd size is `pad`.
  WavBuilder& chunk(const char* id, const Bytes& payload, int64_t declared = -1, uint8_t pad = 0) {
    bytes.insert(bytes.end(), id, id + 4);
    put32(bytes, static_cast<uint32_t>(declared >= 0 ? declared : static_cast<int64_t>(payload.size())));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    if (payload.size() & 1) bytes.push_back(pad);
    return *this;
  }
  WavBuilder& fmt(int channels, int bits, int tag = 1, int rate = 44100, const char* id = "fmt ") {
    Bytes p;
    const int blockAlign = channels * ((bits + 7) / 8);
    put16(p, static_cast<uint32_t>(tag));
    put16(p, static_cast<uint32_t>(channels));
    put32(p, static_cast<uint32_t>(rate));
    put32(p, static_cast<uint32_t>(rate * blockAlign));
    put16(p, static_cast<uint32_t>(blockAlign));
    put16(p, static_cast<uint32_t>(bits));
    return chunk(id, p);
  }
  WavBuilder& data(const Bytes& samples, const char* id = "data") { return chunk(id, samples); }
  // A sampler chunk with loop records (start, end); `declaredLoops` overrides the count.
  WavBuilder& smpl(const std::vector<std::pair<int32_t, int32_t>>& loops, int64_t declaredLoops = -1,
                   const char* id = "smpl") {
    Bytes p(28, 0);
    put32(p, static_cast<uint32_t>(declaredLoops >= 0 ? declaredLoops : static_cast<int64_t>(loops.size())));
    put32(p, 0);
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
    uint32_t size = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &size, 4);
    return out;
  }
};

}  // namespace km::test
