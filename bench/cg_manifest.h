// The manifest of a folder of Cg programs, read by cg_corpus and
// bench_cg_glslang: one program stage a line, tab-separated: the file
// (relative to the folder), its entry function, "vertex" or "fragment", the
// repository it came from, and compiler arguments separated by spaces (may
// be empty). Lines starting with '#' are comments; lines of fewer than three
// fields are passed over.
#pragma once

#include <fstream>
#include <string>
#include <vector>

struct ManifestEntry {
  std::string sFile, sEntry, sStage, sRepository;
  std::vector<std::string> args;
};

inline std::vector<std::string> SplitManifestField(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// False when the manifest cannot be opened.
inline bool ReadManifest(const std::string& sPath, std::vector<ManifestEntry>& out) {
  std::ifstream in(sPath);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = SplitManifestField(line, '\t');
    if (f.size() < 3) continue;
    ManifestEntry e;
    e.sFile = f[0];
    e.sEntry = f[1];
    e.sStage = f[2];
    e.sRepository = f.size() > 3 ? f[3] : "";
    if (f.size() > 4)
      for (const std::string& a : SplitManifestField(f[4], ' '))
        if (!a.empty()) e.args.push_back(a);
    out.push_back(e);
  }
  return true;
}
