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

// A token's spelling: a string that compares with a literal without
// measuring it first, as the parser and the preprocessor do all the time.
struct Spelling : std::string {
  using std::string::string;
  using std::string::operator=;
  Spelling() = default;
  Spelling(const std::string& s) : std::string(s) {}
  Spelling(std::string&& s) : std::string(std::move(s)) {}

  bool operator==(const char* s) const {
    const char* p = data();
    for (size_t i = 0, n = size(); i < n; ++i)
      if (s[i] == '\0' || p[i] != s[i]) return false;
    return s[size()] == '\0';
  }
  bool operator!=(const char* s) const { return !(*this == s); }
};

struct Token {
  TokenKind kind = TokenKind::END;
  Spelling sText;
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
