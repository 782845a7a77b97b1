#include "platform/Progress.h"

#include <utility>

namespace km {
namespace {
EventLoopHook& currentHook() {
  static EventLoopHook hook;
  return hook;
}
}  // namespace

void letEventLoopRun(int ms) {
  if (auto& hook = currentHook()) hook(ms);
}

EventLoopHook setEventLoopHook(EventLoopHook hook) { return std::exchange(currentHook(), std::move(hook)); }

}  // namespace km
