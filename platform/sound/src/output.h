// Where the mix goes: an SDL audio device, or, when there is none, a silent
// output that takes the mix at the same real-time pace and drops it. Either
// way a thread of the output calls the mix function; Lock keeps it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sound {

// Fills nFrames frames of interleaved 16-bit samples.
using MixFunction = void (*)(void* pUser, int16_t* pSamples, size_t nFrames);

class Output {
 public:
  virtual ~Output() = default;
  // Calls of the mix function begin.
  virtual bool Start() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // The SDL driver's name, or "silent".
  virtual std::string Name() const = 0;

  int Rate() const { return m_nRate; }
  int Channels() const { return m_nChannels; }

 protected:
  Output(int nRate, int nChannels) : m_nRate(nRate), m_nChannels(nChannels) {}

  int m_nRate;
  int m_nChannels;
};

// SDL's audio subsystem, for as long as the object lives.
class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool Ready() const { return m_bReady; }
  // The default device's channel count, 0 when it does not tell.
  int DefaultChannels() const;

 private:
  bool m_bReady = false;
};

// The device SDL picks, or the silent output when SDL has none (audio == null
// or not ready, or the device does not open).
std::unique_ptr<Output> OpenOutput(const SdlAudio* pAudio, int nRate, int nChannels, MixFunction mix, void* pUser);

}  // namespace sound
