// What the sound tests compare: a file decoded straight through libmpg123,
// and what SDL's disk driver wrote of the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// The whole file as 16-bit samples at the rate and channel count given
// (encoder delay and padding dropped); empty when it does not decode.
std::vector<int16_t> DecodeFile(const std::string& path, long nRate, int nChannels);

// The raw samples in a file (the disk driver's capture); empty if missing.
std::vector<int16_t> ReadSamples(const std::string& path);

// Index of the first sample that is not zero, or the size.
size_t FirstSound(const std::vector<int16_t>& samples);

// Compares captured[nFrom + i] with reference[i % reference.size()] (the
// reference looped) for every i the capture holds. Empty when they agree,
// else a description of the first difference.
std::string CompareLooped(const std::vector<int16_t>& captured, size_t nFrom, const std::vector<int16_t>& reference);

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();

}  // namespace soundtest
