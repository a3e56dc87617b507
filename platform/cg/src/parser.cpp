/*
 * Builds a translation unit from a token list by recursive descent, with one cursor that moves
 * forward and looks ahead but does not back up. Parse creates a Parser, whose Run reads top-level
 * declarations until the tokens end or an error is recorded; declarations lead to statements and
 * these to expressions. Type names and constant integers are tracked during parsing, since casts
 * and array sizes depend on them, and scopes undo their changes through logs. The first error
 * stops the work: a flag makes the loops leave, while expression and statement functions still
 * return a node.
 */
#include "parser.h"

#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace cg {

namespace {

// Lists words that the parser has no construct for as well, such as goto, union and template, so
// that they cannot be declared as names. vector and matrix are here too, but ExpectIdentifier lets
// them through when no "<" follows.
const std::unordered_set<std::string>& Keywords() {
  static const std::unordered_set<std::string> k = {
      "if",        "else",    "for",     "while",   "do",     "return", "break",   "continue", "discard",
      "struct",    "typedef", "true",    "false",   "in",     "out",    "inout",   "uniform",  "static",
      "const",     "extern",  "varying", "void",    "vector", "matrix", "sampler", "packed",   "inline",
      "interface", "switch",  "case",    "default", "goto",   "union",  "enum",    "class",    "template"};
  return k;
}

// The built-in type names: float, float2, float3x4, half..., samplers.
const std::unordered_map<std::string, Type>& BuiltinTypes() {
  static const std::unordered_map<std::string, Type> table = [] {
    std::unordered_map<std::string, Type> m;
    // half and fixed share FLOAT, and the parsed type keeps no trace of the difference: half3 and
    // float3 give the same Type.
    const std::pair<const char*, BaseType> bases[] = {{"float", BaseType::FLOAT},
                                                      {"half", BaseType::FLOAT},
                                                      {"fixed", BaseType::FLOAT},
                                                      {"int", BaseType::INT},
                                                      {"bool", BaseType::BOOL}};
    for (const auto& b : bases) {
      std::string s = b.first;
      m[s] = Type::Scalar(b.second);
      // float1 is the scalar itself, not a vector of one, while float1x1 to float4x4 are matrices
      // even where a side is 1.
      m[s + "1"] = Type::Scalar(b.second);
      for (int n = 2; n <= 4; ++n) m[s + std::to_string(n)] = Type::Vector(b.second, n);
      for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) m[s + std::to_string(r) + "x" + std::to_string(c)] = Type::Matrix(b.second, r, c);
    }
    m["void"] = Type::Void();
    m["sampler1D"] = Type::Scalar(BaseType::SAMPLER1D);
    m["sampler2D"] = Type::Scalar(BaseType::SAMPLER2D);
    m["sampler3D"] = Type::Scalar(BaseType::SAMPLER3D);
    m["samplerCUBE"] = Type::Scalar(BaseType::SAMPLERCUBE);
    m["samplerRECT"] = Type::Scalar(BaseType::SAMPLERRECT);
    m["sampler"] = Type::Scalar(BaseType::SAMPLER);
    return m;
  }();
  return table;
}

// What ParseQualifiers collected ahead of a declaration. bIn and bOut may both be set, by inout or
// by in and out together; ParseFunction turns the pair into a direction.
struct Qualifiers {
  bool bUniform = false, bStatic = false, bConst = false, bIn = false, bOut = false, bExtern = false;
  std::string sProfile;  // a function's profile qualifier
};

// The Cg profiles' names, which may qualify a function.
bool IsProfileName(const std::string& s) {
  static const std::unordered_set<std::string> names = {
      "arbvp1", "arbfp1", "vp20",   "vp30",   "vp40",   "fp20",   "fp30",   "fp40",   "gp4vp",  "gp4fp",
      "gp4gp",  "gp5vp",  "gp5fp",  "gp5gp",  "glslv",  "glslf",  "glslg",  "hlslv",  "hlslf",  "vs_1_1",
      "vs_2_0", "vs_2_x", "vs_3_0", "vs_4_0", "vs_5_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_2_0", "ps_2_x",
      "ps_3_0", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "gp4",    "gp5"};
  return names.count(s) > 0;
}

class Parser {
 public:
  // The tokens are held by reference, so the list must outlive the parser and stay unchanged: the
  // cursor, the word cache and the borrowed spellings all depend on it.
  Parser(const std::vector<Token>& tokens, Diagnostics& diags, const ParseLimits& limits)
      : m_tokens(tokens), m_words(tokens.size()), m_diags(diags), m_limits(limits) {}

  // The loop ends because TopLevel either moves the cursor or records an error. After a failure
  // the unit keeps what had been added by then, even a function with an incomplete body, so the
  // result decides whether it can be used.
  bool Run(TranslationUnit& unit) {
    m_unit = &unit;
    while (!m_bFailed && !AtEnd()) TopLevel();
    return !m_bFailed;
  }

 private:
  // --- tokens --------------------------------------------------------------

  // The fixed words that an identifier is, looked up once per token.
  enum : uint8_t { WORD_SEEN = 1, KEYWORD = 2, BUILTIN_TYPE = 4, QUALIFIER = 8 };
  // A zero entry means that the token was not looked up yet. WORD_SEEN keeps the entry of an
  // ordinary name nonzero, so such a name is not looked up again. Past the last token no class
  // applies.
  bool WordAt(size_t k, uint8_t cls) const {
    if (m_pos + k >= m_tokens.size()) return false;
    uint8_t& w = m_words[m_pos + k];
    if (w == 0) w = WORD_SEEN | FixedWords().Classes(m_tokens[m_pos + k].sText);
    return (w & cls) != 0;
  }

  // The keywords, built-in type names and qualifiers in one table, with the
  // first characters and lengths they have: most names are none of them, and
  // that tells without hashing them.
  struct FixedWordTable {
    // A word can carry several bits: void is a keyword and a built-in type, static a keyword and a
    // qualifier.
    std::unordered_map<std::string, uint8_t> classes;
    bool shapes[256][32] = {};
    FixedWordTable() {
      for (const std::string& s : Keywords()) classes[s] |= KEYWORD;
      for (const auto& t : BuiltinTypes()) classes[t.first] |= BUILTIN_TYPE;
      for (const char* q :
           {"uniform", "static", "const", "in", "out", "inout", "extern", "varying", "packed", "inline"})
        classes[q] |= QUALIFIER;
      for (const auto& c : classes) shapes[static_cast<unsigned char>(c.first[0])][c.first.size() & 31] = true;
    }
    uint8_t Classes(const std::string& s) const {
      // The shape test may let an unlisted word through but cannot turn away a listed one, since
      // the constructor marks the shape of each. "color" has the first letter and the length of
      // "const", so it goes on to the hash lookup and finds nothing there.
      if (s.empty() || !shapes[static_cast<unsigned char>(s[0])][s.size() & 31]) return 0;
      auto it = classes.find(s);
      return it == classes.end() ? 0 : it->second;
    }
  };
  static const FixedWordTable& FixedWords() {
    static const FixedWordTable table;
    return table;
  }

  // Comparisons end in "=" too, but the first characters of "==", "!=", "<=" and ">=" are not in
  // the list for two-character operators, while that of "+=" is. The three-character ones are the
  // shifts.
  static bool IsAssignmentOperator(const std::string& s) {
    size_t n = s.size();
    if (n == 0 || s[n - 1] != '=') return false;
    if (n == 1) return true;
    if (n == 2) return std::strchr("+-*/%&|^", s[0]) != nullptr;
    return n == 3 && (s == "<<=" || s == ">>=");
  }

