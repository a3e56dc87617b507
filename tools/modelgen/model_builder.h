// Building blocks of the model generator: meshes made of vertex, normal and
// triangle records, written as MilkShape 3D ASCII files in the shape that the
// modeller itself writes, or as Wavefront OBJ; and colour maps written as
// binary PPM images. Everything is deterministic: the same input gives the
// same bytes.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace modelgen {

struct V3 {
  double x = 0, y = 0, z = 0;
  V3() = default;
  V3(double fx, double fy, double fz) : x(fx), y(fy), z(fz) {}
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(double s, V3 a) { return a * s; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalized(V3 a) {
  const double l = Length(a);
  return l > 0 ? a * (1.0 / l) : a;
}

// A corner's texture coordinate: u across the picture, t down the picture
// from its first row. The file's v is written as 1 - t, so that the reader's
// flip hands t to OpenGL.
struct Vertex {
  V3 p;
  double u = 0, t = 0;
};

struct Triangle {
  int v[3];
  int n[3];
};

struct Mesh {
  std::string name;
  int material = 0;
  std::vector<Vertex> vertices;
  std::vector<V3> normals;
  std::vector<Triangle> triangles;

  int AddVertex(V3 p, double u, double t);
  int AddNormal(V3 n);
  void AddTriangle(int v0, int v1, int v2, int n0, int n1, int n2);
  // A quad of four corners whose vertex and normal records have the same
  // indices, as two triangles (00, 10, 01) and (11, 01, 10): corner 0 of each
  // has one edge along u only, so its face tangent follows u exactly.
  void AddQuad(int i00, int i10, int i11, int i01);
};

struct Material {
  std::string name;
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 0.0f;
  float transparency = 1.0f;
  std::string color_map;  // file name beside the model, or empty
};

struct Model {
  std::vector<Mesh> meshes;
  std::vector<Material> materials;
};

// A surface given by a point for each (a, b) in [0, 1] x [0, 1], sampled on
// na x nb cells with one vertex and one normal record per sample point, so
// that the shading is smooth. The normal is the cross product of the partial
// derivatives in a and b (or its opposite with bFlip); u and t of a sample
// come from uv(a, b). The texture's u grows with a, so the tangents follow a.
void AddSurface(Mesh& mesh, int na, int nb, const std::function<V3(double, double)>& surface,
                const std::function<void(double, double, double&, double&)>& uv, bool bFlip);

// A flat rectangle: corner origin + s T + r B for s in [s0, s1], r in [r0, r1],
// facing T x B, cut into cells no larger than fCell. Texture coordinates are
// the point's coordinates along T and B divided by fTile (plus the offsets).
void AddRectangle(Mesh& mesh, V3 origin, V3 T, V3 B, double s0, double s1, double r0, double r1, double fCell,
                  double fTile, double fOffsetU, double fOffsetT);

bool WriteMs3dAscii(const Model& model, const std::string& path);
bool WriteObj(const Model& model, const std::string& path);

// An RGB picture, row 0 at the top.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Image(int w, int h) : width(w), height(h), rgb((size_t)w * h * 3) {}
  void Set(int x, int y, double r, double g, double b);
};
bool WritePpm(const Image& image, const std::string& path);

// Deterministic noise: a hash of integer lattice points, and value noise that
// repeats every `period` lattice cells in both directions.
double Hash(int x, int y, int seed);
double PeriodicNoise(double x, double y, int period, int seed);
double PeriodicFbm(double x, double y, int period, int octaves, int seed);

}  // namespace modelgen
