/*
 * Interpolates poses along a track of keys and multiplies a pose onto the OpenGL matrix. Keys are
 * added first and the loop closed if wanted, then the track is sampled. Sampling by time searches
 * for the matching curve parameter and hands it to the sampling by parameter.
 */
#include "keyframe.h"

#include <GL/glew.h>

#include <cmath>

void Keyframe::Translate() const { glTranslatef(m_fX, m_fY, m_fZ); }

// OpenGL multiplies on the right, so a vertex is turned about z first and about x last.
void Keyframe::Rotate() const {
  glRotatef(m_fRotX, 1.0f, 0.0f, 0.0f);
  glRotatef(m_fRotY, 0.0f, 1.0f, 0.0f);
  glRotatef(m_fRotZ, 0.0f, 0.0f, 1.0f);
}

void Keyframe::Apply() const {
  Translate();
  Rotate();
}

void Keyframe::TranslateInverse() const { glTranslatef(-m_fX, -m_fY, -m_fZ); }

void Keyframe::RotateReverse() const {
  glRotatef(m_fRotZ, 0.0f, 0.0f, 1.0f);
  glRotatef(m_fRotY, 0.0f, 1.0f, 0.0f);
  glRotatef(m_fRotX, 1.0f, 0.0f, 0.0f);
}

float KochanekBartels(float t, float p0, float p1, float p2, float p3, float tension, float bias, float continuity) {
  const double T = t, P0 = p0, P1 = p1, P2 = p2, P3 = p3;
  // k1 and k2 weight the slope leaving p1, (k1 (p1 - p0) + k2 (p2 - p1)) / 2; k3 and k4 weight the
  // slope arriving at p2 in the same way, from p2 - p1 and p3 - p2.
  const double k1 = (1.0 - tension) * (1.0 + continuity) * (1.0 + bias);
  const double k2 = (1.0 - tension) * (1.0 - continuity) * (1.0 - bias);
  const double k3 = (1.0 - tension) * (1.0 - continuity) * (1.0 + bias);
  const double k4 = (1.0 - tension) * (1.0 + continuity) * (1.0 - bias);
  // These are twice the cubic's coefficients, hence the final division by 2: t = 0 gives d / 2 =
  // p1, and t = 1 gives p2.
  const double a = -k1 * P0 + (4.0 + k1 - k2 - k3) * P1 + (-4.0 + k2 + k3 - k4) * P2 + k4 * P3;
  const double b = 2.0 * k1 * P0 + (-6.0 - 2.0 * k1 + 2.0 * k2 + k3) * P1 + (6.0 - 2.0 * k2 - k3 + k4) * P2 - k4 * P3;
  const double c = -k1 * P0 + (k1 - k2) * P1 + k2 * P2;
  const double d = 2.0 * P1;
  return (float)((((a * T + b) * T + c) * T + d) / 2.0);
}

float KochanekBartelsDefault(float t, float p0, float p1, float p2, float p3) {
  return KochanekBartels(t, p0, p1, p2, p3, 0.0f, 0.0f, 0.0f);
}

float CatmullRom(float t, float p0, float p1, float p2, float p3) {
  const double T = t, P0 = p0, P1 = p1, P2 = p2, P3 = p3;
  const double a = -0.5 * P0 + 1.5 * P1 - 1.5 * P2 + 0.5 * P3;
  const double b = P0 - 2.5 * P1 + 2.0 * P2 - 0.5 * P3;
  const double c = -0.5 * P0 + 0.5 * P2;
  const double d = P1;
  return (float)(((a * T + b) * T + c) * T + d);
}

KeyframeTrack::KeyframeTrack() : m_fPeriod(0.0f), m_fBias(0.0f), m_fTension(0.0f), m_fContinuity(0.0f) {}

KeyframeTrack::~KeyframeTrack() = default;

void KeyframeTrack::AddKey(Keyframe key) {
  m_lastKey = key;
  m_keys.push_back(key);
}

