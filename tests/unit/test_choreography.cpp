/*
 * Checks the demo's timeline: the key tables of the glider, camera and door tracks, the jump and
 * effect times, and the poses the tracks give at chosen moments. The suite's setup calls
 * InitTracks before the first test, and the tests then read the global tracks and times without
 * changing them. Structural tests look at the stored keys, while pose tests go through
 * EvaluateAtTime, so they depend on the spline code as well as on the tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sylvar_main.h"

namespace {

// The tracks are the program's globals: build them once for the whole suite.
class Choreography : public ::testing::Test {
 protected:
  // The capture has to surround InitTracks, because the running time is printed during that call
  // and would otherwise be lost to PrintsTheRunningTimeOnce.
  static void SetUpTestSuite() {
    ::testing::internal::CaptureStdout();
    InitTracks();
    s_output = ::testing::internal::GetCapturedStdout();
  }
  static std::string s_output;
};
std::string Choreography::s_output;

// Absolute tolerance for poses that should match a key; some angles get a wider 0.01.
constexpr float kPose = 1e-3f;

}  // namespace

// Compares the whole captured text, so a second print or any other output would fail too.
TEST_F(Choreography, PrintsTheRunningTimeOnce) { EXPECT_EQ(s_output, "Total time:238.000000 s\n"); }

// The counts include the three keys appended to close the loop: the glider's 111 are 108 of its
// own plus 3.
TEST_F(Choreography, TracksHaveTheirKeysAndPeriod) {
  EXPECT_EQ(modelTrack.m_keys.size(), 111u);
  EXPECT_EQ(cameraTrack.m_keys.size(), 117u);
  EXPECT_EQ(doorTrack.m_keys.size(), 56u);
  for (const KeyframeTrack* track : {&modelTrack, &cameraTrack, &doorTrack}) {
    EXPECT_EQ(track->m_fPeriod, 120.0f);
    EXPECT_EQ(track->m_fBias, 0.0f);
    EXPECT_EQ(track->m_fContinuity, 0.0f);
    // Key times strictly increase.
    for (size_t k = 1; k < track->m_keys.size(); ++k) EXPECT_LT(track->m_keys[k - 1].m_fTime, track->m_keys[k].m_fTime);
  }
  EXPECT_EQ(modelTrack.m_fTension, 0.0f);
  EXPECT_EQ(cameraTrack.m_fTension, 0.0f);
  EXPECT_EQ(doorTrack.m_fTension, 0.9f);
}

// The door's copies at 120, 133 and 134 stand for first keys at 0, 13 and 14: copies keep the
// original spacing and need not be one unit apart.
TEST_F(Choreography, AppendedCopiesLieOnePeriodLater) {
  const size_t n = modelTrack.m_keys.size();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(modelTrack.m_keys[n - 3 + k].m_fTime, 120.0f + k);
    EXPECT_EQ(modelTrack.m_keys[n - 3 + k].m_fY, modelTrack.m_keys[k].m_fY);
  }
  const size_t d = doorTrack.m_keys.size();
  EXPECT_EQ(doorTrack.m_keys[d - 3].m_fTime, 120.0f);
  EXPECT_EQ(doorTrack.m_keys[d - 2].m_fTime, 133.0f);
  EXPECT_EQ(doorTrack.m_keys[d - 1].m_fTime, 134.0f);
  // Key 119 is the last of the table on every track.
  EXPECT_EQ(modelTrack.m_keys[n - 4].m_fTime, 119.0f);
  EXPECT_EQ(modelTrack.m_keys[n - 4].m_fY, -50.0f);
}

TEST_F(Choreography, MarksAndJumpTimes) {
  const float jumps[10] = {0, 9, 36, 44, 56, 63, 81, 89, 104, 111};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(fJumpTime[d], jumps[d]) << "digit " << d;
  EXPECT_EQ(fMirrorStart, 9.0f);
  EXPECT_EQ(fCharcoalStart, 40.0f);
  EXPECT_EQ(fBrdfStart, 60.0f);
  EXPECT_EQ(fShadowStart, 85.0f);
  EXPECT_EQ(fShadowEnd, 109.0f);
}

// Time 121 falls on the middle one of the glider's appended keys, which has copies on both sides
// as key 1 has its originals, so both times must give the same pose.
TEST_F(Choreography, TheWrapShowsNoJump) {
  for (float t : {1.0f, 121.0f}) {
    const Keyframe glider = modelTrack.EvaluateAtTime(t);
    EXPECT_NEAR(glider.m_fX, 0.0f, kPose) << t;
    EXPECT_NEAR(glider.m_fY, 40.0f, kPose) << t;
    EXPECT_NEAR(glider.m_fZ, 0.0f, kPose) << t;
    EXPECT_NEAR(glider.m_fRotZ, 0.0f, kPose) << t;
    const Keyframe camera = cameraTrack.EvaluateAtTime(t);
    EXPECT_NEAR(camera.m_fX, 1.0f, kPose) << t;
    EXPECT_NEAR(camera.m_fY, 1.0f, kPose) << t;
    EXPECT_NEAR(camera.m_fZ, 1.0f, kPose) << t;
    EXPECT_NEAR(camera.m_fRotX, -90.0f, 0.01f) << t;
    EXPECT_NEAR(camera.m_fRotY, 0.0f, 0.01f) << t;
  }
}

TEST_F(Choreography, DigitSevenShowsStationThreeOpen) {
  // The digit jumps to 89; the tracks then run at 90.
  const float t = fJumpTime[7] + 1.0f;
  const Keyframe glider = modelTrack.EvaluateAtTime(t);
  EXPECT_NEAR(glider.m_fX, 0.0f, kPose);
  EXPECT_NEAR(glider.m_fY, -100.0f, kPose);
  EXPECT_NEAR(glider.m_fZ, 0.0f, kPose);
  EXPECT_NEAR(glider.m_fRotY, 360.0f, 0.01f);
  // The door track's pose fields carry openings from 0 (closed) to 1 (open), not positions or
  // angles: m_fRotX here, m_fX and m_fY in the next test.
  EXPECT_NEAR(doorTrack.EvaluateAtTime(t).m_fRotX, 1.0f, kPose);
}

TEST_F(Choreography, StationDoorsOpenAndClose) {
  EXPECT_NEAR(doorTrack.EvaluateAtTime(14.5f).m_fX, 0.5f, kPose);
  // Half steps also fall between keys, where the spline may stray slightly, hence 0.01; the next
  // loop holds whole times to the tighter kPose.
  for (float t = 15.0f; t <= 34.0f; t += 0.5f) EXPECT_NEAR(doorTrack.EvaluateAtTime(t).m_fX, 1.0f, 0.01f) << t;
  for (int t = 15; t <= 34; ++t) {
    if (t > 20 && t < 33) continue;  // no keys between 20 and 33
    EXPECT_NEAR(doorTrack.EvaluateAtTime((float)t).m_fX, 1.0f, kPose) << t;
  }
  EXPECT_NEAR(doorTrack.EvaluateAtTime(35.0f).m_fX, 0.0f, kPose);
  EXPECT_NEAR(doorTrack.EvaluateAtTime(57.0f).m_fY, 1.0f, kPose);
  // Midway between open at 57 and closed at 62: (57 + 62) / 2 = 59.5.
  EXPECT_NEAR(doorTrack.EvaluateAtTime(59.5f).m_fY, 0.5f, kPose);
  EXPECT_NEAR(doorTrack.EvaluateAtTime(62.0f).m_fY, 0.0f, kPose);
  // Next to a change the opening overshoots by less than 0.01.
  for (float t = 13.0f; t <= 37.0f; t += 0.05f) {
    const float v = doorTrack.EvaluateAtTime(t).m_fX;
    EXPECT_GT(v, -0.01f) << t;
    EXPECT_LT(v, 1.01f) << t;
  }
}

// EvaluateAtTime must find u from the time, and 98 lies at u = 0.5 only if the time curve has
// equal tangents at 95 and 101; a difference would shift the middle by an eighth of it.
TEST_F(Choreography, TheSixUnitStepMapsEvenlyAtItsMiddle) {
  // Keys at 95 and 101 hold the same position; their angle x goes 5 -> -5.
  const Keyframe glider = modelTrack.EvaluateAtTime(98.0f);
  const Keyframe a = modelTrack.EvaluateAtTime(95.0f), b = modelTrack.EvaluateAtTime(101.0f);
  EXPECT_NEAR(a.m_fRotX, 5.0f, kPose);
  EXPECT_NEAR(b.m_fRotX, -5.0f, kPose);
  // Halfway in u between keys 95 and 101 (indices 95 and 96 of the glider track).
  size_t i95 = 0;
  while (modelTrack.m_keys[i95].m_fTime != 95.0f) ++i95;
  // Evaluate takes a key index plus a fraction, so 95.5 bypasses the search by time and gives an
  // independent value to compare with.
  const Keyframe mid = modelTrack.Evaluate((float)i95 + 0.5f);
  EXPECT_NEAR(glider.m_fRotX, mid.m_fRotX, 1e-3f);
  EXPECT_NEAR(glider.m_fRotY, mid.m_fRotY, 1e-3f);
}
