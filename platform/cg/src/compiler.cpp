#include "compiler.h"

#include "checker.h"
#include "emitter.h"
#include "parser.h"

namespace cg {

namespace {

// Functions qualified with another profile are not part of the program; one
// qualified with this one replaces the unqualified function of its
// signature.
void SelectProfile(TranslationUnit& unit, Stage stage) {
  auto mine = [&](const std::string& p) {
    return stage == Stage::VERTEX ? p == "arbvp1" || p == "glslv" : p == "arbfp1" || p == "glslf";
  };
  auto sameSignature = [](const FunctionDecl& a, const FunctionDecl& b) {
    if (a.sName != b.sName || a.params.size() != b.params.size()) return false;
    for (size_t i = 0; i < a.params.size(); ++i)
      if (a.params[i]->type != b.params[i]->type) return false;
    return true;
  };
  auto& fs = unit.functions;
  std::vector<bool> drop(fs.size());
  for (size_t i = 0; i < fs.size(); ++i) {
    const FunctionDecl& f = *fs[i];
    drop[i] = !f.sProfile.empty() && !mine(f.sProfile);
    for (size_t j = 0; j < fs.size() && f.sProfile.empty() && !drop[i]; ++j)
      drop[i] = !fs[j]->sProfile.empty() && mine(fs[j]->sProfile) && sameSignature(f, *fs[j]);
  }
  std::vector<std::unique_ptr<FunctionDecl>> kept;
  for (size_t i = 0; i < fs.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(fs[i]));
  fs = std::move(kept);
}

// The reader as the preprocessor sees it: the main file's text, read once
// already to tell a missing file from a bad one, is handed over instead of
// being read again.
class MainFileRead : public SourceReader {
 public:
  MainFileRead(SourceReader& inner, const std::string& sPath, std::string&& sText)
      : m_inner(inner), m_sPath(sPath), m_sText(std::move(sText)) {}
  bool Read(const std::string& sPath, std::string& sText) override {
    if (!m_bTaken && sPath == m_sPath) {
      m_bTaken = true;
      sText = std::move(m_sText);
      return true;
    }
    return m_inner.Read(sPath, sText);
  }

 private:
  SourceReader& m_inner;
  const std::string& m_sPath;
  std::string m_sText;
  bool m_bTaken = false;
};

}  // namespace

CompileStatus Compile(const CompileRequest& request, SourceReader& reader, CompiledProgram& out,
                      std::string& sListing) {
  FileTable files;
  Diagnostics diags(files);
  std::string sText;
  if (!reader.Read(request.sPath, sText)) {
    files.Add(request.sPath);
    diags.Error(SourceLoc(), "cannot read the source file");
    sListing = request.sPath + " : error: cannot read the source file\n";
    return CompileStatus::FILE_ERROR;
  }
  std::vector<Token> tokens = TakeTokenList();
  TranslationUnit unit;
  SemanticInfo info;
  MainFileRead mainRead(reader, request.sPath, std::move(sText));
  bool bOk = Preprocess(request.sPath, mainRead, request.defines, files, diags, tokens) && Parse(tokens, diags, unit);
  GiveTokenList(std::move(tokens));
  if (bOk) SelectProfile(unit, request.stage);
  bOk = bOk && Check(unit, request.sEntry, diags, info) &&
        Emit(unit, info, request.sEntry, request.stage, files, diags, out);
  sListing = diags.Format();
  return bOk ? CompileStatus::OK : CompileStatus::COMPILE_ERROR;
}

}  // namespace cg
