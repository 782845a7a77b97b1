#pragma once
// Shared fixtures of the export tests: whole-file reads and writes, folder
// listings and an independent reader (libsndfile) for the files the writer
// produces. WAV bytes, sessions and child processes come from tests/common.

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/ChildProcess.h"
#include "common/SessionFixture.h"
#include "common/WavBytes.h"
#include "platform/ByteBuffer.h"
#include "platform/SafeFileWriter.h"
#include "session/SessionModel.h"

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

// The id of a process that has just ended.
inline pid_t deadProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// A writer's temporary file name for process `pid`.
inline std::string tempName(long long pid, const char* random = "0123456789abcdef") {
  return ".kerfmill-" + std::to_string(pid) + "-" + random + ".tmp";
}

// The writers act as on a file system without `features` (FileSystemFeature
// bits) while this lives.
class WithoutFileSystemFeatures {
 public:
  explicit WithoutFileSystemFeatures(unsigned features) : before_(setMissingFileSystemFeatures(features)) {}
  ~WithoutFileSystemFeatures() { setMissingFileSystemFeatures(before_); }
  WithoutFileSystemFeatures(const WithoutFileSystemFeatures&) = delete;
  WithoutFileSystemFeatures& operator=(const WithoutFileSystemFeatures&) = delete;

 private:
  unsigned before_;
};

// The file systems a writer meets: with every feature it takes, and without
// each of them.
struct FileSystemKind {
  const char* what;
  unsigned missing;
};
inline const std::vector<FileSystemKind>& fileSystemKinds() {
  static const std::vector<FileSystemKind> kinds = {
      {"on a file system with every feature", 0},
      {"on a file system without unnamed files", static_cast<unsigned>(FileSystemFeature::UnnamedFiles)},
      {"on a file system without the rename that never replaces",
       static_cast<unsigned>(FileSystemFeature::RenameFlags)},
  };
  return kinds;
}

}  // namespace km::test
