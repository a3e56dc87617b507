// Deterministic noise from an integer hash: value noise, fractal sums, and
// periodic variants for textures that tile.
#pragma once

#include <cmath>
#include <cstdint>

namespace datagen {

// The same four inputs give the same result on every run. Coordinates are converted to unsigned
// first, so negative ones are valid and the products wrap instead of overflowing.
inline std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  std::uint32_t h = (std::uint32_t)x * 0x8DA6B343u ^ (std::uint32_t)y * 0xD8163841u ^ (std::uint32_t)z * 0xCB1AB31Fu ^
                    seed * 0x165667B1u;
  // Multiplication carries changes only towards higher bits; the shifts bring them back down to
  // the low ones.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Uniform in [0, 1).
inline double Random01(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  // Keeps the top 24 bits, so the largest result is 16777215 / 16777216, just below 1.
  return (Hash(x, y, z, seed) >> 8) * (1.0 / 16777216.0);
}

// The slope is zero at 0 and 1, which hides creases where noise cells meet.
inline double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
inline double Mix(double a, double b, double t) { return a + (b - a) * t; }
inline double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
// The edges must differ, or this divides by zero. SmoothStep(0, 16, 4) clamps 0.25 and returns
// 0.15625.
inline double SmoothStep(double e0, double e1, double x) { return Smooth(Clamp01((x - e0) / (e1 - e0))); }

inline int Wrap(int i, int period) {
  // A period of 0 or less means no repetition.
  if (period <= 0) return i;
  const int m = i % period;
  // The remainder keeps the sign of i: -1 with period 5 leaves -1, which becomes 4.
  return m < 0 ? m + period : m;
}

// 2D value noise in [0, 1); a period > 0 makes it repeat every period units.
inline double Noise2(double x, double y, int period, std::uint32_t seed) {
  // Floor, unlike a cast, keeps the fraction in [0, 1) below zero: -0.25 is cell -1, fraction
  // 0.75.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = (int)fx, iy = (int)fy;
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  auto v = [&](int i, int j) { return Random01(Wrap(ix + i, period), Wrap(iy + j, period), 0, seed); };
  return Mix(Mix(v(0, 0), v(1, 0), tx), Mix(v(0, 1), v(1, 1), tx), ty);
}

// Fractal sum of octaves, normalised to [0, 1).
inline double Fbm2(double x, double y, int octaves, int period, std::uint32_t seed) {
  double sum = 0.0, amplitude = 0.5, total = 0.0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * Noise2(x, y, period, seed + (std::uint32_t)o);
    total += amplitude;
    x *= 2.0;
    y *= 2.0;
    // The period doubles with the coordinates, so every octave repeats over the same original
    // distance.
    if (period > 0) period *= 2;
    amplitude *= 0.5;
  }
  // Four octaves total 0.9375; dividing by that restores the full range. At least one octave is
  // needed, or this is 0 / 0.
  return sum / total;
}

inline double Noise3(double x, double y, double z, std::uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int ix = (int)fx, iy = (int)fy, iz = (int)fz;
  const double tx = Smooth(x - fx), ty = Smooth(y - fy), tz = Smooth(z - fz);
  auto v = [&](int i, int j, int k) { return Random01(ix + i, iy + j, iz + k, seed); };
  // a and b are the slices at iz and iz + 1, blended along z last.
  const double a = Mix(Mix(v(0, 0, 0), v(1, 0, 0), tx), Mix(v(0, 1, 0), v(1, 1, 0), tx), ty);
  const double b = Mix(Mix(v(0, 0, 1), v(1, 0, 1), tx), Mix(v(0, 1, 1), v(1, 1, 1), tx), ty);
  return Mix(a, b, tz);
}

inline double Fbm3(double x, double y, double z, int octaves, std::uint32_t seed) {
  double sum = 0.0, amplitude = 0.5, total = 0.0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * Noise3(x, y, z, seed + (std::uint32_t)o);
    total += amplitude;
    x *= 2.0;
    y *= 2.0;
    z *= 2.0;
    amplitude *= 0.5;
  }
  return sum / total;
}

struct Rgb {
  double r, g, b;
};

inline Rgb Mix(const Rgb& a, const Rgb& b, double t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }
inline Rgb Scale(const Rgb& a, double s) { return {a.r * s, a.g * s, a.b * s}; }
// Sums may pass 1; ToByte clamps them when they are stored.
inline Rgb Add(const Rgb& a, const Rgb& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

}  // namespace datagen
