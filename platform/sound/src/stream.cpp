#include "stream.h"

namespace sound {

namespace {
// What one decoder call may give at most: a few MP3 frames.
constexpr size_t CHUNK_SAMPLES = 4 * 1152 * 2;
}  // namespace

Stream::Stream(std::unique_ptr<Mp3Decoder> pDecoder, size_t nRingSamples, std::mutex& decodeMutex)
    : m_decodeMutex(decodeMutex), m_pDecoder(std::move(pDecoder)), m_ring(nRingSamples), m_vChunk(CHUNK_SAMPLES) {}

FMOD::FMOD_RESULT Stream::SetMode(FMOD::FMOD_MODE mode) {
  if ((mode & ~FMOD::FMOD_LOOP_NORMAL) != 0) return FMOD::FMOD_ERR_INVALID_PARAM;
  const bool bLoop = (mode & FMOD::FMOD_LOOP_NORMAL) != 0;
  std::lock_guard<std::mutex> lock(m_decodeMutex);
  m_bLoop.store(bLoop, std::memory_order_relaxed);
  // A short file may have been decoded to its end already.
  if (bLoop && m_bFinished.load(std::memory_order_relaxed) && m_nSamplesThisPass > 0 && m_pDecoder->Rewind()) {
    m_nSamplesThisPass = 0;
    m_bFinished.store(false, std::memory_order_relaxed);
    Fill();
  }
  return FMOD::FMOD_OK;
}

void Stream::Fill() {
  const size_t nFrame = (size_t)m_pDecoder->Channels();
  while (!m_bFinished.load(std::memory_order_relaxed)) {
    // Whole sample frames only, and no more than the ring takes now.
    size_t nWant = m_ring.Space();
    if (nWant > m_vChunk.size()) nWant = m_vChunk.size();
    nWant -= nWant % nFrame;
    if (nWant == 0) return;
    size_t nGot = 0;
    const Mp3Decoder::Status status = m_pDecoder->Read(m_vChunk.data(), nWant, nGot);
    m_ring.Write(m_vChunk.data(), nGot);
    m_nSamplesThisPass += nGot;
    if (status == Mp3Decoder::Status::END) {
      // A pass that gave nothing would loop on the spot: the stream is over.
      if (Loops() && m_nSamplesThisPass > 0 && m_pDecoder->Rewind()) {
        m_nSamplesThisPass = 0;
      } else {
        m_bFinished.store(true, std::memory_order_release);
      }
    }
  }
}

void Stream::Restart() {
  if (!AtStart()) {
    m_pDecoder->Rewind();
    m_ring.Reset();
    m_nSamplesThisPass = 0;
    m_bFinished.store(false, std::memory_order_relaxed);
    m_bAtStart.store(true, std::memory_order_relaxed);
  }
  Fill();
}

size_t Stream::Pull(int16_t* pSamples, size_t n) {
  const size_t nGot = m_ring.Read(pSamples, n);
  if (nGot > 0) m_bAtStart.store(false, std::memory_order_relaxed);
  return nGot;
}

}  // namespace sound