  bool AtEnd() const { return m_pos >= m_tokens.size(); }
  // Past the last token this gives m_end, whose kind is END and whose spelling is empty, so tests
  // for an identifier or a number fail there without a bounds check of their own.
  const Token& Cur() const { return AtEnd() ? m_end : m_tokens[m_pos]; }
  const Token& PeekAt(size_t k) const { return m_pos + k < m_tokens.size() ? m_tokens[m_pos + k] : m_end; }
  // At the end the last token's position stands in, so an error about missing input still points
  // at a line.
  SourceLoc Loc() const {
    if (!AtEnd()) return m_tokens[m_pos].loc;
    return m_tokens.empty() ? SourceLoc() : m_tokens.back().loc;
  }
  bool Is(const char* s) const {
    if (AtEnd()) return false;
    const Token& t = m_tokens[m_pos];
    // The first characters are compared first, as a cheap way to reject most tokens before the
    // full comparison.
    return t.sText[0] == s[0] && t.kind != TokenKind::STRING && t.sText == s;
  }
  bool IsAt(size_t k, const char* s) const { return m_pos + k < m_tokens.size() && PeekAt(k).sText == s; }
  bool Accept(const char* s) {
    if (!Is(s)) return false;
    ++m_pos;
    return true;
  }
  // Reports the first error and drops later ones. Nothing is consumed here, so a loop that waits
  // for a closing token must test m_bFailed as well, or it would stay on the same token for ever.
  void Fail(SourceLoc loc, const std::string& sMessage) {
    if (!m_bFailed) m_diags.Error(loc, sMessage);
    m_bFailed = true;
  }
  std::string Describe() const { return AtEnd() ? "the end of the file" : "\"" + Cur().sText + "\""; }
  bool Expect(const char* s) {
    if (Accept(s)) return true;
    Fail(Loc(), std::string("expected \"") + s + "\" before " + Describe());
    return false;
  }
  // "vector" and "matrix" name types only before "<".
  bool IsTemplateTypeName(size_t k) const {
    const Spelling& s = PeekAt(k).sText;
    return (s == "vector" || s == "matrix") && IsAt(k + 1, "<");
  }

  // Refuses keywords and built-in types but not declared type names, so a variable may take the
  // name of a typedef; its declarator then calls HideType. On failure sOut is unchanged and the
  // cursor stays.
  bool ExpectIdentifier(std::string& sOut, const char* what) {
    bool bName = !AtEnd() && Cur().kind == TokenKind::IDENTIFIER && !WordAt(0, BUILTIN_TYPE) &&
                 (!WordAt(0, KEYWORD) || ((Is("vector") || Is("matrix")) && !IsTemplateTypeName(0)));
    if (bName) {
      sOut = Cur().sText;
      ++m_pos;
      return true;
    }
    Fail(Loc(), std::string("expected ") + what + " before " + Describe());
    return false;
  }

