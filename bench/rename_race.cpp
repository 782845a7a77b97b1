// A rename loop against one writer, with no test hook: another thread does
// what a hostile user's script does, rename(take.wav, TARGET) and straight
// back, over and over, while the writer writes TARGET again and again. After
// each write the loop stops between two pairs (the session back at take.wav)
// and the session file is looked for under both names by the identity the
// load held. A write that ends with the recording under neither name lost it.
//
//   rename_race WRITER RUNS FOLDER [over]
//     over    a file stands at the target before each write (an earlier
//             cut's region file, an existing Names.txt), so that the writer
//             replaces it; without it the target is a new name
//     WRITER  names    Save Textfile to Names.txt
//             export   Export region to region.wav
//             regions  Write regions (12 regions, take_001.wav ... take_012.wav;
//                      the loop renames to take_001.wav)
//
// Prints the runs, the writes that were made, refused or failed otherwise,
// and the losses.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/ExportLoop.h"
#include "export/RegionWriter.h"
#include "naming/file/NamesFile.h"
#include "platform/Progress.h"
#include "session/SessionReader.h"

namespace {

constexpr int kRegions = 12;
constexpr int kCells = 2 * kRegions + 2;

// A 16-bit mono recording that never rests, so that every region is written.
std::vector<char> recording() {
  const uint32_t frames = 4096, data = frames * 2;
  std::vector<char> b;
  const auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (uint32_t i = 0; i < frames; ++i) put(i % 2 ? 9000 : static_cast<uint16_t>(-9000), 2);
  return b;
}

bool identityAt(const std::string& path, const km::FileIdentity& id) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == id.device &&
         static_cast<uint64_t>(st.st_ino) == id.inode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "over") == 0)) {
    std::fprintf(stderr, "usage: %s names|export|regions RUNS FOLDER [over]\n", argv[0]);
    return 2;
  }
  const std::string writer = argv[1];
  const long runs = std::atol(argv[2]);
  const std::string folder = argv[3];
  const bool over = argc == 5;
  const std::string session = folder + "/take.wav";
  const std::string target = folder + (writer == "names"    ? "/Names.txt"
                                       : writer == "export" ? "/region.wav"
                                                            : "/take_001.wav");
  if (writer != "names" && writer != "export" && writer != "regions") return 2;
  const std::vector<char> bytes = recording();

  km::NullProgress quiet;
  km::SessionModel model;
  const auto loadAfresh = [&] {
    std::ofstream(session, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return km::Einlesen_FuellePuffer(session, model, quiet, {session, false, false, false}).ok;
  };
  if (!loadAfresh()) {
    std::fprintf(stderr, "could not load %s\n", session.c_str());
    return 1;
  }

  // The loop: renames in pairs while `go`, each pair under `pair`, which the
  // check after a write takes once `go` is false, so that no pair is half
  // done while the names are looked at.
  std::atomic<bool> go{false}, quit{false};
  std::mutex pair;
  std::thread renamer([&] {
    while (!quit.load()) {
      if (!go.load()) {
        std::this_thread::yield();
        continue;
      }
      const std::lock_guard<std::mutex> lock(pair);
      if (!go.load()) continue;
      std::rename(session.c_str(), target.c_str());
      std::rename(target.c_str(), session.c_str());
    }
  });

  long written = 0, refused = 0, failed = 0, lost = 0;
  for (long run = 0; run < runs; ++run) {
    if (over) std::ofstream(target, std::ios::binary | std::ios::trunc) << "an earlier file";
    go.store(true);
    bool ok = false;
    std::string message;
    if (writer == "names") {
      const km::NamesFileResult r = km::writeNamesFile(target, "c3 d3 e3", model.sessionFile());
      ok = r.ok, message = r.error;
    } else if (writer == "export") {
      const km::WriteResult r = km::writeRegionFile(model, 0, model.bufferSize(), target, kCells, {});
      ok = r.written(), message = r.message;
    } else {
      km::RegionList regions;
      for (int k = 0; k < kRegions; ++k) {
        regions.startpunkte.push_back(1 + 2 * k);
        regions.endpunkte.push_back(2 + 2 * k);
      }
      km::ExportInputs inputs;
      inputs.lastCell = kCells;
      inputs.xTreshold = 0.00001;
      km::RegionByteRange range;
      const km::ExportOutcome r = km::ExportCodeAllRegions(model, regions, inputs, range, quiet);
      ok = r.message == "OK!", message = r.message;
    }
    go.store(false);
    const std::lock_guard<std::mutex> stopped(pair);
    if (ok) ++written;
    else if (message.find("would replace the session file") != std::string::npos) ++refused;
    else ++failed;
    const km::FileIdentity held = model.sessionFile().identity;
    if (!identityAt(session, held) && !identityAt(target, held)) {
      ++lost;
      for (const auto& e : std::filesystem::directory_iterator(folder))
        if (identityAt(e.path().string(), held)) std::printf("  the recording is at %s\n", e.path().c_str());
      std::printf("run %ld: the recording is gone (the write said %s)\n", run, ok ? "it was written" : message.c_str());
      if (!loadAfresh()) return 1;
    }
  }
  quit.store(true);
  renamer.join();
  std::printf("%s%s: %ld runs, %ld written, %ld refused, %ld failed otherwise, %ld lost the recording\n",
              writer.c_str(), over ? " over a file" : "", runs, written, refused, failed, lost);
  return 0;
}
