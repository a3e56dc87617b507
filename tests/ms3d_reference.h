// References for the model reader's tests and fuzz targets: the tangent
// builder's three passes exactly as they are defined, corner by corner, a
// field-by-field comparison of two models, and the kinds of line that the
// reading converts.
#pragma once

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "ms3d_ascii.h"
#include "vecmath.h"

namespace ms3d_reference {

// Every kind of line that ScanMs3dLine converts.
inline constexpr Ms3dLine LINE_KINDS[] = {
    Ms3dLine::MESHES, Ms3dLine::MATERIALS, Ms3dLine::MESH_HEADER, Ms3dLine::COUNT,  Ms3dLine::VERTEX,
    Ms3dLine::NORMAL, Ms3dLine::TRIANGLE,  Ms3dLine::COLOUR,      Ms3dLine::SCALAR, Ms3dLine::QUOTED};

// Fields that no conversion has touched yet: a fill that no conversion
// gives, so that a field written by one reading and not the other shows.
inline Ms3dLineFields UntouchedFields() {
  Ms3dLineFields f;
  std::memset(&f, 0x5A, sizeof f);
  return f;
}

inline void TangentSpace(Ms3dModel& model) {
  for (int i = 0; i < model.num_meshes; ++i) {
    Ms3dMesh& mesh = model.meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        float* tangent = mesh.normals[mesh.triangles[j].n[k]].tangent;
        tangent[0] = tangent[1] = tangent[2] = 0.0f;
      }
  }
  for (int i = 0; i < model.num_meshes; ++i) {
    Ms3dMesh& mesh = model.meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j) {
      const Ms3dTriangle& t = mesh.triangles[j];
      const Ms3dVertex* vec[3] = {&mesh.vertices[t.v[0]], &mesh.vertices[t.v[1]], &mesh.vertices[t.v[2]]};
      const Vec3 v0(vec[0]->x, vec[0]->y, vec[0]->z);
      const Vec3 dv1 = Vec3(vec[1]->x, vec[1]->y, vec[1]->z) - v0;
      const Vec3 dv2 = Vec3(vec[2]->x, vec[2]->y, vec[2]->z) - v0;
      const float dtu1 = vec[1]->u - vec[0]->u;
      const float dtu2 = vec[2]->u - vec[0]->u;
      Vec3 tv = dv1 * dtu1 + dv2 * dtu2;
      tv.Normalize();
      for (int k = 0; k < 3; ++k) {
        float* tangent = mesh.normals[t.n[k]].tangent;
        tangent[0] += tv.x;
        tangent[1] += tv.y;
        tangent[2] += tv.z;
      }
    }
  }
  for (int i = 0; i < model.num_meshes; ++i) {
    Ms3dMesh& mesh = model.meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        Ms3dNormal& r = mesh.normals[mesh.triangles[j].n[k]];
        const Vec3 vn(r.normal[0], r.normal[1], r.normal[2]);
        Vec3 tv(r.tangent[0], r.tangent[1], r.tangent[2]);
        tv.Normalize();
        const float d = Dot(tv, vn);
        Vec3 tvc = tv - vn * d;
        tvc.Normalize();
        const Vec3 bv = Cross(vn, tvc);
        r.tangent[0] = tvc.x;
        r.tangent[1] = tvc.y;
        r.tangent[2] = tvc.z;
        r.binormal[0] = bv.x;
        r.binormal[1] = bv.y;
        r.binormal[2] = bv.z;
      }
  }
}

// Bit for bit; of two results that are not numbers, which sign and payload
// they carry depends on the order in which a compiler puts the operands.
inline bool SameFloat(float a, float b, bool bAnyNan) {
  if (bAnyNan && std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool SameFloats(const float* a, const float* b, int n, bool bAnyNan = false) {
  for (int i = 0; i < n; ++i)
    if (!SameFloat(a[i], b[i], bAnyNan)) return false;
  return true;
}

// The first field in which the two models differ, or an empty string: every
// count, index, number and name the reader stores, and the tangent frames
// when asked for (results that are not numbers compare equal among
// themselves there).
inline std::string Difference(const Ms3dModel& a, const Ms3dModel& b, bool bTangents) {
  std::ostringstream s;
  if (a.filename != b.filename) s << "filename";
  if (a.num_meshes != b.num_meshes) s << "num_meshes " << a.num_meshes << " " << b.num_meshes;
  if (a.num_materials != b.num_materials) s << "num_materials " << a.num_materials << " " << b.num_materials;
  if (!s.str().empty()) return s.str();
  for (int i = 0; i < a.num_meshes; ++i) {
    const Ms3dMesh &x = a.meshes[i], &y = b.meshes[i];
    if (a.material_indices[i] != b.material_indices[i]) s << "material index";
    if (x.num_vertices != y.num_vertices || x.num_normals != y.num_normals || x.num_triangles != y.num_triangles)
      s << "counts";
    if (!s.str().empty()) return "mesh " + std::to_string(i) + ": " + s.str();
    for (int j = 0; j < x.num_vertices && s.str().empty(); ++j)
      if (!SameFloats(&x.vertices[j].x, &y.vertices[j].x, 5)) s << "vertex " << j;
    for (int j = 0; j < x.num_normals && s.str().empty(); ++j) {
      const Ms3dNormal &p = x.normals[j], &q = y.normals[j];
      if (!SameFloats(p.normal, q.normal, 3)) s << "normal " << j;
      if (bTangents && !(SameFloats(p.tangent, q.tangent, 3, true) && SameFloats(p.binormal, q.binormal, 3, true)))
        s << "tangent frame " << j;
    }
    for (int j = 0; j < x.num_triangles && s.str().empty(); ++j)
      if (std::memcmp(&x.triangles[j], &y.triangles[j], sizeof(Ms3dTriangle)) != 0) s << "triangle " << j;
    if (!s.str().empty()) return "mesh " + std::to_string(i) + ": " + s.str();
  }
  for (int i = 0; i < a.num_materials; ++i) {
    const Ms3dMaterial &x = a.materials[i], &y = b.materials[i];
    if (std::strcmp(x.name, y.name) != 0) s << "name";
    if (!SameFloats(x.ambient, y.ambient, 4) || !SameFloats(x.diffuse, y.diffuse, 4) ||
        !SameFloats(x.specular, y.specular, 4) || !SameFloats(x.emissive, y.emissive, 4))
      s << "colours";
    if (!SameFloats(&x.shininess, &y.shininess, 1) || !SameFloats(&x.transparency, &y.transparency, 1))
      s << "shininess or transparency";
    if (std::strcmp(x.color_map, y.color_map) != 0 || std::strcmp(x.alpha_map, y.alpha_map) != 0) s << "maps";
    if (x.target != y.target || (x.model == &a) != (y.model == &b)) s << "target or model";
    if (!s.str().empty()) return "material " + std::to_string(i) + ": " + s.str();
  }
  return "";
}

}  // namespace ms3d_reference
