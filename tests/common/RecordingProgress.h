#pragma once
// A Progress that records every call, and can press Cancel after a given
// number of progress reports, for tests of the long loops.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Progress.h"

namespace km::test {

class RecordingProgress : public Progress {
 public:
  struct Call {
    std::string what;  // "status", "progress", "cancel-on", "cancel-off"
    std::string text;
    int64_t total = 0;
    int64_t done = 0;
  };

  void StatusText(const std::string& text) override {
    calls.push_back({"status", text, 0, 0});
    statuses.push_back(text);
  }
  void VerlaufDerArbeit(int64_t total, int64_t done) override {
    calls.push_back({"progress", {}, total, done});
    ++progressCalls;
    if (cancelAfterProgress >= 0 && progressCalls >= cancelAfterProgress) cancelled = true;
  }
  void abbrechen_einschalten() override {
    calls.push_back({"cancel-on", {}, 0, 0});
    cancelShown = true;
  }
  void abbrechen_ausschalten() override {
    calls.push_back({"cancel-off", {}, 0, 0});
    cancelShown = false;
  }
  bool abbrechengeklickt() const override { return cancelled; }
  // Every call as one text, "what:text:total:done", for comparing runs.
  std::vector<std::string> callTexts() const {
    std::vector<std::string> texts;
    for (const Call& c : calls)
      texts.push_back(c.what + ":" + c.text + ":" + std::to_string(c.total) + ":" + std::to_string(c.done));
    return texts;
  }
  void setAbbrechengeklickt(bool c) override { cancelled = c; }

  std::vector<Call> calls;
  std::vector<std::string> statuses;
  int64_t progressCalls = 0;
  int64_t cancelAfterProgress = -1;  // press Cancel at this many progress reports
  bool cancelled = false;
  bool cancelShown = false;
};

}  // namespace km::test
