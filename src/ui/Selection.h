#pragma once
// The region selection that the main window and the preview share: which
// region is selected, which one the preview drew last, whether the preview is
// open and whether the selection was made in the preview's list.

#include <cstdint>

namespace km {

struct Selection {
  int64_t selecteditemnumber = 0;   // selected region, 0 = none
  int64_t zuletztgezeichnet = 0;    // region the preview drew last, 0 = none
  bool dlgTestistan = false;        // the preview window is open
  bool ClickedFromListbox = false;  // the selection came from the preview's list
};

}  // namespace km
