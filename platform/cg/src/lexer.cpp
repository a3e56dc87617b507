#include "lexer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace cg {

namespace {

// The text with its line continuations removed and the line of every
// remaining character.
struct Spliced {
  std::string sText;
  std::vector<int> lines;
};

Spliced Splice(const std::string& sIn) {
  Spliced out;
  out.sText.reserve(sIn.size());
  out.lines.reserve(sIn.size());
  int iLine = 1;
  for (size_t i = 0; i < sIn.size(); ++i) {
    char c = sIn[i];
    if (c == '\\') {
      size_t j = i + 1;
      if (j < sIn.size() && sIn[j] == '\r') ++j;
      if (j < sIn.size() && sIn[j] == '\n') {
        ++iLine;
        i = j;
        continue;
      }
    }
    if (c == '\r') {
      // CR LF and a lone CR both end a line.
      if (i + 1 < sIn.size() && sIn[i + 1] == '\n') continue;
      c = '\n';
    }
    out.sText.push_back(c);
    out.lines.push_back(iLine);
    if (c == '\n') ++iLine;
  }
  return out;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Punctuators, longest first so that the first match is the longest.
const char* const PUNCTUATORS[] = {
    "<<=", ">>=", "...", "##", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "++", "--", "+=", "-=", "*=",
    "/=",  "%=",  "&=",  "|=", "^=", "->", "::", "#",  "(",  ")",  "[",  "]",  "{",  "}",  ".",  ",",  ";",
    ":",   "?",   "+",   "-",  "*",  "/",  "%",  "&",  "|",  "^",  "!",  "~",  "=",  "<",  ">",  "@",  "$",
};

}  // namespace

bool Lex(const std::string& sInput, int iFile, Diagnostics& diags, std::vector<Token>& tokens) {
  Spliced src = Splice(sInput);
  const std::string& s = src.sText;
  size_t n = s.size();
  size_t i = 0;
  bool bLineStart = true;
  bool bSpace = false;
  auto loc = [&](size_t at) {
    SourceLoc l;
    l.iFile = iFile;
    l.iLine = at < src.lines.size() ? src.lines[at] : (src.lines.empty() ? 1 : src.lines.back());
    return l;
  };
  while (i < n) {
    char c = s[i];
    if (c == '\n') {
      bLineStart = true;
      bSpace = false;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      bSpace = true;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
      bSpace = true;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t start = i;
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) ++i;
      if (i + 1 >= n) {
        diags.Error(loc(start), "unterminated comment");
        return false;
      }
      i += 2;
      bSpace = true;
      continue;
    }
    Token t;
    t.loc = loc(i);
    t.bLineStart = bLineStart;
    t.bSpaceBefore = bSpace;
    bLineStart = false;
    bSpace = false;
    size_t start = i;
    if (IsIdentStart(c)) {
      while (i < n && IsIdentChar(s[i])) ++i;
      t.kind = TokenKind::IDENTIFIER;
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
      // A preprocessing number: digits, letters, dots, underscores and
      // signs after an exponent letter.
      ++i;
      while (i < n) {
        char d = s[i];
        if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
            !(s[start] == '0' && start + 1 < n && (s[start + 1] == 'x' || s[start + 1] == 'X'))) {
          ++i;
        } else if (IsIdentChar(d) || d == '.') {
          ++i;
        } else {
          break;
        }
      }
      t.kind = TokenKind::NUMBER;
    } else if (c == '"' || c == '\'') {
      ++i;
      while (i < n && s[i] != c && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] != '\n') ++i;
        ++i;
      }
      if (i >= n || s[i] != c) {
        diags.Error(t.loc, c == '"' ? "unterminated string" : "unterminated character constant");
        return false;
      }
      ++i;
      t.kind = c == '"' ? TokenKind::STRING : TokenKind::CHAR;
    } else {
      const char* pMatch = nullptr;
      for (const char* p : PUNCTUATORS) {
        size_t len = std::strlen(p);
        if (s.compare(i, len, p) == 0) {
          pMatch = p;
          break;
        }
      }
      if (pMatch == nullptr) {
        unsigned char u = static_cast<unsigned char>(c);
        char buf[64];
        if (u >= 32 && u < 127) {
          std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
        } else {
          std::snprintf(buf, sizeof buf, "unexpected character (code %u)", u);
        }
        diags.Error(t.loc, buf);
        return false;
      }
      i += std::strlen(pMatch);
      t.kind = TokenKind::PUNCT;
    }
    t.sText = s.substr(start, i - start);
    tokens.push_back(std::move(t));
  }
  return true;
}

}  // namespace cg
