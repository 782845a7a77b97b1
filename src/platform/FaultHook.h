#pragma once
// A hook for tests of the failure paths of the long operations and of the
// moments between two steps of a write: a test installs a function that
// throws (std::bad_alloc, say) at a point of its choice, to see that the
// operation leaves nothing of itself behind, or that does what another
// program could do at that moment (rename a file, sweep a folder). The
// program installs none, and a fault point without a hook does nothing.

namespace km {

enum class FaultPoint {
  LoadPiece,      // before a piece of the session file is read into the buffer
  OverviewShare,  // before a run of frames of the overview build
  ExportRegion,   // before a region file of "Write regions" is written
  TempFileMade,   // a writer's temporary file has just got its name and its lock
  BeforeRename,   // a writer's temporary file is complete and closed, before
                  // its target is checked for the last time and it is renamed
  TargetChecked,  // the commit found that the target does not lead to the file
                  // kept off, right before the rename that follows that check
  TargetMet,      // the commit's rename that never replaces met a file at the
                  // target, before that file is checked
};

// Called on the thread that does the work, a worker's included.
using FaultHook = void (*)(FaultPoint at);

// Installs `hook` (nullptr removes it) and returns the previous one.
FaultHook setFaultHook(FaultHook hook);
// Calls the installed hook, if any.
void faultPoint(FaultPoint at);

}  // namespace km
