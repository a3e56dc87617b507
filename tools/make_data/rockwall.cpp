// The rock wall of the parallax material: irregular stones set in mortar,
// repeating every 512 texels in both directions. One height field makes all
// three maps: the colour map, the height map (white is high) and the
// tangent-space normal map derived from the height (x along s, y along t,
// z out of the wall; each component c stored as (c + 1) / 2).
#include <cmath>
#include <cstdio>
#include <vector>

#include "generators.h"
#include "image_files.h"
#include "noise.h"

namespace datagen {
namespace {

constexpr int kSize = 512;
constexpr int kCellsX = 5, kCellsY = 8;  // stones wider than high
constexpr double kCellW = (double)kSize / kCellsX, kCellH = (double)kSize / kCellsY;
// Depth of the relief, in texels, for the normals.
constexpr double kDepth = 18.0;

struct Cell {
  double edge;  // distance to the nearest other stone, texels (half the gap between the two nearest points)
  int id;       // the stone
};

Cell NearestStone(double x, double y) {
  const int cx = (int)std::floor(x / kCellW), cy = (int)std::floor(y / kCellH);
  double f1 = 1e30, f2 = 1e30;
  int id = 0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const int wx = Wrap(cx + i, kCellsX), wy = Wrap(cy + j, kCellsY);
      const double px = (cx + i + 0.2 + 0.6 * Random01(wx, wy, 0, 51)) * kCellW;
      const double py = (cy + j + 0.2 + 0.6 * Random01(wx, wy, 1, 51)) * kCellH;
      // Stones are stretched along x.
      const double dx = (x - px) / 1.5, dy = y - py;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < f1) {
        f2 = f1;
        f1 = d;
        id = wy * kCellsX + wx;
      } else if (d < f2) {
        f2 = d;
      }
    }
  }
  return {(f2 - f1) * 0.5, id};
}

}  // namespace

bool MakeRockwall(const std::string& dataDir) {
  std::vector<double> height((size_t)kSize * kSize);
  Image colour(kSize, kSize, 3);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double u = (double)x / kSize, v = (double)y / kSize;
      // Jagged joints: the stone lookup is displaced by noise.
      const double jx = (Fbm2(u * 16, v * 16, 4, 16, 61) - 0.5) * 10.0;
      const double jy = (Fbm2(u * 16 + 7, v * 16, 4, 16, 62) - 0.5) * 10.0;
      const Cell cell = NearestStone(x + jx, y + jy);
      const double rough = Fbm2(u * 24, v * 24, 5, 24, 63);
      const double stoneRand = Random01(cell.id, 0, 0, 64);
      const double stone = 0.40 + 0.32 * SmoothStep(0.0, 16.0, cell.edge) + 0.12 * stoneRand + 0.16 * rough;
      const double mortar = 0.08 + 0.10 * Fbm2(u * 64, v * 64, 3, 64, 65);
      const double inStone = SmoothStep(1.5, 4.5, cell.edge);
      const double h = Mix(mortar, stone, inStone);
      height[(size_t)y * kSize + x] = h;

      const double tint = Random01(cell.id, 1, 0, 66);
      Rgb c = Mix(Rgb{0.50, 0.48, 0.46}, Rgb{0.60, 0.50, 0.38}, tint);
      c = Scale(c, 0.78 + 0.40 * Fbm2(u * 40, v * 40, 4, 40, 67));
      if (Random01(x, y, 0, 68) > 0.985) c = Scale(c, 1.2);  // glints of mica
      c = Mix(Rgb{0.30, 0.28, 0.25}, c, inStone);
      c = Scale(c, 0.6 + 0.4 * SmoothStep(0.0, 8.0, cell.edge));  // shadowed joints
      std::uint8_t* p = colour.At(x, y);
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
    }
  }

  Image heightMap(kSize, kSize, 1);
  Image normalMap(kSize, kSize, 3);
  auto h = [&](int x, int y) { return height[(size_t)Wrap(y, kSize) * kSize + Wrap(x, kSize)]; };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      heightMap.At(x, y)[0] = ToByte(h(x, y));
      const double ds = (h(x + 1, y) - h(x - 1, y)) * 0.5 * kDepth;
      const double dt = (h(x, y + 1) - h(x, y - 1)) * 0.5 * kDepth;
      const double l = std::sqrt(ds * ds + dt * dt + 1.0);
      std::uint8_t* p = normalMap.At(x, y);
      p[0] = ToByte((-ds / l + 1.0) * 0.5);
      p[1] = ToByte((-dt / l + 1.0) * 0.5);
      p[2] = ToByte((1.0 / l + 1.0) * 0.5);
    }
  }

  const std::string dir = dataDir + "/textures/";
  if (!WriteTga(colour, dir + "rockwall.tga")) return false;
  if (!WriteTga(normalMap, dir + "rockwall_normal.tga")) return false;
  if (!WriteTga(heightMap, dir + "rockwall_height.tga")) return false;
  std::printf("%srockwall.tga\n%srockwall_normal.tga\n%srockwall_height.tga\n", dir.c_str(), dir.c_str(), dir.c_str());
  return true;
}

}  // namespace datagen
