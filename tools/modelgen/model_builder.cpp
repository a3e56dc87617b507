/*
 * Builds triangle meshes and writes them as MilkShape 3D ASCII or OBJ, and makes tiling noise and
 * PPM images for textures. AddSurface and AddRectangle sample a grid, append one vertex and one
 * normal per point, then join the points with AddQuad. That works only while vertex and normal
 * records stay in step, because AddQuad uses one index for both. The two model writers read the
 * finished arrays without changing them.
 */
#include "model_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace modelgen {

int Mesh::AddVertex(V3 p, double u, double t) {
  vertices.push_back({p, u, t});
  return (int)vertices.size() - 1;
}

int Mesh::AddNormal(V3 n) {
  normals.push_back(Normalized(n));
  return (int)normals.size() - 1;
}

void Mesh::AddTriangle(int v0, int v1, int v2, int n0, int n1, int n2) {
  triangles.push_back({{v0, v1, v2}, {n0, n1, n2}});
}

// Corners go round the quad in order. Both halves share the diagonal i10 to i01 and wind the same
// way, so they face the same side.
void Mesh::AddQuad(int i00, int i10, int i11, int i01) {
  AddTriangle(i00, i10, i01, i00, i10, i01);
  AddTriangle(i11, i01, i10, i11, i01, i10);
}

namespace {

// Estimates the normal as the cross product of the differences along a and b. At the edge of the
// unit square the clamps make a difference one-sided, so the surface is never evaluated outside
// it.
V3 SurfaceNormal(const std::function<V3(double, double)>& surface, double a, double b) {
  const double h = 1e-4;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const double a0 = std::max(0.0, a - h), a1 = std::min(1.0, a + h);
    const double b0 = std::max(0.0, b - h), b1 = std::min(1.0, b + h);
    const V3 n = Cross(surface(a1, b) - surface(a0, b), surface(a, b1) - surface(a, b0));
    if (Length(n) > 1e-14) return Normalized(n);
    // A pole: the surface shrinks to a point along b; take the normal a
    // little way into the surface.
    a = a < 0.5 ? a + 1e-3 : a - 1e-3;
  }
  // Reached when all four tries find no usable area; a fixed direction avoids normalising a zero
  // vector.
  return V3(0, 1, 0);
}

}  // namespace

// Samples (na + 1) x (nb + 1) points; na and nb must be at least 1, as both are divisors. The
// surface and uv functions receive a and b in [0, 1].
void AddSurface(Mesh& mesh, int na, int nb, const std::function<V3(double, double)>& surface,
                const std::function<void(double, double, double&, double&)>& uv, bool bFlip) {
  // Earlier meshes' parts stay untouched: new indices start here. The padding can only add
  // normals, so there must not already be more normals than vertices.
  const int base = (int)mesh.vertices.size();
  // Vertex and normal records in step, so one index names both.
  while ((int)mesh.normals.size() < base) mesh.normals.push_back(V3(0, 1, 0));
  for (int i = 0; i <= na; ++i)
    for (int j = 0; j <= nb; ++j) {
      const double a = (double)i / na, b = (double)j / nb;
      double u, t;
      uv(a, b, u, t);
      mesh.AddVertex(surface(a, b), u, t);
      V3 n = SurfaceNormal(surface, a, b);
      mesh.AddNormal(bFlip ? n * -1.0 : n);
    }
  // b runs fastest, as in the loops above: with nb = 4, point (2, 3) is base + 13.
  auto index = [&](int i, int j) { return base + i * (nb + 1) + j; };
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) {
      // Flipping swaps the two directions round the quad, which reverses the winding to agree with
      // the negated normal.
      if (bFlip)
        mesh.AddQuad(index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j));
      else
        mesh.AddQuad(index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1));
    }
}

void AddRectangle(Mesh& mesh, V3 origin, V3 T, V3 B, double s0, double s1, double r0, double r1, double fCell,
                  double fTile, double fOffsetU, double fOffsetT) {
  // The small subtraction absorbs rounding: a quotient of 3.0000000000000004 gives 3 cells instead
  // of 4, while 3.2 still gives 4. Even a tiny rectangle gets one cell.
  const int ns = std::max(1, (int)std::ceil((s1 - s0) / fCell - 1e-9));
  const int nr = std::max(1, (int)std::ceil((r1 - r0) / fCell - 1e-9));
  // The quads below wind from T towards B, so their front lies on the side N points to.
  const V3 N = Cross(T, B);
  const int base = (int)mesh.vertices.size();
  while ((int)mesh.normals.size() < base) mesh.normals.push_back(V3(0, 1, 0));
  for (int i = 0; i <= ns; ++i)
    for (int j = 0; j <= nr; ++j) {
      const double s = s0 + (s1 - s0) * i / ns, r = r0 + (r1 - r0) * j / nr;
      const V3 p = origin + T * s + B * r;
      // Texture coordinates come from the position, not from the grid, so neighbouring rectangles
      // with the same axes, tile size and offsets continue one pattern. T and B should be unit
      // vectors for fTile to be a length.
      mesh.AddVertex(p, Dot(p, T) / fTile + fOffsetU, Dot(p, B) / fTile + fOffsetT);
      mesh.AddNormal(N);
    }
  auto index = [&](int i, int j) { return base + i * (nr + 1) + j; };
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nr; ++j) mesh.AddQuad(index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1));
}

