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
#include <deque>

#include "platform/WorkerPool.h"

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

// The walk with its runs handed to worker threads, in order, while the
// reports come from the calling thread as before. The passes work in place and
// may shrink the data: element i reads `inBytes` at i * inBytes and writes
// `outBytes` at i * outBytes. A run therefore starts only once the runs whose
// input bytes it overwrites have finished; past the first few runs those lie
// far behind, and several runs go on at once.
template <class Report, class Run>
void parallelCounterWalk(int64_t started, int64_t whole, int64_t inBytes, int64_t outBytes, Report&& report,
                         Run&& run) {
  WorkerPool pool(whole > kCounterLimit ? workerThreadCount() : 1);
  struct Handed {
    int64_t number, first, last;
  };
  std::deque<Handed> handed;  // runs that may still be under way, in order
  counterWalk(started, whole, report, [&](int64_t first, int64_t last) {
    if (pool.failed()) return;  // wait() below throws what went wrong
    // Elements [lo, hi) hold the input bytes this run writes over.
    const int64_t lo = first * outBytes / inBytes;
    const int64_t hi = (last * outBytes + inBytes - 1) / inBytes;
    while (!handed.empty() && handed.front().last <= lo) handed.pop_front();
    for (const Handed& h : handed)
      if (h.first < hi && h.last > lo) pool.waitFor(h.number);
    handed.push_back({pool.run([&run, first, last] { run(first, last); }), first, last});
  });
  pool.wait();
}

}  // namespace km::detail
