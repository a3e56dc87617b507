// The demo's shaders: compiling and loading the twelve programs of data/cg as
// the start-up does, and the per-draw cost of a material's shader pair (its
// uploads, binds and profile switches). Counts the allocations per call
// ("allocs"). Run from the repository root on an X display.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "allocations.h"
#include "compiler.h"
#include "ms3d_ascii.h"
#include "shader_files.h"
#include "shadermanager.h"
#include "shaders.h"
#include "sylvar_main.h"

namespace {

ShaderManager* Manager() {
  static ShaderManager* pManager = [] {
    ShaderManager* p = ShaderManager::GetInstance();
    if (!p->CreateShaders()) std::abort();
    return p;
  }();
  return pManager;
}

// The start-up's compile and load of all twelve programs, each iteration in
// a fresh shader manager's worth of objects (the old programs stay with the
// context, as they would in the program).
void BM_CreateTwelveShaders(benchmark::State& state) {
  Manager();
  for (auto _ : state) {
    ShaderManager* pManager = Manager();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
    // A second manager cannot exist; build the objects the way CreateShaders does.
    CGcontext context = cgCreateContext();
    CGprofile vp = CG_PROFILE_ARBVP1, fp = CG_PROFILE_ARBFP1, latest = cgGLGetLatestProfile(CG_GL_FRAGMENT);
    AShader* shaders[NUM_SHADERS] = {
        new VpCharcoalShader(&context, vp, "data/cg/vp_charcoal.cg", "vp_varying"),
        new FpCharcoalShader(&context, fp, "data/cg/fp_charcoal.cg", "fp_texture"),
        new VpSkyboxShader(&context, vp, "data/cg/vp_skybox.cg", "vp_skybox"),
        new FpSkyboxShader(&context, fp, "data/cg/fp_skybox.cg", "fp_skybox"),
        new VpBrdfShader(&context, vp, "data/cg/vp_brdf.cg", "vp_brdf"),
        new FpBrdfShader(&context, fp, "data/cg/fp_brdf.cg", "fp_brdf"),
        new VpMirrorShader(&context, vp, "data/cg/vp_mirror.cg", "vp_mirror"),
        new FpMirrorShader(&context, fp, "data/cg/fp_mirror.cg", "fp_mirror"),
        new VpParallaxShader(&context, vp, "data/cg/vp_parallax.cg", nullptr),
        new FpParallaxBumpShader(&context, latest, "data/cg/fp_parallax_bump.cg", nullptr),
        new VpShadowShader(&context, vp, "data/cg/vp_shadow.cg", "vp_shadow"),
        new FpShadowShader(&context, fp, "data/cg/fp_shadow.cg", "fp_shadow"),
    };
    for (AShader* p : shaders) {
      benchmark::DoNotOptimize(p->InitParameters());
      delete p;
    }
    glFinish();
    benchmark::DoNotOptimize(pManager);
  }
}
BENCHMARK(BM_CreateTwelveShaders)->Unit(benchmark::kMillisecond)->Iterations(5);

// The compiler's share of the start-up: the twelve programs from the disk to
// GLSL text, without the driver.
void BM_TranslateTwelveToGlsl(benchmark::State& state) {
  cg::DiskReader reader;
  for (auto _ : state) {
    for (const ShaderFile& f : kShaderFiles) {
      cg::CompileRequest request;
      request.sPath = f.szFile;
      if (f.szEntry != nullptr) request.sEntry = f.szEntry;
      request.stage = f.eProfile == SHADER_ARBVP1 ? cg::Stage::VERTEX : cg::Stage::FRAGMENT;
      cg::CompiledProgram out;
      std::string sListing;
      if (cg::Compile(request, reader, out, sListing) != cg::CompileStatus::OK) state.SkipWithError(sListing.c_str());
      benchmark::DoNotOptimize(out.sGlsl.data());
    }
  }
}
BENCHMARK(BM_TranslateTwelveToGlsl)->Unit(benchmark::kMillisecond);

// One material's shader pair around a draw, without the draw: profiles on,
// both programs' uploads and binds, profiles off.
template <EShader VP, EShader FP>
void BM_MaterialShaderPair(benchmark::State& state) {
  ShaderManager* pManager = Manager();
  pShaderMng = pManager;
  Ms3dMaterial material;
  material.vertex_shader = pManager->GetShader(VP);
  material.fragment_shader = pManager->GetShader(FP);
  Allocations allocations(state);
  for (auto _ : state) {
    material.Activate();
    material.Deactivate();
  }
  pShaderMng = nullptr;
}
BENCHMARK_TEMPLATE(BM_MaterialShaderPair, VP_CHARCOAL, FP_CHARCOAL);
BENCHMARK_TEMPLATE(BM_MaterialShaderPair, VP_PARALLAX, FP_PARALLAX_BUMP);
BENCHMARK_TEMPLATE(BM_MaterialShaderPair, VP_MIRROR, FP_MIRROR);

// The per-draw matrix uploads of the main scene: four vertex programs track
// the model matrices before every model draw.
void BM_TrackMatricesOfFourPrograms(benchmark::State& state) {
  ShaderManager* pManager = Manager();
  auto* pCharcoal = static_cast<VpCharcoalShader*>(pManager->GetShader(VP_CHARCOAL));
  auto* pBrdf = static_cast<VpBrdfShader*>(pManager->GetShader(VP_BRDF));
  auto* pMirror = static_cast<VpMirrorShader*>(pManager->GetShader(VP_MIRROR));
  auto* pParallax = static_cast<VpParallaxShader*>(pManager->GetShader(VP_PARALLAX));
  Allocations allocations(state);
  for (auto _ : state) {
    pCharcoal->TrackMatrices();
    pBrdf->TrackMatrices();
    pMirror->TrackMatrices();
    pParallax->TrackMatrices();
  }
}
BENCHMARK(BM_TrackMatricesOfFourPrograms);

// A value setter and a texture setter.
void BM_Setters(benchmark::State& state) {
  ShaderManager* pManager = Manager();
  auto* pMirror = static_cast<FpMirrorShader*>(pManager->GetShader(FP_MIRROR));
  auto* pCharcoal = static_cast<FpCharcoalShader*>(pManager->GetShader(FP_CHARCOAL));
  Allocations allocations(state);
  for (auto _ : state) {
    pMirror->SetRipplesColorblend(0.2f, 0.5f);
    pCharcoal->SetPaperTex(1);
  }
}
BENCHMARK(BM_Setters);

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(64, 64);
  glutCreateWindow("shader benchmark");
  glewInit();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
