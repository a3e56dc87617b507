#include "lexer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace cg {

namespace {

// The text with its line continuations removed (and CR LF and a lone CR made
// LF), and where the removed continuations were: the offsets in the new text
// at which the line number steps by one more than its newlines say.
struct Spliced {
  std::string sText;
  std::vector<size_t> continuations;
};

bool NeedsSplicing(const std::string& s) {
  return s.find('\r') != std::string::npos || s.find("\\\n") != std::string::npos;
}

void Splice(const std::string& sIn, Spliced& out) {
  out.sText.reserve(sIn.size());
  for (size_t i = 0; i < sIn.size(); ++i) {
    char c = sIn[i];
    if (c == '\\') {
      size_t j = i + 1;
      if (j < sIn.size() && sIn[j] == '\r') ++j;
      if (j < sIn.size() && sIn[j] == '\n') {
        out.continuations.push_back(out.sText.size());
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
  }
}

enum CharClass : unsigned char { OTHER = 0, IDENT_START = 1, DIGIT = 2 };

struct CharTable {
  unsigned char cls[256] = {};
  CharTable() {
    for (int c = 'a'; c <= 'z'; ++c) cls[c] = IDENT_START;
    for (int c = 'A'; c <= 'Z'; ++c) cls[c] = IDENT_START;
    cls[static_cast<unsigned char>('_')] = IDENT_START;
    for (int c = '0'; c <= '9'; ++c) cls[c] = DIGIT;
  }
};
const CharTable CHARS;

inline bool IsIdentStart(char c) { return CHARS.cls[static_cast<unsigned char>(c)] == IDENT_START; }
inline bool IsIdentChar(char c) { return CHARS.cls[static_cast<unsigned char>(c)] != OTHER; }
inline bool IsDigit(char c) { return CHARS.cls[static_cast<unsigned char>(c)] == DIGIT; }

// The length of the longest punctuator at p (n characters left), 0 for none.
size_t PunctuatorLength(const char* p, size_t n) {
  char c = p[0];
  char d = n > 1 ? p[1] : '\0';
  char e = n > 2 ? p[2] : '\0';
  switch (c) {
    case '<':
      if (d == '<') return e == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '>':
      if (d == '>') return e == '=' ? 3 : 2;
      return d == '=' ? 2 : 1;
    case '.': return d == '.' && e == '.' ? 3 : 1;
    case '#': return d == '#' ? 2 : 1;
    case '=':
    case '!':
    case '*':
    case '/':
    case '%':
    case '^': return d == '=' ? 2 : 1;
    case '&':
    case '|':
    case '+': return d == c || d == '=' ? 2 : 1;
    case '-': return d == '-' || d == '=' || d == '>' ? 2 : 1;
    case ':': return d == ':' ? 2 : 1;
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ';':
    case '?':
    case '~':
    case '@':
    case '$': return 1;
    default: return 0;
  }
}

}  // namespace

bool Lex(const std::string& sInput, int iFile, Diagnostics& diags, std::vector<Token>& tokens) {
  Spliced spliced;
  bool bSpliced = NeedsSplicing(sInput);
  if (bSpliced) Splice(sInput, spliced);
  const std::string& s = bSpliced ? spliced.sText : sInput;
  const std::vector<size_t>& continuations = spliced.continuations;
  size_t n = s.size();
  size_t i = 0;
  bool bLineStart = true;
  bool bSpace = false;
  // The line of the character at i: newlines passed, and continuations
  // removed before it.
  int iLine = 1;
  size_t nextCont = 0;
  auto loc = [&](size_t at) {
    SourceLoc l;
    l.iFile = iFile;
    l.iLine = iLine;
    for (size_t k = nextCont; k < continuations.size() && continuations[k] <= at; ++k) ++l.iLine;
    return l;
  };
  auto passContinuations = [&](size_t at) {
    while (nextCont < continuations.size() && continuations[nextCont] <= at) {
      ++nextCont;
      ++iLine;
    }
  };
  tokens.reserve(tokens.size() + n / 4);
  while (i < n) {
    char c = s[i];
    if (c == '\n') {
      passContinuations(i);
      ++iLine;
      bLineStart = true;
      bSpace = false;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      // Indentation comes in runs.
      bSpace = true;
      do ++i;
      while (i < n && (s[i] == ' ' || s[i] == '\t'));
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      const void* nl = std::memchr(s.data() + i, '\n', n - i);
      i = nl ? static_cast<size_t>(static_cast<const char*>(nl) - s.data()) : n;
      bSpace = true;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      SourceLoc startLoc = loc(i);
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') {
          passContinuations(i);
          ++iLine;
        }
        ++i;
      }
      if (i + 1 >= n) {
        diags.Error(startLoc, "unterminated comment");
        return false;
      }
      i += 2;
      bSpace = true;
      continue;
    }
    passContinuations(i);
    // Built in place: a token moved into the vector costs a copy of its
    // spelling's inline buffer.
    Token& t = tokens.emplace_back();
    t.loc = loc(i);
    t.bLineStart = bLineStart;
    t.bSpaceBefore = bSpace;
    bLineStart = false;
    bSpace = false;
    size_t start = i;
    if (IsIdentStart(c)) {
      ++i;
      while (i < n && IsIdentChar(s[i])) ++i;
      t.kind = TokenKind::IDENTIFIER;
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
      // A preprocessing number: digits, letters, dots, underscores and
      // signs after an exponent letter.
      bool bHex = s[start] == '0' && start + 1 < n && (s[start + 1] == 'x' || s[start + 1] == 'X');
      ++i;
      while (i < n) {
        char d = s[i];
        if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') && !bHex) {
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
        tokens.pop_back();
        return false;
      }
      ++i;
      t.kind = c == '"' ? TokenKind::STRING : TokenKind::CHAR;
    } else {
      size_t len = PunctuatorLength(s.data() + i, n - i);
      if (len == 0) {
        unsigned char u = static_cast<unsigned char>(c);
        char buf[64];
        if (u >= 32 && u < 127) {
          std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
        } else {
          std::snprintf(buf, sizeof buf, "unexpected character (code %u)", u);
        }
        diags.Error(t.loc, buf);
        tokens.pop_back();
        return false;
      }
      i += len;
      t.kind = TokenKind::PUNCT;
    }
    // Built aside and moved in: the constructor copies a short spelling
    // inline, where assigning goes through the string's general replace.
    t.sText = Spelling(s.data() + start, i - start);
  }
  return true;
}

}  // namespace cg
