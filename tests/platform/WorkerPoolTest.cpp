// The worker pool: the thread count setting, hand-out in order, waiting for
// one task, the errors (one behaviour with and without workers), and the
// pool without workers.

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
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {
      {nullptr, byDefault}, {"", byDefault},     {"1", 1},          {"3", 3}, {"8", 8}, {"64", 8}, {"0", byDefault},
      {"-2", byDefault},    {"four", byDefault}, {"2x", byDefault},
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
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        running.fetch_sub(1);
      });
    }
    pool.wait();
    EXPECT_LE(most.load(), threads);
    EXPECT_GE(most.load(), 1);
  }
}

// With and without workers alike: run() never throws, the first exception
// waits for wait(), which throws it once, and every task still runs.
TEST(WorkerPoolErrors, TheFirstExceptionLeavesWaitInEveryMode) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i) {
      EXPECT_NO_THROW(pool.run([&ran, i] {
        ran.fetch_add(1);
        if (i == 4 || i == 7) throw std::runtime_error("piece " + std::to_string(i));
      }));
    }
    if (threads == 1) {
      EXPECT_TRUE(pool.failed());  // known as soon as run() returned
    }
    std::string thrown;
    try {
      pool.wait();
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    EXPECT_EQ(ran.load(), 10);
    // Without workers "first" is the order handed out; with workers, whichever ended first.
    if (threads == 1) {
      EXPECT_EQ(thrown, "piece 4");
    } else {
      EXPECT_TRUE(thrown == "piece 4" || thrown == "piece 7") << thrown;
    }
    EXPECT_FALSE(pool.failed());  // handed over, and not thrown twice
    EXPECT_NO_THROW(pool.wait());
    // The pool goes on working.
    pool.run([&ran] { ran.fetch_add(1); });
    pool.wait();
    EXPECT_EQ(ran.load(), 11);
  }
}

TEST(WorkerPoolErrors, WaitingForATaskNotHandedOutIsAnError) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    EXPECT_THROW(pool.waitFor(0), std::out_of_range);  // nothing handed out yet
    const int64_t first = pool.run([] {});
    EXPECT_NO_THROW(pool.waitFor(first));
    EXPECT_TRUE(pool.finished(first));
    for (const int64_t number : {first + 1, first + 100, int64_t(-1)}) {
      EXPECT_THROW(pool.waitFor(number), std::out_of_range) << number;
      EXPECT_FALSE(pool.finished(number)) << number;
    }
    // A task that failed has finished all the same; waitFor does not throw its error.
    const int64_t failing = pool.run([] { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(pool.waitFor(failing));
    EXPECT_TRUE(pool.finished(failing));
    EXPECT_THROW(pool.wait(), std::runtime_error);
  }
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
