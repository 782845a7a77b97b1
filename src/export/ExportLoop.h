#pragma once
// "Write regions": every region of the region list written as its own WAV
// file next to the session file, with status, progress and Cancel.

#include <cstdint>
#include <functional>
#include <string>

#include "session/RegionList.h"
#include "export/RegionRange.h"
#include "export/RegionWriter.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

struct ExportOutcome {
  bool ran = false;        // false: no session, nothing was shown or changed
  int64_t regions = 0;     // N, the number of regions when the run began
  int64_t written = 0;     // K, region files written
  bool cancelled = false;  // Cancel passed over at least one region
  bool failed = false;     // a region could not be written; no region after it was written
  std::string message;     // the last status text: "OK!", "Cancelled: ..." or the failure and K of N
  std::string failedPath;  // the region file that could not be written
};

// Writes every region. Before the first region, `stopPreviewPlayback` (when
// given: the preview window is open) stops the preview's sound. Only a run in
// which every region that should be written was written ends with "OK!" and
// sets model.schonexportiert. The regions go to worker threads in region
// order; status, progress and Cancel stay with the calling thread. A Cancel
// stops the hand-out, lets the regions under way finish and ends with
// "Cancelled: K of N regions written."; a failure does the same and ends with
// the message of the first region that failed and how far the run got, in
// the same words: "Sorry, could not write X. K of N regions written." (the
// window shows it in a message box too). The files go into place in region order and none after a
// failed one, so those written are always the first regions. `range` holds
// the last region mapped afterwards.
ExportOutcome ExportCodeAllRegions(SessionModel& model, const RegionList& regions, const ExportInputs& inputs,
                                   RegionByteRange& range, Progress& progress,
                                   const std::function<void()>& stopPreviewPlayback = {});

}  // namespace km
