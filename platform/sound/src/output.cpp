/*
 * Delivers mixed audio by calling the given mix function from a thread of its own, through SDL or
 * at a timed pace with the result thrown away. OpenOutput tries an SDL device first and falls back
 * to SilentOutput when SDL is not ready or the open fails. Neither output calls the mix function
 * until Start, and destroying the output ends the calls. Lock and Unlock keep the mix function out
 * while the caller changes data that it reads.
 */
#include "output.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "quiet_alsa.h"

namespace sound {

namespace {

// Frames per device buffer: about 23 ms at 44.1 kHz.
constexpr int DEVICE_FRAMES = 1024;

// The sound system writes nothing on the console.
void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

struct Callback {
  MixFunction mix;
  void* pUser;
  int nChannels;
};

// SDL counts in bytes, the mix function in frames: 4096 bytes of 16-bit stereo are 4096 / (2 * 2)
// = 1024 frames.
void SdlCallback(void* pUserdata, Uint8* pStream, int nBytes) {
  const Callback* pCallback = static_cast<const Callback*>(pUserdata);
  pCallback->mix(pCallback->pUser, reinterpret_cast<int16_t*>(pStream),
                 (size_t)nBytes / (sizeof(int16_t) * (size_t)pCallback->nChannels));
}

class SdlOutput : public Output {
 public:
  // SDL keeps the callback's data by pointer for the device's life.
  SdlOutput(SDL_AudioDeviceID nDevice, int nRate, int nChannels, std::unique_ptr<Callback> pCallback)
      : Output(nRate, nChannels), m_nDevice(nDevice), m_pCallback(std::move(pCallback)) {}
  // Closing the device ends the callbacks before the members are destroyed, so m_pCallback
  // outlives its last use.
  ~SdlOutput() override { SDL_CloseAudioDevice(m_nDevice); }

  bool Start() override {
    // SDL opens a device paused; 0 lifts the pause and the callbacks begin.
    SDL_PauseAudioDevice(m_nDevice, 0);
    return true;
  }
  void Lock() override { SDL_LockAudioDevice(m_nDevice); }
  void Unlock() override { SDL_UnlockAudioDevice(m_nDevice); }
  std::string Name() const override {
    const char* szDriver = SDL_GetCurrentAudioDriver();
    return szDriver != nullptr ? szDriver : "sdl";
  }

 private:
  SDL_AudioDeviceID m_nDevice;
  std::unique_ptr<Callback> m_pCallback;
};

// Consumes the mix in real time and drops it.
class SilentOutput : public Output {
 public:
  SilentOutput(int nRate, int nChannels, MixFunction mix, void* pUser)
      : Output(nRate, nChannels), m_mix(mix), m_pUser(pUser), m_vBuffer((size_t)(DEVICE_FRAMES * nChannels)) {}

  // The flag is set under m_stopMutex so that Run cannot miss it between its test and its wait.
  // The join must finish before the members that the thread uses go away; without a successful
  // Start there is nothing to join.
  ~SilentOutput() override {
    {
      std::lock_guard<std::mutex> lock(m_stopMutex);
      m_bStop = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  bool Start() override {
    try {
      m_thread = std::thread(&SilentOutput::Run, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }
  // Unlike SDL's device lock, this mutex is not recursive: a thread must not lock twice, nor may
  // the mix function call Lock.
  void Lock() override { m_mixMutex.lock(); }
  void Unlock() override { m_mixMutex.unlock(); }
  std::string Name() const override { return "silent"; }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    long long nDone = 0;
    std::unique_lock<std::mutex> stopLock(m_stopMutex);
    while (!m_stopped.wait_for(stopLock, std::chrono::milliseconds(10), [this] { return m_bStop; })) {
      const double fElapsed = std::chrono::duration<double>(Clock::now() - start).count();
      // Counting from the start time keeps late wake-ups from adding up to drift. At 44100 Hz, 50
      // ms make 2205 frames due, mixed as 1024, 1024 and 157.
      const long long nDue = (long long)(fElapsed * m_nRate);
      while (nDone < nDue) {
        const long long nFrames = nDue - nDone < DEVICE_FRAMES ? nDue - nDone : DEVICE_FRAMES;
        {
          // Taken anew for each block, so Lock waits for one block at most, not for the whole
          // backlog.
          std::lock_guard<std::mutex> mixLock(m_mixMutex);
          m_mix(m_pUser, m_vBuffer.data(), (size_t)nFrames);
        }
        nDone += nFrames;
      }
    }
  }

  MixFunction m_mix;
  void* m_pUser;
  std::vector<int16_t> m_vBuffer;
  std::mutex m_mixMutex;
  std::mutex m_stopMutex;
  std::condition_variable m_stopped;
  bool m_bStop = false;
  std::thread m_thread;
};

}  // namespace

SdlAudio::SdlAudio() {
  // Comes before the subsystem starts, because the search for devices is what makes ALSA complain.
  QuietAlsa();
  SDL_LogSetOutputFunction(DropSdlLog, nullptr);
  // SDL's events would otherwise take over SIGINT and SIGTERM, which must
  // still end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  m_bReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlAudio::~SdlAudio() {
  if (m_bReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::DefaultChannels() const {
  if (!m_bReady) return 0;
  SDL_AudioSpec spec;
  char* szName = nullptr;
  if (SDL_GetDefaultAudioInfo(&szName, &spec, 0) == 0) {
    SDL_free(szName);
    return spec.channels;
  }
  // Without default device information, the first listed playback device stands in.
  if (SDL_GetNumAudioDevices(0) > 0 && SDL_GetAudioDeviceSpec(0, 0, &spec) == 0) return spec.channels;
  return 0;
}

std::unique_ptr<Output> OpenOutput(const SdlAudio* pAudio, int nRate, int nChannels, MixFunction mix, void* pUser) {
  if (pAudio != nullptr && pAudio->Ready()) {
    auto pCallback = std::make_unique<Callback>(Callback{mix, pUser, nChannels});
    SDL_AudioSpec want{};
    want.freq = nRate;
    want.format = AUDIO_S16SYS;
    want.channels = (Uint8)nChannels;
    want.samples = DEVICE_FRAMES;
    want.callback = SdlCallback;
    // The address stays valid when the unique_ptr moves into SdlOutput, since only ownership
    // changes hands.
    want.userdata = pCallback.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID nDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (nDevice != 0) return std::make_unique<SdlOutput>(nDevice, nRate, nChannels, std::move(pCallback));
  }
  return std::make_unique<SilentOutput>(nRate, nChannels, mix, pUser);
}

}  // namespace sound
