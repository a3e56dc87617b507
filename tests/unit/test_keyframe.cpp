/*
 * Tests the spline arithmetic and the keyframe tracks built on it. KochanekBartels blends four
 * neighbouring values; a track's Evaluate applies it to the pose fields at a key index plus
 * fraction, and EvaluateAtTime first searches for the parameter that belongs to a time. CloseLoop
 * appends keys so that times just past the period still have neighbours. Each test builds its own
 * data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "keyframe.h"

namespace {

// Key k lies at time k, so index and time agree. X is k squared, which makes a wrong segment or
// weight visible where the linear fields could hide it.
KeyframeTrack EvenTrack(int nKeys) {
  KeyframeTrack track;
  for (int k = 0; k < nKeys; ++k)
    track.AddKey(Keyframe((float)(k * k), (float)k, -2.0f * k, 10.0f * k, 0.0f, 5.0f, (float)k));
  return track;
}

// Leaves out m_fTime, because an evaluated pose carries time 0 whatever its key's time.
void ExpectPose(const Keyframe& pose, const Keyframe& key, float tolerance) {
  EXPECT_NEAR(pose.m_fX, key.m_fX, tolerance);
  EXPECT_NEAR(pose.m_fY, key.m_fY, tolerance);
  EXPECT_NEAR(pose.m_fZ, key.m_fZ, tolerance);
  EXPECT_NEAR(pose.m_fRotX, key.m_fRotX, tolerance);
  EXPECT_NEAR(pose.m_fRotY, key.m_fRotY, tolerance);
  EXPECT_NEAR(pose.m_fRotZ, key.m_fRotZ, tolerance);
}

}  // namespace

// The long constructor takes position, angles, then time, so the fifth value is m_fRotY and the
// seventh m_fTime; the shorter forms leave the rest at zero.
TEST(Keyframe, Constructors) {
  const Keyframe zero;
  const Keyframe position(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(zero.m_fX, 0.0f);
  EXPECT_EQ(zero.m_fTime, 0.0f);
  EXPECT_EQ(position.m_fX, 1.0f);
  EXPECT_EQ(position.m_fZ, 1.0f);
  EXPECT_EQ(position.m_fRotX, 0.0f);
  EXPECT_EQ(position.m_fRotZ, 0.0f);
  EXPECT_EQ(position.m_fTime, 0.0f);
  const Keyframe full(1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(full.m_fRotY, 5.0f);
  EXPECT_EQ(full.m_fTime, 7.0f);
}

TEST(KochanekBartels, MeetsItsEndPointsAndMatchesCatmullRomAtZeroParameters) {
  const float cases[][4] = {{0, 0, 1, 1}, {-3, 2, 7, -1}, {5, 5, 5, 5}, {0.5f, -40, 360, 90}};
  for (const auto& p : cases) {
    // Steps of 0.125 are exact in binary, so the loop really reaches t = 1.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
      EXPECT_NEAR(KochanekBartels(t, p[0], p[1], p[2], p[3], 0, 0, 0), CatmullRom(t, p[0], p[1], p[2], p[3]), 1e-4f);
      // Exact equality: the default form has to give the very same floats as three zero
      // parameters.
      EXPECT_EQ(KochanekBartelsDefault(t, p[0], p[1], p[2], p[3]), KochanekBartels(t, p[0], p[1], p[2], p[3], 0, 0, 0));
    }
    // Tension, continuity and bias act on the tangents alone, so the curve still starts at p[1]
    // and ends at p[2].
    EXPECT_FLOAT_EQ(KochanekBartels(0.0f, p[0], p[1], p[2], p[3], 0.3f, -0.2f, 0.5f), p[1]);
    EXPECT_FLOAT_EQ(KochanekBartels(1.0f, p[0], p[1], p[2], p[3], 0.3f, -0.2f, 0.5f), p[2]);
  }
}

// The factor 1 - tension makes both tangents zero, so the outer points, continuity and bias drop
// out. At t = 0.5 the value is 2 + 5 * 0.5 = 4.5 in either call.
TEST(KochanekBartels, TensionOneIsTheSmoothStepWhateverTheRest) {
  const float p1 = 2.0f, p2 = 7.0f;
  for (float t = 0.0f; t <= 1.0f; t += 0.1f) {
    const float expected = p1 + (p2 - p1) * (3 * t * t - 2 * t * t * t);
    EXPECT_NEAR(KochanekBartels(t, -100.0f, p1, p2, 55.0f, 1.0f, 0.7f, -0.4f), expected, 1e-5f);
    EXPECT_NEAR(KochanekBartels(t, 9.0f, p1, p2, -3.0f, 1.0f, -1.0f, 1.0f), expected, 1e-5f);
  }
}

// The factor 1 - 0.9 turns the tangent 0.5 into the expected slope 0.05.
TEST(KochanekBartels, TensionPointNineScalesTheTangentsToATenth) {
  // Keys 0, 0, 1, 1: the Catmull-Rom tangents are 0.5 at both ends. One-sided
  // third-order differences, exact on a cubic, give the end slopes.
  auto f = [](float t) { return (double)KochanekBartels(t, 0, 0, 1, 1, 0.9f, 0, 0); };
  // A sixteenth is exact in binary, so the sample points add no rounding error to the differences.
  const float h = 0.0625f;
  const double slope0 = (-11 * f(0) + 18 * f(h) - 9 * f(2 * h) + 2 * f(3 * h)) / (6 * h);
  const double slope1 = (11 * f(1) - 18 * f(1 - h) + 9 * f(1 - 2 * h) - 2 * f(1 - 3 * h)) / (6 * h);
  EXPECT_NEAR(slope0, 0.05, 1e-4);
  EXPECT_NEAR(slope1, 0.05, 1e-4);
  for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
    const float v = KochanekBartels(t, 0, 0, 1, 1, 0.9f, 0, 0);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(KeyframeTrack, EvaluateAtWholeNumbersGivesTheKeys) {
  const KeyframeTrack track = EvenTrack(7);
  // Segment k also reads key k + 2, so with 7 keys the last usable start is 4.
  for (int k = 0; k <= 7 - 3; ++k) {
    const Keyframe pose = track.Evaluate((float)k);
    ExpectPose(pose, track.m_keys[k], 0.0f);
    EXPECT_EQ(pose.m_fTime, 0.0f);
  }
}

// No key precedes key 0, so it stands in for its own neighbour: X is blended from 0, 0, 4, 6, with
// a starting tangent of (4 - 0) / 2 = 2.
TEST(KeyframeTrack, TheFirstSegmentClampsItsPreviousNeighbour) {
  KeyframeTrack track;
  track.AddKey(Keyframe(0, 0, 0, 0, 0, 0, 0));
  track.AddKey(Keyframe(4, 0, 0, 0, 0, 0, 1));
  track.AddKey(Keyframe(6, 0, 0, 0, 0, 0, 2));
  const float u = 0.3f;
  EXPECT_EQ(track.Evaluate(u).m_fX, KochanekBartels(u, 0, 0, 4, 6, 0, 0, 0));
}

TEST(KeyframeTrack, EvaluateAtTimeClampsToTheEndsOfTheTimeCurve) {
  const KeyframeTrack track = EvenTrack(8);
  // Eight keys give a curve from key 0 to key 6; key 7 only shapes the last tangent, so time 7
  // still yields the pose at 6.
  const float span = 6.0f;
  // The bisection ends just inside the range rather than on its ends, so the expected poses are
  // taken 6 / 2^21, about 0.000003, inside.
  const float fEdge = span / (float)(1 << 21);
  const Keyframe atStart = track.Evaluate(fEdge);
  const Keyframe atEnd = track.Evaluate(span - fEdge);
  for (float t : {-50.0f, -1.0f, 0.0f}) ExpectPose(track.EvaluateAtTime(t), atStart, 1e-4f);
  for (float t : {6.0f, 7.0f, 500.0f}) ExpectPose(track.EvaluateAtTime(t), atEnd, 1e-4f);
  EXPECT_EQ(track.EvaluateAtTime(3.0f).m_fTime, 0.0f);
}

TEST(KeyframeTrack, EvaluateAtTimeResolvesTheParameterWithinItsBisectionStep) {
  // Keys one unit apart: the time curve is linear in u, so the pose at time t
  // is the pose at u = t within span / 2^21.
  const KeyframeTrack track = EvenTrack(10);
  const float span = 8.0f;
  const float fResolution = span / (float)(1 << 21);
  // Starts at 1 because the repeated first key bends the time curve before that: its starting
  // tangent is 0.5 instead of 1, so u = 0.5 means time 0.4375.
  for (float t = 1.0f; t <= 8.0f; t += 0.37f) {
    const Keyframe atTime = track.EvaluateAtTime(t);
    const Keyframe lo = track.Evaluate(std::max(0.0f, t - fResolution));
    const Keyframe hi = track.Evaluate(t + fResolution);
    EXPECT_GE(atTime.m_fX, std::min(lo.m_fX, hi.m_fX) - 1e-4f) << t;
    EXPECT_LE(atTime.m_fX, std::max(lo.m_fX, hi.m_fX) + 1e-4f) << t;
  }
}

// The period is one past the last key's time: 119 + 1 = 120. With 123 keys the curve ends at key
// 121, so the third copy, at 122, serves as its neighbour.
TEST(KeyframeTrack, CloseLoopAppendsThreeKeysOnePeriodLater) {
  KeyframeTrack track;
  for (int k = 0; k < 120; ++k) track.AddKey(Keyframe(0, (float)(k % 7), 0, 0, 0, 0, (float)k));
  track.CloseLoop();
  EXPECT_EQ(track.m_fPeriod, 120.0f);
  ASSERT_EQ(track.m_keys.size(), 123u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(track.m_keys[120 + k].m_fTime, 120.0f + k);
    EXPECT_EQ(track.m_keys[120 + k].m_fY, track.m_keys[k].m_fY);
  }
  // m_lastKey holds the source of the last copy with its own time, 2, not the shifted 122.
  EXPECT_EQ(track.m_lastKey.m_fTime, 2.0f);
  EXPECT_EQ(track.m_lastKey.m_fY, 2.0f);
  ExpectPose(track.EvaluateAtTime(1.0f), track.m_keys[1], 1e-3f);
  ExpectPose(track.EvaluateAtTime(121.0f), track.m_keys[1], 1e-3f);
}

// With two keys the third copy has no original at index 2, so it takes the first copy, appended a
// moment earlier: X 10 at time 2 becomes X 10 at 2 + 2 = 4.
TEST(KeyframeTrack, CloseLoopCopiesFromTheGrowingArray) {
  KeyframeTrack track;
  track.AddKey(Keyframe(10, 0, 0, 0, 0, 0, 0));
  track.AddKey(Keyframe(20, 0, 0, 0, 0, 0, 1));
  track.CloseLoop();
  EXPECT_EQ(track.m_fPeriod, 2.0f);
  ASSERT_EQ(track.m_keys.size(), 5u);
  const float expected[][2] = {{10, 2}, {20, 3}, {10, 4}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(track.m_keys[2 + k].m_fX, expected[k][0]);
    EXPECT_EQ(track.m_keys[2 + k].m_fTime, expected[k][1]);
  }
}
