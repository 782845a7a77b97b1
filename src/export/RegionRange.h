#pragma once
// Mapping a region from overview cells to a frame-aligned byte range of the
// session buffer, with the start moved forward to the first sample that
// reaches the detection threshold.

#include <cstdint>

#include "session/SessionModel.h"

namespace km {

// The region byte range: bytes xstart up to, not including, xend. Empty
// whenever xend <= xstart.
struct RegionByteRange {
  int64_t xstart = 0;
  int64_t xend = 0;
  bool empty() const { return xend <= xstart; }
  int64_t length() const { return empty() ? 0 : xend - xstart; }
};

// The smallest multiple of the frame size that is at least `bytes`, computed
// in double precision and truncated; 0 for a format without frames.
int64_t roundUpToFrame(double bytes, int64_t channels, int64_t bitDepth);

// First sample position from `start` to `limit` (both inclusive, sample by
// sample) whose magnitude reaches `threshold` percent of full scale; `start`
// when none does. Reads only whole samples inside the session buffer.
int64_t GetKorrektStartRegion(const SessionModel& model, int64_t start, int64_t limit, double threshold);

// The byte range of the region spanning cells startCell .. endCell of an
// overview whose last cell is `lastCell` (OverviewBuffers::lastCell()).
// Without a usable format or overview the range is 0, 0.
RegionByteRange mapRegionToBytes(const SessionModel& model, int64_t lastCell, int64_t startCell, int64_t endCell,
                                 double xTreshold);

}  // namespace km
