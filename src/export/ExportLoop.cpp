#include "export/ExportLoop.h"

#include "export/RegionFileName.h"

namespace km {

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
    for (int64_t i = 1; i <= count; ++i) {
      if (progress.abbrechengeklickt()) {
        out.cancelled = true;
        break;
      }
      progress.StatusText("Writing file " + formatRegionNumber(i) + " to disk... Please wait...");
      progress.VerlaufDerArbeit(regions.count(), i);
      if (i < static_cast<int64_t>(regions.startpunkte.size()) && i < static_cast<int64_t>(regions.endpunkte.size())) {
        WriteResult r = ExportRegion(model, inputs, range, regions.startpunkte[static_cast<size_t>(i)],
                                     regions.endpunkte[static_cast<size_t>(i)], i, true);
        if (r.written()) ++out.written;
        if (r.failed()) {
          out.failed = true;
          out.message = r.message;
          out.failedPath = r.path;
          break;
        }
      }
      letEventLoopRun(0);
    }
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
