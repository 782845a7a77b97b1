#pragma once
// Does at a fault point of the program what another program could do at
// that moment (rename a file, sweep a folder): `action` runs when the point
// is reached for the `nth` time, once, on whichever thread reaches it, for
// the life of the object. One at a time.

#include <atomic>
#include <functional>
#include <utility>

#include "platform/FaultHook.h"

namespace km::test {

class FaultAction {
 public:
  FaultAction(FaultPoint at, std::function<void()> action, int nth = 1) {
    at_ = at;
    nth_ = nth;
    reached_ = 0;
    ran_ = false;
    action_ = std::move(action);
    previous_ = setFaultHook(&hook);
  }
  ~FaultAction() {
    setFaultHook(previous_);
    action_ = nullptr;
  }
  FaultAction(const FaultAction&) = delete;
  FaultAction& operator=(const FaultAction&) = delete;

  // Whether the action ran: the point was reached `nth` times.
  static bool ran() { return ran_.load(); }

 private:
  static void hook(FaultPoint at) {
    if (at != at_ || reached_.fetch_add(1) + 1 != nth_) return;
    action_();
    ran_.store(true);
  }
  static inline FaultPoint at_{};
  static inline int nth_ = 1;
  static inline std::atomic<int> reached_{0};
  static inline std::atomic<bool> ran_{false};
  static inline std::function<void()> action_;
  FaultHook previous_ = nullptr;
};

// Plays a sequence of moves at the fault points: `step(at, n)` runs each
// time a point is reached, `n` counting the times that point was reached so
// far (from 1), for the life of the object. One at a time, and not with a
// FaultAction.
class FaultScript {
 public:
  explicit FaultScript(std::function<void(FaultPoint at, int n)> step) {
    for (auto& count : counts_) count = 0;
    step_ = std::move(step);
    previous_ = setFaultHook(&hook);
  }
  ~FaultScript() {
    setFaultHook(previous_);
    step_ = nullptr;
  }
  FaultScript(const FaultScript&) = delete;
  FaultScript& operator=(const FaultScript&) = delete;

  // How often `at` was reached.
  static int reached(FaultPoint at) { return counts_[static_cast<int>(at)].load(); }

 private:
  static void hook(FaultPoint at) { step_(at, counts_[static_cast<int>(at)].fetch_add(1) + 1); }
  static inline std::atomic<int> counts_[16];
  static inline std::function<void(FaultPoint, int)> step_;
  FaultHook previous_ = nullptr;
};

}  // namespace km::test
