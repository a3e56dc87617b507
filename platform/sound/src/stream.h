// A sound opened as a stream: its decoder and a ring of decoded samples a
// fraction of a second deep. The decoding thread tops the ring up, the output
// thread takes from it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "mp3_decoder.h"
#include "sample_ring.h"
#include "sound_system.hpp"

namespace sound {

class Stream : public FMOD::Sound {
 public:
  // decodeMutex: the engine's decoding lock, held by whoever decodes.
  Stream(std::unique_ptr<Mp3Decoder> pDecoder, size_t nRingSamples, std::mutex& decodeMutex);
  ~Stream() = default;

  // Sound::setMode. Looping switched on after the decoder reached the end
  // goes on from the first sample.
  FMOD::FMOD_RESULT SetMode(FMOD::FMOD_MODE mode);
  bool Loops() const { return m_bLoop.load(std::memory_order_relaxed); }

  // Decoding side (under the decoding lock).
  // Decodes until the ring is full or the stream is over; at the end of the
  // file a looping stream goes on from its first sample.
  void Fill();
  // Back to the first sample with the ring filled; only while no output reads.
  void Restart();
  // True until the first sample has been taken from the ring.
  bool AtStart() const { return m_bAtStart.load(std::memory_order_relaxed); }

  // Output side. Takes up to n samples from the ring.
  size_t Pull(int16_t* pSamples, size_t n);
  // The decoder has nothing more to give: what is in the ring is the last.
  bool Finished() const { return m_bFinished.load(std::memory_order_acquire); }
  size_t Available() const { return m_ring.Available(); }

 private:
  std::mutex& m_decodeMutex;
  std::unique_ptr<Mp3Decoder> m_pDecoder;
  SampleRing m_ring;
  std::vector<int16_t> m_vChunk;
  size_t m_nSamplesThisPass = 0;  // decoded since the last start from the beginning
  std::atomic<bool> m_bLoop{false};
  std::atomic<bool> m_bFinished{false};
  std::atomic<bool> m_bAtStart{true};
};

}  // namespace sound
