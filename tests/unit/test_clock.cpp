#include <gtest/gtest.h>

#include "sylvar_main.h"

namespace {
constexpr LONGLONG kFrequency = 1000000000;  // ticks per second
constexpr float kPeriod = 120.0f;

// Counter ticks for a number of timeline units (0.5 unit a second).
LONGLONG Units(double units) { return (LONGLONG)(units * 2.0 * kFrequency); }
}  // namespace

TEST(Clock, TheFirstFrameOnlyRecordsTheCounter) {
  LONGLONG nLast = 0;
  EXPECT_EQ(AdvanceClock(0.0f, 5 * kFrequency, nLast, kFrequency, false, kPeriod), 0.0f);
  EXPECT_EQ(nLast, 5 * kFrequency);
  EXPECT_EQ(AdvanceClock(0.0f, 5 * kFrequency + Units(0.25), nLast, kFrequency, false, kPeriod), 0.25f);
}

TEST(Clock, AdvancesHalfAUnitPerSecond) {
  LONGLONG nLast = 1000;
  EXPECT_FLOAT_EQ(AdvanceClock(10.0f, 1000 + 3 * kFrequency, nLast, kFrequency, false, kPeriod), 11.5f);
}

TEST(Clock, WrapsToExactlyZero) {
  struct Case {
    float fStart;
    double fElapsed;
    float fExpected;
  } cases[] = {
      {119.9f, 0.3, 0.0f},  // not 0.2
      {119.0f, 1.0, 0.0f},  // exactly the period
      {119.0f, 0.5, 119.5f},
      {60.0f, 200.0, 0.0f},  // a long stall drops everything past the period
  };
  for (const Case& c : cases) {
    LONGLONG nLast = 1;
    EXPECT_EQ(AdvanceClock(c.fStart, 1 + Units(c.fElapsed), nLast, kFrequency, false, kPeriod), c.fExpected)
        << c.fStart << " + " << c.fElapsed;
  }
}

TEST(Clock, PausedItHoldsButFollowsTheCounter) {
  LONGLONG nLast = Units(1.0);
  EXPECT_EQ(AdvanceClock(42.0f, Units(5.0), nLast, kFrequency, true, kPeriod), 42.0f);
  EXPECT_EQ(nLast, Units(5.0));
  // Resumed, only the time since the last paused frame counts.
  EXPECT_FLOAT_EQ(AdvanceClock(42.0f, Units(5.5), nLast, kFrequency, false, kPeriod), 42.5f);
  // Paused at the period, it does not wrap either.
  EXPECT_EQ(AdvanceClock(130.0f, Units(6.0), nLast, kFrequency, true, kPeriod), 130.0f);
}
