/*
 * Keeps one process-wide hook in an atomic pointer, so it can be exchanged while workers reach
 * fault points.
 */
#include "platform/FaultHook.h"

#include <atomic>

namespace km {
namespace {
std::atomic<FaultHook> installed{nullptr};
}  // namespace

FaultHook setFaultHook(FaultHook hook) { return installed.exchange(hook); }

void faultPoint(FaultPoint at) {
  // One load serves both test and call, so removing the hook in between cannot cause a null call.
  if (const FaultHook hook = installed.load()) hook(at);
}

}  // namespace km
