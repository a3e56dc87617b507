// The preprocessor: #include, macros with # and ##, conditionals. Its output
// is the token list that the parser reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "lexer.h"

namespace cg {

// Where the preprocessor gets the text of a file: the disk for the runtime, a
// table in memory for tests and fuzzing.
class SourceReader {
 public:
  virtual ~SourceReader() = default;
  // False when the file cannot be read or is larger than MAX_SOURCE_BYTES.
  virtual bool Read(const std::string& sPath, std::string& sText) = 0;

  static constexpr size_t MAX_SOURCE_BYTES = 4u << 20;
};

class DiskReader : public SourceReader {
 public:
  bool Read(const std::string& sPath, std::string& sText) override;
};

struct PreprocessLimits {
  int iMaxIncludeDepth = 32;
  int iMaxIncludes = 256;        // #include directives carried out in one compilation
  int iMaxExpansionDepth = 64;   // nested macro arguments
  size_t nMaxTokens = 1u << 21;  // tokens produced, the macro expansions included
  int iMaxIfDepth = 256;         // nesting of conditionals
};

// A token list for the output of Preprocess, with the memory that one of an
// earlier compilation of the thread left, and its return when the list is
// done with.
std::vector<Token> TakeTokenList();
void GiveTokenList(std::vector<Token>&& tokens);

// Preprocesses the file sMainPath and what it includes. defines holds
// (name, value) pairs defined before the first line. The files read are added
// to files; every token of the output carries its file and line. Returns false
// after an error.
bool Preprocess(const std::string& sMainPath, SourceReader& reader,
                const std::vector<std::pair<std::string, std::string>>& defines, FileTable& files, Diagnostics& diags,
                std::vector<Token>& out, const PreprocessLimits& limits = PreprocessLimits());

}  // namespace cg
