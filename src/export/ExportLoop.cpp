#include "export/ExportLoop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "export/RegionFileName.h"
#include "platform/FaultHook.h"
#include "platform/SafeFileWriter.h"
#include "platform/WorkerPool.h"

namespace km {

namespace {

// Lets the region files take their places in the order the regions were
// handed out: a file is renamed over its target only once every region
// handed out before it has been renamed or has failed, and not at all once
// one has failed. So the files written are always the first regions, however
// the workers' writes end.
class CommitTurns {
 public:
  // Waits for `turn`. Then runs `commit` when one is given and no earlier turn
  // failed; `failed` says this turn's region failed before it had anything
  // to commit. Passes the turn on; true when `commit` ran and succeeded.
  bool take(int64_t turn, const std::function<bool()>* commit, bool failed) {
    std::unique_lock<std::mutex> lock(mutex_);
    turnDone_.wait(lock, [&] { return next_ == turn; });
    bool committed = false;
    try {
      if (failed) {
        stopped_ = true;
      } else if (commit && !stopped_) {
        committed = (*commit)();
        if (!committed) stopped_ = true;
      }
    } catch (...) {
      stopped_ = true;
      passOn();
      throw;
    }
    passOn();
    return committed;
  }

 private:
  void passOn() {
    ++next_;
    turnDone_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable turnDone_;
  int64_t next_ = 0;
  bool stopped_ = false;
};

// Hands the regions out in order, one to each free worker: the status, the
// progress and the look at Cancel come from this thread, region by region,
// as each is handed out. Mapping a region reads the session only, so it runs
// here too, and `range` ends up holding the last region handed out. A Cancel
// or a failed region stops the hand-out and the regions under way finish;
// their files are renamed into place in region order (CommitTurns), so the
// regions written are always the first ones, also after a failure. With one
// thread each region is written as it is handed out, and a failure stops the
// run at once.
void writeInOrder(SessionModel& model, const RegionList& regions, const ExportInputs& inputs, RegionByteRange& range,
                  Progress& progress, int64_t count, ExportOutcome& out) {
  const OneSweepPerFolder oneSweep;  // the region files' folder is swept before the first, not before each
  std::vector<WriteResult> results(static_cast<size_t>(count) + 1);
  std::atomic<bool> failed{false};
  CommitTurns turns;
  int64_t handedOut = 0;
  WorkerPool pool(count > 1 ? workerThreadCount() : 1);
  bool formatStored = false;
  for (int64_t i = 1; i <= count; ++i) {
    pool.waitForFreeWorker();
    if (failed.load()) break;
    if (progress.abbrechengeklickt()) {
      out.cancelled = true;
      break;
    }
    progress.StatusText("Writing file " + formatRegionNumber(i) + " to disk... Please wait...");
    progress.VerlaufDerArbeit(regions.count(), i);
    if (i < static_cast<int64_t>(regions.startpunkte.size()) && i < static_cast<int64_t>(regions.endpunkte.size())) {
      range = mapRegionToBytes(model, inputs.lastCell, regions.startpunkte[static_cast<size_t>(i)],
                               regions.endpunkte[static_cast<size_t>(i)], inputs.xTreshold);
      if (regionIsWritten(model, range)) {
        // Workers read the model; this thread changes it before the first one starts only.
        if (!formatStored) storeRegionFormat(model);
        formatStored = true;
        const RegionByteRange span = range;
        const int64_t turn = handedOut++;
        pool.run([&, i, span, turn] {
          WriteResult& r = results[static_cast<size_t>(i)];
          bool tookTurn = false;
          const CommitGate gate = [&](const std::function<bool()>& commit) {
            tookTurn = true;
            return turns.take(turn, &commit, false);
          };
          try {
            faultPoint(FaultPoint::ExportRegion);
            r = writeNumberedRegion(model, inputs, span.xstart, span.xend, i, gate);
          } catch (...) {
            // The later regions wait for this turn: pass it on, then let the
            // pool hand the failure to the caller.
            failed.store(true);
            if (!tookTurn) turns.take(turn, nullptr, true);
            throw;
          }
          if (!tookTurn) turns.take(turn, nullptr, r.failed());
          if (r.failed()) failed.store(true);
        });
        if (failed.load()) break;
      }
    }
    letEventLoopRun(0);
  }
  pool.wait();
  for (const WriteResult& r : results) {
    if (r.written()) ++out.written;
    if (r.failed() && !out.failed) {
      // The first failed region in region order is the one reported.
      out.failed = true;
      out.message = r.message;
      out.failedPath = r.path;
    }
  }
}

// How far a run that stopped got: "K of N regions written."
std::string regionsWritten(const ExportOutcome& out) {
  return std::to_string(out.written) + " of " + std::to_string(out.regions) + " regions written.";
}

}  // namespace

ExportOutcome ExportCodeAllRegions(SessionModel& model, const RegionList& regions, const ExportInputs& inputs,
                                   RegionByteRange& range, Progress& progress,
                                   const std::function<void()>& stopPreviewPlayback) {
  ExportOutcome out;
  if (model.longfilename.empty()) return out;
  out.ran = true;

  // The count is taken once; the list is read afresh for every region, and
  // never past its current end should it shrink meanwhile.
  const int64_t count = regions.count();
  out.regions = count < 0 ? 0 : count;

  // Cancel and the bar go also when a region throws: the exception leaves
  // through the scope.
  ProgressScope operation(progress);
  if (count >= 1) {
    if (stopPreviewPlayback) stopPreviewPlayback();
    operation.showCancel();
    writeInOrder(model, regions, inputs, range, progress, count, out);
  }

  if (out.failed) {
    // The region's own message, then how far the run got.
    if (!out.message.empty() && out.message.back() != '.') out.message += '.';
    out.message += ' ';
    out.message += regionsWritten(out);
    progress.StatusText(out.message);
  } else if (out.cancelled) {
    out.message = "Cancelled: " + regionsWritten(out);
    progress.StatusText(out.message);
  } else {
    model.schonexportiert = true;
    out.message = "OK!";
    progress.StatusText(out.message);
  }
  operation.hideProgressBar();
  operation.hideCancel();
  return out;
}

}  // namespace km
