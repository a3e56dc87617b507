/*
 * Reads a source file and the files it includes, carries out the directives and expands the
 * macros, and appends the resulting plain tokens to the caller's list. A stack of open files feeds
 * one expansion loop; each expansion goes back in front of the unread tokens and is scanned again,
 * with hide sets stopping a macro from expanding inside itself. Macro arguments and directive
 * lines run through the same loop, from lists of their own. The first failure sets a flag that all
 * the loops watch, and the output then returns to its earlier length. Token lists are recycled per
 * thread.
 */
#include "preprocessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>

namespace cg {

// False means the file could not be read whole or is larger than MAX_SOURCE_BYTES; sText may then
// hold part of it. An empty file is a success with empty text.
bool DiskReader::Read(const std::string& sPath, std::string& sText) {
  // Regular files in one read; anything else through the stream, which
  // decides what such a file holds.
  int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      bool bOk = static_cast<uint64_t>(st.st_size) <= MAX_SOURCE_BYTES;
      if (bOk) {
        sText.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < sText.size()) {
          ssize_t r = read(fd, &sText[done], sText.size() - done);
          // A signal may interrupt the read before any byte arrives; that is no failure, so the
          // same range is asked for again.
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) break;
          done += static_cast<size_t>(r);
        }
        // If the file shrank after fstat, read returns 0 early and done stays short of the size,
        // so the text is refused rather than padded with zero bytes.
        bOk = done == sText.size();
      }
      close(fd);
      return bOk;
    }
    close(fd);
  }
  std::ifstream in(sPath, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 when the stream cannot seek. The sign has to be tested first, as -1 cast to
  // unsigned would be a huge size.
  if (size < 0 || static_cast<uint64_t>(size) > MAX_SOURCE_BYTES) return false;
  in.seekg(0, std::ios::beg);
  sText.assign(static_cast<size_t>(size), '\0');
  if (size > 0 && !in.read(&sText[0], size)) return false;
  return true;
}

namespace {

// The names of the macros that a token came out of: it does not expand as
// any of them again (Prosser's hide sets). Sorted; null for none.
using HideSet = std::shared_ptr<const std::vector<std::string>>;

bool InHideSet(const HideSet& hs, const std::string& s) { return hs && std::binary_search(hs->begin(), hs->end(), s); }

// Shares an operand instead of copying when the other is null or both are the same set, the usual
// case along a chain of expansions. Otherwise it merges two sorted lists into a new sorted one:
// {A, C} and {B} give {A, B, C}. The operands stay untouched, since other tokens may point to
// them.
HideSet Union(const HideSet& a, const HideSet& b) {
  if (!a || a == b) return b;
  if (!b) return a;
  auto out = std::make_shared<std::vector<std::string>>();
  std::set_union(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(*out));
  return out;
}

HideSet Intersect(const HideSet& a, const HideSet& b) {
  if (!a || !b) return nullptr;
  auto out = std::make_shared<std::vector<std::string>>();
  std::set_intersection(a->begin(), a->end(), b->begin(), b->end(), std::back_inserter(*out));
  // An empty result becomes null, so that "no hidden names" has one form and the null tests in
  // InHideSet and Union stay enough.
  return out->empty() ? nullptr : HideSet(out);
}

struct PpToken {
  Token tok;
  HideSet hs;
  bool bPasteOp = false;      // a ## of a macro body
  bool bPlacemarker = false;  // an empty argument next to ##
};

struct Macro {
  bool bFunction = false;
  bool bVariadic = false;
  std::vector<std::string> params;
  std::vector<Token> body;
  // Worked out at the first expansion, for every later one; most macros of
  // a header are never expanded.
  mutable bool bPrepared = false;
  mutable std::vector<int> bodyParams;  // function-like: per body token, the parameter it names, or -1
  mutable bool bPastes = false;         // the body has a ##
  mutable HideSet self;                 // the hide set of the macro's name alone
};

// One open #if group. bTaken stays true once a branch was kept, so later #elif and #else branches
// are dropped. With "#if 0", "#elif 1", "#else" the pair bActive/bTaken goes false/false,
// true/true, false/true. bActive is true only while bParentActive is.
struct Conditional {
  bool bActive = false;  // this branch's lines are kept
  bool bTaken = false;   // some branch was kept
  bool bElseSeen = false;
  bool bParentActive = false;
  SourceLoc loc;
};

// The token lists of files keep their memory for the thread's next
// compilation: a list is as long as its file, and fresh memory of that size
// comes from the system page by page each time.
class TokenBuffers {
 public:
  // The list returned is empty but may already have capacity. It belongs to the caller, who may
  // hand it back with Give or just let it be destroyed.
  static std::vector<Token> Take() {
    std::vector<std::vector<Token>>& free = Free();
    if (free.empty()) return {};
    std::vector<Token> v = std::move(free.back());
    free.pop_back();
    return v;
  }
  static void Give(std::vector<Token>&& v) {
    // A list without storage is not worth keeping, and one with room for more than 65536 tokens
    // would hold its memory for as long as the thread lives. A list refused here is left as it
    // was, for its owner to free.
    if (v.capacity() == 0 || v.capacity() > MAX_KEPT_TOKENS) return;
    std::vector<std::vector<Token>>& free = Free();
    if (free.size() >= MAX_KEPT_LISTS) return;
    // clear destroys the tokens and their texts but keeps the capacity, which is what the next
    // Take is after.
    v.clear();
    free.push_back(std::move(v));
  }

 private:
  static constexpr size_t MAX_KEPT_LISTS = 8;
  static constexpr size_t MAX_KEPT_TOKENS = 1u << 16;
  static std::vector<std::vector<Token>>& Free() {
    // One pool per thread, so Take and Give need no lock. A list may be given back on another
    // thread than the one that took it; it then joins that thread's pool.
    static thread_local std::vector<std::vector<Token>> free;
    return free;
  }
};

// Borrows its token list from the pool and returns it when destroyed, on failure paths too. Moving
// an OpenFile, as m_open does when it grows, takes the storage away from the source, whose
// destructor then has nothing to give back.
struct OpenFile {
  OpenFile() : tokens(TokenBuffers::Take()) {}
  OpenFile(OpenFile&&) = default;
  OpenFile& operator=(OpenFile&&) = default;
  ~OpenFile() { TokenBuffers::Give(std::move(tokens)); }

  std::vector<Token> tokens;
  size_t pos = 0;
  std::string sPath;
  int iFile = 0;
  // The sum of the shifts made by #line so far. Locate adds it to a token's line as the token is
  // read; the stored tokens keep their physical lines.
  int iLineDelta = 0;  // #line
  std::vector<Conditional> conds;
};

// The end of the expansion of the files: the tokens of the output, with what
// only the expansion needs dropped.
struct TokenSink {
  std::vector<Token>& tokens;
  void push_back(PpToken&& t) {
    // bNoExpand only speaks to the expansion loop, so it is cleared before the token leaves.
    t.tok.bNoExpand = false;
    tokens.push_back(std::move(t.tok));
  }
  void push_back(const PpToken& t) {
    tokens.push_back(t.tok);
    tokens.back().bNoExpand = false;
  }
};

// Where an expansion reads its tokens: the files, or a macro argument.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  virtual bool Next(PpToken& t) = 0;
  virtual bool PeekIsLParen() = 0;
  virtual void PushFront(std::vector<PpToken>& tokens) = 0;
};

