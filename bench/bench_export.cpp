// Writes every region of a 1 GiB session (16-bit stereo, 100 regions) as WAV
// files into a folder, in rounds, and in every round also writes the same
// number of bytes with one dd into the same folder; prints the best and the
// median of both and their ratio. bench/export-bench.sh builds and runs it.
//
//   bench_export FOLDER [ROUNDS]
//
// Exit status 0 when the median export time is within 1.5x of dd's.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "session/RegionList.h"
#include "export/ExportLoop.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"

extern char** environ;

namespace {

constexpr int64_t kSessionBytes = int64_t(1) << 30;
constexpr int64_t kCells = 100000;
constexpr int kRegions = 100;

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Fills [from, to) of the buffer with a loud square wave (the region's sound).
void fillLoud(uint8_t* d, int64_t from, int64_t to) {
  const uint8_t pattern[8] = {0xE8, 0x03, 0xE8, 0x03, 0x18, 0xFC, 0x18, 0xFC};  // +1000 +1000 -1000 -1000
  int64_t n = std::min<int64_t>(8, to - from);
  std::memcpy(d + from, pattern, static_cast<size_t>(n));
  while (n < to - from) {  // doubling copies
    int64_t m = std::min(n, to - from - n);
    std::memcpy(d + from + n, d + from, static_cast<size_t>(m));
    n += m;
  }
}

int runDd(const std::string& out, int64_t bytes) {
  std::vector<std::string> argv = {
      "dd", "if=/dev/zero", "of=" + out, "bs=1M", "count=" + std::to_string(bytes), "iflag=count_bytes", "status=none"};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "dd", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void removeRegionFiles(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("bench_", 0) == 0 || name == "dd.out") std::filesystem::remove(e.path());
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  km::SessionModel model;
  model.setBuffer(std::make_unique<km::ByteBuffer>(kSessionBytes));
  model.BitDepth = 16;
  model.Channels = 2;
  model.xasamplingrate = 44100;
  model.blockalign = 4;
  model.bytespersecond = 176400;
  model.longfilename = folder + "/bench.wav";
  model.shortfilename = "bench.wav";

  // A loaded session is resident in memory: touch every page of the silence too.
  std::memset(model.dataalsmemoryblockpointer, 0, static_cast<size_t>(kSessionBytes));

  // Region k spans cells 1000k + 20 .. 1000k + 980; sound from cell 1000k + 22.
  km::RegionList regions;
  const double bytesPerCell = static_cast<double>(kSessionBytes) / kCells;
  for (int k = 0; k < kRegions; ++k) {
    regions.startpunkte.push_back(1000 * k + 20);
    regions.endpunkte.push_back(1000 * k + 980);
    fillLoud(model.dataalsmemoryblockpointer, static_cast<int64_t>((1000 * k + 22) * bytesPerCell) & ~int64_t(3),
             static_cast<int64_t>((1000 * k + 980) * bytesPerCell) & ~int64_t(3));
  }
  km::ExportInputs inputs;
  inputs.lastCell = kCells;
  inputs.xTreshold = 0.0316227766;

  std::vector<double> tExport, tDd;
  int64_t written = 0;
  // Round 0 warms the folder and the page cache up and is not counted.
  for (int r = 0; r <= rounds; ++r) {
    removeRegionFiles(folder);
    km::NullProgress progress;
    km::RegionByteRange range;
    auto t0 = std::chrono::steady_clock::now();
    km::ExportOutcome out = km::ExportCodeAllRegions(model, regions, inputs, range, progress);
    auto t1 = std::chrono::steady_clock::now();
    if (out.message != "OK!" || out.written != kRegions) {
      std::fprintf(stderr, "export failed: %s\n", out.message.c_str());
      return 1;
    }
    written = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind("bench_", 0) == 0) written += static_cast<int64_t>(e.file_size());
    const double exportSeconds = seconds(t1 - t0);

    removeRegionFiles(folder);
    auto t2 = std::chrono::steady_clock::now();
    if (runDd(folder + "/dd.out", written) != 0) {
      std::fprintf(stderr, "dd failed\n");
      return 1;
    }
    auto t3 = std::chrono::steady_clock::now();
    const double ddSeconds = seconds(t3 - t2);
    if (r == 0) continue;
    tExport.push_back(exportSeconds);
    tDd.push_back(ddSeconds);
    std::printf("round %d: export %.3f s, dd %.3f s\n", r, exportSeconds, ddSeconds);
  }
  removeRegionFiles(folder);

  const double ratio = median(tExport) / median(tDd);
  std::printf("%d regions, %lld bytes written per round\n", kRegions, static_cast<long long>(written));
  std::printf("export: best %.3f s, median %.3f s (%.0f MB/s)\n", *std::min_element(tExport.begin(), tExport.end()),
              median(tExport), static_cast<double>(written) / median(tExport) / 1e6);
  std::printf("dd:     best %.3f s, median %.3f s (%.0f MB/s)\n", *std::min_element(tDd.begin(), tDd.end()),
              median(tDd), static_cast<double>(written) / median(tDd) / 1e6);
  std::printf("export / dd (median): %.2f, target at most 1.50: %s\n", ratio,
              ratio <= 1.5 ? "within target" : "over target");
  return ratio <= 1.5 ? 0 : 1;
}
