#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace km {
namespace {

constexpr int kMaxThreads = 8;
std::atomic<int> fixedCount{0};

int countFromEnvironment() {
  if (const char* text = std::getenv("KERFMILL_THREADS"); text && *text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, kMaxThreads));
  }
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(processors), 1, kMaxThreads);
}

}  // namespace

int workerThreadCount() {
  const int fixed = fixedCount.load();
  return fixed > 0 ? std::min(fixed, kMaxThreads) : countFromEnvironment();
}

void setWorkerThreadCount(int threads) { fixedCount.store(std::max(threads, 0)); }

WorkerPool::WorkerPool(int threads) {
  if (threads < 2) return;
  workers_.reserve(static_cast<size_t>(threads));
  // A thread the system refuses leaves the pool smaller; without any worker
  // the tasks run on the calling thread.
  for (int i = 0; i < threads; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return unfinished_.empty(); });
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int64_t WorkerPool::run(std::function<void()> task) {
  if (workers_.empty()) {
    // Kept for wait(), as a worker keeps it.
    try {
      task();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
    }
    return next_++;
  }
  std::unique_lock lock(mutex_);
  // A job waits in the queue only until a free worker takes it.
  done_.wait(lock, [this] { return unfinished_.size() < workers_.size(); });
  const int64_t number = next_++;
  unfinished_.insert(number);
  queue_.push_back({number, std::move(task)});
  lock.unlock();
  wake_.notify_one();
  return number;
}

void WorkerPool::waitForFreeWorker() {
  if (workers_.empty()) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return unfinished_.size() < workers_.size(); });
}

bool WorkerPool::finished(int64_t number) {
  if (number < 0 || number >= next_) return false;
  if (workers_.empty()) return true;
  std::lock_guard lock(mutex_);
  return unfinished_.count(number) == 0;
}

void WorkerPool::waitFor(int64_t number) {
  // Only the calling thread hands out tasks, so next_ does not move meanwhile.
  if (number < 0 || number >= next_) throw std::out_of_range("waiting for a task that was not handed out");
  if (workers_.empty()) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return unfinished_.count(number) == 0; });
}

void WorkerPool::wait() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return unfinished_.empty(); });
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

bool WorkerPool::failed() {
  std::lock_guard lock(mutex_);
  return error_ != nullptr;
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr thrown;
    try {
      job.task();
    } catch (...) {
      thrown = std::current_exception();
    }
    job.task = nullptr;  // what the task captured goes before the caller hears of its end
    lock.lock();
    if (thrown && !error_) error_ = thrown;
    unfinished_.erase(job.number);
    done_.notify_all();
  }
}

}  // namespace km
