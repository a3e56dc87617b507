// The values that small Cg programs compute on the driver, by the Cg rules,
// read back unclamped from a float render target.
#include <gtest/gtest.h>

#include "cg_gl_fixture.h"

namespace {

using cgtest::Rgba;

// Runs small Cg programs on the driver and compares the colours that they compute with numbers
// worked out by hand. A table of cases feeds one parameterised test, which chooses the profile by
// stage, supplies the other half of the pipeline and reads one float pixel. Two further tests
// stand apart: one pairs two entries of the same source to check how their varyings meet, the
// other sets OpenGL state that its programs read through glstate. Many programs pack several
// results into one component with factors such as 10 or 100, so that a wrong part can be
// recognised in the sum.
enum class Stage { VERTEX, FRAGMENT };

// One row of the table. Programs that turn the centre coordinate into an integer need it to be no
// lower than 0.5: in the switch case (int)(uv.x * 4) must give 2, which falls through from += 2 to
// += 3 and yields 5. A coordinate just below would give 1 and select another label.
struct ValueCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and consist of
  // letters, digits and underscores.
  const char* name;
  // Decides both the profile and which partner program completes the draw.
  Stage stage;
  // Entry "main". A fragment program's value is its colour at the window's
  // centre (texture coordinate 0 there is about (0.5, 0.5)); a vertex
  // program passes the position through and gives its value as texture
  // coordinate 0.
  const char* source;
  // All four components are compared, so a program fills unused ones with a constant. Values may
  // be negative or above 1. In the int case, sign(-3) * 5 / 2 is -5 / 2, which truncates towards
  // zero to -2; float arithmetic would give -2.5.
  Rgba expected;
};

// GoogleTest uses this operator to print the parameter of a failing test; without it the output
// would be a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.name; }

// Adds nothing to the GoogleTest base but the parameter type. A program that does not load shows
// as a null handle in the test body.
class Value : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Value, IsTheOneTheCgRulesGive) {
  const ValueCase& c = GetParam();
  bool bVertex = c.stage == Stage::VERTEX;
  // Load gets no entry name here, so a case has to call its entry main.
  CGprogram p = cgtest::Load(c.source, bVertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1);
  // Stops before the draw, which would be meaningless without a program.
  ASSERT_NE(p, nullptr);
  // The draw needs both stages. A vertex case is completed by a fragment program that shows
  // texture coordinate 0, a fragment case by the pass-through vertex program.
  Rgba got = bVertex ? cgtest::DrawAndReadFloat(p, cgtest::TexcoordFragmentProgram())
                     : cgtest::DrawAndReadFloat(cgtest::PassThroughVertexProgram(), p);
  // The tolerance absorbs rounding in sums such as 0.3 * 2 + 6. On failure the Cg source is
  // printed, as the case's name alone does not show what was computed.
  EXPECT_TRUE(cgtest::Near(got, c.expected, 1e-4f)) << c.source;
}

