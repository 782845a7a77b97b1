#pragma once
// The texts the preview shows for the selected region, and the region WAV
// image it plays.

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "export/RegionRange.h"
#include "platform/ByteBuffer.h"
#include "session/SessionModel.h"

namespace km {

// A byte count as the preview shows it: up to 2047 "N Bytes", up to 2097151
// "d.dd kBytes" (divided by 1024), above that "d.dd MBytes" (by 1048576).
QString sizeText(int64_t bytes);

// Three lines "Start: ", "End: " and "Length: " with the size texts of the
// range's start, end and end minus start.
QString positionText(const RegionByteRange& range);

// The position label while no region is selected: the three captions
// "Start:", "End:" and "Length:" without sizes, as the preview opens.
QString noPositionText();

// The caption of the region picture's group box: "Waveform (B Bit, C
// Channels)" with the session's bits per sample and channel count while a
// session is loaded; "Waveform" without one, so that nothing of a session
// closed or refused shows.
QString waveformCaption(const SessionModel& session);

// The region name the preview shows for region `n`: the session file name
// without its last four characters (whatever they are), "_", n with at least
// three digits, "_" and word n while names are in use, ".wav".
QString displayedRegionName(const std::string& shortfilename, int64_t n, bool namesInUse, const std::string& names);

// The region WAV image played for the bytes of `range`: the 44-byte PCM WAV
// header (RIFF size L + 36, no pad byte, bits per sample BitDepth, so 24 for
// a 20-bit source held in three bytes), then the L bytes unchanged. Stores the
// recomputed blockalign and bytespersecond in the session. Null when the
// range is empty or does not lie inside the session buffer.
std::unique_ptr<ByteBuffer> regionWavImage(SessionModel& session, const RegionByteRange& range);

}  // namespace km
