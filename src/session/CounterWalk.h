#pragma once
// The progress cadence shared by the in-memory passes over the session
// buffer (stereo to mono, 24 to 16 bit, normalising): a counter is raised
// before each element, and when it passes 700000 the pass reports progress and
// the counter starts again at 0. The first report therefore comes before
// element 700000, and each later one 700001 elements after the previous one.
// The walk hands out runs of elements between the reports, so the work itself
// runs in tight loops.

#include <algorithm>
#include <cstdint>

namespace km::detail {

inline constexpr int64_t kCounterLimit = 700000;

// Visits the elements 0 .. started-1 (every element that begins inside the
// buffer, a trailing partial one included) for the reports, and hands
// [first, last) runs of the `whole` complete elements to `run`. `report(i)` is
// called before element i is worked on.
template <class Report, class Run>
void counterWalk(int64_t started, int64_t whole, Report&& report, Run&& run) {
  int64_t i = 0;
  int64_t nextReport = kCounterLimit;
  while (i < started) {
    const int64_t end = std::min(started, nextReport);
    const int64_t runEnd = std::min(end, whole);
    if (runEnd > i) run(i, runEnd);
    i = end;
    if (i < started && i == nextReport) {
      report(i);
      nextReport += kCounterLimit + 1;
    }
  }
}

}  // namespace km::detail
