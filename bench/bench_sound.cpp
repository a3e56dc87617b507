// What streaming the music costs: the CPU time of the sound system's threads
// (decoding and output) as a share of one core, and the output's underruns,
// over a minute of the demo's track, while the caller runs frames of 16 ms
// and of 200 ms (busy frames: the caller's thread spins for the frame's
// length, then updates the sound system).
//
// Plays through SDL's disk driver into /dev/null, which takes the samples at
// the device's pace, unless SDL_AUDIODRIVER names another driver.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine.h"
#include "sound_system.hpp"

namespace {

constexpr double SECONDS = 60.0;

double ProcessCpu() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double)usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec * 1e-6;
}

double ThreadCpu() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

void BM_StreamTheTrack(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  const auto frame = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    FMOD::System* pSystem = nullptr;
    FMOD::Sound* pMusic = nullptr;
    FMOD::Channel* pChannel = nullptr;
    FMOD::FMOD_SPEAKERMODE speakermode;
    FMOD::System_Create(&pSystem);
    pSystem->getDriverCaps(0, nullptr, nullptr, nullptr, &speakermode);
    pSystem->setSpeakerMode(speakermode);
    pSystem->init(100, FMOD::FMOD_INIT_NORMAL, nullptr);
    if (pSystem->createStream("./data/music/Orvanthe.mp3", FMOD::FMOD_DEFAULT, nullptr, &pMusic) != FMOD::FMOD_OK) {
      state.SkipWithError("run from the repository root: the track is not there");
      delete pSystem;
      return;
    }
    pMusic->setMode(FMOD::FMOD_LOOP_NORMAL);
    const sound::Engine* pEngine = sound::EngineOf(pSystem);

    const double fProcessStart = ProcessCpu(), fCallerStart = ThreadCpu();
    const long long nFramesStart = pEngine->FramesMixed();
    const auto start = std::chrono::steady_clock::now();
    pSystem->playSound(FMOD::FMOD_CHANNEL_FREE, pMusic, false, &pChannel);
    long long nUpdates = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(SECONDS)) {
      const auto frameEnd = std::chrono::steady_clock::now() + frame;
      while (std::chrono::steady_clock::now() < frameEnd) {
      }
      pSystem->update();
      ++nUpdates;
    }
    const double fWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fStreaming = (ProcessCpu() - fProcessStart) - (ThreadCpu() - fCallerStart);
    state.counters["cpu_share_%"] = 100.0 * fStreaming / fWall;
    state.counters["underruns"] = (double)pEngine->Underruns();
    state.counters["played_s"] = (double)(pEngine->FramesMixed() - nFramesStart) / sound::Engine::RATE;
    state.counters["frames"] = (double)nUpdates;
    delete pSystem;
  }
}
BENCHMARK(BM_StreamTheTrack)->Arg(16)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
