// The Cg runtime: compile time of realistic programs (the compiler's phases
// alone, and the driver's GLSL compile for scale), and the per-call cost of
// binding and of the setters. Every benchmark counts the allocations it
// makes per call ("allocs").
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "allocations.h"
#include "cg_gl.h"
#include "cg_runtime.h"
#include "compiler.h"

namespace {

// Built from a compile-time definition, so the fixtures are found from whatever directory the
// benchmark starts in. The trailing slash lets a file name be appended directly.
const std::string FIXTURES = std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/cg/";

struct Fixture {
  const char* file;
  const char* entry;
  cg::Stage stage;
};

// A benchmark's argument is an index into this table, and DenseRange(0, 6) includes both ends, so
// it covers these seven entries. Pair() also relies on the order: entry 0 must stay the Phong
// vertex program and entry 1 its fragment program.
const Fixture PROGRAMS[] = {
    {"vp_phong.cg", "main", cg::Stage::VERTEX},       {"fp_phong.cg", "main", cg::Stage::FRAGMENT},
    {"vp_envmap.cg", "vp_envmap", cg::Stage::VERTEX}, {"fp_envmap.cg", "fp_envmap", cg::Stage::FRAGMENT},
    {"fp_bump.cg", "main", cg::Stage::FRAGMENT},      {"fp_spotshadow.cg", "main", cg::Stage::FRAGMENT},
    {"vp_skinning.cg", "main", cg::Stage::VERTEX},
};

// Preprocessor to GLSL text, from the disk, for one program.
void BM_CompileToGlsl(benchmark::State& state) {
  const Fixture& f = PROGRAMS[state.range(0)];
  state.SetLabel(f.file);
  cg::CompileRequest request;
  request.sPath = FIXTURES + f.file;
  request.sEntry = f.entry;
  request.stage = f.stage;
  cg::DiskReader reader;
  // The request and the reader are set up once, outside the timing. The output and the listing are
  // new in each iteration, so a compile starts from empty ones and their construction and
  // destruction are part of the figure.
  for (auto _ : state) {
    cg::CompiledProgram out;
    std::string listing;
    if (cg::Compile(request, reader, out, listing) != cg::CompileStatus::OK) state.SkipWithError(listing.c_str());
    benchmark::DoNotOptimize(out.sGlsl.data());
  }
}
BENCHMARK(BM_CompileToGlsl)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// The context is created on the first call and then shared by the programs that Create makes.
CGcontext Context() {
  static CGcontext ctx = cgCreateContext();
  return ctx;
}

CGprogram Create(const Fixture& f) {
  std::string path = FIXTURES + f.file;
  return cgCreateProgramFromFile(Context(), CG_SOURCE, path.c_str(),
                                 f.stage == cg::Stage::VERTEX ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1, f.entry,
                                 nullptr);
}

// cgGLLoadProgram: the driver's GLSL compile and link of the emitted text.
void BM_DriverLoad(benchmark::State& state) {
  const Fixture& f = PROGRAMS[state.range(0)];
  state.SetLabel(f.file);
  for (auto _ : state) {
    // An iteration needs a program that has not been loaded yet. It is made with the clock
    // stopped, which keeps the Cg compile that BM_CompileToGlsl measures out of this figure.
    state.PauseTiming();
    CGprogram p = Create(f);
    state.ResumeTiming();
    cgGLLoadProgram(p);
    // Waits for GL to complete the commands issued so far, so that work still queued is charged to
    // this iteration.
    glFinish();
  }
}

// The load and the first draw with the program: llvmpipe compiles the
// shader to machine code only when it is first drawn with.
void BM_DriverLoadAndFirstDraw(benchmark::State& state) {
  const Fixture& f = PROGRAMS[state.range(0)];
  state.SetLabel(f.file);
  CGprofile profile = f.stage == cg::Stage::VERTEX ? CG_PROFILE_GLSLV : CG_PROFILE_GLSLF;
  for (auto _ : state) {
    state.PauseTiming();
    CGprogram p = Create(f);
    state.ResumeTiming();
    cgGLLoadProgram(p);
    cgGLBindProgram(p);
    cgGLEnableProfile(profile);
    // With GL's initial identity matrices this triangle spans the viewport, so a fragment program
    // has pixels to shade.
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(0, 1);
    glEnd();
    glFinish();
    cgGLDisableProfile(profile);
  }
}

struct Loaded {
  CGprogram vp, fp;
  CGparameter mvp, light, specular, texture, shininessFree;
};

// The programs are compiled, loaded and searched for parameters once, on the first call, although
// the library may run a benchmark function several times. That call needs a current GL context.
// Callers take the pair before they construct Allocations, so this work is not counted.
Loaded& Pair() {
  static Loaded l = [] {
    Loaded r{};
    r.vp = Create(PROGRAMS[0]);
    r.fp = Create(PROGRAMS[1]);
    cgGLLoadProgram(r.vp);
    cgGLLoadProgram(r.fp);
    r.mvp = cgGetNamedParameter(r.vp, "modelViewProj");
    r.light = cgGetNamedParameter(r.vp, "lightPosition");
    r.specular = cgGetNamedParameter(r.fp, "specularColor");
    r.texture = cgGetNamedParameter(r.fp, "diffuseMap");
    return r;
  }();
  return l;
}

void BM_BindProgram(benchmark::State& state) {
  Loaded& l = Pair();
  cgGLEnableProfile(CG_PROFILE_GLSLV);
  {
    // The inner block ends the count before the profile is disabled. The total is divided by the
    // iterations: 2,000 allocations in 1,000 iterations are reported as 2.
    Allocations a(state);
    for (auto _ : state) cgGLBindProgram(l.vp);
  }
  cgGLDisableProfile(CG_PROFILE_GLSLV);
}

void BM_EnableDisableProfiles(benchmark::State& state) {
  Loaded& l = Pair();
  // Both stages have a program bound before the loop, so the profiles are switched with programs
  // in place. The time reported is that of the four calls together.
  cgGLBindProgram(l.vp);
  cgGLBindProgram(l.fp);
  Allocations a(state);
  for (auto _ : state) {
    cgGLEnableProfile(CG_PROFILE_GLSLV);
    cgGLEnableProfile(CG_PROFILE_GLSLF);
    cgGLDisableProfile(CG_PROFILE_GLSLV);
    cgGLDisableProfile(CG_PROFILE_GLSLF);
  }
}

void BM_SetParameter1f(benchmark::State& state) {
  Loaded& l = Pair();
  Allocations a(state);
  float x = 0;
  // The value grows before the call, 0.001 and then about 0.002, so the calls do not simply repeat
  // one value.
  for (auto _ : state) cgGLSetParameter1f(l.specular, x += 0.001f);
}

void BM_SetParameter4fv(benchmark::State& state) {
  Loaded& l = Pair();
  float v[4] = {1, 2, 3, 1};
  Allocations a(state);
  for (auto _ : state) {
    v[0] += 0.001f;
    cgGLSetParameter4fv(l.light, v);
  }
}

void BM_SetStateMatrixMvp(benchmark::State& state) {
  Loaded& l = Pair();
  Allocations a(state);
  for (auto _ : state) cgGLSetStateMatrixParameter(l.mvp, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
}

void BM_SetStateMatrixInverseTranspose(benchmark::State& state) {
  Loaded& l = Pair();
  Allocations a(state);
  // Goes to the same parameter as in BM_SetStateMatrixMvp. Nothing is drawn, so only the cost of
  // the inverse transpose matters, not the matrix that results.
  for (auto _ : state) cgGLSetStateMatrixParameter(l.mvp, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE_TRANSPOSE);
}

void BM_SetAndEnableTexture(benchmark::State& state) {
  Loaded& l = Pair();
  GLuint t;
  glGenTextures(1, &t);
  {
    Allocations a(state);
    for (auto _ : state) {
      cgGLSetTextureParameter(l.texture, t);
      cgGLEnableTextureParameter(l.texture);
    }
  }
  glDeleteTextures(1, &t);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before glutInit so that the library takes its own flags out of argv first.
  benchmark::Initialize(&argc, argv);
  // The GL benchmarks need a window; without a display only the compiler's run.
  if (std::getenv("DISPLAY")) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("bench_cg");
    // glewInit needs the current context that the window brings. The GL benchmarks are registered
    // here at run time, not with BENCHMARK, so that they exist only once this has succeeded.
    if (glewInit() == GLEW_OK) {
      benchmark::RegisterBenchmark("BM_DriverLoad", BM_DriverLoad)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_DriverLoadAndFirstDraw", BM_DriverLoadAndFirstDraw)
          ->DenseRange(0, 6)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_BindProgram", BM_BindProgram);
      benchmark::RegisterBenchmark("BM_EnableDisableProfiles", BM_EnableDisableProfiles);
      benchmark::RegisterBenchmark("BM_SetParameter1f", BM_SetParameter1f);
      benchmark::RegisterBenchmark("BM_SetParameter4fv", BM_SetParameter4fv);
      benchmark::RegisterBenchmark("BM_SetStateMatrixMvp", BM_SetStateMatrixMvp);
      benchmark::RegisterBenchmark("BM_SetStateMatrixInverseTranspose", BM_SetStateMatrixInverseTranspose);
      benchmark::RegisterBenchmark("BM_SetAndEnableTexture", BM_SetAndEnableTexture);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
