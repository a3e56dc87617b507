#include "compiler.h"

#include "checker.h"
#include "emitter.h"
#include "parser.h"

namespace cg {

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
  std::vector<Token> tokens;
  TranslationUnit unit;
  SemanticInfo info;
  bool bOk = Preprocess(request.sPath, reader, request.defines, files, diags, tokens) && Parse(tokens, diags, unit) &&
             Check(unit, diags, info) && Emit(unit, info, request.sEntry, request.stage, files, diags, out);
  sListing = diags.Format();
  return bOk ? CompileStatus::OK : CompileStatus::COMPILE_ERROR;
}

}  // namespace cg
