// Reads one session file into memory with the session reader, once, the way a
// load does (AIFF handling on, no conversions), and prints what it read and how
// long the read took. bench/read-bench.sh times this program against cat.
//
//   bench_read FILE

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/Progress.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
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
              static_cast<long long>(model.Channels), static_cast<long long>(model.xasamplingrate),
              took.count());
  return 0;
}
