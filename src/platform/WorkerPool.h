#pragma once
// A few worker threads for the length of one long operation. The thread that
// made the pool hands out tasks one at a time, in order, and stays the only
// thread that reports progress, lets the event loop run or looks at Cancel.
// Tasks touch only the memory and files of their own piece of the work; they
// never use Qt, a Progress, or another pool.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace km {

// Threads an operation may use: the KERFMILL_THREADS environment setting, or
// the processor count when it is not a positive number; at most 8. 1 means
// the calling thread alone.
int workerThreadCount();
// Fixes the count for this process (tests); 0 goes back to the setting.
void setWorkerThreadCount(int threads);

class WorkerPool {
 public:
  // `threads` below 2 makes no workers: every task then runs at once, on the
  // calling thread, inside run(). Workers the system refuses are left out.
  explicit WorkerPool(int threads = workerThreadCount());
  ~WorkerPool();  // waits for the tasks under way, then ends the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads that do the work (1 without workers).
  int threads() const { return workers_.empty() ? 1 : static_cast<int>(workers_.size()); }

  // Hands `task` to a worker, first waiting while every worker is busy.
  // Returns the task's number (0, 1, 2 ... in the order handed out). Without
  // workers the task runs here and an exception leaves run() directly.
  int64_t run(std::function<void()> task);
  // Waits until a worker is free, so that the next run() starts at once.
  void waitForFreeWorker();
  // True when task `number` has finished (without workers: once run() returned).
  bool finished(int64_t number);
  // Waits until task `number` has finished.
  void waitFor(int64_t number);
  // Waits until every task handed out has finished, then rethrows the first
  // exception a task let out, if any.
  void wait();
  // True once a task has let an exception out (always false without workers).
  bool failed();

 private:
  struct Job {
    int64_t number;
    std::function<void()> task;
  };
  void work();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a job was queued, or the pool ends
  std::condition_variable done_;  // a job finished
  std::deque<Job> queue_;
  std::set<int64_t> unfinished_;
  std::exception_ptr error_;
  int64_t next_ = 0;
  bool stopping_ = false;
};

}  // namespace km