// Tokens waiting to be read, the next one last, so that taking one and
// pushing an expansion back in front are both at the vector's end.
class TokenStack {
 public:
  bool Empty() const { return m_tokens.empty(); }
  PpToken& Top() { return m_tokens.back(); }
  void Pop(PpToken& t) {
    // Needs a waiting token: callers test Empty first, as back() of an empty vector is undefined.
    t = std::move(m_tokens.back());
    m_tokens.pop_back();
  }
  void Push(PpToken&& t) { m_tokens.push_back(std::move(t)); }
  // The list is copied in reverse: a b c is stored as c b a, which leaves a at the end, where Pop
  // takes it.
  void Assign(const std::vector<PpToken>& tokens) { m_tokens.assign(tokens.rbegin(), tokens.rend()); }
  // Puts the tokens in front of the waiting ones, in their order.
  void PushFront(std::vector<PpToken>& tokens) {
    m_tokens.insert(m_tokens.end(), std::make_move_iterator(tokens.rbegin()), std::make_move_iterator(tokens.rend()));
  }

 private:
  std::vector<PpToken> m_tokens;
};

// Reads a finite list and stops at its end. A function-like macro's name that comes last in an
// argument or a directive line therefore finds no "(" and cannot reach for tokens beyond. The list
// is copied, so one argument can be expanded again at each place its parameter stands.
class ListSource : public TokenSource {
 public:
  explicit ListSource(const std::vector<PpToken>& tokens) { m_queue.Assign(tokens); }
  bool Next(PpToken& t) override {
    if (m_queue.Empty()) return false;
    m_queue.Pop(t);
    return true;
  }
  bool PeekIsLParen() override {
    return !m_queue.Empty() && m_queue.Top().tok.kind == TokenKind::PUNCT && m_queue.Top().tok.sText == "(";
  }
  void PushFront(std::vector<PpToken>& tokens) override { m_queue.PushFront(tokens); }

 private:
  TokenStack m_queue;
};