void KeyframeTrack::CloseLoop() {
  // Needs at least one key. Keys at times 0, 1, 2, 3 give a period of 4 and copies at 4, 5, 6, so
  // the segment from 3 to 4 has both outer neighbours.
  const float period = m_keys.back().m_fTime + 1.0f;
  m_fPeriod = period;
  for (int k = 0; k < 3; ++k) {
    // A copy first: the array may grow, and with fewer than three keys the
    // copies are taken from keys appended here.
    const Keyframe copy = m_keys[k];
    AddKey(copy);
    m_keys.back().m_fTime += period;
  }
}

namespace {

struct ControlPoints {
  const Keyframe* cp0;
  const Keyframe* cp1;
  const Keyframe* cp2;
  const Keyframe* cp3;
};

// The segment of curve parameter u: its index i, its fraction f and its four
// control points, the previous neighbour clamped to key 0.
inline ControlPoints Segment(const std::vector<Keyframe>& keys, float u, float& f) {
  // For u = 2.25, i is 2, f is 0.25 and the keys are 1 to 4. Nothing is bounds-checked, so key i +
  // 2 must exist.
  const int i = (int)std::floor(u);
  f = u - (float)i;
  ControlPoints cp;
  cp.cp0 = &keys[i == 0 ? 0 : i - 1];
  cp.cp1 = &keys[i];
  cp.cp2 = &keys[i + 1];
  cp.cp3 = &keys[i + 2];
  return cp;
}

}  // namespace

Keyframe KeyframeTrack::Evaluate(float u) const {
  float f;
  const ControlPoints cp = Segment(m_keys, u, f);
  const Keyframe k0 = *cp.cp0, k1 = *cp.cp1, k2 = *cp.cp2, k3 = *cp.cp3;
  Keyframe result;
  result.m_fX = KochanekBartels(f, k0.m_fX, k1.m_fX, k2.m_fX, k3.m_fX, m_fTension, m_fBias, m_fContinuity);
  result.m_fY = KochanekBartels(f, k0.m_fY, k1.m_fY, k2.m_fY, k3.m_fY, m_fTension, m_fBias, m_fContinuity);
  result.m_fZ = KochanekBartels(f, k0.m_fZ, k1.m_fZ, k2.m_fZ, k3.m_fZ, m_fTension, m_fBias, m_fContinuity);
  result.m_fRotX =
      KochanekBartels(f, k0.m_fRotX, k1.m_fRotX, k2.m_fRotX, k3.m_fRotX, m_fTension, m_fBias, m_fContinuity);
  result.m_fRotY =
      KochanekBartels(f, k0.m_fRotY, k1.m_fRotY, k2.m_fRotY, k3.m_fRotY, m_fTension, m_fBias, m_fContinuity);
  result.m_fRotZ =
      KochanekBartels(f, k0.m_fRotZ, k1.m_fRotZ, k2.m_fRotZ, k3.m_fRotZ, m_fTension, m_fBias, m_fContinuity);
  return result;
}

Keyframe KeyframeTrack::EvaluateAtTime(float time) const {
  const float span = (float)(m_keys.size() - 2);
  float step = span / 2.0f;
  float u = step;
  // Needs at least three keys and a time curve that rises with u. With 7 keys span is 5: u starts
  // at 2.5 and moves by 1.25, then 0.625. The moves total less than span / 2, so u stays inside
  // the valid range even for a time off the track.
  for (int iteration = 0; iteration < 20; ++iteration) {
    float f;
    const ControlPoints cp = Segment(m_keys, u, f);
    // The time channel has fixed parameters of its own.
    const float v =
        KochanekBartels(f, cp.cp0->m_fTime, cp.cp1->m_fTime, cp.cp2->m_fTime, cp.cp3->m_fTime, 0.0f, 0.0f, -0.7f);
    step = step / 2.0f;
    if (v <= time)
      u = u + step;
    else
      u = u - step;
  }
  return Evaluate(u);
}
