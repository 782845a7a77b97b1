#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/RecordingProgress.h"
#include "platform/Progress.h"

TEST(EventLoopHook, ReplacedByARecorderAndRestored) {
  km::letEventLoopRun(5);  // nothing installed: returns at once
  std::vector<int> runs;
  auto previous = km::setEventLoopHook([&](int ms) { runs.push_back(ms); });
  km::letEventLoopRun(5);
  km::letEventLoopRun(1);
  km::setEventLoopHook(previous);
  km::letEventLoopRun(7);
  EXPECT_EQ(runs, (std::vector<int>{5, 1}));
}

// What a long operation showed is taken down once, on every way out, in the
// order the operation chose where it got that far.
TEST(ProgressScope, HidesWhatIsStillUpOnEveryWayOut) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* name;
    bool showCancel, hideInOrder, throwAtEnd;
    Calls expected;
  };
  const Case cases[] = {
      {"returns after hiding", true, true, false, {"status", "progress", "cancel-off"}},
      {"returns early", true, false, false, {"cancel-off", "progress"}},
      {"throws with Cancel up", true, false, true, {"cancel-off", "progress"}},
      {"throws without Cancel", false, false, true, {"progress"}},
      {"throws after hiding", true, true, true, {"status", "progress", "cancel-off"}},
  };
  for (const Case& c : cases) {
    km::test::RecordingProgress progress;
    try {
      km::ProgressScope operation(progress);
      if (c.showCancel) operation.showCancel();
      progress.VerlaufDerArbeit(10, 5);
      progress.calls.clear();
      if (c.hideInOrder) {
        progress.StatusText("done");
        operation.hideProgressBar();
        operation.hideCancel();
      }
      if (c.throwAtEnd) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(c.throwAtEnd) << c.name;
    }
    Calls seen;
    for (const auto& call : progress.calls) seen.push_back(call.what);
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_FALSE(progress.cancelShown) << c.name;
  }
}

// A window whose hiding fails while an exception leaves the operation: the
// first exception goes on, and the bar is still taken down.
TEST(ProgressScope, AFailingHideDoesNotEndTheProgram) {
  struct FailingHide : km::test::RecordingProgress {
    void abbrechen_ausschalten() override { throw std::runtime_error("hide"); }
  } progress;
  EXPECT_THROW(
      {
        km::ProgressScope operation(progress);
        operation.showCancel();
        throw std::bad_alloc();
      },
      std::bad_alloc);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back().what, "progress");
  EXPECT_EQ(progress.calls.back().total, 0);
}
