// The parser: the preprocessed tokens into a syntax tree.
#pragma once

#include <vector>

#include "ast.h"
#include "diagnostics.h"
#include "lexer.h"

namespace cg {

struct ParseLimits {
  int iMaxDepth = 200;  // nesting of expressions and statements
};

// Builds the tree of the whole token list. Returns false after reporting the
// first syntax error.
bool Parse(const std::vector<Token>& tokens, Diagnostics& diags, TranslationUnit& unit,
           const ParseLimits& limits = ParseLimits());

}  // namespace cg
