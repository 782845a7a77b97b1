#pragma once
// The region list: the cells of the overview where each region starts and
// ends. The detection builds it; drawing and export read it.
// Element 0 of each array holds no region: region n spans cells
// startpunkte[n] .. endpunkte[n].

#include <cstdint>
#include <vector>

namespace km {

struct RegionList {
  std::vector<int64_t> startpunkte = std::vector<int64_t>(1, 0);
  std::vector<int64_t> endpunkte = std::vector<int64_t>(1, 0);

  // Number of regions (the arrays' last index).
  int64_t count() const { return static_cast<int64_t>(startpunkte.size()) - 1; }
  void reset() {
    startpunkte.assign(1, 0);
    endpunkte.assign(1, 0);
  }
};

}  // namespace km