// Expected values follow from tracing each source. In the compound assignment case, v[1] becomes 7
// % 4 = 3 and i becomes 2, giving 23; evaluating i++ twice would give another sum. The matrix
// product is componentwise, so 4 * 4 = 16 plus 100 for j gives 116, and n = 2.75 truncates to 2.
// In the frexp case, 8 is 0.5 * 2^4 and 3 is 0.75 * 2^2, so the exponents add up to 4 + 0 + 20 =
// 24, and -0.6 + 0.75 gives 0.15.
const ValueCase VALUE_CASES[] = {
    // Faults once: a parenthesised expression that starts with a
    // constructor, the second declarator of a for-initialiser, ints through
    // abs/min/max/clamp/sign, initialised arrays and uniforms.
    {"parenthesised_expression_starting_with_a_constructor",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float4 t0 = float4(0.25, 0.5, 0.75, 1);\n"
     "  float3 c = (float3(1, 1, 1) - t0.xyz);\n"
     "  float d = (float2(3, 4)).y + (float)(2);\n"
     "  return float4(c.xy, c.z + d, 1);\n"
     "}\n",
     {0.75f, 0.5f, 6.25f, 1}},
    {"for_initialiser_with_two_declarators",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float acc = 0;\n"
     "  for (int i = 0, j = 3; i < 3; i++, j--) acc += i * j;\n"
     "  return float4(acc, 0, 0, 1);\n"
     "}\n",
     {4, 0, 0, 1}},
    {"int_forms_of_abs_min_max_clamp_sign",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  int2 v = abs(int2(-7, 3)) / 2;\n"
     "  return float4(abs(-7) / 2, max(7, 10) / 4 + v.x * 10, clamp(9, 0, 5) / 2 + min(2, 5) * 10, sign(-3) * 5 / 2);\n"
     "}\n",
     {3, 32, 22, -2}},
    {"int_forms_of_mul_and_dot",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  int2 a = int2(3, 4);\n"
     "  int2x2 m = int2x2(1, 2, 3, 4);\n"
     "  int2 r = mul(m, int2(1, 1)) / 2;\n"
     "  return float4(dot(a, a) / 2, r.x, r.y, mul(int1x2(3, 4), int2(1, 1)) / 2 + mul(1.5, 2));\n"
     "}\n",
     {12, 1, 3, 6}},
    {"initialised_global_array_and_uniform_constant_expressions",
     Stage::FRAGMENT,
     "float tbl[4] = {0, 1, 16, 15};\n"
     "uniform float scale = 1.0 / 4.0;\n"
     "uniform float2 off = float2(1, 2) * 0.5;\n"
     "float4 main() : COLOR { return float4(tbl[2] * scale, tbl[3], scale + off.x, off.y); }\n",
     {4, 15, 0.75f, 1}},
    // The language of real programs.
    {"static_locals_keep_their_value",
     Stage::FRAGMENT,
     "float counter() {\n"
     "  static float n = 0;\n"
     "  static const float4 one = float4(1.0);\n"
     "  n += one.x;\n"
     "  return n;\n"
     "}\n"
     "float4 main() : COLOR {\n"
     "  float a = counter();\n"
     "  float b = counter();\n"
     "  return float4(a, b, counter() * 10, 1);\n"
     "}\n",
     {1, 2, 30, 1}},
    {"uniform_parameters_and_globals_are_the_programs_own_copies",
     Stage::FRAGMENT,
     "uniform float g = 2;\n"
     "void bump() { g *= 3; }\n"
     "float4 main(uniform float4 k = float4(0.1, 0.2, 0.3, 0.4)) : COLOR {\n"
     "  k.x += 0.5;\n"
     "  k = k * 2;\n"
     "  bump();\n"
     "  return float4(k.x, k.y, k.z + g, k.w);\n"
     "}\n",
     {1.2f, 0.4f, 6.6f, 0.8f}},
    {"matrices_of_one_row_or_column",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float1x4 r = float1x4(1, 2, 3, 4);\n"
     "  float4x1 c = transpose(r);\n"
     "  float s = mul(r, float4(1, 1, 1, 1));\n"
     "  float4 v = mul(c, float1(2));\n"
     "  float4x4 o = mul(c, r);\n"
     "  float3 row = mul(float1x2(1, 2), float2x3(1, 2, 3, 4, 5, 6));\n"
     "  return float4(s, v.z + row.x * 100, o[3][1], c[2][0] + c._m10 * 10);\n"
     "}\n",
     {10, 906, 8, 23}},
    {"int_and_bool_matrices",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  int2x2 m = int2x2(7, 8, 9, 10);\n"
     "  int2x2 h = m / 2;\n"
     "  bool2x2 b = bool2x2(true, false, false, true);\n"
     "  int2 r = h[1];\n"
     "  float2x2 f = m;\n"
     "  int2x2 q = m % 4;\n"
     "  return float4(r.x, r.y, f[0][1] + (b[1][1] ? 100 : 0) + (b[0][1] ? 1000 : 0), q[0][0] + q._m11 * 10);\n"
     "}\n",
     {4, 5, 108, 23}},
    {"arrays_of_arrays",
     Stage::FRAGMENT,
     "float tbl[2][3] = {{1, 2, 3}, {4, 5, 6}};\n"
     "float sum(float r[3]) { return r[0] + r[1] + r[2]; }\n"
     "float4 main(float4 uv : TEXCOORD0) : COLOR {\n"
     "  float a[2][3] = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};\n"
     "  a[1][2] = 0.9;\n"
     "  int i = (int)(uv.x * 2);\n"
     "  float b[][2] = {{1, 2}, {3, 4}, {5, 6}};\n"
     "  return float4(a[i][2], sum(a[0]), tbl[1][1] / 10 + b[2][1], b[1][0]);\n"
     "}\n",
     {0.9f, 0.6f, 6.5f, 3}},
    {"componentwise_functions_of_matrices",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float2x2 m = float2x2(-1.5, 2.25, 3.75, -4);\n"
     "  float2x2 a = abs(m);\n"
     "  float2x2 f = floor(m);\n"
     "  float2x2 l = lerp(m, float2x2(0, 0, 0, 0), 0.5);\n"
     "  float1x3 t = max(float1x3(-1, 2, -3), 0);\n"
     "  return float4(a[1][1], f[0][1] + t[0][1] * 10, l[1][0], saturate(m)[0][1] + t._m02);\n"
     "}\n",
     {4, 22, 1.875f, 1}},
    {"switch_with_fall_through_default_and_continue",
     Stage::FRAGMENT,
     "float4 main(float4 uv : TEXCOORD0) : COLOR {\n"
     "  int k = (int)(uv.x * 4);\n"
     "  float r = 0;\n"
     "  switch (k) {\n"
     "    case 1: r = 1; break;\n"
     "    case 2: r += 2;\n"
     "    case 3: r += 3; break;\n"
     "    default: r = 9;\n"
     "  }\n"
     "  float d = 0;\n"
     "  switch (7) { case 1: d = 1; break; default: d = 5; }\n"
     "  float c = 0;\n"
     "  for (int i = 0; i < 4; i++) {\n"
     "    switch (i) { case 1: continue; default: c += 1; }\n"
     "    c += 10;\n"
     "  }\n"
     "  return float4(r, d, c, 1);\n"
     "}\n",
     {5, 5, 33, 1}},
    {"local_struct_and_typedef_and_names_that_hide_types",
     Stage::FRAGMENT,
     "struct input { float x; };\n"
     "float first(input input) { return input.x; }\n"
     "float4 main() : COLOR {\n"
     "  struct P { float a; float2 b; };\n"
     "  typedef float2 pair;\n"
     "  P p;\n"
     "  p.a = 0.5;\n"
     "  p.b = pair(1, 2);\n"
     "  input in1 = { 7 };\n"
     "  float3 input = float3(1, 2, 3);\n"
     "  input += 1;\n"
     "  float2x2 matrix = float2x2(1, 2, 3, 4);\n"
     "  return float4(p.a + first(in1), p.b.y + input.z, matrix[1].y, 1);\n"
     "}\n",
     {7.5f, 6, 4, 1}},
    {"out_and_inout_arguments_that_need_a_conversion",
     Stage::FRAGMENT,
     "void get(out float4 v) { v = float4(1, 2, 3, 4); }\n"
     "void twice(inout int i) { i = i * 2; }\n"
     "float4 main() : COLOR {\n"
     "  float3 a;\n"
     "  get(a);\n"
     "  float f = 2.5;\n"
     "  twice(f);\n"
     "  float3 arr[2];\n"
     "  int idx = 0;\n"
     "  get(arr[idx++]);\n"
     "  return float4(a.z, f, arr[0].y + idx * 10, 1);\n"
     "}\n",
     {3, 4, 12, 1}},
    {"compound_assignments_evaluate_their_left_side_once",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float v[3] = {5, 7, 9};\n"
     "  int i = 1;\n"
     "  v[i++] %= 4;\n"
     "  float2x2 ms[2] = {float2x2(1, 2, 3, 4), float2x2(1, 2, 3, 4)};\n"
     "  int j = 0;\n"
     "  ms[j++] *= ms[1];\n"
     "  int n = 1;\n"
     "  n += 1.75;\n"
     "  return float4(v[1] + i * 10, ms[0][1][1] + j * 100, n, v[0] + v[2]);\n"
     "}\n",
     {23, 116, 2, 14}},
    {"isnan_isinf_isfinite",
     Stage::FRAGMENT,
     "uniform float zero = 0;\n"
     "float4 main() : COLOR {\n"
     "  float n = zero / zero, inf = 1 / zero;\n"
     "  bool2 v = isnan(float2(n, 1));\n"
     "  bool3 f = isfinite(float3(inf, n, 2));\n"
     "  return float4(isnan(n) + v.x * 2 + v.y * 4, isinf(inf) + isinf(-inf) * 2 + isinf(n) * 4 + isinf(2.0) * 8,\n"
     "                f.x + f.y * 2 + f.z * 4, isfinite(inf));\n"
     "}\n",
     {3, 3, 4, 0}},
    {"frexp",
     Stage::FRAGMENT,
     "float4 main() : COLOR {\n"
     "  float e, e2;\n"
     "  float m = frexp(8.0, e);\n"
     "  float m2 = frexp(-0.3, e2);\n"
     "  float2 e3;\n"
     "  float2 m3 = frexp(float2(0, 3), e3);\n"
     "  return float4(m + m3.x, e + e3.x + e3.y * 10, m2 + m3.y, e2);\n"
     "}\n",
     {0.5f, 24, 0.15f, -1}},
    {"noise_is_zero_on_the_lattice_and_bounded_between",
     Stage::FRAGMENT,
     "float4 main(float4 uv : TEXCOORD0) : COLOR {\n"
     "  float b = noise(float3(0.5, 0.25, 0.75) + uv.x), c = noise(1.5 + uv.y);\n"
     "  return float4(noise(float2(3, 5)) + noise(4.0), (abs(b) <= 1 && b != 0) ? 1 : 0,\n"
     "                (abs(c) <= 1 && c != 0) ? 1 : 0, noise(float3(0.3, 0.4, 0.5)) == noise(float3(0.3, 0.4, 0.5)));\n"
     "}\n",
     {0, 1, 1, 1}},
    {"casts_of_a_scalar_to_a_struct_and_flat_initialiser_lists",
     Stage::FRAGMENT,
     "struct S { float a; float2 b; int c[2]; float d[2][2]; };\n"
     "float4 main() : COLOR {\n"
     "  S s = (S)0;\n"
     "  S t = (S)2;\n"
     "  float2 p[2] = {1, 2, 3, 4};\n"
     "  float3x2 m = {1, 2, 3, 4, 5, 6};\n"
     "  return float4(s.a + s.b.y + s.c[1] + s.d[1][1], t.b.x + t.c[0], p[1].x + p[0].y * 10, m[2][1] + t.d[1][0]);\n"
     "}\n",
     {0, 4, 23, 8}},
    {"structs_returned_with_a_semantic_of_their_own",
     Stage::FRAGMENT,
     "struct One { float4 v; };\n"
     "struct Bound { float4 c : COLOR; };\n"
     "One one() { One o; o.v = float4(1, 2, 3, 4); return o; }\n"
     "Bound main(out One second : COLOR1) : COLOR {\n"
     "  Bound b;\n"
     "  b.c = one().v * 2;\n"
     "  second = one();\n"
     "  return b;\n"
     "}\n",
     {2, 4, 6, 8}},
    {"functions_for_one_profile",
     Stage::FRAGMENT,
     "arbfp1 float f() { return 1; }\n"
     "fp40 float f() { return 2; }\n"
     "float g() { return 5; }\n"
     "arbfp1 float g() { return 6; }\n"
     "vs_3_0 float h() { return 7; }\n"
     "float4 main() : COLOR { return float4(f(), g(), 0, 1); }\n",
     {1, 6, 0, 1}},
    {"errors_in_functions_that_the_entry_never_calls_are_not_reported",
     Stage::FRAGMENT,
     "float unused() { return undefined_name + tex2D(nothing, 0); }\n"
     "float4 main() : COLOR { return float4(0.5, 0.5, 0.5, 1); }\n",
     {0.5f, 0.5f, 0.5f, 1}},
    {"a_vertex_program_with_static_switch_and_int_matrix",
     Stage::VERTEX,
     "static int calls = 0;\n"
     "float pick(int k) {\n"
     "  calls++;\n"
     "  switch (k) { case 0: return 0.25; case 1: return 0.5; default: return 2; }\n"
     "}\n"
     "void main(float4 pos : POSITION, out float4 hpos : POSITION, out float4 t : TEXCOORD0) {\n"
     "  hpos = pos;\n"
     "  int3x3 m = 3;\n"
     "  t = float4(pick(0), pick(1), pick(5) + m[2][2], calls);\n"
     "}\n",
     {0.25f, 0.5f, 5, 3}},
};

