// Key frames and key-frame tracks with Kochanek-Bartels interpolation,
// evaluated by curve parameter or by key time.
#pragma once

#include <vector>

// One pose: a position, rotation angles in degrees about x, y and z (applied
// in that order) and a key time in timeline units.
class Keyframe {
 public:
  Keyframe() : m_fX(0.0f), m_fY(0.0f), m_fZ(0.0f), m_fRotX(0.0f), m_fRotY(0.0f), m_fRotZ(0.0f), m_fTime(0.0f) {}
  Keyframe(float x, float y, float z, float rotX, float rotY, float rotZ, float time)
      : m_fX(x), m_fY(y), m_fZ(z), m_fRotX(rotX), m_fRotY(rotY), m_fRotZ(rotZ), m_fTime(time) {}
  Keyframe(float x, float y, float z)
      : m_fX(x), m_fY(y), m_fZ(z), m_fRotX(0.0f), m_fRotY(0.0f), m_fRotZ(0.0f), m_fTime(0.0f) {}

  // Each multiplies onto the current OpenGL matrix.
  void Translate() const;
  void Rotate() const;  // about x, then y, then z
  void Apply() const;   // Translate, then Rotate
  void TranslateInverse() const;
  void RotateReverse() const;  // the same angles about z, then y, then x

  float m_fX, m_fY, m_fZ;
  float m_fRotX, m_fRotY, m_fRotZ;
  float m_fTime;
};

// One cubic segment from p1 (t = 0) to p2 (t = 1) with outer neighbours p0 and
// p3, computed in double precision.
float KochanekBartels(float t, float p0, float p1, float p2, float p3, float tension, float bias, float continuity);
float KochanekBartelsDefault(float t, float p0, float p1, float p2, float p3);
float CatmullRom(float t, float p0, float p1, float p2, float p3);

// Key frames in strictly increasing time; its loop can be closed.
class KeyframeTrack {
 public:
  KeyframeTrack();
  ~KeyframeTrack();

  void AddKey(Keyframe key);
  // Appends copies of keys 0, 1 and 2 one period later; the period is the last
  // key's time plus one.
  void CloseLoop();
  // The pose at curve parameter u, 0 <= u < n - 2.
  Keyframe Evaluate(float u) const;
  // The pose at a key time, found by bisection of the time curve.
  Keyframe EvaluateAtTime(float time) const;

  std::vector<Keyframe> m_keys;
  Keyframe m_lastKey;
  float m_fPeriod;
  float m_fBias;
  float m_fTension;
  float m_fContinuity;
};
