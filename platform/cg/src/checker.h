// The checker: names resolved, types computed and every implicit conversion
// made explicit in the tree, overloads chosen.
#pragma once

#include <vector>

#include "ast.h"
#include "diagnostics.h"

namespace cg {

// What the checker learns beyond the tree: which samplers take shadow-map
// comparisons. Samplers that must agree (a sampler passed to a parameter,
// a struct field in every instance) share one class.
struct SemanticInfo {
  std::vector<int> samplerParent;
  std::vector<SourceLoc> shadowUse;  // per class root; iLine 0 for none
  std::vector<SourceLoc> plainUse;
  std::vector<BaseType> kind;  // per class root: the sampler type; SAMPLER while no lookup has told

  int NewSamplerClass(BaseType k = BaseType::SAMPLER);
  // The sampler type of a class: what an untyped sampler is in GLSL.
  BaseType Kind(int iClass) const {
    BaseType k = iClass >= 0 ? kind[Find(iClass)] : BaseType::SAMPLER;
    return k == BaseType::SAMPLER ? BaseType::SAMPLER2D : k;
  }
  int Find(int iClass) const;
  void Unite(int a, int b);
  bool IsShadow(int iClass) const { return iClass >= 0 && shadowUse[Find(iClass)].iLine > 0; }
};

// Variant numbers the checker stores in Expr::iVariant.
enum : int {
  // Texture lookups: flags.
  VARIANT_TEX_SHADOW = 1,       // with a depth comparison
  VARIANT_TEX_DERIVATIVES = 2,  // with explicit derivatives
  VARIANT_TEX_OFFSET = 4,       // with a texel offset, the last argument
  VARIANT_SELECT = 1,           // a ?: with a vector condition
  VARIANT_COMPOUND = 1,         // a compound assignment computed as operands[2]
  VARIANT_INT_RESULT = 1,       // abs, sign, min, max, clamp of ints: computed in float, an int result
  VARIANT_MATRIX_ROWS = 2,      // a componentwise function of matrices, row by row
  VARIANT_OUT_CONVERSION = 1,   // a user call whose out or inout arguments need conversions
};

// Checks the whole unit for the entry function. The errors inside functions
// that the entry never calls, directly or not, are not reported: headers
// may hold functions for other programs. Returns false when any error was
// reported.
bool Check(TranslationUnit& unit, const std::string& sEntry, Diagnostics& diags, SemanticInfo& info);

// Evaluates a constant numeric expression into its components, row-major.
bool EvaluateConstant(const Expr& e, std::vector<double>& out);

// A copy of a checked expression tree.
std::unique_ptr<Expr> CloneExpr(const Expr& e);

}  // namespace cg