// Keeps the slash, so that a name can be appended directly: "a/b.h" gives "a/", and "b.h" gives an
// empty string.
std::string Dirname(const std::string& sPath) {
  size_t slash = sPath.find_last_of('/');
  return slash == std::string::npos ? std::string() : sPath.substr(0, slash + 1);
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The state of one preprocessing run. It is itself the TokenSource over the files: m_pending holds
// tokens put back by expansions or by a peek, and m_open the files still being read, the innermost
// last. Pending tokens must be used up before a file is read again, or the order of the output
// would change.
class Preprocessor : public TokenSource {
 public:
  Preprocessor(SourceReader& reader, FileTable& files, Diagnostics& diags, const PreprocessLimits& limits)
      : m_reader(reader), m_files(files), m_diags(diags), m_limits(limits) {}

  bool Run(const std::string& sMainPath, const std::vector<std::pair<std::string, std::string>>& defines,
           std::vector<Token>& out) {
    for (const auto& d : defines) {
      Macro m;
      FileTable scratchFiles;
      Diagnostics scratch(scratchFiles);
      // The value is lexed with a scratch error list, so a bad one is reported below under the
      // macro's name instead of at a place in no file. The macros made here are object-like, as
      // bFunction stays false.
      Lex(d.second, -1, scratch, m.body);
      if (scratch.HasErrors()) {
        Fail(SourceLoc(), "bad value of the definition of " + d.first);
        return false;
      }
      DefineMacro(d.first, std::move(m));
    }
    if (!OpenInclude(sMainPath, SourceLoc(), true)) return false;
    // The expansion goes straight into the output, as plain tokens.
    size_t nBefore = out.size();
    // OpenInclude has just counted the main file's tokens, so m_nProduced is a first guess at the
    // length of the output; the list still grows if includes or expansions add more.
    out.reserve(nBefore + m_nProduced);
    TokenSink sink{out};
    if (!Expand(*this, sink, 0) || m_bFailed) {
      // Drops what this run appended and keeps what the caller already had in out.
      out.resize(nBefore);
      return false;
    }
    return true;
  }

  // TokenSource over the files: tokens pushed back by expansions first.
  bool Next(PpToken& t) override {
    if (m_bFailed) return false;
    if (!m_pending.Empty()) {
      m_pending.Pop(t);
      return true;
    }
    return FetchFromFile(t);
  }
  // Looking for the "(" may read on over line ends, carry out directives in between, and go on
  // from the end of an included file into the file that included it. The token found waits in
  // m_pending, so Next returns it whether it was a "(" or not.
  bool PeekIsLParen() override {
    if (m_pending.Empty()) {
      PpToken t;
      if (!FetchFromFile(t)) return false;
      m_pending.Push(std::move(t));
    }
    const Token& f = m_pending.Top().tok;
    return f.kind == TokenKind::PUNCT && f.sText == "(";
  }
  void PushFront(std::vector<PpToken>& tokens) override { m_pending.PushFront(tokens); }

 private:
  // Reports only the first failure. Code that runs on while the calls unwind may call it again
  // without adding errors that merely follow from the first.
  void Fail(SourceLoc loc, const std::string& sMessage) {
    if (!m_bFailed) m_diags.Error(loc, sMessage);
    m_bFailed = true;
  }

  bool Count(size_t n) {
    // A running total over the whole run, checked against one limit. Tokens count when their file
    // is lexed, and again when they are collected as arguments, substituted or sent out, so it
    // measures work done rather than output length. This is what stops macros that double at each
    // level.
    m_nProduced += n;
    if (m_nProduced > m_limits.nMaxTokens) {
      Fail(m_lastLoc, "the macro expansions produce too many tokens");
      return false;
    }
    return true;
  }

  // --- files and directives ----------------------------------------------

  bool OpenInclude(const std::string& sPath, SourceLoc at, bool bMain) {
    if (m_onceFiles.count(sPath)) return true;
    if (static_cast<int>(m_open.size()) >= m_limits.iMaxIncludeDepth) {
      Fail(at, "#include nested too deeply (more than " + std::to_string(m_limits.iMaxIncludeDepth) + " levels)");
      return false;
    }
    // The main file is counted too, so a limit of n leaves room for n - 1 includes.
    if (++m_nIncludes > m_limits.iMaxIncludes) {
      Fail(at, "too many #include directives");
      return false;
    }
    std::string sText;
    if (!m_reader.Read(sPath, sText)) {
      // The main file has no directive that names it, so the error is placed in the file itself,
      // which must be in the table first.
      if (bMain) at.iFile = m_files.Add(sPath);
      Fail(at,
           bMain ? "cannot read the source file \"" + sPath + "\"" : "cannot open the included file \"" + sPath + "\"");
      if (bMain) m_bMainMissing = true;
      return false;
    }
    OpenFile f;
    f.sPath = sPath;
    f.iFile = m_files.Add(sPath);
    // Lex has already reported into m_diags, so the flag is set directly; going through Fail would
    // add a second error.
    if (!Lex(sText, f.iFile, m_diags, f.tokens)) {
      m_bFailed = true;
      return false;
    }
    if (!Count(f.tokens.size())) return false;
    // May move the whole m_open array: a reference to an OpenFile taken before this call must not
    // be used after it.
    m_open.push_back(std::move(f));
    return true;
  }

  // Looks at the innermost file only. That is enough, as an #include is carried out only in a kept
  // branch, so a file starts out active. There must be an open file.
  bool Active() const {
    const OpenFile& f = m_open.back();
    return f.conds.empty() || f.conds.back().bActive;
  }

  // Returns the next token that is kept, carrying out the directives before it. False means that
  // all files are used up or that something failed; m_bFailed tells which.
  bool FetchFromFile(PpToken& t) {
    while (!m_open.empty() && !m_bFailed) {
      // Taken anew on each round, since the directive of the last round may have opened a file and
      // moved the array.
      OpenFile& f = m_open.back();
      if (f.pos >= f.tokens.size()) {
        // A conditional must end in the file that began it. The error points at its #if, as the
        // end of the file would say little.
        if (!f.conds.empty()) {
          Fail(f.conds.back().loc, "unterminated conditional directive");
          return false;
        }
        m_open.pop_back();
        continue;
      }
      const Token& tok = f.tokens[f.pos];
      // Only a "#" that begins a line in a file starts a directive. Tokens from an expansion come
      // through m_pending and do not pass here, so a macro cannot produce one.
      if (tok.bLineStart && tok.kind == TokenKind::PUNCT && tok.sText == "#") {
        size_t first = f.pos + 1, end = first;
        while (end < f.tokens.size() && !f.tokens[end].bLineStart) ++end;
        // The position moves past the line before the directive runs: an #include puts another
        // file on top and reading resumes here later, and #line changes the tokens from this
        // position on.
        f.pos = end;
        if (first == end) continue;  // the null directive
        // A group that is skipped only looks at the conditional directives.
        if (!Active() && !IsConditional(f.tokens[first].sText)) continue;
        SourceLoc loc = Locate(f, tok.loc);
        Spelling sName = std::move(f.tokens[first].sText);
        // One buffer serves all directives and keeps its memory. That works because carrying out a
        // directive reads no further token from the files, so a second directive cannot start
        // while this line is in use.
        m_line.clear();
        for (size_t k = first + 1; k < end; ++k) {
          m_line.push_back(std::move(f.tokens[k]));
          m_line.back().loc = Locate(f, m_line.back().loc);
        }
        Directive(sName, m_line, loc);
        continue;
      }
      if (!Active()) {
        ++f.pos;
        continue;
      }
      // Each token of a file is read once: it moves on.
      t.hs = nullptr;
      t.bPasteOp = t.bPlacemarker = false;
      t.tok = std::move(f.tokens[f.pos]);
      t.tok.loc = Locate(f, t.tok.loc);
      m_lastLoc = t.tok.loc;
      ++f.pos;
      return true;
    }
    return false;
  }

  // The files' next token straight into the output when nothing is waiting
  // before it and it is neither a directive nor a macro's name: most tokens
  // are so, and pass without the hide set that expansions need.
  bool TakePlain(std::vector<Token>& out) {
    if (!m_pending.Empty() || m_open.empty()) return false;
    OpenFile& f = m_open.back();
    if (f.pos >= f.tokens.size() || !Active()) return false;
    Token& tok = f.tokens[f.pos];
    if (tok.bLineStart && tok.kind == TokenKind::PUNCT && tok.sText == "#") return false;
    if (tok.kind == TokenKind::IDENTIFIER && (FindMacro(tok.sText) || IsBuiltin(tok.sText))) return false;
    out.push_back(std::move(tok));
    Token& t = out.back();
    t.loc = Locate(f, t.loc);
    t.bNoExpand = false;
    m_lastLoc = t.loc;
    ++f.pos;
    Count(1);  // a failure ends the expansion's loop
    return true;
  }

  static SourceLoc Locate(const OpenFile& f, SourceLoc loc) {
    loc.iLine += f.iLineDelta;
    return loc;
  }

  static bool IsConditional(const Spelling& s) {
    return s == "if" || s == "ifdef" || s == "ifndef" || s == "elif" || s == "else" || s == "endif";
  }

  // A directive's name and the tokens after it on its line.
  void Directive(const Spelling& sName, std::vector<Token>& args, SourceLoc loc) {
    OpenFile& f = m_open.back();
    if (sName == "if" || sName == "ifdef" || sName == "ifndef") {
      if (static_cast<int>(f.conds.size()) >= m_limits.iMaxIfDepth) {
        Fail(loc, "conditional directives nested too deeply");
        return;
      }
      Conditional c;
      c.loc = loc;
      // Read before the new group is pushed, so this is the state of the surrounding code.
      c.bParentActive = Active();
      bool bTrue = false;
      // Inside a skipped group the condition is not looked at, so a malformed one there is no
      // error. The group is still pushed, to pair with its #endif.
      if (c.bParentActive) {
        if (sName == "if") {
          bTrue = EvaluateCondition(args, loc);
        } else {
          if (args.empty() || args[0].kind != TokenKind::IDENTIFIER) {
            Fail(loc, "#" + sName + " needs a macro name");
            return;
          }
          bTrue = FindMacro(args[0].sText) != nullptr || IsBuiltin(args[0].sText);
          if (sName == "ifndef") bTrue = !bTrue;
        }
      }
      c.bActive = c.bParentActive && bTrue;
      c.bTaken = c.bActive;
      f.conds.push_back(c);
      return;
    }
    if (sName == "elif" || sName == "else") {
      if (f.conds.empty()) {
        Fail(loc, "#" + sName + " without #if");
        return;
      }
      Conditional& c = f.conds.back();
      if (c.bElseSeen) {
        Fail(loc, "#" + sName + " after #else");
        return;
      }
      if (sName == "else") {
        c.bElseSeen = true;
        c.bActive = c.bParentActive && !c.bTaken;
      } else if (c.bParentActive && !c.bTaken) {
        // Evaluated only if no earlier branch was kept, so a condition after a kept branch may be
        // one that would fail, such as a division by zero.
        c.bActive = EvaluateCondition(args, loc);
      } else {
        c.bActive = false;
      }
      if (c.bActive) c.bTaken = true;
      return;
    }
    if (sName == "endif") {
      if (f.conds.empty()) {
        Fail(loc, "#endif without #if");
        return;
      }
      f.conds.pop_back();
      return;
    }
    if (!Active()) return;
    if (sName == "define") {
      Define(args, loc);
    } else if (sName == "undef") {
      if (args.empty() || args[0].kind != TokenKind::IDENTIFIER) {
        Fail(loc, "#undef needs a macro name");
        return;
      }
      UndefineMacro(args[0].sText);
    } else if (sName == "include") {
      Include(std::move(args), loc);
    } else if (sName == "error") {
      Fail(loc, "#error" + (args.empty() ? std::string() : " " + Spell(args)));
    } else if (sName == "warning") {
      m_diags.Warning(loc, "#warning " + Spell(args));
    } else if (sName == "pragma") {
      if (!args.empty() && args[0].sText == "once") m_onceFiles.insert(f.sPath);
    } else if (sName == "line") {
      LineDirective(std::move(args), loc);
    } else {
      Fail(loc, "unknown preprocessor directive #" + sName);
    }
  }

  // An index into m_macroShapes. "MAX" gives 77 * 32 + 3 = 2467; the largest possible is 255 * 32
  // + 31 = 8191, the last of its 256 * 32 entries. The cast keeps bytes above 127 from giving a
  // negative index.
  static size_t Shape(const std::string& s) { return static_cast<unsigned char>(s[0]) * 32 + (s.size() & 31); }

  // A zero count proves that no macro has this name; any other count only means that the table
  // must be asked. The pointer stays good when other macros are added, as unordered_map does not
  // move its nodes.
  const Macro* FindMacro(const std::string& s) const {
    if (s.empty() || m_macroShapes[Shape(s)] == 0) return nullptr;
    auto it = m_macros.find(s);
    return it == m_macros.end() ? nullptr : &it->second;
  }
  // A directive between a function-like macro's name and its closing
  // parenthesis may redefine or undefine any macro, that one too. While an
  // argument list is read, a replaced definition leaves the table whole (its
  // node keeps its address) and stays alive until the end.
  bool Retire(const std::string& sName) {
    if (m_iReadingArgs == 0) return false;
    auto it = m_macros.find(sName);
    if (it == m_macros.end()) return false;
    m_retired.push_back(m_macros.extract(it));
    return true;
  }
  void DefineMacro(const std::string& sName, Macro&& m) {
    bool bRetired = Retire(sName);
    // The count follows the number of names in the table. Assigning over a name adds none. After
    // Retire the insertion looks new although the old definition's count was never taken off,
    // hence the test of bRetired.
    if (m_macros.insert_or_assign(sName, std::move(m)).second && !bRetired) ++m_macroShapes[Shape(sName)];
  }
  void UndefineMacro(const std::string& sName) {
    // Either way of removal lowers the count once. An unknown name is removed by neither, and
    // #undef of it does nothing.
    if (Retire(sName) || m_macros.erase(sName)) --m_macroShapes[Shape(sName)];
  }

  static bool IsBuiltin(const std::string& s) {
    // The length and first character turn away nearly all names before any string is compared;
    // this runs for each identifier read.
    return s.size() == 8 && s[0] == '_' && (s == "__LINE__" || s == "__FILE__");
  }

  void Define(std::vector<Token>& args, SourceLoc loc) {
    if (args.empty() || args[0].kind != TokenKind::IDENTIFIER) {
      Fail(loc, "#define needs a macro name");
      return;
    }
    // A reference into args. It stays good below, because the body is moved out from index 1 or
    // later and args[0] is left alone.
    const Spelling& sName = args[0].sText;
    if (sName == "defined" || IsBuiltin(sName)) {
      Fail(loc, "\"" + sName + "\" cannot be defined as a macro");
      return;
    }
    Macro m;
    size_t i = 1;
    // Only a "(" directly after the name begins parameters: "F(x) x" is function-like, while "F
    // (x)" is an object-like macro whose body is "(x)".
    if (i < args.size() && args[i].sText == "(" && !args[i].bSpaceBefore) {
      m.bFunction = true;
      ++i;
      bool bExpectParam = true;
      bool bClosed = false;
      while (i < args.size()) {
        const Token& p = args[i++];
        // A ")" fits after a parameter or in an empty list. "F()" is accepted, but in "F(a,)" a
        // parameter is still expected when the ")" comes, so the list counts as not closed and is
        // refused.
        if (p.sText == ")" && (!bExpectParam || m.params.empty())) {
          bClosed = true;
          break;
        }
        if (bExpectParam && p.kind == TokenKind::IDENTIFIER) {
          if (std::find(m.params.begin(), m.params.end(), p.sText) != m.params.end()) {
            Fail(loc, "duplicate parameter \"" + p.sText + "\" of macro " + sName);
            return;
          }
          m.params.push_back(p.sText);
          bExpectParam = false;
        } else if (bExpectParam && p.sText == "...") {
          // The variable part becomes an ordinary last parameter under the name the body uses for
          // it, so ParamIndex and Substitute need no case of their own.
          m.params.push_back("__VA_ARGS__");
          m.bVariadic = true;
          bExpectParam = false;
          if (i >= args.size() || args[i].sText != ")") {
            Fail(loc, "\"...\" must be the last parameter of macro " + sName);
            return;
          }
        } else if (!bExpectParam && p.sText == ",") {
          if (m.bVariadic) break;
          bExpectParam = true;
        } else {
          break;
        }
      }
      if (!bClosed) {
        Fail(loc, "bad parameter list of macro " + sName);
        return;
      }
    }
    m.body.assign(std::make_move_iterator(args.begin() + i), std::make_move_iterator(args.end()));
    // A "##" joins its two neighbours, so one at an end of the body would lack an operand. This
    // holds for object-like macros too.
    if (!m.body.empty() && (m.body.front().sText == "##" || m.body.back().sText == "##")) {
      Fail(loc, "\"##\" cannot stand at either end of the body of macro " + sName);
      return;
    }
    if (m.bFunction) {
      for (size_t k = 0; k < m.body.size(); ++k) {
        if (m.body[k].kind == TokenKind::PUNCT && m.body[k].sText == "#") {
          // Substitute uses the parameter index after a "#" without a test, so this check is what
          // keeps it from indexing args with -1. In an object-like macro "#" is an ordinary token.
          if (k + 1 >= m.body.size() || ParamIndex(m, m.body[k + 1]) < 0) {
            Fail(loc, "\"#\" is not followed by a parameter of macro " + sName);
            return;
          }
        }
      }
    }
    DefineMacro(sName, std::move(m));
  }

  void Include(std::vector<Token> args, SourceLoc loc) {
    // Only a line that begins with a name is expanded, so a macro may supply the file name, while
    // the words inside <...> are taken as written.
    if (!args.empty() && args[0].kind == TokenKind::IDENTIFIER) args = ExpandLine(args);
    if (m_bFailed) return;
    std::string sName;
    if (args.size() == 1 && args[0].kind == TokenKind::STRING) {
      sName = args[0].sText.substr(1, args[0].sText.size() - 2);
    } else if (args.size() >= 2 && args[0].sText == "<" && args.back().sText == ">") {
      // The name was split into tokens and is joined again, with one space where there was
      // spacing, but none directly after the "<".
      for (size_t i = 1; i + 1 < args.size(); ++i) sName += (i > 1 && args[i].bSpaceBefore ? " " : "") + args[i].sText;
    } else {
      Fail(loc, "#include expects \"file\" or <file>");
      return;
    }
    if (sName.empty()) {
      Fail(loc, "#include with an empty file name");
      return;
    }
    // Both forms of #include look beside the including file: "x/y.h" in "src/a.c" becomes
    // "src/x/y.h". A path that starts with a slash is taken as it is.
    std::string sPath = sName[0] == '/' ? sName : Dirname(m_open.back().sPath) + sName;
    OpenInclude(sPath, loc, false);
  }

  void LineDirective(std::vector<Token> args, SourceLoc loc) {
    if (!args.empty() && args[0].kind == TokenKind::IDENTIFIER) args = ExpandLine(args);
    if (m_bFailed) return;
    if (args.empty() || args[0].kind != TokenKind::NUMBER ||
        args[0].sText.find_first_not_of("0123456789") != std::string::npos || args[0].sText.size() > 9) {
      Fail(loc, "#line expects a line number");
      return;
    }
    OpenFile& f = m_open.back();
    int iWanted = std::stoi(args[0].sText);
    // The line after the directive gets the number given.
    f.iLineDelta += iWanted - (loc.iLine + 1);
    if (args.size() > 1 && args[1].kind == TokenKind::STRING) {
      int iFile = m_files.Add(args[1].sText.substr(1, args[1].sText.size() - 2));
      // The rest of the file is already lexed with its old file number, so each unread token is
      // renumbered. sPath stays, so later includes are still looked up beside the real file.
      for (size_t k = f.pos; k < f.tokens.size(); ++k) f.tokens[k].loc.iFile = iFile;
    }
  }

  std::string Spell(const std::vector<Token>& tokens) const {
    std::string s;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (i > 0 && tokens[i].bSpaceBefore) s += " ";
      s += tokens[i].sText;
    }
    return s;
  }

  // Macro-expands the tokens of one directive line.
  std::vector<Token> ExpandLine(const std::vector<Token>& line) {
    std::vector<PpToken> in;
    for (const Token& t : line) {
      PpToken p;
      p.tok = t;
      in.push_back(p);
    }
    ListSource src(in);
    std::vector<PpToken> outTokens;
    std::vector<Token> out;
    if (!Expand(src, outTokens, 1)) return out;
    for (PpToken& p : outTokens) out.push_back(std::move(p.tok));
    return out;
  }

  // --- #if expressions -----------------------------------------------------

  bool EvaluateCondition(const std::vector<Token>& line, SourceLoc loc) {
    // "defined X" and "defined(X)" are decided before macro expansion.
    std::vector<Token> pre;
    for (size_t i = 0; i < line.size(); ++i) {
      // Done first because expansion would replace the very name being asked about: with X defined
      // as 5, "defined X" would turn into "defined 5".
      if (line[i].kind == TokenKind::IDENTIFIER && line[i].sText == "defined") {
        size_t j = i + 1;
        bool bParen = j < line.size() && line[j].sText == "(";
        if (bParen) ++j;
        if (j >= line.size() || line[j].kind != TokenKind::IDENTIFIER ||
            (bParen && (j + 1 >= line.size() || line[j + 1].sText != ")"))) {
          Fail(loc, "\"defined\" needs a macro name");
          return false;
        }
        Token t = line[i];
        t.kind = TokenKind::NUMBER;
        t.sText = FindMacro(line[j].sText) || IsBuiltin(line[j].sText) ? "1" : "0";
        pre.push_back(t);
        // Left on the last token used, since the loop itself steps to the next one.
        i = bParen ? j + 1 : j;
      } else {
        pre.push_back(line[i]);
      }
    }
    std::vector<Token> expr = ExpandLine(pre);
    if (m_bFailed) return false;
    if (expr.empty()) {
      Fail(loc, "#if with no expression");
      return false;
    }
    // Points at a local list, so Peek, Accept and the functions below may only be used until this
    // function returns.
    m_expr = &expr;
    m_exprPos = 0;
    m_exprLoc = loc;
    m_exprDepth = 0;
    int64_t v = CondExpr(true);
    // All tokens must be used up: "#if 1 2" evaluates 1 and then stops here with an error on the
    // 2.
    if (!m_bFailed && m_exprPos < expr.size())
      Fail(loc, "unexpected \"" + expr[m_exprPos].sText + "\" in #if expression");
    return !m_bFailed && v != 0;
  }

  const Token* Peek() const { return m_exprPos < m_expr->size() ? &(*m_expr)[m_exprPos] : nullptr; }
  bool Accept(const char* op) {
    const Token* t = Peek();
    if (t && t->kind == TokenKind::PUNCT && t->sText == op) {
      ++m_exprPos;
      return true;
    }
    return false;
  }

  // Sums, products and shifts are done unsigned and converted back, because overflow of a signed
  // type is undefined.
  static int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

  // Ternary and binary operators by precedence climbing; bEval false in the
  // branch that is not taken, where division by zero is not an error.
  int64_t CondExpr(bool bEval) {
    if (++m_exprDepth > 128) {
      Fail(m_exprLoc, "#if expression nested too deeply");
      return 0;
    }
    int64_t c = Binary(0, bEval);
    if (Accept("?")) {
      int64_t a = CondExpr(bEval && c != 0);
      if (!Accept(":")) {
        if (!m_bFailed) Fail(m_exprLoc, "expected \":\" in #if expression");
        return 0;
      }
      int64_t b = CondExpr(bEval && c == 0);
      c = c != 0 ? a : b;
    }
    --m_exprDepth;
    return c;
  }

  // A higher number binds tighter. Anything else, such as ")", "?" or ":", gives -1, which ends
  // the loop in Binary and leaves the token to its caller.
  static int Precedence(const std::string& op) {
    static const std::unordered_map<std::string, int> table = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    auto it = table.find(op);
    return it == table.end() ? -1 : it->second;
  }

  // Takes operators of at least iMinPrec. For "2+3*4" the right side of "+" is Binary(10), which
  // takes 3*4 = 12, so the sum is 14. For "10-4-3" the right side is also Binary(10), which stops
  // at the second "-" of precedence 9; the loop gets 6 and then 3, so equal operators group to the
  // left.
  int64_t Binary(int iMinPrec, bool bEval) {
    int64_t lhs = Unary(bEval);
    while (!m_bFailed) {
      const Token* t = Peek();
      if (!t || t->kind != TokenKind::PUNCT) break;
      int prec = Precedence(t->sText);
      if (prec < 0 || prec <= iMinPrec - 1 || prec < iMinPrec) break;
      std::string op = t->sText;
      ++m_exprPos;
      bool bRhsEval = bEval;
      // The right side is parsed even when the left decides the result, but without evaluation, so
      // "0 && 1/0" is 0 and no error.
      if (op == "&&") bRhsEval = bEval && lhs != 0;
      if (op == "||") bRhsEval = bEval && lhs == 0;
      if (++m_exprDepth > 128) {
        Fail(m_exprLoc, "#if expression nested too deeply");
        return 0;
      }
      int64_t rhs = Binary(prec + 1, bRhsEval);
      --m_exprDepth;
      // The unsigned copies serve the operators that may overflow. Shift counts are masked with
      // 63, as shifting a 64-bit value by 64 or more is undefined; comparisons, division and ">>"
      // work on the signed value.
      uint64_t a = static_cast<uint64_t>(lhs), b = static_cast<uint64_t>(rhs);
      if (op == "||")
        lhs = (lhs != 0 || rhs != 0);
      else if (op == "&&")
        lhs = (lhs != 0 && rhs != 0);
      else if (op == "|")
        lhs = Wrap(a | b);
      else if (op == "^")
        lhs = Wrap(a ^ b);
      else if (op == "&")
        lhs = Wrap(a & b);
      else if (op == "==")
        lhs = lhs == rhs;
      else if (op == "!=")
        lhs = lhs != rhs;
      else if (op == "<")
        lhs = lhs < rhs;
      else if (op == ">")
        lhs = lhs > rhs;
      else if (op == "<=")
        lhs = lhs <= rhs;
      else if (op == ">=")
        lhs = lhs >= rhs;
      else if (op == "<<")
        lhs = Wrap(a << (b & 63));
      else if (op == ">>")
        lhs = lhs >> (b & 63);
      else if (op == "+")
        lhs = Wrap(a + b);
      else if (op == "-")
        lhs = Wrap(a - b);
      else if (op == "*")
        lhs = Wrap(a * b);
      else if (op == "/" || op == "%") {
        // INT64_MIN / -1 does not fit int64_t and is undefined just like a zero divisor, so both
        // are caught before dividing. Where the result is not wanted the value is simply 0.
        if (rhs == 0 || (rhs == -1 && lhs == INT64_MIN)) {
          if (bEval) Fail(m_exprLoc, "division by zero in #if expression");
          lhs = 0;
        } else {
          lhs = op == "/" ? lhs / rhs : lhs % rhs;
        }
      }
    }
    return lhs;
  }

  // Takes one operand with its prefix operators. They recurse into Unary and not Binary, so they
  // bind tighter than any binary operator: "-1+2" is (-1)+2 = 1.
  int64_t Unary(bool bEval) {
    if (++m_exprDepth > 128) {
      Fail(m_exprLoc, "#if expression nested too deeply");
      return 0;
    }
    int64_t v = 0;
    // Still points at the same token after Accept has moved on; the later branches are reached
    // only if no Accept matched, so there it is also the current token.
    const Token* t = Peek();
    if (!t) {
      Fail(m_exprLoc, "#if expression ends too early");
    } else if (Accept("-")) {
      v = Wrap(0 - static_cast<uint64_t>(Unary(bEval)));
    } else if (Accept("+")) {
      v = Unary(bEval);
    } else if (Accept("!")) {
      v = Unary(bEval) == 0;
    } else if (Accept("~")) {
      v = Wrap(~static_cast<uint64_t>(Unary(bEval)));
    } else if (Accept("(")) {
      v = CondExpr(bEval);
      if (!m_bFailed && !Accept(")")) Fail(m_exprLoc, "expected \")\" in #if expression");
    } else if (t->kind == TokenKind::NUMBER) {
      v = ParseInt(t->sText);
      ++m_exprPos;
    } else if (t->kind == TokenKind::IDENTIFIER) {
      v = t->sText == "true" ? 1 : 0;  // names left after expansion count as 0
      ++m_exprPos;
    } else if (t->kind == TokenKind::CHAR && t->sText.size() >= 3) {
      v = static_cast<unsigned char>(t->sText[1]);
      ++m_exprPos;
    } else {
      Fail(m_exprLoc, "unexpected \"" + t->sText + "\" in #if expression");
    }
    --m_exprDepth;
    return v;
  }

  // Prefixes choose the base: "0x1F" is 31, "017" is 15, and a lone "0" is decimal. Reading stops
  // at the first character that is no digit of the base, and the rest must be a known suffix: "09"
  // leaves "9", "1.5" leaves ".5", and both are errors.
  int64_t ParseInt(const std::string& s) {
    size_t i = 0;
    int base = 10;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      i = 2;
    } else if (s.size() > 1 && s[0] == '0') {
      base = 8;
      i = 1;
    }
    uint64_t v = 0;
    // Without "0x" a digit is taken as present: the leading 0 of an octal number is one, so "0u"
    // is valid. After "0x" at least one digit must follow.
    bool bDigits = base != 16;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        break;
      if (d >= base) break;
      v = v * base + d;
      bDigits = true;
    }
    std::string sSuffix = s.substr(i);
    for (char& c : sSuffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!bDigits || !(sSuffix.empty() || sSuffix == "u" || sSuffix == "l" || sSuffix == "ul" || sSuffix == "lu" ||
                      sSuffix == "ll" || sSuffix == "ull")) {
      Fail(m_exprLoc, "\"" + s + "\" is not an integer in #if expression");
      return 0;
    }
    return Wrap(v);
  }

  // --- macro expansion -----------------------------------------------------

  static int ParamIndex(const Macro& m, const Token& t) {
    if (t.kind != TokenKind::IDENTIFIER) return -1;
    for (size_t i = 0; i < m.params.size(); ++i)
      if (m.params[i] == t.sText) return static_cast<int>(i);
    return -1;
  }

  // Out: a vector of PpToken, or a TokenSink.
  template <class Out>
  bool Expand(TokenSource& src, Out& out, int iDepth) {
    // iDepth grows only when an argument is expanded inside Substitute. A chain of macros that
    // name one another stays in this loop and does not deepen it.
    if (iDepth > m_limits.iMaxExpansionDepth) {
      Fail(m_lastLoc, "macro expansion nested too deeply");
      return false;
    }
    PpToken t;
    while (!m_bFailed) {
      if constexpr (std::is_same_v<Out, TokenSink>) {
        // Only the run over the files may take the short way; an argument or directive line has
        // its own source and must not draw from the files.
        if (&src == this && TakePlain(out.tokens)) continue;
      }
      if (!src.Next(t)) break;
      if (t.tok.kind == TokenKind::IDENTIFIER && !t.tok.bNoExpand) {
        const Macro* pMacro = FindMacro(t.tok.sText);
        bool bBuiltin = IsBuiltin(t.tok.sText);
        if ((pMacro || bBuiltin) && !InHideSet(t.hs, t.tok.sText)) {
          if (bBuiltin) {
            PpToken r = t;
            // Tokens of a macro body carry the place where the macro was used, so __LINE__ in a
            // body gives the line of the use and not that of the #define.
            if (t.tok.sText == "__LINE__") {
              r.tok.kind = TokenKind::NUMBER;
              r.tok.sText = std::to_string(t.tok.loc.iLine);
            } else {
              r.tok.kind = TokenKind::STRING;
              r.tok.sText = Quote(m_files.Name(t.tok.loc.iFile));
            }
            out.push_back(r);
            continue;
          }
          int r = ExpandMacro(src, t, *pMacro, iDepth);
          if (r < 0) return false;
          if (r > 0) continue;
        } else if (pMacro) {
          // Marks the name for good. It was refused while being hidden, and must not expand when
          // it is read again later as part of another macro's result.
          t.tok.bNoExpand = true;
        }
      }
      out.push_back(std::move(t));
      if (!Count(1)) return false;
    }
    return !m_bFailed;
  }

  // What a macro's expansions need of its body, worked out at the first:
  // the parameter each token names, whether it pastes, its own hide set.
  static void Prepare(const Macro& m, const std::string& sName) {
    if (m.bPrepared) return;
    // The worked-out fields are mutable because expansion sees macros as const. A redefinition
    // brings a new Macro with this flag false, so results of an old body are not reused.
    m.bPrepared = true;
    if (m.bFunction) m.bodyParams.assign(m.body.size(), -1);
    for (size_t i = 0; i < m.body.size(); ++i) {
      const Token& b = m.body[i];
      if (m.bFunction) m.bodyParams[i] = ParamIndex(m, b);
      if (b.kind == TokenKind::PUNCT && b.sText == "##") m.bPastes = true;
    }
    m.self = std::make_shared<std::vector<std::string>>(1, sName);
  }

  // 1: expanded and pushed back onto src; 0: a function-like macro's name
  // without arguments; -1: failed.
  int ExpandMacro(TokenSource& src, const PpToken& name, const Macro& macro, int iDepth) {
    Prepare(macro, name.tok.sText);
    m_lastLoc = name.tok.loc;
    std::vector<PpToken> result;
    if (!macro.bFunction) {
      // The result is hidden from the macro's own name as well as from the names already hidden.
      // With A defined as "A + 1", the A in the result carries {A} and is not expanded again, so
      // the rescan ends.
      if (!Substitute(macro, {}, Union(name.hs, macro.self), name.tok, result, iDepth)) return -1;
      src.PushFront(result);
      return 1;
    }
    // Counts for as long as this call lasts, on every way out. It must start before PeekIsLParen,
    // which can already run a directive that redefines this macro; Retire then keeps the
    // definition alive.
    struct ReadingArgs {
      int& n;
      explicit ReadingArgs(int& count) : n(count) { ++n; }
      ~ReadingArgs() { --n; }
    } reading(m_iReadingArgs);
    if (!src.PeekIsLParen()) return 0;
    PpToken t;
    src.Next(t);  // "("
    // Starts with one argument, so "f()" first counts as one empty argument; whether that means
    // none is decided after the ")".
    std::vector<std::vector<PpToken>> args(1);
    int iNest = 0;
    bool bClosed = false;
    HideSet rparenHs;
    while (src.Next(t)) {
      if (t.tok.kind == TokenKind::PUNCT) {
        if (t.tok.sText == "(") {
          ++iNest;
        } else if (t.tok.sText == ")") {
          if (iNest == 0) {
            bClosed = true;
            rparenHs = t.hs;
            break;
          }
          --iNest;
        } else if (t.tok.sText == "," && iNest == 0 && !(macro.bVariadic && args.size() == macro.params.size())) {
          args.emplace_back();
          continue;
        }
      }
      args.back().push_back(std::move(t));
      if (!Count(1)) return -1;
    }
    // Next returns false both at the end of the input and after a failure; a failure has been
    // reported already and must not be called an unterminated list.
    if (m_bFailed) return -1;
    if (!bClosed) {
      Fail(name.tok.loc, "unterminated argument list of macro " + name.tok.sText);
      return -1;
    }
    // For a macro without parameters "f()" means no argument, while for one with a single
    // parameter it stays one empty argument.
    if (macro.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
    // The variable part may be left out: F(1) for F(a, ...) gets an empty last argument.
    if (macro.bVariadic && args.size() + 1 == macro.params.size()) args.emplace_back();
    if (args.size() != macro.params.size()) {
      Fail(name.tok.loc, "macro " + name.tok.sText + " expects " + std::to_string(macro.params.size()) + " argument" +
                             (macro.params.size() == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
      return -1;
    }
    // Only names hidden at both the macro's name and its ")" stay hidden. If the name came out of
    // macro g but the ")" straight from the file, g is dropped and the result may use g again.
    HideSet hs = Union(Intersect(name.hs, rparenHs), macro.self);
    if (!Substitute(macro, args, hs, name.tok, result, iDepth)) return -1;
    src.PushFront(result);
    return 1;
  }

  // Spells the argument as written, each gap as one space and none before the first token. Quotes
  // and backslashes are escaped only within string and character literals, so that the result is
  // one valid literal.
  std::string Stringize(const std::vector<PpToken>& arg) {
    std::string s;
    for (size_t i = 0; i < arg.size(); ++i) {
      if (i > 0 && arg[i].tok.bSpaceBefore) s += " ";
      const Token& t = arg[i].tok;
      if (t.kind == TokenKind::STRING || t.kind == TokenKind::CHAR) {
        for (char c : t.sText) {
          if (c == '"' || c == '\\') s.push_back('\\');
          s.push_back(c);
        }
      } else {
        s += t.sText;
      }
    }
    return "\"" + s + "\"";
  }

  // Joins rhs onto lhs, in place. An empty side leaves the other unchanged, and two empty ones
  // leave a placemarker for Substitute to drop.
  bool Paste(PpToken& lhs, const PpToken& rhs, SourceLoc loc) {
    if (rhs.bPlacemarker) return true;
    if (lhs.bPlacemarker) {
      bool bSpace = lhs.tok.bSpaceBefore;
      lhs = rhs;
      lhs.tok.bSpaceBefore = bSpace;
      lhs.tok.loc = loc;
      return true;
    }
    std::string sJoined = lhs.tok.sText + rhs.tok.sText;
    FileTable scratchFiles;
    Diagnostics scratch(scratchFiles);
    std::vector<Token> lexed;
    // The joined text must lex as exactly one token: "x" and "1" give x1, while "x" and "+" give
    // two and fail. The lexer's own errors go to the scratch list, so only the message below is
    // seen.
    if (!Lex(sJoined, lhs.tok.loc.iFile, scratch, lexed) || lexed.size() != 1) {
      Fail(loc, "pasting \"" + lhs.tok.sText + "\" and \"" + rhs.tok.sText + "\" does not give a valid token");
      return false;
    }
    lhs.tok.kind = lexed[0].kind;
    lhs.tok.sText = lexed[0].sText;
    // The result may be a new name, so a mark on the left operand must not keep it from expanding.
    lhs.tok.bNoExpand = false;
    return true;
  }

  // The macro's body with its arguments, into out, which starts empty.
  bool Substitute(const Macro& macro, const std::vector<std::vector<PpToken>>& args, const HideSet& hs, const Token& at,
                  std::vector<PpToken>& out, int iDepth) {
    const std::vector<Token>& body = macro.body;
    // Without ## the pieces are the result; with it they are pasted first.
    std::vector<PpToken> piecesToPaste;
    std::vector<PpToken>& pieces = macro.bPastes ? piecesToPaste : out;
    // Every token of the result stands where the macro's name stood, hidden
    // as the expansion says; the first takes the name's spacing.
    auto finish = [&](PpToken& t, bool bFirst) {
      t.hs = Union(t.hs, hs);
      t.tok.loc = at.loc;
      t.tok.bLineStart = false;
      if (bFirst) t.tok.bSpaceBefore = at.bSpaceBefore;
    };
    for (size_t i = 0; i < body.size(); ++i) {
      const Token& b = body[i];
      bool bNextPaste =
          macro.bPastes && i + 1 < body.size() && body[i + 1].kind == TokenKind::PUNCT && body[i + 1].sText == "##";
      bool bPrevPaste = macro.bPastes && i > 0 && body[i - 1].kind == TokenKind::PUNCT && body[i - 1].sText == "##";
      if (macro.bFunction && b.kind == TokenKind::PUNCT && b.sText == "#") {
        // Define has made sure that a parameter follows, so the index is not negative. The
        // argument is used unexpanded.
        int p = macro.bodyParams[i + 1];
        PpToken s;
        s.tok = b;
        s.tok.kind = TokenKind::STRING;
        s.tok.sText = Stringize(args[p]);
        pieces.push_back(s);
        ++i;
        continue;
      }
      if (b.kind == TokenKind::PUNCT && b.sText == "##") {
        PpToken op;
        op.tok = b;
        // Set only for a "##" of the body. One that comes in with an argument lacks the mark and
        // stays an ordinary token.
        op.bPasteOp = true;
        pieces.push_back(op);
        continue;
      }
      int p = macro.bFunction ? macro.bodyParams[i] : -1;
      if (p >= 0) {
        const std::vector<PpToken>& arg = args[p];
        std::vector<PpToken> value;
        // Operands of "##" go in as written; elsewhere an argument is fully expanded first, by
        // itself, so that it cannot combine with tokens around it.
        if (bNextPaste || bPrevPaste) {
          value = arg;
        } else {
          ListSource argSource(arg);
          if (!Expand(argSource, value, iDepth + 1)) return false;
        }
        if (value.empty() && (bNextPaste || bPrevPaste)) {
          // An empty operand still needs something in its place, or the "##" would join the wrong
          // neighbours.
          PpToken pm;
          pm.tok = b;
          pm.bPlacemarker = true;
          pieces.push_back(pm);
        } else {
          for (size_t k = 0; k < value.size(); ++k) {
            if (k == 0) value[k].tok.bSpaceBefore = b.bSpaceBefore;
            pieces.push_back(std::move(value[k]));
          }
        }
        if (!Count(value.size())) return false;
        continue;
      }
      PpToken t;
      t.tok = b;
      pieces.push_back(t);
      if (!Count(1)) return false;
    }
    if (!macro.bPastes) {
      for (size_t i = 0; i < out.size(); ++i) finish(out[i], i == 0);
      return true;
    }
    // The ## operators, left to right.
    std::vector<PpToken> pasted;
    // The result so far is the left operand of the next "##": a ## b ## c becomes ab and then abc.
    // Only the tokens next to the operator join, so x ## y with "1 + 2" for y gives x1 + 2.
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].bPasteOp && !pasted.empty() && i + 1 < pieces.size()) {
        if (!Paste(pasted.back(), pieces[i + 1], at.loc)) return false;
        ++i;
        continue;
      }
      pasted.push_back(std::move(pieces[i]));
    }
    for (size_t i = 0; i < pasted.size(); ++i) {
      PpToken& t = pasted[i];
      if (t.bPlacemarker) continue;
      // Asks whether out is empty, not whether i is 0: a dropped placemarker may have come first,
      // and the name's spacing belongs to the first token that remains.
      finish(t, out.empty());
      out.push_back(std::move(t));
    }
    return true;
  }

  SourceReader& m_reader;
  FileTable& m_files;
  Diagnostics& m_diags;
  PreprocessLimits m_limits;
  std::unordered_map<std::string, Macro> m_macros;
  int m_iReadingArgs = 0;                                                    // argument lists being read
  // Each keeps its node, and with it the address that an ExpandMacro still running refers to.
  std::vector<std::unordered_map<std::string, Macro>::node_type> m_retired;  // definitions replaced meanwhile
  // How many macros have a name of each first character and length (modulo
  // 32): most identifiers are no macro, and this tells without hashing them.
  std::vector<uint32_t> m_macroShapes = std::vector<uint32_t>(256 * 32);
  // The innermost file is last. Growing moves the elements, so references to them do not outlive a
  // call of OpenInclude.
  std::vector<OpenFile> m_open;
  TokenStack m_pending;
  std::vector<Token> m_line;  // the directive being carried out: its tokens after the name
  std::set<std::string> m_onceFiles;
  int m_nIncludes = 0;
  size_t m_nProduced = 0;
  bool m_bFailed = false;
  bool m_bMainMissing = false;
  // Where the last token read or macro expanded stands; used for errors about limits, which belong
  // to no particular token.
  SourceLoc m_lastLoc;
  // The #if expression being evaluated.
  const std::vector<Token>* m_expr = nullptr;
  size_t m_exprPos = 0;
  SourceLoc m_exprLoc;
  int m_exprDepth = 0;
};

}  // namespace

// The caller's output lists can come from the same per-thread pool as the files' lists, so both
// reuse each other's memory.
std::vector<Token> TakeTokenList() { return TokenBuffers::Take(); }
void GiveTokenList(std::vector<Token>&& tokens) { TokenBuffers::Give(std::move(tokens)); }

bool Preprocess(const std::string& sMainPath, SourceReader& reader,
                const std::vector<std::pair<std::string, std::string>>& defines, FileTable& files, Diagnostics& diags,
                std::vector<Token>& out, const PreprocessLimits& limits) {
  Preprocessor pp(reader, files, diags, limits);
  return pp.Run(sMainPath, defines, out);
}

}  // namespace cg
