// Vector and matrix types: the storage classes of the shadow-mapping scene
// (Vector3, Vector4, Matrix4) and the arithmetic value type of the tangent
// builder (Vec3). The two families are unrelated.
#pragma once

#include <cmath>

class Vector3 {
 public:
  Vector3() = default;
  virtual ~Vector3() = default;

  Vector3& Set(float x, float y, float z) {
    m_fX = x;
    m_fY = y;
    m_fZ = z;
    return *this;
  }

  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fZ = 0.0f;
};

class Vector4 {
 public:
  Vector4() = default;
  virtual ~Vector4() = default;

  Vector4& Set(float x, float y, float z, float w) {
    m_fX = x;
    m_fY = y;
    m_fZ = z;
    m_fW = w;
    return *this;
  }

  // Adjacent, in this order: &m_fX serves as a float[4] (or float[3]).
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fZ = 0.0f;
  float m_fW = 0.0f;
};

// A 4x4 matrix in OpenGL's column-major order: row r, column c is
// m_fData[4 * c + r].
class Matrix4 {
 public:
  Matrix4() { LoadIdentity(); }
  virtual ~Matrix4() = default;

  Matrix4& LoadIdentity();

  // This matrix becomes the inverse of src (adjugate over determinant). src
  // must be invertible and must be another object than this one.
  Matrix4& SetInverse(const Matrix4& src);

  float m_fData[16];
};

// Three floats with arithmetic.
class Vec3 {
 public:
  Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
  Vec3(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}
  Vec3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
  ~Vec3() {}

  Vec3& operator=(const Vec3& v) {
    if (this != &v) {
      x = v.x;
      y = v.y;
      z = v.z;
    }
    return *this;
  }

  // Euclidean length: the sum of squares in double precision, rounded to
  // float, then its square root.
  float Length() const {
    const float fSquares = (float)((double)x * x + (double)y * y + (double)z * z);
    return std::sqrt(fSquares);
  }
  // Scales to unit length; a zero vector stays as it is.
  void Normalize() {
    const float len = Length();
    if (len != 0.0f) {
      x = x / len;
      y = y / len;
      z = z / len;
    }
  }

  float x;
  float y;
  float z;
};

// The operations are defined here, where the tangent builder's loops can take
// them in. Sums and differences of products are formed in double precision
// and rounded to float once.
inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  Vec3 resultant(a.x + b.x, a.y + b.y, a.z + b.z);
  return resultant;
}

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  Vec3 resultant(a.x - b.x, a.y - b.y, a.z - b.z);
  return resultant;
}

inline Vec3 operator*(const Vec3& v, const float& s) {
  Vec3 resultant(s * v.x, s * v.y, s * v.z);
  return resultant;
}

inline Vec3 operator*(const float& s, const Vec3& v) {
  Vec3 resultant(s * v.x, s * v.y, s * v.z);
  return resultant;
}

inline bool operator==(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline bool operator!=(const Vec3& a, const Vec3& b) { return !(a == b); }

inline float Dot(const Vec3& a, const Vec3& b) {
  return (float)((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z);
}

inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  Vec3 resultant((float)((double)a.y * b.z - (double)a.z * b.y), (float)((double)a.z * b.x - (double)a.x * b.z),
                 (float)((double)a.x * b.y - (double)a.y * b.x));
  return resultant;
}
