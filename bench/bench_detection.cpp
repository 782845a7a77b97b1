// Benchmarks of the detection library: the overview build of a 1 GiB session
// against one plain pass over the same bytes, a detection rerun and a redraw
// in both geometries. Run: build-*/bench/bench_detection
//
// The ratio that matters is Overview/<depth> over PlainPass/<depth> (every
// byte read and summed one at a time) and over PlainPassWords/<depth> (the
// same bytes eight at a time, bound by memory); all run over the same buffer
// in the same process.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "detection/Detection.h"
#include "detection/OverviewBuild.h"
#include "detection/WaveformDrawing.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// A session shaped like a recorded instrument: notes of a few seconds with
// decaying tones over a little noise, and quiet gaps between them.
std::unique_ptr<km::SessionModel> makeSession(int64_t bitDepth, int64_t channels, int64_t bytes) {
  auto s = std::make_unique<km::SessionModel>();
  const int64_t fb = bitDepth / 8 * channels;
  bytes -= bytes % fb;
  s->setBuffer(std::make_unique<km::ByteBuffer>(bytes));
  s->BitDepth = bitDepth;
  s->Channels = channels;
  s->xasamplingrate = 48000;
  s->blockalign = fb;
  s->bytespersecond = fb * 48000;
  s->longfilename = "/tmp/bench.wav";
  uint8_t* p = s->dataalsmemoryblock->data();
  const int64_t frames = bytes / fb;
  const double full = bitDepth == 16 ? 32767.0 : 8388607.0;
  uint64_t noise = 88172645463325252ull;
  const int64_t note = 48000 * 4, gap = 48000 * 2;
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t t = f % (note + gap);
    noise ^= noise << 13;
    noise ^= noise >> 7;
    noise ^= noise << 17;
    double v = static_cast<double>(static_cast<int64_t>(noise % 5) - 2) * (full / 32768.0);
    if (t < note)
      v += full * 0.7 * std::exp(-static_cast<double>(t) / 48000.0) * std::sin(static_cast<double>(t) * 0.05);
    const int32_t sample = static_cast<int32_t>(v);
    for (int64_t c = 0; c < channels; ++c) {
      uint8_t* at = p + f * fb + c * (bitDepth / 8);
      at[0] = static_cast<uint8_t>(sample);
      at[1] = static_cast<uint8_t>(sample >> 8);
      if (bitDepth == 24) at[2] = static_cast<uint8_t>(sample >> 16);
    }
  }
  return s;
}

km::SessionModel& session(int64_t bitDepth) {
  static std::unique_ptr<km::SessionModel> s24, s16;
  auto& s = bitDepth == 24 ? s24 : s16;
  if (!s) {
    s24.reset();
    s16.reset();  // one 1 GiB session at a time
    s = makeSession(bitDepth, 2, kGiB);
  }
  return *s;
}

void PlainPass(benchmark::State& state) {
  km::SessionModel& s = session(state.range(0));
  const uint8_t* p = s.dataalsmemoryblock->data();
  const int64_t n = s.dataalsmemoryblock->size();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int64_t i = 0; i < n; ++i) sum += p[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * n);
}

// The same bytes read eight at a time: as fast as memory delivers them.
void PlainPassWords(benchmark::State& state) {
  km::SessionModel& s = session(state.range(0));
  const uint8_t* p = s.dataalsmemoryblock->data();
  const int64_t n = s.dataalsmemoryblock->size();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (int64_t i = 0; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      sum += w;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * n);
}

void Overview(benchmark::State& state) {
  km::SessionModel& s = session(state.range(0));
  km::ZoomGeometry g;
  km::ZoomEinstellungen(g, state.range(1) != 0);
  km::OverviewBuffers b;
  km::NullProgress progress;
  for (auto _ : state) {
    km::FuelleGrafikPuffer(g, s, b, progress);
    benchmark::DoNotOptimize(b.GrafikPufferMax.data());
  }
  state.SetBytesProcessed(state.iterations() * s.dataalsmemoryblock->size());
}

// Overview, regions and parameters of a built 24-bit session in one geometry.
struct Scene {
  km::ZoomGeometry geometry;
  km::OverviewBuffers buffers;
  km::RegionList regions;
  km::DetectionParameters params;
  std::unique_ptr<km::SessionModel> session;
};

Scene& scene(bool xxl) {
  static std::unique_ptr<Scene> scenes[2];
  auto& sc = scenes[xxl ? 1 : 0];
  if (!sc) {
    sc = std::make_unique<Scene>();
    sc->session = makeSession(24, 2, int64_t{300} << 20);  // about 18 minutes at 48 kHz stereo
    km::ZoomEinstellungen(sc->geometry, xxl);
    km::NullProgress progress;
    km::FuelleGrafikPuffer(sc->geometry, *sc->session, sc->buffers, progress);
    int64_t selected = 0;
    km::StandardEinstellungen(sc->geometry, sc->params, sc->regions, sc->buffers, *sc->session, selected, xxl, false,
                              "", 0);
  }
  return *sc;
}

void DetectionRerun(benchmark::State& state) {
  Scene& sc = scene(state.range(0) != 0);
  for (auto _ : state) {
    km::berechneschnittpunkte(sc.regions, sc.buffers, sc.geometry, sc.params, *sc.session, "", 0);
    benchmark::DoNotOptimize(sc.regions.startpunkte.data());
  }
  state.counters["cells"] = static_cast<double>(sc.buffers.lastCell() + 1);
  state.counters["regions"] = static_cast<double>(sc.regions.count());
}

void Redraw(benchmark::State& state) {
  Scene& sc = scene(state.range(0) != 0);
  const bool fullView = state.range(1) != 0;
  km::RegionMarks marks;
  marks.selecteditemnumber = 2;
  for (auto _ : state) {
    km::ZeichneGrafik(sc.geometry, sc.buffers, sc.regions, *sc.session, fullView, marks);
    benchmark::DoNotOptimize(sc.geometry.drawingpicture.constBits());
  }
  state.counters["regions"] = static_cast<double>(sc.regions.count());
}

}  // namespace

// Arguments: bit depth; for the overview also 0 = normal, 1 = "XXL Zoom".
BENCHMARK(PlainPass)->Arg(24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainPassWords)->Arg(24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Overview)->Args({24, 0})->Args({24, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(PlainPass)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainPassWords)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Overview)->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// Argument: 0 = normal, 1 = "XXL Zoom"; for the redraw also 1 = "Full view".
BENCHMARK(DetectionRerun)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Redraw)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // text measuring in the region labels needs it
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
