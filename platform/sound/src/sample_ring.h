// A ring of interleaved 16-bit samples between one writer thread (the decoder)
// and one reader thread (the output). Neither side waits or locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sound {

class SampleRing {
 public:
  explicit SampleRing(size_t nCapacity) : m_vData(nCapacity) {}

  size_t Capacity() const { return m_vData.size(); }

  // Writer side: room for this many samples.
  size_t Space() const {
    return m_vData.size() - (m_nWritten.load(std::memory_order_relaxed) - m_nRead.load(std::memory_order_acquire));
  }

  // Reader side: samples ready.
  size_t Available() const {
    return m_nWritten.load(std::memory_order_acquire) - m_nRead.load(std::memory_order_relaxed);
  }

  // Writes what fits of n samples; returns how many were written.
  size_t Write(const int16_t* pSamples, size_t n) {
    const size_t nWritten = m_nWritten.load(std::memory_order_relaxed);
    if (n > Space()) n = Space();
    const size_t nStart = nWritten % m_vData.size();
    const size_t nFirst = n < m_vData.size() - nStart ? n : m_vData.size() - nStart;
    std::memcpy(&m_vData[nStart], pSamples, nFirst * sizeof(int16_t));
    std::memcpy(&m_vData[0], pSamples + nFirst, (n - nFirst) * sizeof(int16_t));
    m_nWritten.store(nWritten + n, std::memory_order_release);
    return n;
  }

  // Reads up to n samples; returns how many were read.
  size_t Read(int16_t* pSamples, size_t n) {
    const size_t nRead = m_nRead.load(std::memory_order_relaxed);
    if (n > Available()) n = Available();
    const size_t nStart = nRead % m_vData.size();
    const size_t nFirst = n < m_vData.size() - nStart ? n : m_vData.size() - nStart;
    std::memcpy(pSamples, &m_vData[nStart], nFirst * sizeof(int16_t));
    std::memcpy(pSamples + nFirst, &m_vData[0], (n - nFirst) * sizeof(int16_t));
    m_nRead.store(nRead + n, std::memory_order_release);
    return n;
  }

  // Empties the ring; only while neither side runs.
  void Reset() {
    m_nWritten.store(0, std::memory_order_relaxed);
    m_nRead.store(0, std::memory_order_relaxed);
  }

 private:
  std::vector<int16_t> m_vData;
  std::atomic<size_t> m_nWritten{0};  // samples written since the last reset
  std::atomic<size_t> m_nRead{0};     // samples read since the last reset
};

}  // namespace sound
