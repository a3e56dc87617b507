// Cost of the choreography's per-frame work: three tracks evaluated by time.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "sylvar_main.h"

namespace {

// Points stdout at /dev/null while InitTracks runs, so that nothing it prints lands in the
// benchmark's report. The flag makes later calls return at once.
void BuildTracksOnce() {
  static bool bBuilt = false;
  if (bBuilt) return;
  std::FILE* saved = stdout;
  stdout = std::fopen("/dev/null", "w");
  InitTracks();
  std::fclose(stdout);
  stdout = saved;
  bBuilt = true;
}

void BM_EvaluateAtTime(benchmark::State& state) {
  BuildTracksOnce();
  float t = 1.0f;
  for (auto _ : state) {
    // The time sweeps from 1 to 121 in steps of 0.013, about 9,200 evaluations, then starts over.
    benchmark::DoNotOptimize(modelTrack.EvaluateAtTime(t));
    t += 0.013f;
    if (t > 121.0f) t = 1.0f;
  }
}
BENCHMARK(BM_EvaluateAtTime);

void BM_ThreeTracksPerFrame(benchmark::State& state) {
  BuildTracksOnce();
  float t = 1.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doorTrack.EvaluateAtTime(t));
    benchmark::DoNotOptimize(modelTrack.EvaluateAtTime(t));
    benchmark::DoNotOptimize(cameraTrack.EvaluateAtTime(t));
    t += 0.013f;
    if (t > 121.0f) t = 1.0f;
  }
}
BENCHMARK(BM_ThreeTracksPerFrame);

}  // namespace

BENCHMARK_MAIN();
