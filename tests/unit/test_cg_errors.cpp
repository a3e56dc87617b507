// Wrong Cg programs: each one's error reaches the runtime's callback with a
// listing that names the file, the line and the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "cg_runtime.h"
#include "scratch_dir.h"

namespace {

// One call of the callback. The listing is held as a copy, since the runtime's own text changes
// with later compilations: a successful one clears it.
struct Reported {
  CGerror error;
  std::string sListing;
};

// Shared by the tests here and added to by both callbacks, so a test empties it before the calls
// whose reports it counts.
std::vector<Reported> g_reported;
// The runtime calls back without arguments, so this tells Callback whose listing to ask for. A
// test stores its context here before the calls it expects to fail; otherwise the listing recorded
// would not be that context's.
CGcontext g_context = nullptr;

// Taking the error also clears it, which is why WrongProgram finds CG_NO_ERROR after a failed
// compilation. A context without a listing gives null, recorded as an empty string because a
// std::string cannot be built from a null pointer.
void Callback() {
  CGerror e = cgGetError();
  const char* listing = cgGetLastListing(g_context);
  g_reported.push_back({e, listing ? listing : ""});
}

// The folder of the test program's sources.
const std::string& SourceDir() {
  // Made on the first call and shared from then on; being static, it is destroyed, and the folder
  // removed, when the program exits.
  static const ScratchDir scratch("halvorin_cg_errors");
  return scratch.Path();
}

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before the path goes to the compiler. Binary mode keeps each newline a single byte, and an older
// file of that name is replaced.
std::string Write(const std::string& sName, const std::string& sText) {
  std::string path = SourceDir() + "/" + sName;
  std::ofstream(path, std::ios::binary) << sText;
  return path;
}

// One wrong program and the report it must cause. The name also becomes the source's file name and
// the suffix of the test's name, so it must be unique in the table and keep to letters, digits and
// underscores.
struct ErrorCase {
  const char* name;
  const char* source;
  bool bFragment;
  CGerror error;
  const char* file;  // the file the listing names; null for the program's own
  int line;
  // Sought as plain text, not as a pattern, so brackets, dots and quotes in it stand for
  // themselves.
  const char* reason;  // a part of the message
};

// GoogleTest prints a parameter through this operator; without it the struct would show up as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.name; }

// The rows share one context, made before the first and destroyed after the last, so a row may
// compile in a context that has already seen other failures.
class WrongProgram : public ::testing::TestWithParam<ErrorCase> {
 protected:
  static void SetUpTestSuite() {
    cgSetErrorCallback(Callback);
    g_context = cgCreateContext();
    Write("broken_include.cg", "float3 Helper() {\n  return float3(1, 2);\n}\n");
  }
  static void TearDownTestSuite() {
    cgDestroyContext(g_context);
    g_context = nullptr;
  }
};

// Writes the row's source to a file, compiles it and checks that no program comes back, that the
// callback ran exactly once, that the error code matches, and that the listing holds both the
// position and the reason.
TEST_P(WrongProgram, ReportsErrorAndLine) {
  const ErrorCase& c = GetParam();
  std::string file = std::string(c.name) + ".cg";
  std::string path = Write(file, c.source);
  g_reported.clear();
  CGprogram p = cgCreateProgramFromFile(g_context, CG_SOURCE, path.c_str(),
                                        c.bFragment ? CG_PROFILE_ARBFP1 : CG_PROFILE_ARBVP1, "main", nullptr);
  EXPECT_EQ(p, nullptr);
  // Fatal, unlike the checks around it, because the lines below read element 0.
  ASSERT_EQ(g_reported.size(), 1u);
  EXPECT_EQ(g_reported[0].error, c.error);
  const std::string& listing = g_reported[0].sListing;
  // After the scratch folder, missing_semicolon gives "missing_semicolon.cg(3) : error: ", while
  // error_in_included_file, whose file is set, gives "broken_include.cg(2) : error: ".
  std::string where = SourceDir() + "/" + (c.file ? c.file : file) + "(" + std::to_string(c.line) + ") : error: ";
  EXPECT_NE(listing.find(where), std::string::npos) << "listing:\n" << listing << "expected: " << where;
  EXPECT_NE(listing.find(c.reason), std::string::npos) << "listing:\n" << listing;
  EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "the callback took the pending error";
}

const ErrorCase ERROR_CASES[] = {
    {"missing_semicolon", "float4 main(float4 p : POSITION) : POSITION {\n  float4 a = p\n  return a;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "expected \";\""},
    {"undefined_variable", "float4 main(float4 p : POSITION) : POSITION {\n\n  return p + q;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "undefined variable \"q\""},
    {"vector_too_short", "float4 main(float4 p : POSITION) : POSITION {\n  float3 v = p.xy;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "cannot convert float2 to float3 in the initial value of \"v\""},
    {"constructor_field_of_wrong_type",
     "struct S {\n  float a;\n  float3 b;\n};\nfloat4 main(float4 p : POSITION) : POSITION {\n"
     "  S s = S(1, float2x2(1, 0, 0, 1));\n  return p * s.a;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 6, "cannot convert float2x2 to float3 in the field \"b\""},
    {"intrinsic_argument_count", "float4 main(float4 p : POSITION) : POSITION {\n  return lerp(p, p);\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "lerp takes 3 arguments"},
    {"ambiguous_overload",
     "float f(float x) { return x; }\nfloat f(float2 x) { return x.x; }\n"
     "float4 main(float4 p : POSITION) : POSITION {\n  return f(p.xyz);\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 4, "ambiguous"},
    {"assignment_to_constant",
     "const float k = 2;\nfloat4 main(float4 p : POSITION) : POSITION {\n  k = 1;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "the constant \"k\" cannot be assigned to"},
    {"break_outside_loop", "float4 main(float4 p : POSITION) : POSITION {\n  break;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "break outside a loop"},
    {"unterminated_comment", "float4 main(float4 p : POSITION) : POSITION {\n  return p; /* oops\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "unterminated comment"},
    {"error_directive", "#define A 1\n#if A\n#error not for this profile\n#endif\n", false, CG_COMPILER_ERROR, nullptr,
     3, "#error not for this profile"},
    {"unknown_directive", "\n#frobnicate\n", false, CG_COMPILER_ERROR, nullptr, 2, "unknown preprocessor directive"},
    {"missing_include", "float a;\n#include \"nowhere.cg\"\n", false, CG_COMPILER_ERROR, nullptr, 2,
     "cannot open the included file"},
    {"error_in_included_file",
     "#include \"broken_include.cg\"\nfloat4 main(float4 p : POSITION) : POSITION { return p + Helper().x; }\n", false,
     CG_COMPILER_ERROR, "broken_include.cg", 2, "float3 needs 3 components, not 2"},
    {"macro_argument_count",
     "#define ADD(a, b) ((a) + (b))\nfloat4 main(float4 p : POSITION) : POSITION {\n  return ADD(p);\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "macro ADD expects 2 arguments, not 1"},
    {"unterminated_conditional", "#ifdef X\nfloat a;\n", false, CG_COMPILER_ERROR, nullptr, 1,
     "unterminated conditional"},
    {"recursion",
     "float f(float x);\nfloat g(float x) { return f(x); }\nfloat f(float x) {\n  return g(x);\n}\n"
     "float4 main(float4 p : POSITION) : POSITION { return p * f(1); }\n",
     false, CG_COMPILER_ERROR, nullptr, 2, "recursive call"},
    {"missing_entry", "float4 other(float4 p : POSITION) : POSITION { return p; }\n", false, CG_COMPILER_ERROR, nullptr,
     1, "the entry function \"main\" is not defined"},
    {"vertex_program_without_position", "float4 main(float4 p : POSITION) : COLOR0 {\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 1, "writes no POSITION"},
    {"fragment_only_in_vertex_program",
     "float4 main(float4 p : POSITION) : POSITION {\n  float d = ddx(p.x);\n  return p * d;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "ddx is only available in fragment programs"},
    {"unknown_semantic", "float4 main(float4 p : POSITION,\n  float4 q : BANANA) : POSITION {\n  return p + q;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 2, "BANANA is not an input semantic"},
    {"fragment_output_without_semantic",
     "struct O {\n  float4 c;\n};\nO main() {\n  O o;\n  o.c = 1;\n  return o;\n}\n", true, CG_COMPILER_ERROR, nullptr,
     2, "the field \"c\" needs a binding semantic"},
    {"output_written_twice",
     "struct O { float4 a : POSITION; float4 b : POSITION; };\nO main(float4 p : POSITION) {\n  O o; o.a = p; o.b = p; "
     "return o;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 1, "the output POSITION is written twice"},
    {"wrong_sampler_kind",
     "uniform samplerCUBE env;\nfloat4 main(float2 uv : TEXCOORD0) : COLOR {\n  return tex2D(env, uv);\n}\n", true,
     CG_COMPILER_ERROR, nullptr, 3, "tex2D needs a sampler2D"},
    {"shadow_and_plain_lookups_on_one_sampler",
     "uniform sampler2D s;\nfloat4 main(float4 uv : TEXCOORD0) : COLOR {\n  float4 a = tex2D(s, uv.xy);\n"
     "  return a + tex2Dproj(s, uv);\n}\n",
     true, CG_COMPILER_ERROR, nullptr, 4, "shadow-map comparison"},
    {"bad_swizzle", "float4 main(float4 p : POSITION) : POSITION {\n  float3 v = p.xyz;\n  return v.xyzw;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "bad swizzle \".xyzw\" of float3"},
    {"constant_index_out_of_range",
     "float4 main(float4 p : POSITION) : POSITION {\n  float a[2];\n  a[2] = 1;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "the index 2 is out of range"},
    {"bitwise_operator", "float4 main(float4 p : POSITION) : POSITION {\n  int i = 3 & 1;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "bitwise operator &"},
    {"mul_dimension_mismatch",
     "uniform float3x4 m;\nuniform float2x2 n;\nfloat4 main(float4 p : POSITION) : POSITION {\n  float2x2 r = mul(m, "
     "n);\n  return p;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 4, "mul cannot multiply float3x4 by float2x2"},
    {"value_from_void_function",
     "void f() {\n  return 1;\n}\nfloat4 main(float4 p : POSITION) : POSITION { f(); return p; }\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "cannot return a value"},
    {"nested_too_deeply",
     "float4 main(float4 p : POSITION) : POSITION {\n  return "
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "(((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "(((((((((((((((("
     "p;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 2, "nested too deeply"},
    {"unexpected_character", "float4 main(float4 p : POSITION) : POSITION {\n  return p ` 2;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "unexpected character '`'"},
    // What the ARB profiles cannot do, and the rules of the language that
    // the compiler takes.
    {"bitwise_compound_assignment",
     "float4 main(float4 p : POSITION) : POSITION {\n  int a = 3;\n  a |= 1;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "the bitwise operator |= is not supported: the ARB profiles have no integer"},
    {"program_matrix",
     "float4 main(float4 p : POSITION) : POSITION {\n  return mul(glstate.matrix.program[1], p);\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "glstate.matrix.program[n] is not available"},
    {"vertex_blend_modelview",
     "float4 main(float4 p : POSITION) : POSITION {\n  return mul(glstate.matrix.modelview[1], p);\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "modelview[n] is available for n = 0 only"},
    {"texel_offset_not_constant",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D s, uniform int k) : COLOR {\n"
     "  return tex2D(s, uv, int2(k, 0));\n}\n",
     true, CG_COMPILER_ERROR, nullptr, 2, "the texel offset of tex2D must be a constant"},
    {"case_outside_switch", "float4 main(float4 p : POSITION) : POSITION {\n  case 1:\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "case outside the body of a switch"},
    {"duplicate_case",
     "float4 main(float4 p : POSITION) : POSITION {\n  switch (2) {\n    case 1: break;\n    case 1: break;\n  }\n"
     "  return p;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 4, "the case 1 appears twice"},
    {"switch_on_float",
     "float4 main(float4 p : POSITION) : POSITION {\n  switch (p.x) {\n    default: break;\n  }\n  return p;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 2, "a switch needs an int value, not float"},
    {"continue_in_switch_outside_loop",
     "float4 main(float4 p : POSITION) : POSITION {\n  switch (1) {\n    case 1:\n      continue;\n  }\n"
     "  return p;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 4, "continue outside a loop"},
    {"static_local_from_parameter",
     "float f(float x) {\n  static float s = x;\n  return s;\n}\n"
     "float4 main(float4 p : POSITION) : POSITION { return p * f(2); }\n",
     false, CG_COMPILER_ERROR, nullptr, 2, "may use only globals and constants"},
    {"untyped_sampler_of_two_kinds",
     "float4 main(float3 c : TEXCOORD0, uniform sampler s) : COLOR {\n  float4 a = tex2D(s, c.xy);\n"
     "  return a + tex3D(s, c);\n}\n",
     true, CG_COMPILER_ERROR, nullptr, 3, "an untyped sampler is used as sampler2D and as sampler3D"},
    {"row_of_int_matrix_assigned",
     "float4 main(float4 p : POSITION) : POSITION {\n  int2x2 m = 0;\n  m[0] = int2(1, 2);\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 3, "a row or element of the int2x2 matrix cannot be assigned to alone"},
    {"no_texture_coordinate_left",
     "struct V {\n  float4 p : POSITION;\n  float4 t[8] : TEXCOORD0;\n  float4 extra;\n};\n"
     "V main(float4 p : POSITION) {\n  V v;\n  v.p = p;\n  v.extra = p;\n  return v;\n}\n",
     false, CG_COMPILER_ERROR, nullptr, 3, "cannot be bound to a semantic"},
    {"struct_bound_to_one_semantic",
     "struct C {\n  float4 a;\n  float4 b;\n};\nC main() : COLOR {\n  C c;\n  c.a = 1;\n  c.b = 0;\n  return c;\n}\n",
     true, CG_COMPILER_ERROR, nullptr, 5, "cannot be bound to the one semantic COLOR"},
    {"flat_initializer_that_does_not_fit",
     "float4 main(float4 p : POSITION) : POSITION {\n  float2 a[2] = { 1, float2(2, 3), 4 };\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "do not fit the elements of float2[2]"},
    {"glsl_type_name", "float4 main(float4 p : POSITION) : POSITION {\n  vec3 v = p.xyz;\n  return p;\n}\n", false,
     CG_COMPILER_ERROR, nullptr, 2, "unknown type \"vec3\""},
    {"redefined_function", "float f() { return 1; }\n\nfloat f() { return 2; }\n", false, CG_COMPILER_ERROR, nullptr, 3,
     "redefinition of the function \"f\""},
};

// Names each instance after its row, as in Cg/WrongProgram.ReportsErrorAndLine/bad_swizzle, so
// that a filter can pick one row; by default GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Cg, WrongProgram, ::testing::ValuesIn(ERROR_CASES),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Nothing here writes the file, so reading it fails before there is anything to compile. The code
// differs from a compiler error, yet a listing is still expected, and it must hold the path as it
// was passed.
TEST(CgRuntimeErrors, MissingFileIsAFileReadErrorNamingTheFile) {
  cgSetErrorCallback(Callback);
  CGcontext ctx = cgCreateContext();
  g_context = ctx;
  g_reported.clear();
  std::string path = SourceDir() + "/does_not_exist.cg";
  EXPECT_EQ(cgCreateProgramFromFile(ctx, CG_SOURCE, path.c_str(), CG_PROFILE_ARBVP1, "main", nullptr), nullptr);
  ASSERT_EQ(g_reported.size(), 1u);
  EXPECT_EQ(g_reported[0].error, CG_FILE_READ_ERROR);
  EXPECT_NE(g_reported[0].sListing.find(path), std::string::npos) << g_reported[0].sListing;
  cgDestroyContext(ctx);
}

TEST(CgRuntimeErrors, PendingErrorWithoutCallbackIsReturnedOnceAndCleared) {
  // A callback left installed by another test could take the error before the polling below.
  cgSetErrorCallback(nullptr);
  CGcontext ctx = cgCreateContext();
  // Nothing has been compiled in this context yet, so the listing is null, not an empty string.
  EXPECT_EQ(cgGetLastListing(ctx), nullptr);
  EXPECT_EQ(cgCreateProgramFromFile(ctx, CG_SOURCE, "/nonexistent/x.cg", CG_PROFILE_ARBFP1, nullptr, nullptr), nullptr);
  // Without a callback the error waits until it is fetched; fetching clears it, so the second call
  // finds none.
  EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR);
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);
  EXPECT_STRNE(cgGetErrorString(CG_FILE_READ_ERROR), cgGetErrorString(CG_COMPILER_ERROR));
  cgDestroyContext(ctx);
}

// A callback that asks for the listing of a context that does not exist yet
// gets none, and the runtime does not call it again from inside itself.
int g_nNested = 0;
void NestedCallback() {
  ++g_nNested;
  // Fetched before the second error is raised below, so e holds the outer error and the inner one
  // is left pending for the test to find.
  CGerror e = cgGetError();
  EXPECT_EQ(cgGetLastListing(nullptr), nullptr);
  cgGetNamedParameter(nullptr, "x");  // another error, inside the callback
  g_reported.push_back({e, ""});
}

TEST(CgRuntimeErrors, CallbackWithoutContextAndErrorsInsideTheCallback) {
  cgSetErrorCallback(NestedCallback);
  g_reported.clear();
  g_nNested = 0;
  // The null context takes precedence over the file name, so the error expected is about the
  // handle, not about reading x.cg.
  EXPECT_EQ(cgCreateProgramFromFile(nullptr, CG_SOURCE, "x.cg", CG_PROFILE_ARBVP1, nullptr, nullptr), nullptr);
  // Two errors were raised but one call is counted: if an error inside the callback entered it
  // again, NestedCallback would recurse without end.
  EXPECT_EQ(g_nNested, 1);
  ASSERT_EQ(g_reported.size(), 1u);
  EXPECT_EQ(g_reported[0].error, CG_INVALID_CONTEXT_HANDLE_ERROR);
  EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR) << "the inner error stays pending";
  cgSetErrorCallback(nullptr);
}

// Makes four calls with one bad handle or profile each; the reports must come in the order of the
// calls.
TEST(CgRuntimeErrors, BadContextProfileAndProgramHandles) {
  cgSetErrorCallback(Callback);
  g_reported.clear();
  CGcontext ctx = cgCreateContext();
  g_context = ctx;
  std::string path = Write("fine.cg", "float4 main(float4 p : POSITION) : POSITION { return p; }\n");
  EXPECT_EQ(cgCreateProgramFromFile(nullptr, CG_SOURCE, path.c_str(), CG_PROFILE_ARBVP1, nullptr, nullptr), nullptr);
  EXPECT_EQ(cgCreateProgramFromFile(ctx, CG_SOURCE, path.c_str(), CG_PROFILE_UNKNOWN, nullptr, nullptr), nullptr);
  EXPECT_EQ(cgGetNamedParameter(nullptr, "x"), nullptr);
  // A live context passed as a program: the pointer is not null, so a null check alone would not
  // reject it.
  EXPECT_EQ(cgGetNamedParameter(reinterpret_cast<CGprogram>(ctx), "x"), nullptr);
  ASSERT_EQ(g_reported.size(), 4u);
  EXPECT_EQ(g_reported[0].error, CG_INVALID_CONTEXT_HANDLE_ERROR);
  EXPECT_EQ(g_reported[1].error, CG_INVALID_PROFILE_ERROR);
  EXPECT_EQ(g_reported[2].error, CG_INVALID_PROGRAM_HANDLE_ERROR);
  EXPECT_EQ(g_reported[3].error, CG_INVALID_PROGRAM_HANDLE_ERROR);
  cgDestroyContext(ctx);
}

TEST(CgRuntimeErrors, NullEntryMeansMainAndSuccessClearsTheListing) {
  cgSetErrorCallback(Callback);
  g_reported.clear();
  CGcontext ctx = cgCreateContext();
  g_context = ctx;
  std::string bad = Write("bad_for_listing.cg", "float4 main(float4 p : POSITION) : POSITION { return q; }\n");
  // The undefined q makes this compilation fail and leave a listing, which the success below must
  // clear.
  EXPECT_EQ(cgCreateProgramFromFile(ctx, CG_SOURCE, bad.c_str(), CG_PROFILE_ARBVP1, nullptr, nullptr), nullptr);
  EXPECT_NE(cgGetLastListing(ctx), nullptr);
  std::string good = Write("good_main.cg", "float4 main(float4 p : POSITION) : POSITION { return p; }\n");
  // The file defines no function but main, so a null entry name must have selected it. The report
  // count further down stays at 1, since a success calls nothing back.
  EXPECT_NE(cgCreateProgramFromFile(ctx, CG_SOURCE, good.c_str(), CG_PROFILE_ARBVP1, nullptr, nullptr), nullptr);
  EXPECT_EQ(cgGetLastListing(ctx), nullptr);
  EXPECT_EQ(g_reported.size(), 1u);
  cgDestroyContext(ctx);
}

TEST(CgRuntimeErrors, ADestroyedContextAndItsProgramsAreNoLongerHandles) {
  cgSetErrorCallback(Callback);
  g_reported.clear();
  CGcontext ctx = cgCreateContext();
  g_context = ctx;
  std::string path =
      Write("destroyed.cg", "uniform float4 k;\nfloat4 main(float4 p : POSITION) : POSITION { return p + k; }\n");
  CGprogram p = cgCreateProgramFromFile(ctx, CG_SOURCE, path.c_str(), CG_PROFILE_ARBVP1, nullptr, nullptr);
  // The program and its parameter must be found while the context lives, so that the nulls after
  // its destruction can be put down to that.
  ASSERT_NE(p, nullptr);
  ASSERT_NE(cgGetNamedParameter(p, "k"), nullptr);
  cgDestroyContext(ctx);
  // Callback would otherwise ask for the listing of the destroyed context on each of the three
  // failures below.
  g_context = nullptr;
  // Destroying a context also ends its programs, so p is refused although nothing destroyed it
  // directly.
  EXPECT_EQ(cgGetNamedParameter(p, "k"), nullptr);
  EXPECT_EQ(cgCreateProgramFromFile(ctx, CG_SOURCE, path.c_str(), CG_PROFILE_ARBVP1, nullptr, nullptr), nullptr);
  // A second destruction of the same context is reported as an invalid handle, which makes the
  // third report after the parameter lookup and the creation.
  cgDestroyContext(ctx);
  ASSERT_EQ(g_reported.size(), 3u);
  EXPECT_EQ(g_reported[0].error, CG_INVALID_PROGRAM_HANDLE_ERROR);
  EXPECT_EQ(g_reported[1].error, CG_INVALID_CONTEXT_HANDLE_ERROR);
  EXPECT_EQ(g_reported[2].error, CG_INVALID_CONTEXT_HANDLE_ERROR);
}

}  // namespace
