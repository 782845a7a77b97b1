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
#include "common/WavBuilder.h"
#include "session/SessionModel.h"

extern char** environ;

namespace km::test {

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
