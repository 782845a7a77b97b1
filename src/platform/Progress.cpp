#include "platform/Progress.h"

#include <utility>

namespace km {
namespace {
EventLoopHook& currentHook() {
  static EventLoopHook hook;
  return hook;
}
}  // namespace

ProgressScope::~ProgressScope() {
  // Reached by an exception, this must not throw again; what fails here
  // leaves the rest to the top-level guard's message.
  try {
    if (cancelShown_) hideCancel();
  } catch (...) {
  }
  try {
    if (barMayShow_) hideProgressBar();
  } catch (...) {
  }
}

void ProgressScope::showCancel() {
  cancelShown_ = true;
  progress_.abbrechen_einschalten();
}

void ProgressScope::hideCancel() {
  cancelShown_ = false;
  progress_.abbrechen_ausschalten();
}

void ProgressScope::hideProgressBar() {
  barMayShow_ = false;
  progress_.VerlaufDerArbeit(0, 0);
}

void letEventLoopRun(int ms) {
  if (auto& hook = currentHook()) hook(ms);
}

EventLoopHook setEventLoopHook(EventLoopHook hook) { return std::exchange(currentHook(), std::move(hook)); }

}  // namespace km
