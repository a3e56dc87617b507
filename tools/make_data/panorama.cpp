// The environment panorama: a sky with a low sun and clouds, two ranges of
// hills, a few towers and a long arched wall on the horizon, and a tiled plaza
// that gives way to grass. +Y is up; the sun stands towards -Z, a little to +X.
#include <cmath>
#include <cstdio>

#include "cube.h"
#include "generators.h"

namespace datagen {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgb kHaze = {0.86, 0.83, 0.78};
const Rgb kZenith = {0.15, 0.32, 0.66};

const Vec kSun = Normalize({0.35, 0.30, -0.89});

// A range of hills: elevation of its ridge (radians) at azimuth a.
double Ridge(double a, double base, double amplitude, double frequency, std::uint32_t seed) {
  const double n = Fbm3(std::cos(a) * frequency, std::sin(a) * frequency, 0.5, 6, seed);
  return base + amplitude * SmoothStep(0.28, 0.78, n);
}

struct Tower {
  double azimuth;    // centre, radians
  double halfWidth;  // radians at the horizon
  double top;        // elevation of the roof, radians
  double roof;       // height of the pointed roof, radians (0: flat)
  Rgb colour;
};

const Tower kTowers[] = {
    {-2.45, 0.045, 0.40, 0.10, {0.66, 0.60, 0.52}}, {-1.25, 0.028, 0.26, 0.06, {0.58, 0.56, 0.54}},
    {0.05, 0.090, 0.16, 0.00, {0.70, 0.64, 0.55}},  {1.10, 0.034, 0.50, 0.13, {0.62, 0.57, 0.50}},
    {1.75, 0.060, 0.24, 0.07, {0.55, 0.50, 0.46}},  {2.70, 0.100, 0.12, 0.00, {0.64, 0.60, 0.56}},
};

// A long wall on arches between two azimuths.
constexpr double kWallFrom = -1.00, kWallTo = -0.40, kWallTop = 0.080;

Rgb Sky(const Vec& d, double e) {
  const double h = std::pow(Clamp01(e / (kPi / 2)), 0.45);
  Rgb c = Mix(kHaze, kZenith, h);

  // Clouds on a plane above the viewer.
  if (d.y > 0.0) {
    const double k = 1.0 / (d.y + 0.08);
    const double px = d.x * k * 1.2, pz = d.z * k * 1.2;
    const double q = Fbm3(px, pz, 3.7, 6, 11);
    const double density = SmoothStep(0.50, 0.72, q) * SmoothStep(0.01, 0.12, e);
    const double shade = Fbm3(px * 2.0 + 5.0, pz * 2.0, 1.3, 4, 12);
    Rgb cloud = Mix(Rgb{0.97, 0.95, 0.92}, Rgb{0.66, 0.68, 0.74}, SmoothStep(0.35, 0.75, shade));
    c = Mix(c, cloud, density * 0.9);
  }

  // The sun: disc, halo and a wide glow.
  const double cosSun = Dot(d, kSun);
  const double glow = 0.45 * std::exp((cosSun - 1.0) * 400.0) + 0.25 * std::exp((cosSun - 1.0) * 12.0);
  c = Add(c, Scale(Rgb{1.0, 0.85, 0.60}, glow));
  if (cosSun > std::cos(0.03)) c = {1.0, 0.98, 0.92};
  return c;
}

// The ground: the plane one unit below the viewer.
Rgb Ground(const Vec& d) {
  const double k = -1.0 / d.y;
  const double x = d.x * k, z = d.z * k;
  const double dist = std::sqrt(x * x + z * z);
  Rgb c;
  if (dist < 14.0) {
    // Stone tiles of half a unit with darker joints.
    const double u = x * 2.0, v = z * 2.0;
    const double fu = u - std::floor(u), fv = v - std::floor(v);
    const bool bDark = (((int)std::floor(u) + (int)std::floor(v)) & 1) != 0;
    c = bDark ? Rgb{0.50, 0.47, 0.42} : Rgb{0.63, 0.59, 0.53};
    c = Scale(c, 0.85 + 0.3 * Fbm2(x * 3.0, z * 3.0, 4, 0, 21));
    const double joint = std::fmin(std::fmin(fu, 1.0 - fu), std::fmin(fv, 1.0 - fv));
    if (joint < 0.05) c = Scale(c, 0.6);
    // A circular pool in the middle of the plaza.
    const double pool = std::sqrt((x - 2.5) * (x - 2.5) + (z + 3.0) * (z + 3.0));
    if (pool < 1.6)
      c = Mix(Rgb{0.10, 0.24, 0.34}, Rgb{0.45, 0.62, 0.70}, 0.4 * Fbm2(x * 6, z * 6, 3, 0, 22));
    else if (pool < 1.8)
      c = {0.72, 0.70, 0.66};
  } else {
    const double g = Fbm2(x * 0.7, z * 0.7, 5, 0, 23);
    c = Mix(Rgb{0.20, 0.30, 0.13}, Rgb{0.38, 0.46, 0.22}, g);
  }
  const double fog = 1.0 - std::exp(-dist * 0.035);
  return Mix(c, kHaze, fog);
}

Rgb Panorama(const Vec& d) {
  const double e = std::asin(d.y);
  const double a = std::atan2(d.x, -d.z);
  if (e < 0.0) return Ground(d);

  // Nearest first: towers, the wall, the near hills, the far hills, the sky.
  for (const Tower& t : kTowers) {
    double da = a - t.azimuth;
    if (da > kPi) da -= 2 * kPi;
    if (da < -kPi) da += 2 * kPi;
    double halfWidth = t.halfWidth;
    if (t.roof > 0.0 && e > t.top - t.roof) halfWidth *= (t.top - e) / t.roof;
    if (e < t.top && std::fabs(da) < halfWidth) {
      const double side = da / t.halfWidth;  // -1 .. 1 across the tower
      Rgb c = Scale(t.colour, 0.70 + 0.30 * (side + 1.0) * 0.5);
      const bool bRoof = t.roof > 0.0 && e > t.top - t.roof;
      if (bRoof) return Scale(Rgb{0.45, 0.22, 0.16}, 0.7 + 0.3 * (side + 1.0) * 0.5);
      // Windows: a grid of dark slits.
      const double wx = (side + 1.0) * 2.5, wy = e * 90.0;
      if (e > 0.02 && wx - std::floor(wx) > 0.35 && wx - std::floor(wx) < 0.65 && wy - std::floor(wy) < 0.45 &&
          std::fabs(side) < 0.8)
        c = {0.12, 0.11, 0.13};
      return Mix(c, kHaze, 0.25);
    }
  }
  if (a > kWallFrom && a < kWallTo && e < kWallTop) {
    // Arches: openings in the lower two thirds.
    const double w = (a - kWallFrom) / (kWallTo - kWallFrom) * 9.0;
    const double f = w - std::floor(w) - 0.5;
    const double archTop = kWallTop * 0.62 + kWallTop * 0.2 * std::sqrt(std::fmax(0.0, 0.16 - f * f)) / 0.4;
    const bool bOpen = std::fabs(f) < 0.4 && e < archTop && e > 0.0;
    if (!bOpen) return Mix(Rgb{0.60, 0.55, 0.48}, kHaze, 0.35 + 0.1 * Noise2(a * 400, e * 400, 0, 31));
  }
  const double nearRidge = Ridge(a, 0.010, 0.15, 2.6, 41);
  if (e < nearRidge) {
    const double rock = Fbm3(std::cos(a) * 40, std::sin(a) * 40, e * 40, 4, 42);
    const double lit = 0.5 + 0.5 * std::cos(a - 0.4);
    Rgb c = Mix(Rgb{0.18, 0.24, 0.15}, Rgb{0.36, 0.40, 0.26}, rock * 0.6 + lit * 0.4);
    return Mix(c, kHaze, 0.30 + 0.4 * (1.0 - e / nearRidge) * 0.3);
  }
  const double farRidge = Ridge(a, 0.030, 0.30, 3.4, 43);
  if (e < farRidge) {
    const double rock = Fbm3(std::cos(a) * 25, std::sin(a) * 25, e * 25, 4, 44);
    Rgb c = Mix(Rgb{0.40, 0.47, 0.58}, Rgb{0.55, 0.60, 0.68}, rock);
    return Mix(c, kHaze, 0.45);
  }
  return Sky(d, e);
}

}  // namespace

bool MakePanorama(const std::string& dataDir) {
  for (int face = 0; face < 6; ++face) {
    const Image image = RenderFace(face, 512, 3, Panorama);
    const std::string path = dataDir + "/textures/pano_cube_" + std::to_string(face) + ".jpg";
    if (!WriteJpeg(image, path, 92)) return false;
    std::printf("%s\n", path.c_str());
  }
  return true;
}

}  // namespace datagen
