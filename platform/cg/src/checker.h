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

  int NewSamplerClass();
  int Find(int iClass) const;
  void Unite(int a, int b);
  bool IsShadow(int iClass) const { return iClass >= 0 && shadowUse[Find(iClass)].iLine > 0; }
};

// Variant numbers the checker stores in Expr::iVariant.
enum : int {
  VARIANT_TEX_SHADOW = 1,       // a texture lookup with a depth comparison
  VARIANT_TEX_DERIVATIVES = 2,  // a texture lookup with explicit derivatives
  VARIANT_SELECT = 1,           // a ?: with a vector condition
};

// Checks the whole unit. Returns false when any error was reported.
bool Check(TranslationUnit& unit, Diagnostics& diags, SemanticInfo& info);

// Evaluates a constant numeric expression into its components, row-major.
bool EvaluateConstant(const Expr& e, std::vector<double>& out);

// A copy of a checked expression tree.
std::unique_ptr<Expr> CloneExpr(const Expr& e);

}  // namespace cg
