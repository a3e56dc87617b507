/*
 * Gives the sound tests two sample sequences, one decoded from a music file by libmpg123 and one
 * read raw from a capture, and compares them sample for sample. FirstSound finds where leading
 * silence ends, an index that can serve as nFrom in CompareLooped. A failed decode or read shows
 * as an empty vector.
 */
#include "sound_capture.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace soundtest {

std::vector<int16_t> DecodeFile(const std::string& path, long nRate, int nChannels) {
  std::vector<int16_t> samples;
  int nError = 0;
  mpg123_handle* pHandle = mpg123_new(nullptr, &nError);
  if (pHandle == nullptr) return samples;
  mpg123_param(pHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | (nChannels == 1 ? MPG123_MONO_MIX : 0), 0.0);
  // The handle starts out accepting many output formats; clearing them leaves the one set next as
  // the sole choice.
  mpg123_format_none(pHandle);
  mpg123_format(pHandle, nRate, nChannels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(pHandle, path.c_str()) == MPG123_OK) {
    int16_t buffer[8192];
    size_t nBytes = 0;
    int nResult;
    do {
      nResult = mpg123_read(pHandle, buffer, sizeof buffer, &nBytes);
      // Appended before the result is looked at, because the final read can deliver samples
      // together with MPG123_DONE.
      samples.insert(samples.end(), buffer, buffer + nBytes / sizeof(int16_t));
    } while (nResult == MPG123_OK || nResult == MPG123_NEW_FORMAT);
    // A decode that broke off is dropped whole, so it cannot pass for a shorter reference.
    if (nResult != MPG123_DONE) samples.clear();
    mpg123_close(pHandle);
  }
  mpg123_delete(pHandle);
  return samples;
}

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An odd last byte is dropped: 7 bytes give 3 samples.
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  if (!samples.empty()) std::copy(bytes.data(), bytes.data() + samples.size() * sizeof(int16_t), (char*)samples.data());
  return samples;
}

size_t FirstSound(const std::vector<int16_t>& samples) {
  size_t i = 0;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i;
}

std::string CompareLooped(const std::vector<int16_t>& captured, size_t nFrom, const std::vector<int16_t>& reference) {
  if (reference.empty()) return "no reference";
  for (size_t i = 0; nFrom + i < captured.size(); ++i) {
    // With 100 reference samples, i = 250 is pass 2, sample 50.
    const int16_t expected = reference[i % reference.size()];
    if (captured[nFrom + i] != expected) {
      char text[200];
      std::snprintf(text, sizeof text, "sample %zu of the music (pass %zu, sample %zu of the file): %d, not %d", i,
                    i / reference.size(), i % reference.size(), captured[nFrom + i], expected);
      return text;
    }
  }
  return "";
}

std::string MakeTempDir() {
  const char* szBase = std::getenv("TMPDIR");
  std::string pattern = std::string(szBase != nullptr && *szBase != '\0' ? szBase : "/tmp") + "/halvorin-sound-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace soundtest
