// Compiles and loads a folder of Cg programs through the runtime's public
// calls (cgCreateProgramFromFile, cgGLLoadProgram) on the real driver, and
// counts what compiles and loads, and what fails by cause.
//
//   cg_corpus FOLDER MANIFEST [RESULTS]
//
// The manifest's format is that of cg_manifest.h. RESULTS, when given,
// gets one line per entry: OK, or FAIL with the first error of the listing.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cg_gl.h"
#include "cg_manifest.h"
#include "cg_runtime.h"

namespace {

using Entry = ManifestEntry;

CGcontext g_context = nullptr;
CGerror g_error = CG_NO_ERROR;

void Callback() { g_error = cgGetError(); }

// The first error line of a listing that names a file and a line (the
// driver's messages come after a line without one), and whether there is one.
std::string FirstError(const std::string& sListing, bool& bPlaced) {
  bPlaced = false;
  std::istringstream in(sListing);
  std::string line, first;
  while (std::getline(in, line)) {
    size_t at = line.find(" : error");
    if (at == std::string::npos) at = line.find(": error");
    if (at == std::string::npos) continue;
    size_t open = line.rfind('(', at);
    if (open != std::string::npos && at > 0 && line[at - 1] == ')' && std::atoi(line.c_str() + open + 1) > 0) {
      bPlaced = true;
      return line;
    }
    if (first.empty()) first = line;
  }
  if (!first.empty()) return first;
  return sListing.empty() ? "(no listing)" : sListing.substr(0, sListing.find('\n'));
}

// The cause of an error: its message with the position and the names in
// quotes taken out, so that like failures count together.
std::string Cause(const std::string& sError) {
  size_t at = sError.find("error");
  std::string s = at == std::string::npos ? sError : sError.substr(at);
  std::string out;
  bool bQuoted = false;
  for (char c : s) {
    if (c == '"') {
      bQuoted = !bQuoted;
      if (bQuoted) out += "\"…\"";
      continue;
    }
    if (!bQuoted) out += c;
  }
  if (out.size() > 110) out = out.substr(0, 110) + "…";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER MANIFEST [RESULTS]\n", argv[0]);
    return 2;
  }
  std::string sFolder = argv[1];
  std::vector<Entry> entries;
  if (!ReadManifest(argv[2], entries)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  glutInitWindowSize(16, 16);
  glutCreateWindow("cg_corpus");
  if (glewInit() != GLEW_OK) {
    std::fprintf(stderr, "GLEW could not start\n");
    return 2;
  }
  g_context = cgCreateContext();
  cgSetErrorCallback(Callback);

  std::ofstream results;
  if (argc > 3) results.open(argv[3]);
  std::map<std::string, int> causes;
  std::map<std::string, std::pair<int, int>> byRepository;  // entries ok, total
  std::map<std::string, bool> fileOk;
  int nOk = 0, nUnplaced = 0;
  for (const Entry& e : entries) {
    std::string sPath = sFolder + "/" + e.sFile;
    std::vector<const char*> args;
    for (const std::string& a : e.args) args.push_back(a.c_str());
    args.push_back(nullptr);
    CGprofile profile = e.sStage == "vertex" ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1;
    g_error = CG_NO_ERROR;
    CGprogram p = cgCreateProgramFromFile(g_context, CG_SOURCE, sPath.c_str(), profile, e.sEntry.c_str(), args.data());
    if (p) cgGLLoadProgram(p);
    bool bOk = p && g_error == CG_NO_ERROR;
    std::string sLine;
    if (!bOk) {
      const char* listing = cgGetLastListing(g_context);
      bool bPlaced = false;
      sLine = FirstError(listing ? listing : "", bPlaced);
      ++causes[(p ? "load: " : "compile: ") + Cause(sLine)];
      if (!bPlaced) ++nUnplaced;
    }
    nOk += bOk;
    auto& r = byRepository[e.sRepository];
    r.first += bOk;
    ++r.second;
    auto it = fileOk.find(e.sFile);
    fileOk[e.sFile] = (it == fileOk.end() || it->second) && bOk;
    if (results.is_open())
      results << (bOk ? "OK\t" : "FAIL\t") << e.sFile << "\t" << e.sEntry << "\t" << e.sStage << "\t" << sLine << "\n";
  }
  int nFilesOk = 0;
  for (const auto& f : fileOk) nFilesOk += f.second;
  std::printf("stages: %d of %d compile and load (%.1f %%)\n", nOk, static_cast<int>(entries.size()),
              entries.empty() ? 0.0 : 100.0 * nOk / entries.size());
  std::printf("programs with every stage loaded: %d of %d (%.1f %%)\n", nFilesOk, static_cast<int>(fileOk.size()),
              fileOk.empty() ? 0.0 : 100.0 * nFilesOk / fileOk.size());
  for (const auto& r : byRepository)
    std::printf("  %s: %d of %d stages\n", r.first.c_str(), r.second.first, r.second.second);
  std::printf("failures without a file and line: %d\n", nUnplaced);
  std::vector<std::pair<int, std::string>> sorted;
  for (const auto& c : causes) sorted.push_back({c.second, c.first});
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("causes:\n");
  for (const auto& c : sorted) std::printf("%5d  %s\n", c.first, c.second.c_str());
  return 0;
}
