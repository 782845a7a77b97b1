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

// Errors are the same with and without workers: an exception a task lets out
// never leaves run(). The pool keeps the first one (later ones are dropped),
// failed() says from then on that it holds one, and wait() rethrows it once
// every task handed out has ended. The other tasks run to their end, and
// tasks handed out after the failure still run: a caller that should stop
// looks at failed() before it hands out the next one. Call wait() before the
// pool goes: an error it has not rethrown goes with the pool.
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
  // Returns the task's number (0, 1, 2 ... in the order handed out).
  int64_t run(std::function<void()> task);
  // Waits until a worker is free, so that the next run() starts at once.
  void waitForFreeWorker();
  // True when task `number` has ended, with or without an error (without
  // workers: once run() returned). False for a number not handed out.
  bool finished(int64_t number);
  // Waits until task `number` has ended. A number not handed out yet (or
  // below 0) would never end: it throws std::out_of_range instead.
  void waitFor(int64_t number);
  // Waits until every task handed out has ended, then rethrows the first
  // exception a task let out, if any, once.
  void wait();
  // True while the pool holds an exception that wait() has not rethrown.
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
