/*
 * Checks the Windows-style functions of win32_platform.h: the exact numbers and range of the
 * random generator, the link-time trap on the C library's rand, and the performance counter. The
 * generator's state is shared by the whole process, so the first test must run before anything
 * else seeds it or draws from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "win32_platform.h"

TEST(CrtRand, FollowsTheWindowsRuntimeSequence) {
  // Unseeded, the generator starts from state 1.
  EXPECT_EQ(win32::rand(), 41);
  EXPECT_EQ(win32::rand(), 18467);
  EXPECT_EQ(win32::rand(), 6334);
  EXPECT_EQ(win32::rand(), 26500);

  win32::srand(1);
  EXPECT_EQ(win32::rand(), 41);
  win32::srand(0);
  EXPECT_EQ(win32::rand(), 38);  // (2531011 >> 16) & 0x7FFF
}

TEST(CrtRand, StaysWithinItsRange) {
  win32::srand(12345);
  // Each bound starts at the opposite end, so draws alone can move them; 200000 draws over 32768
  // values average about six each.
  int nMin = win32::kRandMax, nMax = 0;
  for (int i = 0; i < 200000; ++i) {
    const int r = win32::rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, win32::kRandMax);
    nMin = std::min(nMin, r);
    nMax = std::max(nMax, r);
  }
  EXPECT_EQ(win32::kRandMax, 32767);
  EXPECT_EQ(nMin, 0);
  EXPECT_EQ(nMax, 32767);
}

TEST(CrtRand, TheCLibraryGeneratorIsTrapped) {
  // Linked with --wrap=rand: the C library's generator must never be reached.
  EXPECT_DEATH(std::rand(), "the C library's rand was called");
}

TEST(PerformanceCounter, IsMonotonicAtItsFrequency) {
  LARGE_INTEGER frequency, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GT(a.QuadPart, 0);
  // Equality is allowed because both reads can fall on the same tick.
  EXPECT_GE(b.QuadPart, a.QuadPart);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}
