#pragma once
// The overview buffers that the detection builds and that drawing and the
// detection read, and the region list (session/RegionList.h), which export
// reads too and which therefore lives in the session library.

#include <cstdint>
#include <vector>

#include "session/RegionList.h"

namespace km {

struct OverviewBuffers {
  // Positive and negative peak of each overview cell, scaled to the picture's
  // height times GrafikOversampling. One element (0) when nothing is built.
  std::vector<double> GrafikPufferMax = std::vector<double>(1, 0.0);
  std::vector<double> GrafikPufferMin = std::vector<double>(1, 0.0);

  // Index of the last cell (the buffers' upper bound).
  int64_t lastCell() const { return static_cast<int64_t>(GrafikPufferMax.size()) - 1; }
  void reset() {
    GrafikPufferMax.assign(1, 0.0);
    GrafikPufferMin.assign(1, 0.0);
  }
};

}  // namespace km
