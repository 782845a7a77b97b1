// How many regions the detection finds on one session for each position of
// "Merge regions" and "Reduce noise", the other sliders at their defaults:
// the figures behind the advice on long sessions in the README.
//
//   bench_slider_sweep SESSION [--xxl]
//
// Prints the lengths that the default positions stand for, then one row per
// "Merge regions" position (0 .. 8, the default) and one column per
// "Reduce noise" position (0 .. 6, the default).

#include <cstdio>
#include <cstring>
#include <string>

#include "detection/Detection.h"
#include "detection/OverviewBuild.h"
#include "detection/ZoomGeometry.h"
#include "platform/Progress.h"
#include "ReadSessionFile.h"
#include "session/SessionReader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SESSION [--xxl]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const bool xxl = argc > 2 && std::strcmp(argv[2], "--xxl") == 0;

  km::NullProgress progress;
  km::SessionModel session;
  km::ZoomGeometry zoom;
  km::OverviewBuffers overview;
  km::RegionList regions;
  km::DetectionParameters params;
  int64_t selected = 0;
  const std::string names;

  if (!km::bench::readSessionFile(path, session, overview, progress).ok) {
    std::fprintf(stderr, "could not read %s\n", path.c_str());
    return 1;
  }
  km::ZoomEinstellungen(zoom, xxl);
  km::StandardEinstellungen(zoom, params, regions, overview, session, selected, xxl, false, names, 0);
  km::FuelleGrafikPuffer(zoom, session, overview, progress);
  const km::StandardSettings defaults =
      km::StandardEinstellungen(zoom, params, regions, overview, session, selected, xxl, false, names, 0);

  const double frames = static_cast<double>(session.bufferSize()) / session.blockalign;
  const double seconds = frames / session.xasamplingrate;
  const double secondsPerCell = seconds / static_cast<double>(overview.lastCell());
  std::printf("%s: %.0f s, %s geometry, %lld regions at the default sliders\n", path.c_str(), seconds,
              xxl ? "XXL" : "normal", static_cast<long long>(regions.count()));
  std::printf("default Merge regions %d: gaps under %.2f s merge; default Reduce noise %d: regions under %.2f s go\n",
              defaults.sliders.slider5Value, static_cast<double>(params.xgaplength) * secondsPerCell,
              defaults.sliders.slider3Value, static_cast<double>(params.minimallength) * secondsPerCell);

  std::printf("\nregions found; rows: Merge regions (gap in s), columns: Reduce noise (shortest kept, s)\n%14s", "");
  for (int noise = 0; noise <= defaults.sliders.slider3Value; ++noise) {
    km::aktualisiereminimallength(params, overview, zoom, noise);
    std::printf(" %3d (%4.2f)", noise, static_cast<double>(params.minimallength) * secondsPerCell);
  }
  std::printf("\n");
  for (int merge = 0; merge <= defaults.sliders.slider5Value; ++merge) {
    km::aktualisieregaplength(params, overview, zoom, merge);
    std::printf("%3d (%5.2f s) ", merge, static_cast<double>(params.xgaplength) * secondsPerCell);
    for (int noise = 0; noise <= defaults.sliders.slider3Value; ++noise) {
      km::aktualisiereminimallength(params, overview, zoom, noise);
      km::berechneschnittpunkte(regions, overview, zoom, params, session, names, 0);
      std::printf(" %10lld", static_cast<long long>(regions.count()));
    }
    std::printf("\n");
  }
  return 0;
}
