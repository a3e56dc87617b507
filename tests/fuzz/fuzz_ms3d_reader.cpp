// The MilkShape ASCII reader and the compact mesh form on arbitrary bytes.
// The input is written to a file of its own folder and read through the
// public entry points; colour maps it names are looked up beside it, with
// DevIL initialised and no GL context (the GL calls do nothing then). The
// records must keep the invariants that drawing relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model_file.h"
#include "ms3d_ascii.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckInvariants(const Ms3dModel& model) {
  Check(model.num_meshes >= 0 && model.num_materials >= 0);
  for (int i = 0; i < model.num_meshes; ++i) {
    Check(model.material_indices[i] < model.num_materials);
    const Ms3dMesh& m = model.meshes[i];
    Check(m.num_vertices >= 0 && m.num_normals >= 0 && m.num_triangles >= 0);
    for (int j = 0; j < m.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        Check(m.triangles[j].v[k] >= 0 && m.triangles[j].v[k] < m.num_vertices);
        Check(m.triangles[j].n[k] >= 0 && m.triangles[j].n[k] < m.num_normals);
      }
  }
  for (int i = 0; i < model.num_materials; ++i) {
    const Ms3dMaterial& m = model.materials[i];
    Check(std::char_traits<char>::length(m.name) < sizeof m.name);
    Check(std::char_traits<char>::length(m.color_map) < sizeof m.color_map);
    Check(std::char_traits<char>::length(m.alpha_map) < sizeof m.alpha_map);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeModelFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteModelFile(data, size);

  {
    Ms3dModel model;
    Check(model.Load(path.c_str()));
    CheckInvariants(model);
    model.ComputeTangentSpace();
    // The meshes read back through the compact form.
    const std::string text = ModelFolder() + "/mesh.txt";
    for (int i = 0; i < model.num_meshes && i < 4; ++i) {
      Check(model.meshes[i].SaveText(text.c_str()));
      Ms3dMesh copy;
      Check(copy.LoadText(text.c_str()));
      Check(copy.num_vertices == model.meshes[i].num_vertices && copy.num_triangles == model.meshes[i].num_triangles);
    }
  }
  // The same bytes as a compact mesh.
  Ms3dMesh mesh;
  Check(mesh.LoadText(path.c_str()));
  Check(mesh.num_vertices >= 0 && mesh.num_triangles >= 0);
  for (int j = 0; j < mesh.num_triangles; ++j)
    for (int k = 0; k < 3; ++k) Check(mesh.triangles[j].v[k] >= 0 && mesh.triangles[j].v[k] < mesh.num_vertices);
  return 0;
}
