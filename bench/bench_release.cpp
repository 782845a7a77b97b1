// Giving a recording's memory back to the system: a 2 GiB session buffer
// with every page present, as after a read, freed on one thread (what the
// buffer does by itself, on a close) and with a pool's workers first
// (ByteBuffer::release, what a read does with the previous recording).
// Run: build-*/bench/bench_release

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/ByteBuffer.h"
#include "platform/WorkerPool.h"

namespace {

constexpr int64_t kBytes = int64_t(2) << 30;

void Release(benchmark::State& state) {
  km::WorkerPool pool(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto buffer = std::make_unique<km::ByteBuffer>(kBytes);
    std::memset(buffer->data(), 1, static_cast<size_t>(kBytes));
    state.ResumeTiming();
    buffer->release(pool);
    buffer.reset();
  }
}
BENCHMARK(Release)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
