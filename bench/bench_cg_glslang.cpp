// The Cg runtime's compiler beside glslang's HLSL front end, file by file.
//
//   bench_cg_glslang [--rounds N] [--only cg|glslang] [--results FILE] [FOLDER MANIFEST]
//
// Without FOLDER and MANIFEST it takes the twelve programs of data/cg with
// the entries and profiles that the shader manager compiles them for, opened
// from the repository root as the demo opens them. With them it takes every
// stage that the manifest lists (the format of cg_corpus: file relative to
// FOLDER, entry, "vertex" or "fragment", repository, -D arguments;
// tab-separated, '#' starts a comment).
//
// Our side is cgCreateProgramFromFile, the whole compile path from the file
// on disk to the GLSL text and the parameter table: preprocessor, parser,
// checker, emitter. cgGLLoadProgram is left out: it hands the GLSL to the
// driver, and glslang's front end has no such step. glslang's side reads
// the same file from disk, parses it as HLSL with its includes (an includer
// that reads the files relative to the including one), and links the one
// shader to its AST; no SPIR-V. Both run in this process, interleaved per
// file: every round compiles each file once on each side, the side that goes
// first alternating. The figures are per-file medians over the rounds; a
// file's ratio is our median over glslang's.
//
// --only runs one side alone (for a profiler); --results writes a line per
// file: file, entry, stage, our median and glslang's in microseconds, the
// ratio, and whether each side compiled it.
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cg_manifest.h"
#include "cg_runtime.h"
#include "shader_files.h"

