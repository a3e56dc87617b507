// Start-up cost of the texture loaders and generators, on the real driver:
// the cube maps with their mipmaps, the rock-wall and paper textures, the six
// contrast textures and the 1024 x 1024 noise texture. Needs an X display.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sylvar_main.h"

namespace {

// Deletes the textures that one iteration made, outside the timing.
void Discard(benchmark::State& state, const GLuint* ids, int n) {
  // Callers run glFinish first, so the driver's pending upload work is counted in the timed part
  // and does not spill into this pause.
  state.PauseTiming();
  glDeleteTextures(n, ids);
  state.ResumeTiming();
}

void BM_LoadCubeMapPanorama(benchmark::State& state) {
  for (auto _ : state) {
    const GLuint id = LoadCubeMap("data/textures/pano_cube_", "jpg");
    glFinish();
    Discard(state, &id, 1);
  }
}
BENCHMARK(BM_LoadCubeMapPanorama)->Unit(benchmark::kMillisecond);

void BM_LoadCubeMapReflectance(benchmark::State& state) {
  for (auto _ : state) {
    const GLuint id = LoadCubeMap("data/brdf/anisogold-cube_H_face_", "png");
    glFinish();
    Discard(state, &id, 1);
  }
}
BENCHMARK(BM_LoadCubeMapReflectance)->Unit(benchmark::kMillisecond);

// The loader returns nothing: it leaves its three texture names in globals, which the next
// iteration overwrites. They are copied and deleted each time round, or every iteration would leak
// three textures.
void BM_LoadRockwallTextures(benchmark::State& state) {
  for (auto _ : state) {
    LoadRockwallTextures();
    glFinish();
    const GLuint ids[3] = {nColorTexId, nNormalTexId, nHeightTexId};
    Discard(state, ids, 3);
  }
}
BENCHMARK(BM_LoadRockwallTextures)->Unit(benchmark::kMillisecond);

void BM_LoadPaperTexture(benchmark::State& state) {
  for (auto _ : state) {
    // The cast is there because ILUT's parameter is a plain char pointer.
    const GLuint id = ilutGLLoadImage(const_cast<char*>("data/paper.dds"));
    glFinish();
    Discard(state, &id, 1);
  }
}
BENCHMARK(BM_LoadPaperTexture)->Unit(benchmark::kMillisecond);

void BM_CreateContrastTextures(benchmark::State& state) {
  for (auto _ : state) {
    CreateContrastTextures(512, 512);
    glFinish();
    // The names come from the global array that the call fills, so the count here must match the
    // number of textures it makes.
    Discard(state, nContrastTexIds, 6);
  }
}
BENCHMARK(BM_CreateContrastTextures)->Unit(benchmark::kMillisecond);

void BM_CreateNoiseTexture(benchmark::State& state) {
  for (auto _ : state) {
    CreateNoiseTexture(noiseTexture, 1024, 1024);
    glFinish();
    state.PauseTiming();
    // Deletion goes through the texture object instead of Discard, since the object, not a bare
    // name, is what the generator was given.
    noiseTexture.Delete();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateNoiseTexture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Runs before glutInit so that the --benchmark flags are taken out of argv before GLUT parses
  // it.
  benchmark::Initialize(&argc, argv);
  // Checked by hand because glutInit ends the process itself when it cannot open a display.
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "the texture benchmarks need an X display\n");
    return 1;
  }
  // The loaders' data paths are relative, so this lets the program start from any folder.
  if (chdir(HALVORIN_SOURCE_DIR) != 0) return 1;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  // Creating the window makes a GL context current, which glewInit and ILUT's OpenGL renderer
  // below both need.
  glutCreateWindow("texture benchmarks");
  glewInit();
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  SetImageLibraryTextureLimits();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
