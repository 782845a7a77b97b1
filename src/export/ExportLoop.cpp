#include "export/ExportLoop.h"

#include <atomic>
#include <vector>

#include "export/RegionFileName.h"
#include "platform/WorkerPool.h"

namespace km {

namespace {

// Hands the regions out in order, one to each free worker: the status, the
// progress and the look at Cancel come from this thread, region by region,
// as each is handed out. Mapping a region reads the session only, so it runs
// here too, and `range` ends up holding the last region handed out. A Cancel
// or a failed region stops the hand-out and the regions under way finish, so
// after a Cancel the regions written are always the first ones. With one
// thread each region is written as it is handed out, and a failure stops the
// run at once.
void writeInOrder(SessionModel& model, const RegionList& regions, const ExportInputs& inputs, RegionByteRange& range,
                  Progress& progress, int64_t count, ExportOutcome& out) {
  std::vector<WriteResult> results(static_cast<size_t>(count) + 1);
  std::atomic<bool> failed{false};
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
        pool.run([&, i, span] {
          WriteResult& r = results[static_cast<size_t>(i)];
          r = writeNumberedRegion(model, inputs, span.xstart, span.xend, i);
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

  if (count >= 1) {
    if (stopPreviewPlayback) stopPreviewPlayback();
    progress.abbrechen_einschalten();
    writeInOrder(model, regions, inputs, range, progress, count, out);
  }

  if (out.failed) {
    progress.StatusText(out.message);
  } else if (out.cancelled) {
    out.message = "Cancelled: " + std::to_string(out.written) + " of " + std::to_string(out.regions) +
                  " regions written.";
    progress.StatusText(out.message);
  } else {
    model.schonexportiert = true;
    out.message = "OK!";
    progress.StatusText(out.message);
  }
  progress.VerlaufDerArbeit(0, 0);
  progress.abbrechen_ausschalten();
  return out;
}

}  // namespace km
