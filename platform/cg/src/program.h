// What a compilation hands to the runtime: the GLSL text and the table of
// the program's parameters.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ast.h"

namespace cg {

enum class Stage { VERTEX, FRAGMENT };

enum class ParamClass { NUMERIC, MATRIX, SAMPLER, STRUCT, ARRAY };

struct Parameter {
  std::string sName;      // as the Cg source names it: "light", "light.color", "lights[2]"
  std::string sGlslName;  // the uniform's name in the GLSL program; "" for a constant
  ParamClass cls = ParamClass::NUMERIC;
  BaseType base = BaseType::FLOAT;  // numeric base, or the sampler type
  int iRows = 0, iCols = 1;         // as Type
  int iArraySize = 0;
  int iTexUnit = -1;            // samplers
  bool bUniform = true;         // false for a global constant
  std::vector<float> defaults;  // the initial value, row-major; empty for none
};

struct CompiledProgram {
  Stage stage = Stage::VERTEX;
  std::string sGlsl;
  std::vector<Parameter> params;
  // Generic vertex attributes (ATTRn): location and GLSL name.
  std::vector<std::pair<int, std::string>> attributes;
  std::vector<std::string> fileNames;  // GLSL source-string numbers of #line
};

}  // namespace cg
