#pragma once
// Normalising the session buffer in memory, and the headroom caption of the
// "Normalize" check box.

#include <optional>
#include <string>

#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

// Scales every whole sample of the session buffer in place by
// (full scale - 2) / LautestesSampleInSession, truncating toward zero and
// clipping to +-(full scale - 1). Shows "Normalizing...", reports progress every
// 700001 samples, sets convertiondone, then clears the status line and hides
// the bar. Leaves the peak level as it is: the caller measures the buffer again.
// The caller runs it only after a complete, uncancelled peak measurement.
// Returns false, having changed and shown nothing, without a buffer, for a
// BitDepth other than 8, 16 and 24, or when the peak level is not above 0.
bool NormalizeInMemory(SessionModel& model, Progress& progress);

// What the "Normalize" check box (PushButton4) shows after a load.
struct NormalizeCaption {
  std::string caption;  // "Normalized." or "+" headroom "#.00" " dB", e.g. "+6.02 dB", "+.07 dB"
  bool enabled = false;
};

// The caption and enabled state from the headroom 20 * log10(full scale / peak
// level): below 0.07 dB "Normalized." (enabled exactly when convertiondone),
// else the headroom with its plus sign (enabled). Empty while the peak level
// is not above 0: the box then keeps its caption and enabled state. The
// decimal mark is always ".", whatever the locale.
std::optional<NormalizeCaption> beschriftenormalizeknopf(const SessionModel& model);

// The headroom text for a headroom in dB: "+", the number with the pattern
// "#.00" (no leading zero, two decimals), " dB".
std::string headroomCaption(double headroomDb);

}  // namespace km
