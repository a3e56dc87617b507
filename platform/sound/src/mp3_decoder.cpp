#include "mp3_decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sound {

Mp3Decoder::~Mp3Decoder() {
  Close();
  if (m_fd >= 0) close(m_fd);
}

FMOD::FMOD_RESULT Mp3Decoder::Open(const char* szPath) {
  const int fd = open(szPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FMOD::FMOD_ERR_FILE_NOTFOUND : FMOD::FMOD_ERR_FILE_BAD;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FMOD::FMOD_ERR_FILE_BAD;
  }
  m_fd = fd;
  return Start() ? FMOD::FMOD_OK : FMOD::FMOD_ERR_FORMAT;
}

bool Mp3Decoder::Start() {
  int nError = MPG123_OK;
  m_pHandle = mpg123_new(nullptr, &nError);
  if (m_pHandle == nullptr) return false;
  long nFlags = MPG123_QUIET | MPG123_GAPLESS;
  if (m_nChannels == 1) nFlags |= MPG123_MONO_MIX;
  mpg123_param(m_pHandle, MPG123_ADD_FLAGS, nFlags, 0.0);
  mpg123_format_none(m_pHandle);
  if (mpg123_format(m_pHandle, m_nRate, m_nChannels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
      MPG123_OK)
    return false;
  if (mpg123_open_fd(m_pHandle, m_fd) != MPG123_OK) return false;
  // Reads up to the first frame: a file without one is no MP3 stream.
  long nRate = 0;
  int nChannels = 0, nEncoding = 0;
  return mpg123_getformat(m_pHandle, &nRate, &nChannels, &nEncoding) == MPG123_OK && nRate == m_nRate &&
         nChannels == m_nChannels && nEncoding == MPG123_ENC_SIGNED_16;
}

void Mp3Decoder::Close() {
  if (m_pHandle == nullptr) return;
  mpg123_close(m_pHandle);  // leaves the descriptor open: it is ours
  mpg123_delete(m_pHandle);
  m_pHandle = nullptr;
}

Mp3Decoder::Status Mp3Decoder::Read(int16_t* pSamples, size_t nMax, size_t& nGot) {
  nGot = 0;
  if (m_pHandle == nullptr) return Status::END;
  size_t nBytes = 0;
  const int nResult = mpg123_read(m_pHandle, pSamples, nMax * sizeof(int16_t), &nBytes);
  nGot = nBytes / sizeof(int16_t);
  // The output format is fixed, so a new format in the file changes nothing
  // here; any other result but OK is the end of what can be decoded.
  return nResult == MPG123_OK || nResult == MPG123_NEW_FORMAT ? Status::MORE : Status::END;
}

bool Mp3Decoder::Rewind() {
  Close();
  if (lseek(m_fd, 0, SEEK_SET) != 0) return false;
  return Start();
}

}  // namespace sound
