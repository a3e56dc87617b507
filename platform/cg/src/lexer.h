// The lexer: source text into preprocessing tokens with their positions.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.h"

namespace cg {

enum class TokenKind {
  IDENTIFIER,
  NUMBER,  // a preprocessing number: classified by the parser
  STRING,
  CHAR,
  PUNCT,
  END,  // end of the token list
};

struct Token {
  TokenKind kind = TokenKind::END;
  std::string sText;
  SourceLoc loc;
  bool bLineStart = false;    // first token of its line
  bool bSpaceBefore = false;  // white space or a comment before it
  bool bNoExpand = false;     // a macro name that must not expand again
};

// Splits one file's text into tokens; comments and line continuations are
// removed. Returns false after reporting an error (an unterminated comment or
// string, a character that no token starts with).
bool Lex(const std::string& sText, int iFile, Diagnostics& diags, std::vector<Token>& tokens);

}  // namespace cg
