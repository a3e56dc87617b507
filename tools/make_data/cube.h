// Cube-map faces as the demo's loader reads them: file i (i = 0 to 5) holds
// the side +Z, +X, -Z, -X, +Y, -Y in that order, and its first row is the
// texture's row t = 0. A texel (s, t) of a side looks along the direction of
// the cube-map lookup rules (major axis ma, sc and tc as in OpenGL):
//   +X: ( 1, -tc, -sc)   -X: (-1, -tc,  sc)
//   +Y: (sc,   1,  tc)   -Y: (sc,  -1, -tc)
//   +Z: (sc, -tc,   1)   -Z: (-sc, -tc, -1)
// with sc = 2s - 1 and tc = 2t - 1.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "image_files.h"
#include "noise.h"

namespace datagen {

struct Vec {
  double x, y, z;
};

inline Vec Normalize(const Vec& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit direction of texel (s, t) in [0, 1] of face file `face`.
inline Vec FaceDirection(int face, double s, double t) {
  const double sc = 2.0 * s - 1.0, tc = 2.0 * t - 1.0;
  Vec v{};
  switch (face) {
    case 0: v = {sc, -tc, 1.0}; break;    // +Z
    case 1: v = {1.0, -tc, -sc}; break;   // +X
    case 2: v = {-sc, -tc, -1.0}; break;  // -Z
    case 3: v = {-1.0, -tc, sc}; break;   // -X
    case 4: v = {sc, 1.0, tc}; break;     // +Y
    default: v = {sc, -1.0, -tc}; break;  // -Y
  }
  return Normalize(v);
}

// One face of `size` x `size` texels, each the mean of `samples` x `samples`
// evaluations of `colour` over the texel.
inline Image RenderFace(int face, int size, int samples, const std::function<Rgb(const Vec&)>& colour) {
  Image image(size, size, 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb sum{0, 0, 0};
      for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
          const double s = (x + (i + 0.5) / samples) / size;
          const double t = (y + (j + 0.5) / samples) / size;
          sum = Add(sum, colour(FaceDirection(face, s, t)));
        }
      }
      const double n = samples * samples;
      std::uint8_t* p = image.At(x, y);
      p[0] = ToByte(sum.r / n);
      p[1] = ToByte(sum.g / n);
      p[2] = ToByte(sum.b / n);
    }
  }
  return image;
}

}  // namespace datagen
