/*
 * Counts CLOCK_MONOTONIC in nanoseconds, so a difference of two counts divided by the reported
 * frequency is seconds; a null pointer or failed clock read returns 0.
 */
#include <ctime>

#include "win32_platform.h"

namespace {
constexpr LONGLONG kTicksPerSecond = 1000000000;  // nanoseconds
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (lpFrequency == nullptr) return 0;
  lpFrequency->QuadPart = kTicksPerSecond;
  return 1;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (lpPerformanceCount == nullptr) return 0;
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec;
  return 1;
}
