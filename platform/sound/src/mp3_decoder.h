// An MP3 file decoded frame by frame with libmpg123, always into one output
// format: 16-bit samples at a fixed rate and channel count (libmpg123
// resamples and mixes down or up where the file differs). Encoder delay and
// padding are dropped, so the samples are exactly those that were encoded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound_system.hpp"

struct mpg123_handle_struct;

namespace sound {

class Mp3Decoder {
 public:
  Mp3Decoder(long nRate, int nChannels) : m_nRate(nRate), m_nChannels(nChannels) {}
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Opens the file and reads up to its first frame: FMOD_ERR_FILE_NOTFOUND,
  // FMOD_ERR_FILE_BAD (not readable, a directory) or FMOD_ERR_FORMAT (no MP3
  // stream in it).
  FMOD::FMOD_RESULT Open(const char* szPath);

  enum class Status { MORE, END };
  // Decodes up to nMax samples (a multiple of the channel count) into
  // pSamples and sets nGot. END: the stream is over (its end, or a fault
  // that the decoder cannot get past); nGot may still be above zero.
  Status Read(int16_t* pSamples, size_t nMax, size_t& nGot);

  // Back to the first sample, with the decoder as fresh as after Open.
  bool Rewind();

  long Rate() const { return m_nRate; }
  int Channels() const { return m_nChannels; }

 private:
  bool Start();
  void Close();

  long m_nRate;
  int m_nChannels;
  int m_fd = -1;
  mpg123_handle_struct* m_pHandle = nullptr;
};

}  // namespace sound
