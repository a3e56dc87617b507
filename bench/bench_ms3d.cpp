// The model reader's load throughput on a large model (a million triangles
// from the model generator), beside a maintained text-mesh loader reading the
// same mesh as a Wavefront OBJ file (tinyobjloader); and the time from the
// start of the ten model loads to the first drawn frame of the sample models
// (needs an X display).
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ms3d_ascii.h"
#include "sample_models.h"

namespace {

const int TERRAIN_X = 1000, TERRAIN_Z = 500;  // 1 000 000 triangles

std::string LargeModel(const char* extension) {
  static bool bWritten = false;
  const std::string base = std::string(HALVORIN_BENCH_DATA) + "/terrain_1m.";
  if (!bWritten) {
    const modelgen::Model model = modelgen::Terrain(TERRAIN_X, TERRAIN_Z);
    if (!modelgen::WriteMs3dAscii(model, base + "txt") || !modelgen::WriteObj(model, base + "obj")) std::abort();
    bWritten = true;
  }
  return base + extension;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

void BM_Ms3dLoad(benchmark::State& state) {
  const std::string path = LargeModel("txt");
  int triangles = 0;
  for (auto _ : state) {
    Ms3dModel model;
    if (!model.Load(path.c_str())) state.SkipWithError("cannot open the model");
    triangles = model.num_meshes > 0 ? model.meshes[0].num_triangles : 0;
    benchmark::DoNotOptimize(model.meshes);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.SetItemsProcessed(state.iterations() * (int64_t)triangles);
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_Ms3dLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_TinyObjLoad(benchmark::State& state) {
  const std::string path = LargeModel("obj");
  size_t triangles = 0;
  for (auto _ : state) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true))
      state.SkipWithError(err.c_str());
    triangles = shapes.empty() ? 0 : shapes[0].mesh.num_face_vertices.size();
    benchmark::DoNotOptimize(attrib.vertices.data());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.SetItemsProcessed(state.iterations() * (int64_t)triangles);
  state.counters["triangles"] = (double)triangles;
}
BENCHMARK(BM_TinyObjLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The part of the load that builds the tangent frames.
void BM_ComputeTangentSpace(benchmark::State& state) {
  Ms3dModel model;
  model.Load(LargeModel("txt").c_str());
  for (auto _ : state) model.ComputeTangentSpace();
  state.SetItemsProcessed(state.iterations() * (int64_t)model.meshes[0].num_triangles);
}
BENCHMARK(BM_ComputeTangentSpace)->Unit(benchmark::kMillisecond);

bool g_bDisplay = false;

void Release(Ms3dModel* model) {
  for (int i = 0; i < model->num_meshes; ++i)
    if (model->meshes[i].display_list != 0) glDeleteLists(model->meshes[i].display_list, 1);
  for (int i = 0; i < model->num_materials; ++i)
    if (model->materials[i].texture != 0) glDeleteTextures(1, &model->materials[i].texture);
  delete model;
}

// The ten loads of the start-up, then one frame's draws of the glider, the
// four stations with both door halves and the statue, until GL has drawn them.
void BM_FirstFrame(benchmark::State& state) {
  if (!g_bDisplay) {
    state.SkipWithError("needs an X display");
    return;
  }
  for (auto _ : state) {
    std::vector<Ms3dModel*> models;
    const char* files[10] = {"glider_3", "door", "box_l", "door", "box_l", "box_l", "door", "box_l", "door", "venus"};
    for (const char* file : files) {
      models.push_back(new Ms3dModel());
      models.back()->Load((std::string("data/models/") + file + ".txt").c_str());
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Ms3dModel* model : models) {
      model->Draw(true);
      if (model == models[1] || model == models[3] || model == models[6] || model == models[8]) model->Draw(true);
    }
    glFinish();
    state.PauseTiming();
    for (Ms3dModel* model : models) Release(model);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") != nullptr) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(1024, 769);
    glutCreateWindow("bench_ms3d");
    g_bDisplay = glewInit() == GLEW_OK;
    ilInit();
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