  // Counts the recursive calls that are open, as nested input would otherwise use up the call
  // stack. The limit is in calls, not brackets: a pair of parentheses in an expression costs six,
  // from ParseExpression down to ParsePrimary. Going over it only records an error; the calls
  // return once they meet a test of m_bFailed.
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.m_depth > p.m_limits.iMaxDepth) p.Fail(p.Loc(), "the program is nested too deeply");
    }
    ~DepthGuard() { --p.m_depth; }
  };

  // --- types ---------------------------------------------------------------

  bool IsTypeStart(size_t k = 0) const {
    const Token& t = PeekAt(k);
    if (t.kind != TokenKind::IDENTIFIER) return false;
    // The answer depends on the scope: a typedef's name counts until a declared variable hides it.
    return WordAt(k, BUILTIN_TYPE) || IsTypeName(t.sText) || t.sText == "struct" || IsTemplateTypeName(k);
  }

  // How many tokens the type at k spans; 0 when none starts there.
  size_t TypeLength(size_t k) const {
    // Counts tokens without parsing them or checking what they mean: "struct S" is 2,
    // "vector<float, 3>" is 6.
    if (!IsTypeStart(k)) return 0;
    const Spelling& s = PeekAt(k).sText;
    if (s == "struct") return 2;
    if ((s == "vector" || s == "matrix") && IsAt(k + 1, "<")) {
      size_t j = k + 2;
      while (m_pos + j < m_tokens.size() && !IsAt(j, ">")) ++j;
      return j - k + 1;
    }
    return 1;
  }

  // "(type)" or "(type[N])" at the cursor: a cast, where "(float3(1, 0, 0) - v)"
  // is a parenthesised expression.
  bool IsCastStart() const {
    // Only looks ahead. For "(float[2])" n is 1, j starts at 2 on "[", moves past "]" to 5 and
    // finds ")". For "(float3(1, 0, 0) - v)" j is 2 and lies on "(", so this is no cast.
    if (!Is("(")) return false;
    size_t n = TypeLength(1);
    if (n == 0) return false;
    size_t j = 1 + n;
    while (IsAt(j, "[")) {
      while (m_pos + j < m_tokens.size() && !IsAt(j, "]")) ++j;
      ++j;
    }
    return IsAt(j, ")");
  }

  // "vec3 v": a name where a type belongs, before the declared name.
  bool IsUnknownTypeName() const {
    // No expression has two names side by side, so "vec3 v" can be reported as an unknown type
    // instead of as a stray token after vec3.
    return !AtEnd() && Cur().kind == TokenKind::IDENTIFIER && !WordAt(0, KEYWORD) && !IsTypeStart() &&
           PeekAt(1).kind == TokenKind::IDENTIFIER && !WordAt(1, KEYWORD);
  }

  bool IsQualifier() const { return !AtEnd() && Cur().kind == TokenKind::IDENTIFIER && WordAt(0, QUALIFIER); }

  // Takes the qualifiers in whatever order they come. varying counts as in; packed and inline are
  // consumed without setting a flag.
  Qualifiers ParseQualifiers() {
    Qualifiers q;
    while (IsQualifier()) {
      const Spelling& s = Cur().sText;
      if (s == "uniform")
        q.bUniform = true;
      else if (s == "static")
        q.bStatic = true;
      else if (s == "const")
        q.bConst = true;
      else if (s == "in" || s == "varying")
        q.bIn = true;
      else if (s == "out")
        q.bOut = true;
      else if (s == "inout")
        q.bIn = q.bOut = true;
      else if (s == "extern")
        q.bExtern = true;
      ++m_pos;
    }
    return q;
  }

  // Looks in the built-in table only, so a typedef of float is not accepted as the element type
  // inside "vector<...>", and float3 is refused as it is no scalar.
  bool ParseBaseName(BaseType& base) {
    const Spelling& s = Cur().sText;
    auto it = BuiltinTypes().find(s);
    if (it == BuiltinTypes().end() || !it->second.IsScalar()) {
      Fail(Loc(), "expected a scalar type before " + Describe());
      return false;
    }
    base = it->second.base;
    ++m_pos;
    return true;
  }

  int ParseSmallInt() {
    if (AtEnd() || Cur().kind != TokenKind::NUMBER) {
      Fail(Loc(), "expected a number before " + Describe());
      return 0;
    }
    int v = std::atoi(Cur().sText.c_str());
    ++m_pos;
    return v;
  }

  Type ParseType() {
    SourceLoc loc = Loc();
    if (AtEnd() || Cur().kind != TokenKind::IDENTIFIER) {
      Fail(loc, "expected a type before " + Describe());
      return Type::Error();
    }
    // Refers to the token itself, so it still reads "vector" or "matrix" after the cursor has
    // moved on to the element type and the sizes.
    const Spelling& s = Cur().sText;
    Type t;
    if (s == "struct") {
      ++m_pos;
      std::string sName;
      if (!ExpectIdentifier(sName, "a struct name")) return Type::Error();
      auto it = m_typeNames.find(sName);
      if (it == m_typeNames.end() || !it->second.IsStruct()) {
        Fail(loc, "unknown struct \"" + sName + "\"");
        return Type::Error();
      }
      return it->second;
    }
    if (s == "vector" || s == "matrix") {
      ++m_pos;
      BaseType base;
      if (!Expect("<") || !ParseBaseName(base) || !Expect(",")) return Type::Error();
      int a = ParseSmallInt();
      int b = 1;
      if (s == "matrix" && (!Expect(",") || (b = ParseSmallInt()) == 0)) return Type::Error();
      if (!Expect(">")) return Type::Error();
      // For a vector b is still 1, which lets one range test serve both kinds.
      if (a < 1 || a > 4 || b < 1 || b > 4) {
        Fail(loc, "vector and matrix sizes go from 1 to 4");
        return Type::Error();
      }
      // "vector<float, 1>" becomes the scalar, which agrees with float1 in the built-in table.
      t = s == "vector" ? (a == 1 ? Type::Scalar(base) : Type::Vector(base, a)) : Type::Matrix(base, a, b);
    } else {
      // No name can be in both tables, because ExpectIdentifier and ParseStructDefinition refuse
      // built-in names. The order of the two lookups therefore does not change the result.
      auto it = BuiltinTypes().find(s);
      if (it != BuiltinTypes().end()) {
        t = it->second;
      } else {
        auto nt = m_typeNames.find(s);
        if (nt == m_typeNames.end()) {
          Fail(loc, "unknown type \"" + s + "\"");
          return Type::Error();
        }
        t = nt->second;
      }
      ++m_pos;
    }
    return t;
  }

  // Integer constant expressions of array sizes: literals, arithmetic and
  // const int variables seen so far.
  bool FoldInt(const Expr& e, int64_t& v) {
    // Returns false for what it cannot fold, without an error of its own: ParseArraySuffix reports
    // it, while ParseDeclarators just does not remember the constant. v is set only when the
    // result is true.
    switch (e.kind) {
      case ExprKind::INT_LITERAL: v = e.iValue; return true;
      case ExprKind::NAME: {
        auto it = m_constInts.find(e.sName);
        if (it == m_constInts.end()) return false;
        v = it->second;
        return true;
      }
      case ExprKind::UNARY: {
        int64_t a;
        if (!FoldInt(*e.operands[0], a)) return false;
        if (e.sName == "-")
          v = -a;
        else if (e.sName == "+")
          v = a;
        else
          return false;
        return true;
      }
      case ExprKind::BINARY: {
        int64_t a, b;
        if (!FoldInt(*e.operands[0], a) || !FoldInt(*e.operands[1], b)) return false;
        // With each operand at most 2^24 in size, a product is at most 2^48 and fits in 64 bits. A
        // zero divisor matches none of the branches below and ends in the final false.
        if (a > (1 << 24) || b > (1 << 24) || a < -(1 << 24) || b < -(1 << 24)) return false;
        if (e.sName == "+")
          v = a + b;
        else if (e.sName == "-")
          v = a - b;
        else if (e.sName == "*")
          v = a * b;
        else if (e.sName == "/" && b != 0)
          v = a / b;
        else if (e.sName == "%" && b != 0)
          v = a % b;
        else
          return false;
        return true;
      }
      case ExprKind::CAST:
        // "(int)4" folds to 4, while a cast to another type makes the size no integer constant.
        if (e.target.base != BaseType::INT || !e.target.IsScalar()) return false;
        return FoldInt(*e.operands[0], v);
      default: return false;
    }
  }

  // [N][M]... after a declarator: arrays of arrays, the first size the
  // outer one. When the first is empty, t gets the element type and the
  // initializer sizes the outer array.
  bool ParseArraySuffix(Type& t, bool& bUnsized) {
    bUnsized = false;
    std::vector<int> sizes;
    int64_t total = 1;
    while (Is("[")) {
      SourceLoc loc = Loc();
      ++m_pos;
      // Only the first brackets may be empty. "float a[][3]" sets bUnsized and puts 3 in sizes; in
      // "float a[3][]" the second pair goes to ParseAssignment, which finds "]" where an
      // expression should begin and fails.
      if (sizes.empty() && !bUnsized && Accept("]")) {
        bUnsized = true;
        continue;
      }
      std::unique_ptr<Expr> size = ParseAssignment();
      if (m_bFailed) return false;
      int64_t n;
      if (!FoldInt(*size, n)) {
        Fail(loc, "the array size must be an integer constant");
        return false;
      }
      total *= n > 0 ? n : 1;
      if (n <= 0 || total > 65536) {
        Fail(loc, "the array size " + std::to_string(n) + " is out of range");
        return false;
      }
      if (!Expect("]")) return false;
      sizes.push_back(static_cast<int>(n));
    }
    // Wraps from the innermost size outward. For "float a[2][3]" sizes is {2, 3}: t becomes an
    // array of 3 floats first, then an array of 2 of those.
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) t = Type::Array(t, *it);
    return true;
  }

  // ": SEMANTIC" or ": register(sN)"; then an optional annotation.
  void ParseSemantic(std::string& sSemantic, int& iTexUnit) {
    // sSemantic and iTexUnit keep the caller's values unless something here sets them. There is no
    // result for failure, so m_bFailed has to be tested after the call.
    if (Accept(":")) {
      std::string s;
      if (AtEnd() || Cur().kind != TokenKind::IDENTIFIER) {
        Fail(Loc(), "expected a semantic before " + Describe());
        return;
      }
      s = Cur().sText;
      ++m_pos;
      if (s == "register") {
        if (!Expect("(")) return;
        if (AtEnd() || Cur().kind != TokenKind::IDENTIFIER) {
          Fail(Loc(), "expected a register name before " + Describe());
          return;
        }
        std::string r = Cur().sText;
        ++m_pos;
        if (!Expect(")")) return;
        // s3 gives unit 3 and S12 gives 12. One or two digits are accepted; another register name
        // is consumed and leaves the unit as it was.
        if (r.size() > 1 && (r[0] == 's' || r[0] == 'S') && r.find_first_not_of("0123456789", 1) == std::string::npos &&
            r.size() < 4)
          iTexUnit = std::atoi(r.c_str() + 1);
      } else {
        // Semantics are stored in upper case, so texunit2 and TEXUNIT2 are the same. Both are kept
        // as the semantic and also set the unit to 2.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sSemantic = s;
        if (s.compare(0, 7, "TEXUNIT") == 0 && s.size() > 7 && s.size() < 10 &&
            s.find_first_not_of("0123456789", 7) == std::string::npos)
          iTexUnit = std::atoi(s.c_str() + 7);
      }
    }
    if (Is("<")) SkipAnnotation();
  }

  // The content is dropped, not stored. A ">" inside a quoted string is part of the string's token
  // and does not end the annotation.
  void SkipAnnotation() {
    SourceLoc loc = Loc();
    ++m_pos;
    while (!AtEnd() && !Is(">")) ++m_pos;
    if (!Accept(">")) Fail(loc, "unterminated annotation");
  }

  // --- top level -----------------------------------------------------------

  void TopLevel() {
    if (Accept(";")) return;
    // Comes before the general path because "struct S { ... };" needs no declarator. Other uses,
    // such as "struct S x;", go on to ParseTypeOrStructDefinition.
    if (IsStructDeclarationStart()) return ParseStructDeclaration(Storage::GLOBAL, nullptr);
    if (Is("typedef")) {
      ParseTypedef();
      return;
    }
    SourceLoc loc = Loc();
    Qualifiers q = ParseQualifiers();
    // "fp40 float4 f()": a function for one profile only.
    if (IsProfileName(Cur().sText) && IsTypeStart(1)) {
      // A profile name is an ordinary identifier to the lexer and in the word table; the type that
      // follows it is what makes it a qualifier here.
      q.sProfile = Cur().sText;
      ++m_pos;
      ParseQualifiers();
    }
    if (!IsTypeStart()) {
      Fail(loc, IsUnknownTypeName() ? "unknown type \"" + Cur().sText + "\""
                                    : "expected a declaration before " + Describe());
      return;
    }
    Type t = ParseTypeOrStructDefinition();
    if (m_bFailed) return;
    // Up to this point a function and a variable look alike. The "(" after the name decides, as in
    // "float f(" against "float f =".
    if (PeekAt(0).kind == TokenKind::IDENTIFIER && IsAt(1, "(")) {
      ParseFunction(q, t, loc);
      return;
    }
    if (!q.sProfile.empty()) {
      Fail(loc, "only functions can be for one profile, not variables");
      return;
    }
    ParseDeclarators(q, t, Storage::GLOBAL, nullptr);
  }

  // typedef type name[N];
  void ParseTypedef() {
    Expect("typedef");
    Type t = ParseType();
    if (m_bFailed) return;
    SourceLoc loc = Loc();
    std::string sName;
    if (!ExpectIdentifier(sName, "a type name")) return;
    bool bUnsized;
    if (!ParseArraySuffix(t, bUnsized)) return;
    if (bUnsized) {
      Fail(Loc(), "a typedef needs an array size");
      return;
    }
    // Only the current scope counts for a redefinition. An inner block may give an outer type's
    // name a new meaning, and SetType logs the old one so that it comes back at the block's end.
    if (!DefineHere(sName)) {
      Fail(loc, "redefinition of the type \"" + sName + "\"");
      return;
    }
    SetType(sName, t);
    Expect(";");
  }

  // The names that scopes declare, undone at the scope's end.
  void SetType(const std::string& sName, const Type& t) {
    m_typeShapes.set(Shape(sName));
    auto it = m_typeNames.find(sName);
    // Logged before the map changes, since the entry has to hold the earlier type, or null when
    // the name had none.
    m_typeUndo.push_back({sName, it == m_typeNames.end() ? nullptr : std::make_unique<Type>(it->second)});
    m_typeNames[sName] = t;
  }
  // A name's first character and length (modulo 32), for a table of which
  // of them some type name ever had: most names tell by it that they are no
  // type without being hashed.
  static size_t Shape(const std::string& s) {
    // The index stays below 8192, the size of m_typeShapes: "S" gives 83 * 32 + 1 = 2657. Names
    // with the same first character and length share a bit.
    return s.empty() ? 0 : static_cast<unsigned char>(s[0]) * 32 + (s.size() & 31);
  }
  // The bits are never cleared, even when a scope ends. A set bit therefore means maybe, and the
  // map decides; a clear bit is a sure no.
  bool IsTypeName(const std::string& s) const { return m_typeShapes.test(Shape(s)) && m_typeNames.count(s); }
  // A declared name hides a type of that name for the rest of its scope.
  void HideType(const std::string& sName) {
    // Casts need this. When a variable T hides a type T, "(T) - 1" is a subtraction; were T still
    // a type, IsCastStart would make it a cast of -1.
    auto it = m_typeNames.find(sName);
    if (it == m_typeNames.end()) return;
    m_typeUndo.push_back({sName, std::make_unique<Type>(it->second)});
    m_typeNames.erase(it);
  }
  void SetConstInt(const std::string& sName, int64_t v) {
    auto it = m_constInts.find(sName);
    m_constUndo.push_back({sName, it == m_constInts.end() ? nullptr : std::make_unique<int64_t>(it->second)});
    m_constInts[sName] = v;
  }
  // False when the current scope already defines a type of that name.
  bool DefineHere(const std::string& sName) {
    // Entries before m_definedMark belong to outer scopes and do not count. On success the name is
    // recorded at once, so a second call with it in the same scope fails.
    for (size_t i = m_definedMark; i < m_defined.size(); ++i)
      if (m_defined[i] == sName) return false;
    m_defined.push_back(sName);
    return true;
  }

  // "struct S {" or "struct S;": a declaration that starts with a struct's
  // definition (or its forward declaration).
  bool IsStructDeclarationStart() {
    return Is("struct") && PeekAt(1).kind == TokenKind::IDENTIFIER && (IsAt(2, "{") || IsAt(2, ";"));
  }

  // A struct's definition, then ";" or declarators of its type.
  void ParseStructDeclaration(Storage storage, std::vector<std::unique_ptr<VarDecl>>* pLocals) {
    Type t = ParseStructDefinition();
    if (m_bFailed || Accept(";")) return;
    Qualifiers q;
    ParseDeclarators(q, t, storage, pLocals);
  }

  // The type of a declaration: a struct defined in place or a type's name.
  Type ParseTypeOrStructDefinition() {
    // A body can still turn up here when a qualifier comes first, as in "const struct S { ... }
    // x;", which IsStructDeclarationStart does not match.
    return Is("struct") && PeekAt(1).kind == TokenKind::IDENTIFIER && IsAt(2, "{") ? ParseStructDefinition()
                                                                                   : ParseType();
  }

  Type ParseStructDefinition() {
    Expect("struct");
    SourceLoc loc = Loc();
    // The callers have checked that an identifier follows struct, so the name is taken without a
    // test of its kind. Keywords and built-in type names are identifiers too, and are refused
    // next.
    std::string sName = Cur().sText;
    ++m_pos;
    if (Keywords().count(sName) || BuiltinTypes().count(sName)) {
      Fail(loc, "\"" + sName + "\" cannot name a struct");
      return Type::Error();
    }
    if (Accept(";")) {
      Fail(loc, "struct declarations without a body are not supported");
      return Type::Error();
    }
    Expect("{");
    auto decl = std::make_unique<StructDecl>();
    decl->sName = sName;
    decl->loc = loc;
    while (!m_bFailed && !Is("}")) {
      if (AtEnd()) {
        Fail(loc, "unterminated struct \"" + sName + "\"");
        break;
      }
      // Qualifiers on a field are accepted, but their values are dropped.
      ParseQualifiers();
      Type ft = ParseType();
      if (m_bFailed) break;
      do {
        StructField f;
        f.loc = Loc();
        if (!ExpectIdentifier(f.sName, "a field name")) break;
        f.type = ft;
        bool bUnsized;
        if (!ParseArraySuffix(f.type, bUnsized)) break;
        if (bUnsized) {
          Fail(f.loc, "a struct field needs an array size");
          break;
        }
        // Only there to receive the texture unit, which a field does not keep; its semantic is
        // kept.
        int iUnit = -1;
        ParseSemantic(f.sSemantic, iUnit);
        for (const StructField& g : decl->fields)
          if (g.sName == f.sName) Fail(f.loc, "duplicate field \"" + f.sName + "\" in struct \"" + sName + "\"");
        decl->fields.push_back(std::move(f));
      } while (!m_bFailed && Accept(","));
      if (m_bFailed) break;
      Expect(";");
    }
    Expect("}");
    if (m_bFailed) return Type::Error();
    // The name is entered after the fields are read. Inside the body it still means what it meant
    // outside, so a struct cannot have a field of its own type.
    if (!DefineHere(sName)) {
      Fail(loc, "redefinition of the type \"" + sName + "\"");
      return Type::Error();
    }
    Type t;
    t.base = BaseType::STRUCT;
    // A borrowed pointer. The move into the unit's list below passes on ownership but leaves the
    // object where it is, so the pointer holds for as long as the unit keeps the struct. Structs
    // defined inside functions go to the same list and so outlive their scope.
    t.pStruct = decl.get();
    SetType(sName, t);
    m_unit->structs.push_back(std::move(decl));
    return t;
  }

  // name [N] : SEMANTIC = init, name2 ...;  Locals go to pLocals.
  void ParseDeclarators(const Qualifiers& q, const Type& base, Storage storage,
                        std::vector<std::unique_ptr<VarDecl>>* pLocals) {
    do {
      auto v = std::make_unique<VarDecl>();
      // One counter numbers globals, parameters and locals alike, in the order in which the source
      // declares them.
      v->iOrder = ++m_iOrder;
      v->loc = Loc();
      if (!ExpectIdentifier(v->sName, "a variable name")) return;
      // From here on the name means the variable, in its own initializer and in the declarators
      // after it too. The declaration's type was read before and is not affected.
      HideType(v->sName);
      v->type = base;
      bool bUnsized;
      if (!ParseArraySuffix(v->type, bUnsized)) return;
      ParseSemantic(v->sSemantic, v->iTexUnit);
      if (m_bFailed) return;
      if (Accept("=")) {
        v->init = Is("{") ? ParseInitList() : ParseAssignment();
        if (m_bFailed) return;
      }
      if (bUnsized) {
        if (!v->init || v->init->kind != ExprKind::INIT_LIST || v->init->operands.empty()) {
          Fail(v->loc, "the array \"" + v->sName + "\" needs a size or an initializer list");
          return;
        }
        // The list gives the outer size. In "int a[][2] = {{1, 2}, {3, 4}, {5, 6}}" the type is an
        // array of 2 ints until here and becomes an array of 3 of those.
        v->type = Type::Array(v->type, static_cast<int>(v->init->operands.size()));
      }
      v->storage = storage;
      v->bUniform = q.bUniform;
      v->bStatic = q.bStatic;
      v->bConst = q.bConst;
      if (storage == Storage::GLOBAL && (q.bIn || q.bOut)) {
        Fail(v->loc, "a global variable cannot be in, out or inout");
        return;
      }
      if (storage == Storage::LOCAL && (q.bUniform || q.bIn || q.bOut)) {
        Fail(v->loc, "a local variable cannot be uniform, in, out or inout");
        return;
      }
      // Remembered so that later array sizes can use the name: after "const int N = 4;" the array
      // in "float a[N * 2];" has 8 elements. An initializer that does not fold is no error.
      int64_t iValue;
      if (q.bConst && v->type.base == BaseType::INT && v->type.IsScalar() && v->init && FoldInt(*v->init, iValue))
        SetConstInt(v->sName, iValue);
      // pLocals decides who owns the variable: the list of the enclosing statement, or the unit
      // when it is null.
      if (pLocals) {
        pLocals->push_back(std::move(v));
      } else {
        m_unit->globals.push_back(std::move(v));
      }
    } while (Accept(","));
    Expect(";");
  }

  void ParseFunction(const Qualifiers& q, const Type& ret, SourceLoc loc) {
    auto f = std::make_unique<FunctionDecl>();
    f->sProfile = q.sProfile;
    f->returnType = ret;
    // The position of the function's name, not that of its return type.
    f->loc = Cur().loc;
    if (!ExpectIdentifier(f->sName, "a function name")) return;
    // Parameters may hide type names until the end of the body.
    Scope scope(*this);
    Expect("(");
    // "f(void)" has no parameters. Skipping void leaves the cursor on ")", so the parameter loop
    // does not run.
    if (Is("void") && IsAt(1, ")")) ++m_pos;
    if (!Is(")")) {
      do {
        auto p = std::make_unique<VarDecl>();
        p->iOrder = ++m_iOrder;
        Qualifiers pq = ParseQualifiers();
        p->type = ParseType();
        if (m_bFailed) return;
        p->loc = Loc();
        if (!ExpectIdentifier(p->sName, "a parameter name")) return;
        HideType(p->sName);
        bool bUnsized;
        if (!ParseArraySuffix(p->type, bUnsized)) return;
        if (bUnsized) {
          Fail(p->loc, "a parameter needs an array size");
          return;
        }
        ParseSemantic(p->sSemantic, p->iTexUnit);
        if (m_bFailed) return;
        if (Accept("=")) {
          p->init = ParseAssignment();
          if (m_bFailed) return;
        }
        p->storage = Storage::PARAMETER;
        p->bUniform = pq.bUniform;
        p->bConst = pq.bConst;
        // No qualifier and in both give IN, out alone gives OUT, and inout, or in together with
        // out, gives INOUT.
        p->dir = pq.bOut ? (pq.bIn ? ParamDir::INOUT : ParamDir::OUT) : ParamDir::IN;
        if (pq.bUniform && pq.bOut) {
          Fail(p->loc, "a uniform parameter cannot be out or inout");
          return;
        }
        f->params.push_back(std::move(p));
      } while (Accept(","));
    }
    if (!Expect(")")) return;
    int iUnit = -1;
    ParseSemantic(f->sSemantic, iUnit);
    if (m_bFailed) return;
    // A ";" here ends a prototype: body stays null, and the declaration goes into the unit's list
    // just as a definition does.
    if (!Accept(";")) {
      if (!Is("{")) {
        Fail(Loc(), "expected \"{\" or \";\" before " + Describe());
        return;
      }
      // The braces open a second scope inside that of the parameters, so a type defined in the
      // body is undone first and the hidden names come back after it.
      f->body = ParseBlock();
    }
    (void)loc;
    m_unit->functions.push_back(std::move(f));
  }

  // --- statements ----------------------------------------------------------

  std::unique_ptr<Stmt> MakeStmt(StmtKind k, SourceLoc loc) {
    auto s = std::make_unique<Stmt>();
    s->kind = k;
    s->loc = loc;
    return s;
  }

  std::unique_ptr<Stmt> ParseBlock() {
    DepthGuard guard(*this);
    auto s = MakeStmt(StmtKind::BLOCK, Loc());
    SourceLoc open = Loc();
    Expect("{");
    ParseStatementsToBrace(*s, open, "unterminated block");
    return s;
  }

  // The statements of a block or a switch after its "{" (at open), and the
  // "}", in a scope of their own.
  void ParseStatementsToBrace(Stmt& s, SourceLoc open, const char* sUnterminated) {
    Scope scope(*this);
    while (!m_bFailed && !Is("}")) {
      if (AtEnd()) {
        // Reported at the opening brace, since the end of the file would not tell which block was
        // left open.
        Fail(open, sUnterminated);
        break;
      }
      s.block.push_back(ParseStatement());
    }
    Expect("}");
  }

  // The names that a block declares go out of scope at its end.
  struct Scope {
    Parser& p;
    // The lengths of the logs when the scope was opened; closing it undoes just the entries added
    // since. This needs scopes to close in the reverse order of opening, which C++ ensures for the
    // local objects used here.
    size_t typeMark, constMark, definedMark, definedSize;
    explicit Scope(Parser& parser)
        : p(parser),
          typeMark(p.m_typeUndo.size()),
          constMark(p.m_constUndo.size()),
          definedMark(p.m_definedMark),
          definedSize(p.m_defined.size()) {
      // The new scope starts with no definitions. The destructor puts the old mark back, so the
      // outer scope's own names count again for DefineHere.
      p.m_definedMark = p.m_defined.size();
    }
    ~Scope() {
      Undo(p.m_typeNames, p.m_typeUndo, typeMark);
      Undo(p.m_constInts, p.m_constUndo, constMark);
      p.m_defined.resize(definedSize);
      p.m_definedMark = definedMark;
    }
    template <class T>
    static void Undo(std::unordered_map<std::string, T>& names,
                     std::vector<std::pair<std::string, std::unique_ptr<T>>>& log, size_t mark) {
      // Goes from the newest entry to the oldest, so a name changed twice ends with its first
      // meaning. If T goes from float to int and is then hidden, the log holds float and int;
      // undoing gives int, then float.
      while (log.size() > mark) {
        auto& u = log.back();
        if (u.second)
          names[u.first] = *u.second;
        else
          names.erase(u.first);
        log.pop_back();
      }
    }
  };

  bool IsDeclarationStart() const {
    if (IsQualifier()) return true;
    if (!IsTypeStart()) return false;
    // float4(...) starts an expression, float4 x a declaration.
    if (PeekAt(1).sText == "(") return false;
    if (PeekAt(0).sText == "vector" || PeekAt(0).sText == "matrix") return true;
    // Two names in a row declare, as in "S x". This also takes "struct S x", where the second
    // token is the struct's name.
    return PeekAt(1).kind == TokenKind::IDENTIFIER;
  }

  std::unique_ptr<Stmt> ParseDeclarationStatement() {
    auto s = MakeStmt(StmtKind::DECLARATION, Loc());
    Qualifiers q = ParseQualifiers();
    Type t = ParseTypeOrStructDefinition();
    if (m_bFailed) return s;
    ParseDeclarators(q, t, Storage::LOCAL, &s->decls);
    return s;
  }

  std::unique_ptr<Stmt> ParseStatement() {
    DepthGuard guard(*this);
    SourceLoc loc = Loc();
    // An EMPTY node instead of null, so the body of a loop or an if is set even after an error.
    if (m_bFailed) return MakeStmt(StmtKind::EMPTY, loc);
    if (Is("{")) return ParseBlock();
    if (Accept(";")) return MakeStmt(StmtKind::EMPTY, loc);
    if (Accept("if")) {
      auto s = MakeStmt(StmtKind::IF, loc);
      Expect("(");
      s->expr = ParseExpression();
      Expect(")");
      s->body = ParseStatement();
      // The innermost if sees the else first, so in "if (a) if (b) x; else y;" the else goes with
      // "if (b)".
      if (Accept("else")) s->elseBody = ParseStatement();
      return s;
    }
    if (Accept("while")) {
      auto s = MakeStmt(StmtKind::WHILE, loc);
      Expect("(");
      s->expr = ParseExpression();
      Expect(")");
      s->body = ParseStatement();
      return s;
    }
    if (Accept("do")) {
      auto s = MakeStmt(StmtKind::DO, loc);
      s->body = ParseStatement();
      Expect("while");
      Expect("(");
      s->expr = ParseExpression();
      Expect(")");
      Expect(";");
      return s;
    }
    if (Accept("for")) {
      auto s = MakeStmt(StmtKind::FOR, loc);
      Expect("(");
      // Opened before the first part, so that a type name hidden by the loop variable stays hidden
      // in the condition, the step and the body, and comes back after the loop.
      Scope scope(*this);
      if (Is(";")) {
        ++m_pos;
      } else if (IsDeclarationStart()) {
        // The declaration reads its own ";", whereas the expression in the other branch needs one
        // read after it.
        s->init = ParseDeclarationStatement();
      } else {
        s->init = MakeStmt(StmtKind::EXPRESSION, Loc());
        s->init->expr = ParseExpression();
        Expect(";");
      }
      if (!Is(";")) s->expr = ParseExpression();
      Expect(";");
      if (!Is(")")) s->step = ParseExpression();
      Expect(")");
      s->body = ParseStatement();
      return s;
    }
    if (Accept("return")) {
      auto s = MakeStmt(StmtKind::RETURN, loc);
      if (!Is(";")) s->expr = ParseExpression();
      Expect(";");
      return s;
    }
    if (Accept("break")) {
      Expect(";");
      return MakeStmt(StmtKind::BREAK, loc);
    }
    if (Accept("continue")) {
      Expect(";");
      return MakeStmt(StmtKind::CONTINUE, loc);
    }
    if (Accept("discard")) {
      Expect(";");
      return MakeStmt(StmtKind::DISCARD, loc);
    }
    if (Accept("switch")) return ParseSwitch(loc);
    if (Accept("case")) {
      auto s = MakeStmt(StmtKind::CASE, loc);
      // Leaves out comma and assignment operators. A "?:" in the label takes its own ":", so the
      // next one ends the label.
      s->expr = ParseConditional();
      Expect(":");
      return s;
    }
    if (Accept("default")) {
      Expect(":");
      return MakeStmt(StmtKind::DEFAULT, loc);
    }
    if (Is("typedef")) {
      ParseTypedef();
      return MakeStmt(StmtKind::EMPTY, loc);
    }
    // Must come before IsDeclarationStart, which also accepts "struct S {" but leads to code that
    // demands a variable name, and "struct S { ... };" has none.
    if (IsStructDeclarationStart()) {
      auto s = MakeStmt(StmtKind::DECLARATION, loc);
      ParseStructDeclaration(Storage::LOCAL, &s->decls);
      return s;
    }
    if (IsDeclarationStart()) return ParseDeclarationStatement();
    if (IsUnknownTypeName()) {
      Fail(loc, "unknown type \"" + Cur().sText + "\"");
      return MakeStmt(StmtKind::EMPTY, loc);
    }
    auto s = MakeStmt(StmtKind::EXPRESSION, loc);
    s->expr = ParseExpression();
    Expect(";");
    return s;
  }

  // switch (e) { case 1: ... default: ... }
  std::unique_ptr<Stmt> ParseSwitch(SourceLoc loc) {
    auto s = MakeStmt(StmtKind::SWITCH, loc);
    Expect("(");
    s->expr = ParseExpression();
    Expect(")");
    SourceLoc open = Loc();
    if (!Expect("{")) return s;
    // Labels and statements end up side by side in one list: "case 1: x = 2; break;" gives CASE,
    // EXPRESSION and BREAK. The whole switch is one scope, so two cases cannot both define the
    // same type.
    ParseStatementsToBrace(*s, open, "unterminated switch");
    return s;
  }

  // --- expressions ---------------------------------------------------------

  std::unique_ptr<Expr> MakeExpr(ExprKind k, SourceLoc loc, const std::string& sName = std::string()) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->loc = loc;
    e->sName = sName;
    return e;
  }

  // A placeholder after an error, so that callers need not test for null.
  std::unique_ptr<Expr> ErrorExpr() { return MakeExpr(ExprKind::INT_LITERAL, Loc()); }

  std::unique_ptr<Expr> ParseExpression() {
    DepthGuard guard(*this);
    std::unique_ptr<Expr> e = ParseAssignment();
    // Groups to the left: "a, b, c" becomes COMMA(COMMA(a, b), c). Arguments, initializers and
    // declarators call ParseAssignment instead, so a comma there separates items.
    while (!m_bFailed && Is(",")) {
      auto c = MakeExpr(ExprKind::COMMA, Loc(), ",");
      ++m_pos;
      c->operands.reserve(2);
      c->operands.push_back(std::move(e));
      c->operands.push_back(ParseAssignment());
      e = std::move(c);
    }
    return e;
  }

  std::unique_ptr<Expr> ParseInitList() {
    DepthGuard guard(*this);
    auto e = MakeExpr(ExprKind::INIT_LIST, Loc());
    Expect("{");
    // The brace is tested again after each comma, so a trailing comma is allowed and "{1, 2,}" has
    // two elements.
    while (!m_bFailed && !Is("}")) {
      e->operands.push_back(Is("{") ? ParseInitList() : ParseAssignment());
      if (!Accept(",")) break;
    }
    Expect("}");
    if (!m_bFailed && e->operands.empty()) Fail(e->loc, "an empty initializer list");
    return e;
  }

  std::unique_ptr<Expr> ParseAssignment() {
    DepthGuard guard(*this);
    if (m_bFailed) return ErrorExpr();
    std::unique_ptr<Expr> lhs = ParseConditional();
    if (!m_bFailed && !AtEnd() && Cur().kind == TokenKind::PUNCT && IsAssignmentOperator(Cur().sText)) {
      auto a = MakeExpr(ExprKind::ASSIGN, Loc(), Cur().sText);
      ++m_pos;
      a->operands.reserve(2);
      a->operands.push_back(std::move(lhs));
      // The right side recurses, so "a = b = c" is read as a = (b = c).
      a->operands.push_back(ParseAssignment());
      return a;
    }
    return lhs;
  }

  std::unique_ptr<Expr> ParseConditional() {
    DepthGuard guard(*this);
    std::unique_ptr<Expr> c = ParseBinary(1);
    if (!m_bFailed && Is("?")) {
      auto e = MakeExpr(ExprKind::CONDITIONAL, Loc(), "?");
      ++m_pos;
      e->operands.reserve(3);
      e->operands.push_back(std::move(c));
      e->operands.push_back(ParseAssignment());
      Expect(":");
      // Recursing here groups to the right: "a ? b : c ? d : e" is a ? b : (c ? d : e). The middle
      // part stands between "?" and ":" and may therefore hold an assignment.
      e->operands.push_back(ParseConditional());
      return e;
    }
    return c;
  }

  static int Precedence(const Token& t) {
    // A higher number binds tighter, from 1 for "||" to 10 for "*", "/" and "%". With -1 the token
    // is no binary operator, and as ParseBinary is asked for at least 1, its loop stops there. d
    // is zero for one-character operators, which tells "&" (5) from "&&" (2) and "&=" (-1, left to
    // ParseAssignment).
    if (t.kind != TokenKind::PUNCT) return -1;
    const std::string& s = t.sText;
    char c = s[0], d = s.size() > 1 ? s[1] : '\0';
    if (s.size() > 2) return -1;
    switch (c) {
      case '|': return d == '|' ? 1 : d == '\0' ? 3 : -1;
      case '&': return d == '&' ? 2 : d == '\0' ? 5 : -1;
      case '^': return d == '\0' ? 4 : -1;
      case '=': return d == '=' ? 6 : -1;
      case '!': return d == '=' ? 6 : -1;
      case '<': return d == '\0' || d == '=' ? 7 : d == '<' ? 8 : -1;
      case '>': return d == '\0' || d == '=' ? 7 : d == '>' ? 8 : -1;
      case '+':
      case '-': return d == '\0' ? 9 : -1;
      case '*':
      case '/':
      case '%': return d == '\0' ? 10 : -1;
      default: return -1;
    }
  }

  std::unique_ptr<Expr> ParseBinary(int iMinPrec) {
    DepthGuard guard(*this);
    std::unique_ptr<Expr> lhs = ParseUnary();
    while (!m_bFailed && !AtEnd()) {
      int prec = Precedence(Cur());
      if (prec < iMinPrec) break;
      auto b = MakeExpr(ExprKind::BINARY, Loc(), Cur().sText);
      ++m_pos;
      b->operands.reserve(2);
      b->operands.push_back(std::move(lhs));
      // Asking for one more than prec groups equal operators to the left. In "a - b - c" the right
      // side of the first "-" needs 10, stops at the second "-" (9) and yields b; the loop then
      // builds (a - b) - c. In "a + b * c" the "*" has 10, so it joins b and c first.
      b->operands.push_back(ParseBinary(prec + 1));
      lhs = std::move(b);
    }
    return lhs;
  }

  std::unique_ptr<Expr> ParseUnary() {
    DepthGuard guard(*this);
    if (m_bFailed) return ErrorExpr();
    SourceLoc loc = Loc();
    if (Is("-") || Is("+") || Is("!") || Is("~") || Is("++") || Is("--")) {
      auto e = MakeExpr(ExprKind::UNARY, loc, Cur().sText);
      ++m_pos;
      // The operand brings its postfix parts with it, so "-a.x" negates a.x, and stacked operators
      // such as "-!x" nest by recursion.
      e->operands.push_back(ParseUnary());
      return e;
    }
    // Has to come before ParsePrimary, which would take the "(" as the start of a parenthesised
    // expression. The cast applies to a unary expression: "(int)a * b" casts only a, "(int)a.x"
    // casts a.x.
    if (IsCastStart()) {
      ++m_pos;
      auto e = MakeExpr(ExprKind::CAST, loc);
      e->target = ParseType();
      if (m_bFailed) return ErrorExpr();
      bool bUnsized;
      if (!ParseArraySuffix(e->target, bUnsized)) return ErrorExpr();
      Expect(")");
      e->operands.push_back(ParseUnary());
      return e;
    }
    return ParsePostfix(ParsePrimary());
  }

  std::unique_ptr<Expr> ParsePostfix(std::unique_ptr<Expr> e) {
    // Each round wraps the expression read so far, so "m[1].x" becomes MEMBER x over INDEX over m.
    while (!m_bFailed) {
      SourceLoc loc = Loc();
      if (Accept("[")) {
        auto ix = MakeExpr(ExprKind::INDEX, loc);
        ix->operands.reserve(2);
        ix->operands.push_back(std::move(e));
        ix->operands.push_back(ParseExpression());
        Expect("]");
        e = std::move(ix);
      } else if (Accept(".")) {
        std::string sName;
        if (AtEnd() || Cur().kind != TokenKind::IDENTIFIER) {
          Fail(Loc(), "expected a field name or swizzle before " + Describe());
          return ErrorExpr();
        }
        // Takes any identifier, even a keyword. Whether it is a field or a swizzle is not decided
        // here.
        sName = Cur().sText;
        ++m_pos;
        auto m = MakeExpr(ExprKind::MEMBER, loc, sName);
        m->operands.push_back(std::move(e));
        e = std::move(m);
      } else if (Is("++") || Is("--")) {
        // Both forms are UNARY nodes and differ by the name alone: "x++" is "post++", "++x" is
        // "++".
        auto u = MakeExpr(ExprKind::UNARY, loc, "post" + Cur().sText);
        ++m_pos;
        u->operands.push_back(std::move(e));
        e = std::move(u);
      } else {
        break;
      }
    }
    return e;
  }

  void ParseArguments(Expr& call) {
    Expect("(");
    if (!Is(")")) {
      call.operands.reserve(4);  // most calls and constructors take at most four
      do {
        call.operands.push_back(ParseAssignment());
      } while (!m_bFailed && Accept(","));
    }
    Expect(")");
  }

  std::unique_ptr<Expr> ParseNumber() {
    SourceLoc loc = Loc();
    Spelling s = Cur().sText;
    ++m_pos;
    bool bHex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // The hex test comes first because e is also a hex digit: 0x1e is the integer 30, while 1e1 is
    // a float.
    bool bFloat = !bHex && (s.find('.') != std::string::npos || s.find_first_of("eE") != std::string::npos);
    if (bFloat) {
      // strtod sets errno on a range error but does not clear it otherwise, so an older value
      // would be mistaken for one.
      errno = 0;
      char* pEnd = nullptr;
      double d = std::strtod(s.c_str(), &pEnd);
      // What strtod did not convert. The accepted suffixes leave no mark on the node: 1.5f, 1.5h
      // and 1.5x all give a dValue of 1.5.
      std::string sSuffix = pEnd;
      if (!(sSuffix.empty() || sSuffix == "f" || sSuffix == "F" || sSuffix == "h" || sSuffix == "H" || sSuffix == "x" ||
            sSuffix == "X")) {
        Fail(loc, "bad number \"" + s + "\"");
        return ErrorExpr();
      }
      // ERANGE may also report a value that is too small. 1e-400 comes back as zero or close to it
      // and is accepted, 1e999 comes back huge and is refused.
      if (errno == ERANGE && (d > 1 || d < -1)) {
        Fail(loc, "the number \"" + s + "\" is too large");
        return ErrorExpr();
      }
      auto e = MakeExpr(ExprKind::FLOAT_LITERAL, loc);
      e->dValue = d;
      return e;
    }
    errno = 0;
    char* pEnd = nullptr;
    // A leading 0 means octal: 017 is 15. In 08 the conversion stops before the 8, which is then
    // refused as a suffix. A lone 0 is read as decimal.
    int base = bHex ? 16 : (s.size() > 1 && s[0] == '0') ? 8 : 10;
    unsigned long long v = std::strtoull(bHex ? s.c_str() + 2 : s.c_str(), &pEnd, base);
    std::string sSuffix = pEnd;
    if ((bHex && s.size() == 2) ||
        !(sSuffix.empty() || sSuffix == "u" || sSuffix == "U" || sSuffix == "l" || sSuffix == "L")) {
      // "1f" and the like are floats in Cg.
      if (!bHex && (sSuffix == "f" || sSuffix == "F" || sSuffix == "h" || sSuffix == "H") && base == 10) {
        auto e = MakeExpr(ExprKind::FLOAT_LITERAL, loc);
        e->dValue = static_cast<double>(v);
        return e;
      }
      Fail(loc, "bad number \"" + s + "\"");
      return ErrorExpr();
    }
    // The largest integer accepted is 2147483647. A minus sign is not part of the number;
    // ParseUnary makes a node of its own for it.
    if (errno == ERANGE || v > 0x7fffffffULL) {
      Fail(loc, "the integer \"" + s + "\" is too large");
      return ErrorExpr();
    }
    auto e = MakeExpr(ExprKind::INT_LITERAL, loc);
    e->iValue = static_cast<int64_t>(v);
    return e;
  }

  std::unique_ptr<Expr> ParsePrimary() {
    DepthGuard guard(*this);
    SourceLoc loc = Loc();
    if (AtEnd()) {
      Fail(loc, "expected an expression before the end of the file");
      return ErrorExpr();
    }
    const Token& t = Cur();
    if (t.kind == TokenKind::NUMBER) return ParseNumber();
    if (t.kind == TokenKind::IDENTIFIER) {
      if (t.sText == "true" || t.sText == "false") {
        auto e = MakeExpr(ExprKind::BOOL_LITERAL, loc);
        e->bValue = t.sText == "true";
        ++m_pos;
        return e;
      }
      // Decides between a constructor and a call: "float3(1, 0, 0)" gives CONSTRUCT, while
      // "foo(1)" goes on to CALL, as does the name of a type that a variable hides.
      if (IsTypeStart()) {
        auto e = MakeExpr(ExprKind::CONSTRUCT, loc);
        e->target = ParseType();
        if (m_bFailed) return ErrorExpr();
        if (!Is("(")) {
          Fail(Loc(), "expected \"(\" after the type " + TypeName(e->target));
          return ErrorExpr();
        }
        ParseArguments(*e);
        return e;
      }
      // vector and matrix are let through as variable names. Where "<" follows them, IsTypeStart
      // has already taken them as types.
      if (WordAt(0, KEYWORD) && t.sText != "vector" && t.sText != "matrix") {
        Fail(loc, "unexpected \"" + t.sText + "\"");
        return ErrorExpr();
      }
      std::string sName = t.sText;
      ++m_pos;
      if (Is("(")) {
        // The name is stored but not resolved, so calling or using an undeclared name is no error
        // here.
        auto e = MakeExpr(ExprKind::CALL, loc, sName);
        ParseArguments(*e);
        return e;
      }
      return MakeExpr(ExprKind::NAME, loc, sName);
    }
    if (Accept("(")) {
      std::unique_ptr<Expr> e = ParseExpression();
      Expect(")");
      // Parentheses leave no node; the grouping shows in the shape of the tree.
      return e;
    }
    Fail(loc, "expected an expression before " + Describe());
    return ErrorExpr();
  }

  const std::vector<Token>& m_tokens;
  mutable std::vector<uint8_t> m_words;  // per token: WORD_SEEN and the classes it belongs to
  const Token m_end;                     // what the cursor reads past the last token
  Diagnostics& m_diags;
  ParseLimits m_limits;
  TranslationUnit* m_unit = nullptr;
  size_t m_pos = 0;
  int m_depth = 0;
  int m_iOrder = 0;
  // Set by Fail and never reset, so one Parser serves one run.
  bool m_bFailed = false;
  std::unordered_map<std::string, Type> m_typeNames;
  std::bitset<256 * 32> m_typeShapes;  // set for the shapes of the names SetType gave
  std::unordered_map<std::string, int64_t> m_constInts;
  // What the names were before the scopes changed them; null for none.
  std::vector<std::pair<std::string, std::unique_ptr<Type>>> m_typeUndo;
  std::vector<std::pair<std::string, std::unique_ptr<int64_t>>> m_constUndo;
  std::vector<std::string> m_defined;  // the types that the open scopes define, innermost last
  size_t m_definedMark = 0;            // where the innermost scope's begin
};

}  // namespace

bool Parse(const std::vector<Token>& tokens, Diagnostics& diags, TranslationUnit& unit, const ParseLimits& limits) {
  // The parser lives for this call only, and the results stay in unit. Struct types in the tree
  // point to declarations that the unit owns, so they must not be used once it is gone.
  Parser p(tokens, diags, limits);
  return p.Run(unit);
}

}  // namespace cg
