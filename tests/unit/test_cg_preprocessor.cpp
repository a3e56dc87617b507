// The Cg compiler's preprocessor: its token list for a table of inputs, and
// its errors with their lines.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "preprocessor.h"

namespace {

// Serves sources from memory, so a case lists the whole file tree it needs. Lookup is by exact
// path: an include is found when the compiler asks for precisely the key in the map, such as
// "lib/b.cgh". On a miss it returns false and leaves sText untouched.
class TableReader : public cg::SourceReader {
 public:
  explicit TableReader(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
  bool Read(const std::string& sPath, std::string& sText) override {
    auto it = m_files.find(sPath);
    if (it == m_files.end()) return false;
    sText = it->second;
    return true;
  }

 private:
  std::map<std::string, std::string> m_files;
};

// Keeps the file table beside the tokens because a token's location holds a file index, which
// means nothing without the table that was filled in the same run.
struct Result {
  bool bOk;
  std::string sTokens;  // token texts, one space apart
  std::string sListing;
  std::vector<cg::Token> tokens;
  cg::FileTable files;
};

// Runs the preprocessor on a table of files with FROM_ARGS already defined as 42, as a definition
// from outside the source. The diagnostics and the run share r.files, so errors and tokens number
// their files alike. The listing is filled on success too, which lets a failed assertion print it.
Result Preprocess(const std::map<std::string, std::string>& files, const std::string& sMain = "main.cg") {
  TableReader reader(files);
  Result r;
  cg::Diagnostics diags(r.files);
  r.bOk = cg::Preprocess(sMain, reader, {{"FROM_ARGS", "42"}}, r.files, diags, r.tokens);
  // The separator goes before each token but the first, so the expected text shows where tokens
  // end: "float4" is one pasted token, "float 4" would be two.
  for (size_t i = 0; i < r.tokens.size(); ++i) r.sTokens += (i ? " " : "") + r.tokens[i].sText;
  r.sListing = diags.Format();
  return r;
}

// The name becomes part of the gtest name, so it must be unique in the table and made of letters,
// digits and underscores.
struct ExpansionCase {
  const char* name;
  const char* source;
  const char* expected;
};

// gtest prints a parameter through this operator; without it a failure would show the struct as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const ExpansionCase& c) { return os << c.name; }

class Expansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, GivesTheTokens) {
  // The table holds main.cg alone, so an expansion case cannot include another file.
  Result r = Preprocess({{"main.cg", GetParam().source}});
  ASSERT_TRUE(r.bOk) << r.sListing;
  EXPECT_EQ(r.sTokens, GetParam().expected);
}

// Some results hang on order. In stringizing, s(g) gives "g", not "1", because # takes the
// argument as written. In rescanning, g becomes f, which then takes "(3)" from the source after
// it. In the redefinition case the open call keeps the old body and gives 3, while f(4) uses the
// new one and gives 4 4. An empty argument pastes to nothing, so cat(x, ) leaves x.
const ExpansionCase EXPANSION_CASES[] = {
    {"object_macro", "#define N 4\nfloat a[N];", "float a [ 4 ] ;"},
    {"function_macro_with_nested_parentheses", "#define F(a, b) (a) * (b)\nF(g(1, 2), 3)", "( g ( 1 , 2 ) ) * ( 3 )"},
    {"self_reference_stops", "#define a a + 1\na", "a + 1"},
    {"mutual_reference_stops", "#define x y\n#define y x\nx y", "x y"},
    {"arguments_expand_before_substitution", "#define f(x) x x\n#define g 1\nf(g)", "1 1"},
    {"stringizing_keeps_its_argument", "#define s(x) #x\n#define g 1\ns(g) s(a \"b\\n\" c)",
     "\"g\" \"a \\\"b\\\\n\\\" c\""},
    {"pasting_names_and_numbers", "#define cat(a, b) a ## b\ncat(float, 4) cat(1, 2) cat(x, )", "float4 12 x"},
    {"pasted_name_expands_again", "#define cat(a, b) a ## b\n#define ab done\ncat(a, b)", "done"},
    {"variadic_macro", "#define V(f, ...) f(__VA_ARGS__)\nV(max, 1, 2)", "max ( 1 , 2 )"},
    {"function_macro_name_alone", "#define f(x) x\nf + f(2)", "f + 2"},
    {"rescan_with_following_tokens", "#define f(x) x\n#define g f\ng(3)", "3"},
    {"arguments_over_several_lines", "#define f(x, y) x - y\nf(1,\n 2)", "1 - 2"},
    {"conditionals", "#define A 2\n#if A * 2 == 4 && defined A && !defined(B)\nyes\n#elif 1\nno\n#else\nno\n#endif",
     "yes"},
    {"elif_and_else", "#if 0\na\n#elif 0\nb\n#else\nc\n#endif\n#ifdef NOPE\nd\n#endif\n#ifndef NOPE\ne\n#endif", "c e"},
    {"skipped_blocks_ignore_unknown_directives", "#if 0\n#frobnicate\n#error no\n#endif\nok", "ok"},
    {"nested_conditionals", "#if 1\n#if 0\na\n#else\nb\n#endif\n#else\n#if 1\nc\n#endif\n#endif", "b"},
    {"undef", "#define A 1\n#undef A\nA", "A"},
    {"if_arithmetic", "#if (7 / 2 == 3) && (-1 < 0) && (0x10 == 16) && (1 ? 2 : 0) == 2 && !(5 % 5)\nok\n#endif", "ok"},
    {"short_circuit_division_by_zero", "#if 0 && (1 / 0)\nno\n#else\nok\n#endif", "ok"},
    {"definitions_from_arguments", "FROM_ARGS", "42"},
    {"line_and_continuation", "a \\\nb __LINE__", "a b 2"},
    {"comments", "a /* b \n c */ d // e\nf", "a d f"},
    // A directive inside a macro's call changes later calls, never that one.
    {"undef_inside_the_arguments", "#define f(x) x + 1\nf(2\n#undef f\n) f(3)", "2 + 1 f ( 3 )"},
    {"redefinition_inside_the_arguments", "#define f(x) x\nf(\n#define f(x) x x\n3) f(4)", "3 4 4"},
    {"undef_before_the_parenthesis", "#define f(x) [x]\nf\n#undef f\n(5)", "[ 5 ]"},
};

INSTANTIATE_TEST_SUITE_P(Cg, Expansion, ::testing::ValuesIn(EXPANSION_CASES),
                         [](const ::testing::TestParamInfo<ExpansionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CgPreprocessor, IncludeIsRelativeToTheIncludingFileAndOnceHolds) {
  Result r = Preprocess({{"main.cg", "#include \"lib/a.cgh\"\n#include \"lib/a.cgh\"\nend"},
                         {"lib/a.cgh", "#pragma once\n#include \"b.cgh\"\na"},
                         {"lib/b.cgh", "b __FILE__"}});
  ASSERT_TRUE(r.bOk) << r.sListing;
  EXPECT_EQ(r.sTokens, "b \"lib/b.cgh\" a end");
}

TEST(CgPreprocessor, TokensCarryTheirFileAndLine) {
  Result r = Preprocess({{"main.cg", "#define TWO(x) x x\n\nfirst\n#include \"inc.cg\"\nTWO(y)\n#line 100\nlast"},
                         {"inc.cg", "\ninner"}});
  ASSERT_TRUE(r.bOk) << r.sListing;
  // Must stop the test on a wrong count, since the checks below index tokens 0 to 4.
  ASSERT_EQ(r.tokens.size(), 5u);
  auto where = [&](size_t i) {
    return r.files.Name(r.tokens[i].loc.iFile) + ":" + std::to_string(r.tokens[i].loc.iLine);
  };
  EXPECT_EQ(where(0), "main.cg:3");
  EXPECT_EQ(where(1), "inc.cg:2");
  EXPECT_EQ(where(2), "main.cg:5");  // an expansion is where its macro was used
  EXPECT_EQ(where(3), "main.cg:5");
  EXPECT_EQ(where(4), "main.cg:100");
}

struct ErrorCase {
  const char* name;
  std::map<std::string, std::string> files;
  const char* where;  // "file(line)"
  const char* reason;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.name; }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// The place and the reason are searched separately, so the listing may hold further errors and the
// reason may stand anywhere in it. The " : error: " after the place keeps a message of another
// severity from passing.
TEST_P(Errors, ReportFileLineAndReason) {
  Result r = Preprocess(GetParam().files);
  EXPECT_FALSE(r.bOk);
  EXPECT_NE(r.sListing.find(std::string(GetParam().where) + " : error: "), std::string::npos) << r.sListing;
  EXPECT_NE(r.sListing.find(GetParam().reason), std::string::npos) << r.sListing;
}

const ErrorCase ERROR_CASES[] = {
    {"missing_main", {}, "main.cg(0)", "cannot read the source file"},
    {"missing_include",
     {{"main.cg", "\n#include \"gone.cg\""}},
     "main.cg(2)",
     "cannot open the included file \"gone.cg\""},
    {"include_itself", {{"main.cg", "#include \"main.cg\""}}, "main.cg(1)", "#include nested too deeply"},
    {"include_twice_recursively",
     {{"main.cg", "#include \"main.cg\"\n#include \"main.cg\""}},
     "main.cg(1)",
     "#include nested too deeply"},
    {"exponential_expansion",
     {{"main.cg",
       "#define a0 x x\n#define a1 a0 a0\n#define a2 a1 a1\n#define a3 a2 a2\n#define a4 a3 a3\n#define a5 a4 a4\n"
       "#define a6 a5 a5\n#define a7 a6 a6\n#define a8 a7 a7\n#define a9 a8 a8\n#define b0 a9 a9\n#define b1 b0 b0\n"
       "#define b2 b1 b1\n#define b3 b2 b2\n#define b4 b3 b3\n#define b5 b4 b4\n#define b6 b5 b5\n#define b7 b6 b6\n"
       "#define b8 b7 b7\n#define b9 b8 b8\n#define c0 b9 b9\n#define c1 c0 c0\n\nc1"}},
     "main.cg(24)",
     "too many tokens"},
    {"unterminated_arguments",
     {{"main.cg", "#define f(x) x\n\nf(1, (2)"}},
     "main.cg(3)",
     "unterminated argument list of macro f"},
    {"wrong_argument_count",
     {{"main.cg", "#define f(x, y) x\nf(1)"}},
     "main.cg(2)",
     "macro f expects 2 arguments, not 1"},
    {"stringize_without_parameter",
     {{"main.cg", "#define f(x) #y"}},
     "main.cg(1)",
     "\"#\" is not followed by a parameter"},
    {"bad_paste", {{"main.cg", "#define p(a, b) a ## b\np(+, /)"}}, "main.cg(2)", "pasting \"+\" and \"/\""},
    {"else_after_else", {{"main.cg", "#if 1\n#else\n#else\n#endif"}}, "main.cg(3)", "#else after #else"},
    {"endif_without_if", {{"main.cg", "\n#endif"}}, "main.cg(2)", "#endif without #if"},
    {"unterminated_if", {{"main.cg", "#if 1\na"}}, "main.cg(1)", "unterminated conditional directive"},
    {"division_by_zero", {{"main.cg", "#if 1 / 0\n#endif"}}, "main.cg(1)", "division by zero"},
    {"float_in_if", {{"main.cg", "#if 0.5\n#endif"}}, "main.cg(1)", "is not an integer"},
    {"deep_if_expression",
     {{"main.cg", "#if " + std::string(300, '(') + "1" + std::string(300, ')') + "\n#endif"}},
     "main.cg(1)",
     "nested too deeply"},
    {"error_directive", {{"main.cg", "\n\n#error stop here"}}, "main.cg(3)", "#error stop here"},
    {"unterminated_string", {{"main.cg", "a\n\"open"}}, "main.cg(2)", "unterminated string"},
};

INSTANTIATE_TEST_SUITE_P(Cg, Errors, ::testing::ValuesIn(ERROR_CASES),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
