#include "vecmath.h"

Matrix4& Matrix4::LoadIdentity() {
  for (float& f : m_fData) f = 0.0f;
  m_fData[0] = m_fData[5] = m_fData[10] = m_fData[15] = 1.0f;
  return *this;
}

namespace {

// Element at row r, column c of a column-major matrix.
inline float At(const float* s, int r, int c) { return s[4 * c + r]; }

// The kept products of one pair of rows: p[a][b] = row rA at column a times
// row rB at column b, rounded to float, for a != b.
struct RowPairProducts {
  float p[4][4];
  RowPairProducts(const float* s, int rA, int rB) {
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) p[a][b] = (a == b) ? 0.0f : At(s, rA, a) * At(s, rB, b);
  }
};

}  // namespace

Matrix4& Matrix4::SetInverse(const Matrix4& src) {
  const float* s = src.m_fData;
  const RowPairProducts p01(s, 0, 1);  // rows 0 and 1
  const RowPairProducts p23(s, 2, 3);  // rows 2 and 3

  // Laplace expansion along rows 0 and 1: for each pair of columns (a, b), the
  // 2x2 minor of rows 0/1 there times the 2x2 minor of rows 2/3 in the other
  // two columns (c, d), with the sign (-1)^(a + b + 1).
  static const int kPairs[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
  double det = 0.0;
  for (const auto& q : kPairs) {
    const int a = q[0], b = q[1], c = q[2], d = q[3];
    const double sign = ((a + b + 1) % 2 == 0) ? 1.0 : -1.0;
    det += sign * (double)p01.p[a][b] * p23.p[c][d];
    det -= sign * (double)p01.p[a][b] * p23.p[d][c];
    det -= sign * (double)p01.p[b][a] * p23.p[c][d];
    det += sign * (double)p01.p[b][a] * p23.p[d][c];
  }
  const float inv = (float)(1.0 / det);

  // Element (row, col) of the inverse is the cofactor of (col, row) times inv.
  // The 3x3 minor left when row j and column i are struck out is expanded
  // along its row from the pair {0, 1} or {2, 3} that j leaves whole, with the
  // kept products of the other pair as its 2x2 minors.
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      const int j = col, i = row;  // struck-out row and column
      int cols[3], n = 0;
      for (int c = 0; c < 4; ++c)
        if (c != i) cols[n++] = c;
      const int expandRow = (j == 0) ? 1 : (j == 1) ? 0 : (j == 2) ? 3 : 2;
      const RowPairProducts& minors = (j < 2) ? p23 : p01;
      double sum = 0.0;
      for (int q = 0; q < 3; ++q) {
        const int c1 = cols[q == 0 ? 1 : 0];
        const int c2 = cols[q == 2 ? 1 : 2];
        const double e = ((q % 2) == 0 ? 1.0 : -1.0) * At(s, expandRow, cols[q]);
        sum += e * minors.p[c1][c2];
        sum -= e * minors.p[c2][c1];
      }
      // The expansion row sits first (j < 2) or last (j >= 2) among the three
      // remaining rows; either way its signs are +, -, +. The cofactor adds
      // (-1)^(i + j).
      const double cofactor = (((i + j) % 2) == 0 ? 1.0 : -1.0) * sum;
      m_fData[4 * col + row] = (float)(cofactor * inv);
    }
  }
  return *this;
}