namespace {

struct Program {
  std::string sFile;   // as opened: relative to the working directory
  std::string sEntry;  // empty: the default entry, "main"
  bool bVertex = true;
  CGprofile profile = CG_PROFILE_ARBVP1;
  std::vector<std::string> defines;  // "-DNAME" or "-DNAME=VALUE"
  std::vector<double> cgTimes, glslangTimes;
  bool bCgOk = false, bGlslangOk = false;
  std::string sGlslangLog;  // why glslang failed
};

bool ReadPrograms(const std::string& sFolder, const std::string& sPath, std::vector<Program>& out) {
  std::vector<ManifestEntry> entries;
  if (!ReadManifest(sPath, entries)) return false;
  for (const ManifestEntry& e : entries) {
    Program p;
    p.sFile = sFolder + "/" + e.sFile;
    p.sEntry = e.sEntry;
    p.bVertex = e.sStage == "vertex";
    p.profile = p.bVertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1;
    p.defines = e.args;
    out.push_back(p);
  }
  return true;
}

bool ReadFile(const std::string& sPath, std::string& sText) {
  std::ifstream in(sPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  sText = s.str();
  return true;
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// --- our side --------------------------------------------------------------

CGcontext g_context = nullptr;
bool g_bCgError = false;
void OnCgError() { g_bCgError = cgGetError() != CG_NO_ERROR || g_bCgError; }

double CompileCg(Program& p) {
  std::vector<const char*> args;
  for (const std::string& d : p.defines) args.push_back(d.c_str());
  args.push_back(nullptr);
  g_bCgError = false;
  Clock::time_point t0 = Clock::now();
  CGprogram program = cgCreateProgramFromFile(g_context, CG_SOURCE, p.sFile.c_str(), p.profile,
                                              p.sEntry.empty() ? nullptr : p.sEntry.c_str(), args.data());
  Clock::time_point t1 = Clock::now();
  p.bCgOk = program != nullptr && !g_bCgError;
  return Micros(t0, t1);
}

// --- glslang's side ----------------------------------------------------------

// Reads "file" and <file> relative to the including file.
class FileIncluder : public glslang::TShader::Includer {
 public:
  IncludeResult* includeLocal(const char* header, const char* includer, size_t) override {
    std::string sIncluder = includer ? includer : "";
    size_t slash = sIncluder.find_last_of('/');
    std::string sPath =
        header[0] == '/' || slash == std::string::npos ? std::string(header) : sIncluder.substr(0, slash + 1) + header;
    auto* pText = new std::string;
    if (!ReadFile(sPath, *pText)) {
      delete pText;
      return nullptr;
    }
    return new IncludeResult(sPath, pText->data(), pText->size(), pText);
  }
  IncludeResult* includeSystem(const char* header, const char* includer, size_t depth) override {
    return includeLocal(header, includer, depth);
  }
  void releaseInclude(IncludeResult* r) override {
    if (!r) return;
    delete static_cast<std::string*>(r->userData);
    delete r;
  }
};

double CompileGlslang(Program& p) {
  Clock::time_point t0 = Clock::now();
  std::string sText;
  bool bRead = ReadFile(p.sFile, sText);
  // HLSL reserves "texture" (the effect files' type), a common name of
  // samplers and struct fields in Cg; renamed so that glslang reads on.
  std::string sPreamble = "#define texture cg_texture\n";
  for (const std::string& d : p.defines) {
    std::string def = d.substr(2);
    size_t eq = def.find('=');
    sPreamble +=
        "#define " + (eq == std::string::npos ? def + " 1" : def.substr(0, eq) + " " + def.substr(eq + 1)) + "\n";
  }
  EShLanguage stage = p.bVertex ? EShLangVertex : EShLangFragment;
  glslang::TShader shader(stage);
  const char* text = sText.c_str();
  int iLength = static_cast<int>(sText.size());
  const char* name = p.sFile.c_str();
  shader.setStringsWithLengthsAndNames(&text, &iLength, &name, 1);
  shader.setPreamble(sPreamble.c_str());
  shader.setEntryPoint(p.sEntry.empty() ? "main" : p.sEntry.c_str());
  shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
  shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
  shader.setEnvTarget(glslang::EShTargetNone, glslang::EShTargetSpv_1_0);
  EShMessages messages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslDX9Compatible);
  FileIncluder includer;
  bool bOk = bRead && shader.parse(GetDefaultResources(), 100, ENoProfile, false, false, messages, includer);
  glslang::TProgram program;
  if (bOk) {
    program.addShader(&shader);
    bOk = program.link(messages);
  }
  Clock::time_point t1 = Clock::now();
  p.bGlslangOk = bOk;
  if (!bOk && p.sGlslangLog.empty()) p.sGlslangLog = std::string(shader.getInfoLog()) + program.getInfoLog();
  return Micros(t0, t1);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The first error line of glslang's log.
std::string FirstError(const std::string& sLog) {
  std::istringstream in(sLog);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "ERROR:") == 0) return line;
  return sLog.substr(0, sLog.find('\n'));
}

// The stages of one file, timed together.
struct File {
  std::vector<Program*> stages;
  std::vector<double> cgTimes, glslangTimes;  // per round, the sum over the stages
  bool CgOk() const {
    for (const Program* p : stages)
      if (!p->bCgOk) return false;
    return true;
  }
  bool GlslangOk() const {
    for (const Program* p : stages)
      if (!p->bGlslangOk) return false;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int nRounds = 21;
  std::string sOnly, sResults;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      nRounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only" && i + 1 < argc)
      sOnly = argv[++i];
    else if (a == "--results" && i + 1 < argc)
      sResults = argv[++i];
    else
      positional.push_back(a);
  }
  if ((positional.size() != 0 && positional.size() != 2) || (!sOnly.empty() && sOnly != "cg" && sOnly != "glslang")) {
    std::fprintf(stderr, "usage: %s [--rounds N] [--only cg|glslang] [--results FILE] [FOLDER MANIFEST]\n", argv[0]);
    return 2;
  }
  std::vector<Program> programs;
  // --results names a file relative to where the benchmark was started.
  if (!sResults.empty() && sResults[0] != '/') {
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size())) sResults = std::string(cwd.data()) + "/" + sResults;
  }
  if (positional.empty()) {
    // The demo opens its programs relative to the repository root.
    if (chdir(HALVORIN_SOURCE_DIR) != 0) {
      std::fprintf(stderr, "cannot change to %s\n", HALVORIN_SOURCE_DIR);
      return 2;
    }
    for (const ShaderFile& f : kShaderFiles) {
      Program p;
      p.sFile = f.szFile;
      p.sEntry = f.szEntry ? f.szEntry : "";
      p.bVertex = f.eProfile == SHADER_ARBVP1;
      // The latest fragment profile of this runtime is GLSL's.
      p.profile = p.bVertex ? CG_PROFILE_ARBVP1 : f.eProfile == SHADER_ARBFP1 ? CG_PROFILE_ARBFP1 : CG_PROFILE_GLSLF;
      programs.push_back(p);
    }
  } else if (!ReadPrograms(positional[0], positional[1], programs)) {
    std::fprintf(stderr, "cannot read %s\n", positional[1].c_str());
    return 2;
  }
  std::vector<File> files;
  for (Program& p : programs) {
    auto it = std::find_if(files.begin(), files.end(), [&](const File& f) { return f.stages[0]->sFile == p.sFile; });
    if (it == files.end()) {
      files.emplace_back();
      it = files.end() - 1;
    }
    it->stages.push_back(&p);
  }
  bool bCg = sOnly != "glslang", bGlslang = sOnly != "cg";

  glslang::InitializeProcess();
  cgSetErrorCallback(OnCgError);
  // One round untimed, so that the files are in the page cache and glslang
  // has built its tables of built-ins, which it keeps for the process.
  for (int r = -1; r < nRounds; ++r) {
    g_context = cgCreateContext();
    for (size_t i = 0; i < files.size(); ++i) {
      File& f = files[i];
      bool bCgFirst = (r + i) % 2 == 0;
      for (int k = 0; k < 2; ++k) {
        double t = 0;
        if ((k == 0) == bCgFirst) {
          if (!bCg) continue;
          for (Program* p : f.stages) t += CompileCg(*p);
          if (r >= 0) f.cgTimes.push_back(t);
        } else {
          if (!bGlslang) continue;
          for (Program* p : f.stages) t += CompileGlslang(*p);
          if (r >= 0) f.glslangTimes.push_back(t);
        }
      }
    }
    cgDestroyContext(g_context);
  }
  glslang::FinalizeProcess();

  std::FILE* out = sResults.empty() ? nullptr : std::fopen(sResults.c_str(), "w");
  std::vector<double> ratios, ratiosBothOk;
  double cgTotal = 0, glslangTotal = 0;
  int nCgOk = 0, nGlslangOk = 0;
  for (const File& f : files) {
    double c = Median(f.cgTimes), g = Median(f.glslangTimes);
    cgTotal += c;
    glslangTotal += g;
    nCgOk += f.CgOk();
    nGlslangOk += f.GlslangOk();
    double ratio = g > 0 ? c / g : 0;
    if (bCg && bGlslang) {
      ratios.push_back(ratio);
      if (f.CgOk() && f.GlslangOk()) ratiosBothOk.push_back(ratio);
    }
    if (out) {
      std::string sStages, sWhy;
      for (const Program* p : f.stages) {
        sStages += (sStages.empty() ? "" : ",") + (p->sEntry.empty() ? std::string("(default)") : p->sEntry);
        if (sWhy.empty() && !p->sGlslangLog.empty()) sWhy = FirstError(p->sGlslangLog);
      }
      std::fprintf(out, "%s\t%s\t%.1f\t%.1f\t%.3f\t%s\t%s\t%s\n", f.stages[0]->sFile.c_str(), sStages.c_str(), c, g,
                   ratio, f.CgOk() ? "cg-ok" : "cg-fail", f.GlslangOk() ? "glslang-ok" : "glslang-fail", sWhy.c_str());
    }
  }
  if (out) std::fclose(out);
  std::printf("%zu files, %zu program stages, %d rounds\n", files.size(), programs.size(), nRounds);
  if (bCg) std::printf("our compiler:   total of per-file medians %.1f us, %d files compile\n", cgTotal, nCgOk);
  if (bGlslang)
    std::printf("glslang (HLSL): total of per-file medians %.1f us, %d files compile\n", glslangTotal, nGlslangOk);
  if (bCg && bGlslang) {
    std::printf("ratio of the totals: %.3f\n", glslangTotal > 0 ? cgTotal / glslangTotal : 0);
    std::printf("median of per-file ratios: %.3f (min %.3f, max %.3f)\n", Median(ratios),
                ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()),
                ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()));
    std::printf("median of per-file ratios where both compile: %.3f over %zu files\n", Median(ratiosBothOk),
                ratiosBothOk.size());
  }
  return 0;
}
