#pragma once
// Fading a PCM WAV file: the first frames of its sample data are scaled by a
// rising gain, the last by a falling one. The loop points of a sampler chunk
// limit both, so a finished loop sample keeps its loops untouched.

#include <cstdint>
#include <string>

#include "platform/FileRef.h"
#include "platform/FileStream.h"

namespace km {

enum class FadeResult {
  Rejected,  // not a PCM WAV file the fade can work on; nothing written
  Done,      // faded, or nothing had to change
  IoError,   // a read or write failed part way
};

// Where the sample data of a PCM WAV file lies, as the writer that has just
// written the file knows it.
struct PcmDataLayout {
  int64_t dataStart = 0;   // offset of the first sample byte
  int64_t dataLength = 0;  // bytes of sample data in the file
  int64_t channels = 0;
  int64_t bitsPerSample = 0;  // as the format chunk says (20 for 20 bits in 3 bytes)
};

// Fades the open file in place at the layout given, without reading its
// chunks: the region writer fades its own temporary file (no sampler chunk)
// before it is renamed into place. Lengths in frames; below 1 means no fade
// on that side. `squared` selects the squared curve. Keeps no state, so
// several files may be faded at once.
FadeResult fadeOpenFile(FileStream& file, const PcmDataLayout& layout, int64_t fadeIn, int64_t fadeOut, bool squared);

// Fades the WAV file at `path`, rewritten through a temporary file in its
// folder. True when the file was accepted (also when nothing had to change),
// false when it was refused or could not be rewritten; then it is unchanged.
// A path that leads to the session file `session` (see leadsTo) is refused.
bool FadeTool(const std::string& path, int64_t fadeIn, int64_t fadeOut, bool squared,
              const ProtectedFile& session = {});

}  // namespace km
