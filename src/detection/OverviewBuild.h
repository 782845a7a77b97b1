#pragma once
// Building the overview buffers: one pass over the whole session buffer that
// gives, for every overview cell, the largest positive and the most negative
// sample scaled to overview-picture units, and the session's peak level.

#include <cstdint>

#include "detection/OverviewBuffers.h"
#include "detection/ZoomGeometry.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

// Frame visits between two progress reports: the first report comes at the
// 700001st visit, then every 700001 visits.
inline constexpr int64_t kOverviewVisitsPerReport = 700000;
inline constexpr const char* kOverviewStatus = "Calculating Overview... Please wait...";

// Builds `buffers` from the session buffer in the current geometry:
// U = picture width * widthOversampling, both arrays U + 1 cells, cell of byte
// offset H = trunc(H * (U / Size)), value of sample s = (s / D) * height *
// GrafikOversampling with D = full scale + 0.5 (8-bit samples measured from
// 128.5), cells skipped by sparse frames filled with the previous cell. Sets
// session.LautestesSampleInSession to the largest |s|. Clears the picture to
// grey. Reports through `progress` (status, Cancel shown and hidden, progress
// after every 700001 frame visits); a Cancel ends the pass early and the
// function returns normally with what was built.
// Without a picture or a session buffer it only clears the cancel flag.
void FuelleGrafikPuffer(ZoomGeometry& geometry, SessionModel& session, OverviewBuffers& buffers, Progress& progress);

}  // namespace km