// Turns each row into a test of its own, with a name such as
// Cg/Value.IsTheOneTheCgRulesGive/frexp, so a single case can be run with a filter. A new row
// needs no further registration.
INSTANTIATE_TEST_SUITE_P(Cg, Value, ::testing::ValuesIn(VALUE_CASES),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Varyings without a binding semantic: a vertex and a fragment program that
// share the struct agree on the texture coordinates that they take; a bool
// that neither uses takes one too and does no harm.
TEST(UnboundVaryings, TakeTheSameFreeTextureCoordinatesInBothStages) {
  // Both entries live in one source, so they see the same struct. Member b claims TEXCOORD0
  // explicitly, which leaves a and c to be placed on other coordinates. If the stages placed them
  // differently, fmain would read a value that vmain wrote for something else, or nothing.
  const char* source =
      "struct in_vertex { bool dummy; };\n"
      "struct out_vertex {\n"
      "  float4 position : POSITION;\n"
      "  float2 a;\n"
      "  float4 b : TEXCOORD0;\n"
      "  float c;\n"
      "};\n"
      "out_vertex vmain(in_vertex VIN, float4 position : POSITION) {\n"
      "  out_vertex o;\n"
      "  o.position = position;\n"
      "  o.a = float2(0.25, -2);\n"
      "  o.b = 7;\n"
      "  o.c = 0.75;\n"
      "  return o;\n"
      "}\n"
      "float4 fmain(out_vertex v) : COLOR { return float4(v.a, v.c, v.b.x); }\n";
  // The same text is compiled twice, each time for another profile and entry, so the placement is
  // worked out separately for each stage.
  CGprogram vp = cgtest::Load(source, CG_PROFILE_ARBVP1, "vmain", "unbound_varyings.cg");
  CGprogram fp = cgtest::Load(source, CG_PROFILE_ARBFP1, "fmain", "unbound_varyings.cg");
  ASSERT_NE(vp, nullptr);
  ASSERT_NE(fp, nullptr);
  // The order is a.x, a.y, c and b.x. The four values differ, so a swap of coordinates shows, and
  // vmain writes the same constants at each vertex, so interpolation leaves them unchanged.
  EXPECT_TRUE(cgtest::Near(cgtest::DrawAndReadFloat(vp, fp), {0.25f, -2, 0.75f, 7}, 1e-4f));
}

// glstate beyond the modelview matrix: the state that the ARB profiles read,
// set through OpenGL before the draw.
TEST(GlState, ReadsTheOpenGLStateOfTheArbProfiles) {
  // Each component adds two pieces of state. The factor 10 on one of them keeps the two from being
  // confused: 0.5 + 0.25 * 10 gives 3, while the swapped sum 0.25 + 0.5 * 10 would give 5.25.
  CGprogram vp = cgtest::Load(
      "void main(float4 pos : POSITION, out float4 hpos : POSITION, out float4 t : TEXCOORD0) {\n"
      "  hpos = pos;\n"
      "  t = float4(glstate.clip[1].plane.y + glstate.texgen[2].eye.r.z * 10,\n"
      "             glstate.material.back.diffuse.x + glstate.material.front.shininess.x,\n"
      "             glstate.lightprod[0].front.ambient.y + glstate.lightmodel.ambient.z * 10,\n"
      "             glstate.matrix.inverse.texture[1][0][0] + glstate.texgen[0].object.q.w * 10);\n"
      "}\n",
      CG_PROFILE_ARBVP1);
  // The added state values are scalars, so they raise all four components alike.
  CGprogram fp = cgtest::Load(
      "float4 main(float4 t : TEXCOORD0) : COLOR { return t + glstate.texenv[3].color.x + glstate.depth.range.y; }\n",
      CG_PROFILE_ARBFP1);
  ASSERT_NE(vp, nullptr);
  ASSERT_NE(fp, nullptr);
  // Planes are given in eye coordinates, under the modelview matrix.
  glMatrixMode(GL_MODELVIEW);
  // OpenGL transforms clip planes and eye planes by the inverse of the modelview matrix current at
  // the call. With the identity, the numbers below are stored as given.
  glLoadIdentity();
  const double plane[4] = {0, 0.5, 0, 0};
  // Only the stored equation matters, so the plane is not enabled and does not cut the quad.
  glClipPlane(GL_CLIP_PLANE1, plane);
  const float eye[4] = {0, 0, 0.25f, 0}, object[4] = {0, 0, 0, 0.5f};
  // Texture generation planes belong to the active unit; this one has to match texgen[2] in the
  // program.
  glActiveTexture(GL_TEXTURE2);
  glTexGenfv(GL_R, GL_EYE_PLANE, eye);
  glActiveTexture(GL_TEXTURE0);
  // An object plane is stored without any transformation, unlike the eye plane set before it. Its
  // w of 0.5 supplies the 5 in the last component.
  glTexGenfv(GL_Q, GL_OBJECT_PLANE, object);
  // The values are small binary fractions, which floats hold exactly, so the expected sums gain no
  // rounding error of their own.
  const float back[4] = {0.375f, 0, 0, 1}, ambient[4] = {0, 0, 0.125f, 1}, lightAmbient[4] = {0.5f, 0.5f, 0.5f, 1},
              materialAmbient[4] = {0.5f, 0.5f, 0.5f, 1}, envColor[4] = {0.5f, 0, 0, 0};
  glMaterialfv(GL_BACK, GL_DIFFUSE, back);
  // Shininess is set on the front and diffuse on the back, so a program that mixed up the two
  // faces would miss 0.375 + 4.
  glMaterialf(GL_FRONT, GL_SHININESS, 4);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // lightprod is the product of light and material: 0.5 here times the front ambient 0.5 set next
  // gives 0.25.
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
  // The environment colour is also kept per unit; unit 3 matches texenv[3] in the fragment
  // program.
  glActiveTexture(GL_TEXTURE3);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
  glActiveTexture(GL_TEXTURE1);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // The program reads the inverse of this matrix, so 0.25 comes back as 1 / 0.25 = 4. The matrix
  // belongs to unit 1, which was made active before the mode was changed.
  glScalef(0.25f, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glActiveTexture(GL_TEXTURE0);
  // The fragment program reads the second value, the far end of the range.
  glDepthRange(0, 1);
  // The state has to be complete by now, since the programs take it as it stands for this draw.
  Rgba got = cgtest::DrawAndReadFloat(vp, fp);
  // Puts the texture matrix of unit 1 back to the identity, so that later fixed-function texturing
  // on that unit is not scaled, and leaves modelview mode and unit 0 current.
  glActiveTexture(GL_TEXTURE1);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glActiveTexture(GL_TEXTURE0);
  // The fragment program adds the environment colour's 0.5 and the far
  // depth range's 1 to every component.
  EXPECT_TRUE(cgtest::Near(got, {0.5f + 2.5f + 1.5f, 0.375f + 4 + 1.5f, 0.25f + 1.25f + 1.5f, 4 + 5 + 1.5f}, 1e-4f));
}

}  // namespace
