#include <gtest/gtest.h>

#include <vector>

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
