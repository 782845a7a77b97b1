#pragma once
// A harness for the reader's tests: reads byte-exact WAV and AIFF files
// (common/WavBytes.h) into a session while recording every status, progress
// and close call in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "common/WavBytes.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace km::test {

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
