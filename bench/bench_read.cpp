// Reads one session file into memory with the session reader, once, the way a
// load does (AIFF handling on, no conversions), and prints what it read and how
// long the read took. bench/read-bench.sh times this program against cat.
//
//   bench_read FILE        the session reader
//   bench_read --raw FILE  for reference: the whole file read into one fresh
//                          buffer in 5 MiB pieces on one thread, nothing
//                          parsed (the reader itself uses KERFMILL_THREADS)

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/BinaryFile.h"
#include "platform/ByteBuffer.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace {

int rawRead(const std::string& path) {
  km::BinaryReader file;
  if (!file.open(path)) return 1;
  // An ordinary buffer of fresh zero pages, as the reader's, filled on one thread.
  km::ByteBuffer buffer(file.length());
  const int64_t piece = 0x500000;
  for (int64_t at = 0; at < buffer.size(); at += piece) {
    const int64_t count = buffer.size() - at < piece ? buffer.size() - at : piece;
    if (file.readInto(at, buffer, at, count) < 0) return 1;
  }
  std::printf("%lld bytes read raw\n", static_cast<long long>(buffer.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--raw") == 0) return rawRead(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [--raw] FILE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  km::SessionModel model;
  km::NullProgress progress;
  km::SessionReadInputs inputs;
  inputs.pathField = path;
  inputs.handleAiff = true;

  const auto start = std::chrono::steady_clock::now();
  const km::SessionReadResult result = km::Einlesen_FuellePuffer(path, model, progress, inputs);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!result.ok) {
    std::fprintf(stderr, "not read: %s\n", result.message.empty() ? "(refused)" : result.message.c_str());
    return 1;
  }
  std::printf("%lld bytes, %lld-bit, %lld channels, %lld Hz, read in %.3f s\n",
              static_cast<long long>(model.bufferSize()), static_cast<long long>(model.BitDepth),
              static_cast<long long>(model.Channels), static_cast<long long>(model.xasamplingrate), took.count());
  return 0;
}
