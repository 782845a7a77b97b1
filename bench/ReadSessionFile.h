#pragma once
// A session file read the way the main window reads it (AIFF accepted, no
// conversion), for the benchmarks that start from a file.

#include <string>

#include "detection/OverviewBuffers.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace km::bench {

inline SessionReadResult readSessionFile(const std::string& path, SessionModel& session, OverviewBuffers& overview,
                                         Progress& progress) {
  SessionReadInputs inputs;
  inputs.pathField = path;
  inputs.handleAiff = true;
  SessionReaderHost host;
  host.resetOverview = [&overview] { overview.reset(); };
  return Einlesen_FuellePuffer(path, session, progress, inputs, host);
}

}  // namespace km::bench
