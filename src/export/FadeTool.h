#pragma once
// Fading a PCM WAV file: the first frames of its sample data are scaled by a
// rising gain, the last by a falling one. The loop points of a sampler chunk
// limit both, so a finished loop sample keeps its loops untouched.

#include <cstdint>
#include <string>

#include "export/FileStream.h"

namespace km {

enum class FadeResult {
  Rejected,   // not a PCM WAV file the fade can work on; nothing written
  Done,       // faded, or nothing had to change
  IoError,    // a read or write failed part way
};

// Fades the open file in place (the caller owns it: the region writer fades
// its own temporary file before it is renamed into place). Lengths in frames;
// below 1 means no fade on that side. `squared` selects the squared curve.
FadeResult fadeOpenFile(FileStream& file, int64_t fadeIn, int64_t fadeOut, bool squared);

// Fades the WAV file at `path`, rewritten through a temporary file in its
// folder. True when the file was accepted (also when nothing had to change),
// false when it was refused or could not be rewritten; then it is unchanged.
// A path that leads to `sessionPath` is refused.
bool FadeTool(const std::string& path, int64_t fadeIn, int64_t fadeOut, bool squared,
              const std::string& sessionPath = {});

}  // namespace km
