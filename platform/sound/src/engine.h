// The inside of a sound system: the output, the channels it mixes, the
// streams and the thread that decodes them ahead of the output.
//
// Threads: the caller's (every FMOD call), the decoding thread (tops up the
// streams' rings every few milliseconds, under the decoding lock) and the
// output's (mixes the playing channels, under the output's lock). The output
// never waits for the decoder: a ring that runs dry counts an underrun and
// plays silence for the missing part.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output.h"
#include "sound_system.hpp"
#include "stream.h"

namespace sound {

class Voice : public FMOD::Channel {
 public:
  Stream* m_pStream = nullptr;
  bool m_bPaused = false;
  bool m_bPlaying = false;  // under the output's lock
};

class Engine {
 public:
  // The output's rate; every stream is decoded to it.
  static constexpr int RATE = 44100;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  FMOD::FMOD_RESULT GetDriverCaps(int id, FMOD::FMOD_CAPS* caps, int* minfrequency, int* maxfrequency,
                                  FMOD::FMOD_SPEAKERMODE* speakermode);
  FMOD::FMOD_RESULT SetSpeakerMode(FMOD::FMOD_SPEAKERMODE speakermode);
  FMOD::FMOD_RESULT Init(int maxchannels, FMOD::FMOD_INITFLAGS flags);
  FMOD::FMOD_RESULT CreateStream(const char* szPath, FMOD::FMOD_MODE mode, FMOD::FMOD_CREATESOUNDEXINFO* exinfo,
                                 FMOD::Sound** sound);
  FMOD::FMOD_RESULT PlaySound(FMOD::FMOD_CHANNELINDEX channelid, FMOD::Sound* sound, bool paused,
                              FMOD::Channel** channel);
  FMOD::FMOD_RESULT Update();

  // Diagnostics. The output's name ("silent" without a device, empty before
  // init), rate and channel count; frames mixed since init; underruns: mixes
  // that found a playing stream's ring short of samples.
  std::string OutputName() const;
  int OutputChannels() const;
  long long FramesMixed() const { return m_nFramesMixed.load(std::memory_order_relaxed); }
  long long Underruns() const { return m_nUnderruns.load(std::memory_order_relaxed); }

 private:
  static void MixInto(void* pEngine, int16_t* pSamples, size_t nFrames);
  void Mix(int16_t* pSamples, size_t nFrames);
  void RunDecoder();
  void StopDecoder();
  const SdlAudio& Audio();

  std::unique_ptr<SdlAudio> m_pAudio;
  bool m_bInitialised = false;
  FMOD::FMOD_SPEAKERMODE m_eSpeakerMode = FMOD::FMOD_SPEAKERMODE_STEREO;
  int m_nChannels = 2;

  std::vector<std::unique_ptr<Stream>> m_vStreams;  // every stream opened
  std::vector<std::unique_ptr<Voice>> m_vVoices;    // every channel handed out

  // Decoding thread.
  std::mutex m_decodeMutex;
  std::condition_variable m_decodeWake;
  bool m_bStopDecoder = false;
  std::vector<Stream*> m_vDecoding;  // streams that have been played
  std::thread m_decoder;

  // Output thread, under the output's lock.
  std::vector<Voice*> m_vSlots;  // one per channel, null when free
  std::vector<int32_t> m_vMix;
  std::vector<int16_t> m_vPull;
  std::atomic<long long> m_nFramesMixed{0};
  std::atomic<long long> m_nUnderruns{0};

  std::unique_ptr<Output> m_pOutput;
};

}  // namespace sound
