#pragma once
// Shared fixtures of the export tests: sessions made from known bytes, WAV
// files assembled chunk by chunk, whole-file reads, a child process for
// resource limits and lowered privileges, and an independent reader
// (libsndfile) for the files the writer produces.

#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ByteBuffer.h"
#include "common/SessionFixture.h"
#include "session/SessionModel.h"

extern char** environ;

namespace km::test {

using Bytes = std::vector<uint8_t>;


inline Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Names in a folder, sorted.
inline std::vector<std::string> listFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
  explicit WavBuilder(const char* form = "RIFF", const char* type = "WAVE") {
    bytes.insert(bytes.end(), form, form + 4);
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

// 16-bit little-endian samples as bytes.
inline Bytes samples16(const std::vector<int16_t>& v) {
  Bytes b;
  for (int16_t s : v) put16(b, static_cast<uint16_t>(s));
  return b;
}
inline std::vector<int16_t> decode16(const Bytes& b, size_t from, size_t count) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < count; ++i) v.push_back(static_cast<int16_t>(get16(b, from + 2 * i)));
  return v;
}

// Runs a program (no shell) and returns its exit status, or -1.
inline int runProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child and returns its exit code (-1 when it did not
// exit normally). The child never returns into the test framework.
inline int runInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A WAV file as libsndfile reads it: samples as 32-bit integers (left-aligned).
struct SndfileRead {
  bool ok = false;
  SF_INFO info{};
  std::vector<int32_t> samples;
};
inline SndfileRead readWithSndfile(const std::string& path) {
  SndfileRead r;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &r.info);
  if (!f) return r;
  r.samples.resize(static_cast<size_t>(r.info.frames * r.info.channels));
  sf_count_t got = sf_read_int(f, r.samples.data(), static_cast<sf_count_t>(r.samples.size()));
  sf_close(f);
  r.ok = got == static_cast<sf_count_t>(r.samples.size());
  return r;
}

// A session sample at a byte offset, left-aligned to 32 bits as libsndfile gives it.
inline int32_t leftAligned(const Bytes& b, size_t at, int bitDepth) {
  switch (bitDepth) {
    case 8: return static_cast<int32_t>(static_cast<uint32_t>(b[at] - 128) << 24);
    case 16: return static_cast<int32_t>(static_cast<uint32_t>(get16(b, at)) << 16);
    default: return static_cast<int32_t>((b[at] << 8) | (b[at + 1] << 16) | (static_cast<uint32_t>(b[at + 2]) << 24));
  }
}

// True when no temporary file of the writer is left in the folder.
inline bool noTempFiles(const std::string& dir) {
  for (const auto& n : listFolder(dir))
    if (n.rfind(".kerfmill-", 0) == 0) return false;
  return true;
}

}  // namespace km::test
