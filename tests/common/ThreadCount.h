#pragma once
// Runs a block of a test with a fixed number of worker threads, and the thread
// counts the parallel tests compare: one (no workers), two, and an odd count
// above the usual share sizes.

#include <array>

#include "platform/WorkerPool.h"

namespace km::test {

inline constexpr std::array<int, 3> kThreadCounts = {1, 2, 7};

class ScopedThreadCount {
 public:
  explicit ScopedThreadCount(int threads) { setWorkerThreadCount(threads); }
  ~ScopedThreadCount() { setWorkerThreadCount(0); }
  ScopedThreadCount(const ScopedThreadCount&) = delete;
  ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;
};

}  // namespace km::test
