// Runs the compiler's phases on one Cg source file: preprocessor, lexer,
// parser, checker, GLSL emitter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "preprocessor.h"
#include "program.h"

namespace cg {

struct CompileRequest {
  std::string sPath;
  std::string sEntry = "main";
  Stage stage = Stage::VERTEX;
  std::vector<std::pair<std::string, std::string>> defines;  // -D arguments
};

enum class CompileStatus { OK, FILE_ERROR, COMPILE_ERROR };

// sListing gets the diagnostics, one "file(line) : error: reason" line each;
// empty when there are none.
CompileStatus Compile(const CompileRequest& request, SourceReader& reader, CompiledProgram& out, std::string& sListing);

}  // namespace cg
