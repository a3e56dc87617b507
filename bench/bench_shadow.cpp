// The shadow-mapping scene: both passes of Render, the jitter texture, and
// whole frames of the demo inside and outside the shadow window. The GL work
// is waited for (glFinish) inside every iteration. Run from the repository
// root on an X display; the window is 1280 x 1024, the size the demo takes
// full screen on the test display.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>

#include "ms3d_ascii.h"
#include "shadowscene.h"
#include "sound_system.hpp"
#include "sylvar_main.h"

namespace {

// The program's start-up without its event loop, quietly.
void StartTheProgram() {
  static bool bStarted = false;
  if (bStarted) return;
  bStarted = true;
  std::fflush(stdout);
  const int nStdout = dup(1);
  std::FILE* pNull = std::freopen("/dev/null", "w", stdout);
  InitTracks();
  cameraPose = Keyframe(1.0f, 1.0f, 1.0f);
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  CheckExtensions();
  SetImageLibraryTextureLimits();
  nPanoCubeTexId = LoadCubeMap("data/textures/pano_cube_", "jpg");
  LoadRockwallTextures();
  nBrdfDTexId = LoadCubeMap("data/brdf/anisogold-cube_D_face_", "png");
  nBrdfHTexId = LoadCubeMap("data/brdf/anisogold-cube_H_face_", "png");
  LoadModels();
  InitGL();
  shadowScene.Init(1024, 1024);
  WireMaterials();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  nPerfFrequency = frequency.QuadPart;
  FMOD::System_Create(&pFmodSystem);
  pVenusModel->Draw(true);
  Reshape(1280, 1024);
  glFinish();
  std::fflush(stdout);
  if (pNull != nullptr) dup2(nStdout, 1);
  close(nStdout);
}

// Render with the scene's own camera (the statue large in the view) and a
// camera pass of width x height pixels.
void BM_RenderBothPasses(benchmark::State& state) {
  StartTheProgram();
  glMatrixMode(GL_MODELVIEW);
  shadowScene.Reshape((int)state.range(0), (int)state.range(1));
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shadowScene.Render();
    glFinish();
  }
  glDisable(GL_LIGHTING);
  Reshape(1280, 1024);
}
BENCHMARK(BM_RenderBothPasses)->Args({1280, 1024})->Args({64, 64})->Unit(benchmark::kMillisecond);

// The 32 x 32 x 16 jitter texture: 66,560 numbers, the disc arithmetic and
// the upload.
void BM_CreateJitterTexture(benchmark::State& state) {
  StartTheProgram();
  for (auto _ : state) {
    TexObject3D tex(true);
    shadowScene.CreateJitterTexture(tex, 32, 4, 8);
    glFinish();
  }
}
BENCHMARK(BM_CreateJitterTexture)->Unit(benchmark::kMillisecond);

// A whole frame of the demo with the clock held at t: 80 is before the
// shadow window, 89 and 104 are the two jump times inside it.
void BM_Frame(benchmark::State& state) {
  StartTheProgram();
  bKeyToggled[(unsigned char)'p'] = true;
  const float t = (float)state.range(0);
  for (auto _ : state) {
    fTime = t;
    Display();
    glFinish();
  }
  state.SetLabel(fShadowStart < t && t < fShadowEnd ? "with the shadow scene" : "without");
}
BENCHMARK(BM_Frame)->Arg(80)->Arg(89)->Arg(104)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1280, 1024);
  glutCreateWindow("shadow benchmark");
  glutDisplayFunc([] {});
  for (int i = 0; i < 10; ++i) glutMainLoopEvent();
  glewInit();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
