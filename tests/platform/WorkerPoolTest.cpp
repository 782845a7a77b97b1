// The worker pool: the thread count setting, hand-out in order, waiting for
// one task, exceptions, and the pool without workers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/ThreadCount.h"
#include "platform/WorkerPool.h"

namespace km {
namespace {

class EnvGuard {
 public:
  explicit EnvGuard(const char* value) {
    if (const char* old = std::getenv("KERFMILL_THREADS")) {
      saved_ = old;
      had_ = true;
    }
    if (value) ::setenv("KERFMILL_THREADS", value, 1);
    else ::unsetenv("KERFMILL_THREADS");
  }
  ~EnvGuard() {
    if (had_) ::setenv("KERFMILL_THREADS", saved_.c_str(), 1);
    else ::unsetenv("KERFMILL_THREADS");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(WorkerPoolSetting, ThreadCountFromTheEnvironment) {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  const int byDefault = processors < 1 ? 1 : processors > 8 ? 8 : processors;
  struct Case { const char* value; int expected; };
  const Case cases[] = {
      {nullptr, byDefault}, {"", byDefault}, {"1", 1}, {"3", 3}, {"8", 8}, {"64", 8},
      {"0", byDefault}, {"-2", byDefault}, {"four", byDefault}, {"2x", byDefault},
  };
  for (const Case& c : cases) {
    EnvGuard env(c.value);
    EXPECT_EQ(workerThreadCount(), c.expected) << (c.value ? c.value : "(unset)");
  }
  EnvGuard env("3");
  {
    test::ScopedThreadCount fixed(5);
    EXPECT_EQ(workerThreadCount(), 5);
  }
  EXPECT_EQ(workerThreadCount(), 3);
}

TEST(WorkerPoolParallel, EveryTaskRunsOnceAndWaitForSeesItsTask) {
  for (int threads : test::kThreadCounts) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    std::vector<std::atomic<int>> runs(200);
    std::vector<int64_t> numbers;
    for (size_t i = 0; i < runs.size(); ++i) {
      numbers.push_back(pool.run([&runs, i] { runs[i].fetch_add(1); }));
      // Waiting for an earlier task: it has run by then.
      if (i >= 3) {
        pool.waitFor(numbers[i - 3]);
        EXPECT_EQ(runs[i - 3].load(), 1);
      }
    }
    pool.wait();
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].load(), 1) << i;
      EXPECT_EQ(numbers[i], static_cast<int64_t>(i));
    }
  }
}

TEST(WorkerPoolParallel, NoMoreTasksUnderWayThanThreads) {
  for (int threads : test::kThreadCounts) {
    WorkerPool pool(threads);
    std::atomic<int> running{0}, most{0};
    for (int i = 0; i < 40; ++i) {
      pool.run([&] {
        const int now = running.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {}
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        running.fetch_sub(1);
      });
    }
    pool.wait();
    EXPECT_LE(most.load(), threads);
    EXPECT_GE(most.load(), 1);
  }
}

TEST(WorkerPoolParallel, AnExceptionReachesWaitAndTheOtherTasksStillRun) {
  WorkerPool pool(3);
  std::atomic<int> ran{0};
  for (int i = 0; i < 10; ++i)
    pool.run([&, i] {
      ran.fetch_add(1);
      if (i == 4) throw std::runtime_error("piece 4");
    });
  EXPECT_THROW(pool.wait(), std::runtime_error);
  EXPECT_EQ(ran.load(), 10);
  EXPECT_TRUE(!pool.failed());  // the exception was handed over
  pool.wait();                  // and is not thrown twice

  WorkerPool inline1(1);
  EXPECT_THROW(inline1.run([] { throw std::runtime_error("here"); }), std::runtime_error);
}

TEST(WorkerPoolParallel, WithoutWorkersTasksRunOnTheCallingThread) {
  WorkerPool pool(1);
  const auto caller = std::this_thread::get_id();
  bool here = false;
  pool.run([&] { here = std::this_thread::get_id() == caller; });
  EXPECT_TRUE(here);  // already done when run() returns
}

}  // namespace
}  // namespace km
