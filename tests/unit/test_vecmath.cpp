/*
 * Checks the vector and matrix types against results worked out by hand and against identities
 * such as M * M^-1 = I. The matrix helpers and tests share one layout, column by column: row r of
 * column c is m_fData[4 * c + r]. FromColumns and RigidMotion build the inputs, and Product
 * multiplies a matrix by its computed inverse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vecmath.h"

namespace {

// Writes without a bound check, so a list must not exceed 16 values. A shorter one would leave
// identity elements in the rest.
Matrix4 FromColumns(std::initializer_list<float> values) {
  Matrix4 m;
  int i = 0;
  for (float v : values) m.m_fData[i++] = v;
  return m;
}

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      // Summed in double, so the rounding seen in the identity checks comes mainly from the
      // inverse and not from this product.
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += (double)a.m_fData[4 * k + row] * b.m_fData[4 * col + k];
      r.m_fData[4 * col + row] = (float)sum;
    }
  return r;
}

// A rotation about the axis (1, 2, 2)/3 by 40 degrees, with a translation.
Matrix4 RigidMotion() {
  const double a = 40.0 * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
  const double x = 1.0 / 3, y = 2.0 / 3, z = 2.0 / 3;
  // The axis-angle formula needs an axis of length 1, which holds here: (1 + 4 + 4) / 9 = 1.
  const double r[3][3] = {{c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                          {y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s},
                          {z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)}};
  Matrix4 m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.m_fData[4 * col + row] = (float)r[row][col];
  // Elements 12 to 14 are the translation column. The bottom row stays 0 0 0 1 from the
  // constructor.
  m.m_fData[12] = 5.0f;
  m.m_fData[13] = -1.0f;
  m.m_fData[14] = 0.5f;
  return m;
}

}  // namespace

TEST(Vectors, StartAtZeroAndSet) {
  Vector3 v3;
  Vector4 v4;
  EXPECT_EQ(v3.m_fX + v3.m_fY + v3.m_fZ, 0.0f);
  EXPECT_EQ(v4.m_fX + v4.m_fY + v4.m_fZ + v4.m_fW, 0.0f);
  EXPECT_EQ(&v4.Set(1, 2, 3, 4), &v4);
  const float* f = &v4.m_fX;  // used as a float[4]
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_EQ(&v3.Set(7, 8, 9), &v3);
  EXPECT_EQ(v3.m_fZ, 9.0f);
}

TEST(Matrix4, InverseTable) {
  const Matrix4 identity;
  // The diagonal lies at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m_fData[i], (i % 5 == 0) ? 1.0f : 0.0f);

  struct Case {
    const char* name;
    Matrix4 source;
    Matrix4 expected;
  } cases[] = {
      {"identity", Matrix4(), Matrix4()},
      {"translation", FromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, -4, 1}),
       FromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, -3, 4, 1})},
      {"scaling", FromColumns({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}),
       FromColumns({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    Matrix4 inverse;
    EXPECT_EQ(&inverse.SetInverse(c.source), &inverse);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(inverse.m_fData[i], c.expected.m_fData[i]) << c.name << " " << i;
  }
}

TEST(Matrix4, RotationInverseIsItsTransposeAndProductIsIdentity) {
  Matrix4 rotation = RigidMotion();
  // The transpose equals the inverse only for a pure rotation, so the translation is cleared
  // first.
  rotation.m_fData[12] = rotation.m_fData[13] = rotation.m_fData[14] = 0.0f;
  Matrix4 inverse;
  inverse.SetInverse(rotation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(inverse.m_fData[4 * c + r], rotation.m_fData[4 * r + c], 1e-6f);

  // A general matrix, not affine: M * M^-1 = I.
  const Matrix4 general = FromColumns({3, 1, -2, 0.5f, 0, 2, 1, -1, 4, -1, 5, 2, 1, 0, -3, 6});
  const Matrix4 motion = RigidMotion();
  for (const Matrix4* m : {&motion, &general}) {
    Matrix4 inv;
    inv.SetInverse(*m);
    const Matrix4 p = Product(*m, inv);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.m_fData[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
  }
}

TEST(Vec3, Arithmetic) {
  const Vec3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(a + b, Vec3(5, 7, 9));
  EXPECT_EQ(b - a, Vec3(3, 3, 3));
  EXPECT_EQ(a - a, Vec3(0, 0, 0));
  EXPECT_EQ(2.0f * a, Vec3(2, 4, 6));
  EXPECT_EQ(a * 2.0f, 2.0f * a);
  EXPECT_EQ(Dot(a, b), 32.0f);
  EXPECT_EQ(Cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
  EXPECT_EQ(Cross(b, b), Vec3(0, 0, 0));
  EXPECT_EQ(Vec3(3, 0, 4).Length(), 5.0f);
  const Vec3 zero;
  EXPECT_EQ(zero, Vec3(0, 0, 0));
}

TEST(Vec3, Normalize) {
  Vec3 v(3, 0, 4);
  v.Normalize();
  EXPECT_EQ(v.x, 0.6f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.8f);
  Vec3 zero;
  // A zero length must not be divided by: 0 / 0 would give NaN, and the comparison below would
  // fail.
  zero.Normalize();
  EXPECT_EQ(zero, Vec3(0, 0, 0));
}

TEST(Vec3, AssignmentAndEquality) {
  Vec3 v(1, -2, 3);
  Vec3& self = v;
  // Assigns v to itself through the reference; the components must survive.
  v = self;
  EXPECT_EQ(v, Vec3(1, -2, 3));
  Vec3 w;
  EXPECT_EQ(&(w = v), &w);
  EXPECT_EQ(w, v);

  // Equality follows float comparison, not the bytes: -0.0 equals 0.0, and one NaN component makes
  // a vector unequal even to itself.
  EXPECT_TRUE(Vec3(0, 0, 0) == Vec3(-0.0f, 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 n(1, nan, 0);
  EXPECT_FALSE(n == n);
  EXPECT_TRUE(n != n);
  EXPECT_TRUE(Vec3(1, 2, 3) != Vec3(1, 2, 4));
}
