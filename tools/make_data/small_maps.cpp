// The spot-light pattern, the reflectance cube maps of the anisotropic gold,
// and the paper grain.
#include <cmath>
#include <cstdio>
#include <vector>

#include "cube.h"
#include "generators.h"
#include "image_files.h"
#include "noise.h"

namespace datagen {

// The spot light's pattern, 256 x 256: a bright core, a brighter ring at the
// rim of the beam, a faint outer ring, and black from the beam's edge on.
bool MakeLightmap(const std::string& dataDir) {
  constexpr int kSize = 256;
  Image image(kSize, kSize, 3);
  constexpr int kSamples = 4;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double sum = 0.0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const double u = (x + (i + 0.5) / kSamples) / kSize - 0.5;
          const double v = (y + (j + 0.5) / kSamples) / kSize - 0.5;
          const double r = std::sqrt(u * u + v * v);
          double intensity = 0.70 * (1.0 - SmoothStep(0.30, 0.40, r));
          intensity += 0.30 * std::exp(-(r / 0.12) * (r / 0.12));
          intensity += 0.30 * std::exp(-((r - 0.31) / 0.035) * ((r - 0.31) / 0.035));
          intensity += 0.12 * std::exp(-((r - 0.43) / 0.015) * ((r - 0.43) / 0.015));
          if (r > 0.48) intensity = 0.0;
          sum += intensity;
        }
      }
      const double intensity = Clamp01(sum / (kSamples * kSamples));
      std::uint8_t* p = image.At(x, y);
      p[0] = ToByte(intensity);
      p[1] = ToByte(intensity * 0.96);
      p[2] = ToByte(intensity * 0.86);
    }
  }
  const std::string path = dataDir + "/textures/lightmap.png";
  if (!WritePng(image, path)) return false;
  std::printf("%s\n", path.c_str());
  return true;
}

// The two reflectance cube maps of the anisotropic (brushed) gold. Both are
// looked up with a unit direction in the surface's tangent frame: x along the
// tangent T (the brushing direction), y along the binormal B = N x T, z along
// the normal N. Values are linear, 0..1 stored as 0..255, per colour channel.
//
//   D (anisogold-cube_D_face_*): the diffuse term, indexed by the direction to
//      the light l:           D(l) = Cd * max(l.z, 0),  Cd = (1.00, 0.78, 0.34).
//   H (anisogold-cube_H_face_*): the highlight term, indexed by the normalised
//      half vector h of the light and view directions: a Ward-style anisotropic
//      lobe, narrow along the tangent and wide along the binormal,
//                             H(h) = Cs * exp(-((h.x / 0.20)^2 + (h.y / 0.60)^2) / h.z^2)  for h.z > 0,
//                             H(h) = 0 for h.z <= 0,     Cs = (1.00, 0.86, 0.57).
//      H is 1 (times Cs) for h = N. A shader scales it by the light's
//      intensity and the highlight's strength, and by max(N.l, 0) so that no
//      highlight shows where the light is behind the surface.
// So a fragment's gold is  light * (kd * D(l) + ks * H(h)), with its own kd, ks.
bool MakeGoldReflectance(const std::string& dataDir) {
  constexpr int kSize = 128;
  const Rgb kDiffuse = {1.00, 0.78, 0.34};
  const Rgb kSpecular = {1.00, 0.86, 0.57};
  constexpr double kAlphaT = 0.20, kAlphaB = 0.60;

  auto diffuse = [&](const Vec& l) { return Scale(kDiffuse, std::fmax(l.z, 0.0)); };
  auto highlight = [&](const Vec& h) {
    if (h.z <= 0.0) return Rgb{0, 0, 0};
    const double a = h.x / kAlphaT, b = h.y / kAlphaB;
    return Scale(kSpecular, std::exp(-(a * a + b * b) / (h.z * h.z)));
  };

  for (int face = 0; face < 6; ++face) {
    const std::string n = std::to_string(face);
    const std::string d = dataDir + "/brdf/anisogold-cube_D_face_" + n + ".png";
    const std::string h = dataDir + "/brdf/anisogold-cube_H_face_" + n + ".png";
    if (!WritePng(RenderFace(face, kSize, 3, diffuse), d)) return false;
    if (!WritePng(RenderFace(face, kSize, 3, highlight), h)) return false;
    std::printf("%s\n%s\n", d.c_str(), h.c_str());
  }
  return true;
}

// Drawing paper, 512 x 512, repeating: a light ground with soft mottling,
// fine grain and short fibres.
bool MakePaper(const std::string& dataDir) {
  constexpr int kSize = 512;
  std::vector<double> value((size_t)kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (double)x / kSize, v = (double)y / kSize;
      const double mottle = Fbm2(u * 6, v * 6, 4, 6, 71) - 0.5;
      const double tooth = Fbm2(u * 96, v * 96, 2, 96, 72) - 0.5;
      const double speck = Random01(x, y, 0, 73) - 0.5;
      value[(size_t)y * kSize + x] = 0.84 + 0.10 * mottle + 0.16 * tooth + 0.04 * speck;
    }
  }
  // Fibres: short bent strokes, mostly a little darker than the ground.
  for (int f = 0; f < 1200; ++f) {
    double x = Random01(f, 0, 0, 74) * kSize, y = Random01(f, 1, 0, 74) * kSize;
    double angle = Random01(f, 2, 0, 74) * 6.283185307179586;
    const int length = 6 + (int)(Random01(f, 3, 0, 74) * 18);
    const double bend = (Random01(f, 4, 0, 74) - 0.5) * 0.04;
    const double strength = Random01(f, 5, 0, 74) < 0.8 ? -0.05 : 0.04;
    for (int s = 0; s < length * 2; ++s) {
      const int ix = Wrap((int)std::floor(x), kSize), iy = Wrap((int)std::floor(y), kSize);
      value[(size_t)iy * kSize + ix] += strength * 0.5;
      x += std::cos(angle) * 0.5;
      y += std::sin(angle) * 0.5;
      angle += bend * 0.5;
    }
  }
  Image image(kSize, kSize, 1);
  for (int i = 0; i < kSize * kSize; ++i) image.pixels[(size_t)i] = ToByte(value[(size_t)i]);
  const std::string path = dataDir + "/paper.dds";
  if (!WriteDds(image, path)) return false;
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace datagen
