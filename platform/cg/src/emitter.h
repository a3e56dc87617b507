// The emitter: a checked tree and its entry function into a GLSL 1.20
// program for one stage, with the table of the program's parameters.
#pragma once

#include <string>

#include "ast.h"
#include "checker.h"
#include "diagnostics.h"
#include "program.h"

namespace cg {

bool Emit(const TranslationUnit& unit, const SemanticInfo& info, const std::string& sEntry, Stage stage,
          const FileTable& files, Diagnostics& diags, CompiledProgram& out);

}  // namespace cg