bool WriteMs3dAscii(const Model& model, const std::string& path) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  std::fprintf(fp, "// MilkShape 3D ASCII\n\n");
  std::fprintf(fp, "Frames: 30\nFrame: 1\n\n");
  std::fprintf(fp, "Meshes: %d\n", (int)model.meshes.size());
  for (const Mesh& mesh : model.meshes) {
    std::fprintf(fp, "\"%s\" 0 %d\n", mesh.name.c_str(), mesh.material);
    std::fprintf(fp, "%d\n", (int)mesh.vertices.size());
    // t is turned over on output here and in WriteObj; change both together. The final -1 ties the
    // vertex to no bone.
    for (const Vertex& v : mesh.vertices)
      std::fprintf(fp, "0 %f %f %f %f %f -1\n", v.p.x, v.p.y, v.p.z, v.u, 1.0 - v.t);
    std::fprintf(fp, "%d\n", (int)mesh.normals.size());
    for (const V3& n : mesh.normals) std::fprintf(fp, "%f %f %f\n", n.x, n.y, n.z);
    std::fprintf(fp, "%d\n", (int)mesh.triangles.size());
    // Indices are zero-based and local to the mesh, unlike those in WriteObj.
    for (const Triangle& t : mesh.triangles)
      std::fprintf(fp, "0 %d %d %d %d %d %d 1\n", t.v[0], t.v[1], t.v[2], t.n[0], t.n[1], t.n[2]);
  }
  std::fprintf(fp, "\nMaterials: %d\n", (int)model.materials.size());
  for (const Material& m : model.materials) {
    std::fprintf(fp, "\"%s\"\n", m.name.c_str());
    for (const float* c : {m.ambient, m.diffuse, m.specular, m.emissive})
      std::fprintf(fp, "%f %f %f %f\n", c[0], c[1], c[2], c[3]);
    std::fprintf(fp, "%f\n%f\n", m.shininess, m.transparency);
    std::fprintf(fp, "\"%s\"\n\"\"\n", m.color_map.c_str());
  }
  std::fprintf(fp, "\nBones: 0\nGroupComments: 0\nMaterialComments: 0\nBoneComments: 0\nModelComment: 0\n");
  return std::fclose(fp) == 0;
}

bool WriteObj(const Model& model, const std::string& path) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  // OBJ counts from 1 and keeps counting across objects: after a first mesh of 100 vertices, the
  // second starts at 101.
  int nVertexBase = 1, nNormalBase = 1;
  for (const Mesh& mesh : model.meshes) {
    std::fprintf(fp, "o %s\n", mesh.name.c_str());
    for (const Vertex& v : mesh.vertices) std::fprintf(fp, "v %f %f %f\n", v.p.x, v.p.y, v.p.z);
    for (const Vertex& v : mesh.vertices) std::fprintf(fp, "vt %f %f\n", v.u, 1.0 - v.t);
    for (const V3& n : mesh.normals) std::fprintf(fp, "vn %f %f %f\n", n.x, n.y, n.z);
    for (const Triangle& t : mesh.triangles) {
      std::fprintf(fp, "f");
      // Position and texture coordinate share a number because each vertex writes one of both.
      for (int k = 0; k < 3; ++k)
        std::fprintf(fp, " %d/%d/%d", t.v[k] + nVertexBase, t.v[k] + nVertexBase, t.n[k] + nNormalBase);
      std::fprintf(fp, "\n");
    }
    nVertexBase += (int)mesh.vertices.size();
    nNormalBase += (int)mesh.normals.size();
  }
  return std::fclose(fp) == 0;
}

void Image::Set(int x, int y, double r, double g, double b) {
  // Clamping before the conversion keeps out-of-range colours from wrapping round to a wrong byte.
  auto byte = [](double c) { return (unsigned char)std::lround(std::min(1.0, std::max(0.0, c)) * 255.0); };
  unsigned char* p = &rgb[((size_t)y * width + x) * 3];
  p[0] = byte(r);
  p[1] = byte(g);
  p[2] = byte(b);
}

bool WritePpm(const Image& image, const std::string& path) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  // The pixels follow the header as raw bytes, which is why the file is opened in binary mode.
  std::fprintf(fp, "P6\n%d %d\n255\n", image.width, image.height);
  std::fwrite(image.rgb.data(), 1, image.rgb.size(), fp);
  return std::fclose(fp) == 0;
}

double Hash(int x, int y, int seed) {
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits over 2^24 give a value in [0, 1).
  return (h & 0xFFFFFF) / (double)0x1000000;
}

double PeriodicNoise(double x, double y, int period, int seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = (int)fx, iy = (int)fy;
  const double dx = x - fx, dy = y - fy;
  // Adding the period before the second remainder handles negative cells: -1 with period 4 gives
  // 3. The period must be positive.
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  auto smooth = [](double d) { return d * d * (3.0 - 2.0 * d); };
  // Wrapping each corner closes the tile: with period 4, cell 3 takes its right-hand corners from
  // column 0.
  const double h00 = Hash(wrap(ix), wrap(iy), seed), h10 = Hash(wrap(ix + 1), wrap(iy), seed);
  const double h01 = Hash(wrap(ix), wrap(iy + 1), seed), h11 = Hash(wrap(ix + 1), wrap(iy + 1), seed);
  const double sx = smooth(dx), sy = smooth(dy);
  return (h00 * (1 - sx) + h10 * sx) * (1 - sy) + (h01 * (1 - sx) + h11 * sx) * sy;
}

double PeriodicFbm(double x, double y, int period, int octaves, int seed) {
  double sum = 0, amplitude = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * PeriodicNoise(x, y, period, seed + o);
    norm += amplitude;
    x *= 2;
    y *= 2;
    // Must grow with x and y, or the finer octaves would repeat too early.
    period *= 2;
    amplitude *= 0.5;
  }
  // Dividing by the summed weights keeps the result in [0, 1); octaves must be at least 1.
  return sum / norm;
}

}  // namespace modelgen
