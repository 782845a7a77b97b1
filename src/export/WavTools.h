#pragma once
// Tools for finished WAV files: keep only the chunks that samplers read, cut
// the sample data at the last loop end, and normalise a file from the session
// buffer. Each refuses a file it cannot handle safely and leaves it unchanged;
// each rewrites its file through a temporary copy, so a failure part way
// leaves the old file in place. The chunk filter and the truncate tool refuse
// a path that leads to the session file `session` (see leadsTo), and the
// normaliser the model's session file once the session was converted.

#include <string>

#include "platform/FileRef.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

// Keeps only the "fmt", "data", "smpl", "inst" and "acid" chunks, byte for
// byte (a zero pad byte after an odd size). `samplerFirst` puts "smpl" and
// "inst" before "data": fmt, smpl, inst, data, acid; otherwise fmt, data,
// smpl, inst, acid. True when the file was rewritten.
bool HeaderReduce(const std::string& path, bool samplerFirst, const ProtectedFile& session = {});

// Cuts the sample data after frame E - 1, where E is the largest loop end of
// all sampler loop records; every other chunk is kept byte for byte. True when
// the file was rewritten.
bool TruncateTool(const std::string& path, const ProtectedFile& session = {});

// Writes the session buffer's samples, scaled so that the session's peak
// level reaches 127 (8 bit), 32640 (16 bit) or 8355840 (24 bit), over the
// sample data of the file at `path`. The file's format and data length must
// be the session buffer's. Meant for the session's own file, which it
// refuses once the session has been converted in memory. True when the pass
// ran to the end of the data (also when there was nothing to do).
bool NewNormalizeTool(const std::string& path, const SessionModel& model, Progress& progress);

}  // namespace km
