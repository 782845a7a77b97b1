// The whole cut of one session, as the main window does it when a session is
// opened and "Write regions" is pressed: read, detection defaults, overview,
// defaults and detection again, the overview picture, then every region
// written next to the session file. Prints the time of each phase.
//
//   bench_cut SESSION [--xxl]

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "detection/Detection.h"
#include "detection/OverviewBuild.h"
#include "detection/WaveformDrawing.h"
#include "detection/ZoomGeometry.h"
#include "export/ExportLoop.h"
#include "platform/Progress.h"
#include "session/Normalize.h"
#include "ReadSessionFile.h"
#include "session/SessionReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SESSION [--xxl]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const bool xxl = argc > 2 && std::strcmp(argv[2], "--xxl") == 0;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);  // fonts for the region labels

  km::NullProgress progress;
  km::SessionModel session;
  km::ZoomGeometry zoom;
  km::OverviewBuffers overview;
  km::RegionList regions;
  km::DetectionParameters params;
  km::RegionByteRange range;
  int64_t selected = 0;
  const std::string names;

  const auto start = Clock::now();
  const km::SessionReadResult read = km::bench::readSessionFile(path, session, overview, progress);
  if (!read.ok) {
    std::fprintf(stderr, "could not read %s: %s\n", path.c_str(), read.message.c_str());
    return 1;
  }
  const double tRead = seconds(start);

  auto t = Clock::now();
  km::ZoomEinstellungen(zoom, xxl);
  km::StandardEinstellungen(zoom, params, regions, overview, session, selected, xxl, false, names, 0);
  km::FuelleGrafikPuffer(zoom, session, overview, progress);
  km::StandardEinstellungen(zoom, params, regions, overview, session, selected, xxl, false, names, 0);
  const double tDetect = seconds(t);

  t = Clock::now();
  km::ZeichneGrafik(zoom, overview, regions, session, true, km::RegionMarks{selected, false, names});
  km::beschriftenormalizeknopf(session);
  const double tDraw = seconds(t);

  t = Clock::now();
  km::ExportInputs exportInputs;
  exportInputs.lastCell = overview.lastCell();
  exportInputs.xTreshold = params.xTreshold;
  const km::ExportOutcome out = km::ExportCodeAllRegions(session, regions, exportInputs, range, progress);
  const double tWrite = seconds(t);
  const double total = seconds(start);
  // The session buffer's pages go back to the system, as when the window
  // loads the next session or closes.
  const int64_t bytes = session.bufferSize();
  t = Clock::now();
  session.closeSession();
  const double tRelease = seconds(t);

  std::printf("bytes %lld regions %lld written %lld message \"%s\"\n", static_cast<long long>(bytes),
              static_cast<long long>(regions.count()), static_cast<long long>(out.written), out.message.c_str());
  std::printf("read %.3f s, overview+detection %.3f s, drawing %.3f s, writing %.3f s, total %.3f s; release %.3f s\n",
              tRead, tDetect, tDraw, tWrite, total, tRelease);
  return out.message == "OK!" ? 0 : 1;
}
