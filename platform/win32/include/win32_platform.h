// The few Windows interfaces the demo uses, over POSIX.
#pragma once

#include <cstdint>

using BOOL = int;
using LONGLONG = std::int64_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// The high-resolution counter, over CLOCK_MONOTONIC. The frequency is fixed
// for the life of the process; both return nonzero on success.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);

// The Windows C runtime's generator. It lives in its own namespace so that it
// never mixes with the C library's rand, which is another generator with
// another range.
namespace win32 {

// RAND_MAX of the Windows runtime.
constexpr int kRandMax = 0x7FFF;

// state = state * 214013 + 2531011 (mod 2^32), from 1; the result is
// (state >> 16) & 0x7FFF.
int rand();
void srand(unsigned int seed);

}  // namespace win32
