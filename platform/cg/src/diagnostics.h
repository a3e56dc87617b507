// Source positions and the diagnostics that every compiler phase appends to.
#pragma once

#include <string>
#include <vector>

namespace cg {

// A position in the program's sources: an index into the file table and a
// line number counted from 1.
struct SourceLoc {
  int iFile = 0;
  int iLine = 0;
};

// The files that one compilation read, in the order they were first opened.
struct FileTable {
  std::vector<std::string> names;
  int Add(const std::string& sName) {
    names.push_back(sName);
    return static_cast<int>(names.size()) - 1;
  }
  const std::string& Name(int iFile) const {
    static const std::string sUnknown = "<unknown>";
    return iFile >= 0 && iFile < static_cast<int>(names.size()) ? names[iFile] : sUnknown;
  }
};

struct Diagnostic {
  SourceLoc loc;
  bool bError = true;
  std::string sMessage;
};

// The diagnostics of one compilation. Phases stop at their first error or go
// on to find more, but never past MAX_ERRORS.
class Diagnostics {
 public:
  static constexpr int MAX_ERRORS = 50;

  explicit Diagnostics(const FileTable& files) : m_files(files) {}

  void Error(SourceLoc loc, const std::string& sMessage) {
    if (m_nErrors >= MAX_ERRORS) return;
    ++m_nErrors;
    m_items.push_back({loc, true, sMessage});
  }
  void Warning(SourceLoc loc, const std::string& sMessage) { m_items.push_back({loc, false, sMessage}); }
  bool HasErrors() const { return m_nErrors > 0; }
  bool Full() const { return m_nErrors >= MAX_ERRORS; }
  const std::vector<Diagnostic>& Items() const { return m_items; }

  // Takes out the diagnostics from the index on, to be put back with Add.
  std::vector<Diagnostic> Extract(size_t from) {
    std::vector<Diagnostic> out(m_items.begin() + static_cast<std::ptrdiff_t>(from), m_items.end());
    m_items.resize(from);
    for (const Diagnostic& d : out) m_nErrors -= d.bError ? 1 : 0;
    return out;
  }
  void Add(const Diagnostic& d) {
    if (d.bError)
      Error(d.loc, d.sMessage);
    else
      Warning(d.loc, d.sMessage);
  }

  // "file(line) : error: message" lines, one per diagnostic.
  std::string Format() const {
    std::string sOut;
    for (const Diagnostic& d : m_items) {
      sOut += m_files.Name(d.loc.iFile);
      sOut += "(" + std::to_string(d.loc.iLine) + ") : ";
      sOut += d.bError ? "error: " : "warning: ";
      sOut += d.sMessage;
      sOut += "\n";
    }
    return sOut;
  }

 private:
  const FileTable& m_files;
  std::vector<Diagnostic> m_items;
  int m_nErrors = 0;
};

}  // namespace cg
