#pragma once
// The overview buffers and the region list that the detection builds and that
// drawing, export and the preview read. Element 0 of each region array holds
// no region: region n spans cells startpunkte[n] .. endpunkte[n].

#include <cstdint>
#include <vector>

namespace km {

struct OverviewBuffers {
  // Positive and negative peak of each overview cell, scaled to the picture's
  // height times GrafikOversampling. One element (0) when nothing is built.
  std::vector<double> GrafikPufferMax = std::vector<double>(1, 0.0);
  std::vector<double> GrafikPufferMin = std::vector<double>(1, 0.0);

  // Index of the last cell (the buffers' upper bound).
  int64_t lastCell() const { return static_cast<int64_t>(GrafikPufferMax.size()) - 1; }
  void reset() { GrafikPufferMax.assign(1, 0.0); GrafikPufferMin.assign(1, 0.0); }
};

struct RegionList {
  std::vector<int64_t> startpunkte = std::vector<int64_t>(1, 0);
  std::vector<int64_t> endpunkte = std::vector<int64_t>(1, 0);

  // Number of regions (the arrays' last index).
  int64_t count() const { return static_cast<int64_t>(startpunkte.size()) - 1; }
  void reset() { startpunkte.assign(1, 0); endpunkte.assign(1, 0); }
};

}  // namespace km
