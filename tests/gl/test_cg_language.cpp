// The Cg compiler on its own: small programs, each compiled, drawn on the
// real driver and judged by the colour it renders.
#include <gtest/gtest.h>

#include "cg_gl_fixture.h"

namespace {

using cgtest::Rgba;

// A row of the table below. The program is judged by a single pixel, so a source packs the results
// of several operations into the red, green and blue that it returns, scaled into 0 to 1 because
// the window's buffer clamps what lies outside. A new row needs values that a wrong result would
// visibly change.
struct FragmentCase {
  const char* name;
  const char* source;  // entry "main"; texture coordinate 0 and colour come from the pass-through vertex program
  Rgba expected;       // at the window's centre, where the texture coordinate is (0.5, 0.5)
};

// GoogleTest prints the parameter of a failing test through this operator; without it the message
// would show the struct's raw bytes. It stands in the same namespace as the type so that
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const FragmentCase& c) { return os << c.name; }

// Holds no state: it ties the suite's name to the type of its parameter, and the test body reaches
// its row through GetParam().
class FragmentLanguage : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(FragmentLanguage, RendersExpectedColour) {
  const FragmentCase& c = GetParam();
  // The comparison goes through std::string because comparing the two char pointers would compare
  // addresses. The header has to be written before Load, which compiles at once; WriteSource puts
  // both files in the same folder, where the include directive finds it.
  if (std::string(c.name) == "include_and_macros")
    cgtest::WriteSource(
        "lib_colors.cg",
        "#pragma once\n#define GREEN 0.5\n#define LEVEL (1 + 1)\nfloat3 Base() { return float3(0.1, 0.2, 0.3); }\n");
  CGprogram vp = cgtest::PassThroughVertexProgram();
  CGprogram fp = cgtest::Load(c.source, CG_PROFILE_ARBFP1);
  // Load has already reported the listing when it returns null. These assertions end the test
  // there, so that no null program is bound and no stale pixel is compared.
  ASSERT_NE(vp, nullptr);
  ASSERT_NE(fp, nullptr);
  // The colour has three different components so that the case reading COLOR0 can tell them apart:
  // it returns blue, green and the texture coordinate, hence 0.6, 0.4, 0.5. Programs that take no
  // colour input ignore it.
  cgtest::DrawWith(vp, fp, {0.2f, 0.4f, 0.6f, 1.0f});
  // The centre pixel is sampled at (160.5, 120.5), so its texture coordinate is about (0.5016,
  // 0.5021) and not exactly 0.5. The error of roughly 0.002 stays inside Near's default tolerance
  // of 2/255, about 0.0078, as long as a source does not multiply the coordinate by much.
  EXPECT_TRUE(cgtest::Near(cgtest::ReadCenter(), c.expected)) << c.source;
}

// Expected values are worked out by hand. For integers, 7 / 2 gives 3 and 3 / 10 as float gives
// 0.3, while 7 % 4 is 3 and gives 0.3 again. For row-major matrices, m = (1, 2; 3, 4) and v =
// (0.1, 0.2) make mul(m, v).x = 0.1 + 0.4 = 0.5 but mul(v, m).x = 0.1 + 0.6 = 0.7, so swapped
// operands or a transposed layout show. The discard and clip rows expect the cleared black with
// alpha 1, as a window without alpha bits reads back.
const FragmentCase FRAGMENT_CASES[] = {
    {"swizzles_and_write_masks",
     "float4 main() : COLOR {\n"
     "  float4 v = float4(0.1, 0.2, 0.3, 0.4);\n"
     "  float4 r = 0;\n"
     "  r.zx = v.xy;\n"
     "  r.y = v.w;\n"
     "  return float4(r.xyz, 1);\n"
     "}\n",
     {0.2f, 0.4f, 0.1f, 1}},
    {"scalar_promotion_and_vector_truncation",
     "float4 main() : COLOR {\n"
     "  float4 a = 0.25;\n"
     "  float3 b = a * 2;\n"
     "  float2 c = float3(0.1, 0.2, 0.3);\n"
     "  return float4(b.x, c.x + c.y, b.z + 0.1, 1);\n"
     "}\n",
     {0.5f, 0.3f, 0.6f, 1}},
    {"int_arithmetic_and_conversion_to_float",
     "float4 main() : COLOR {\n"
     "  int i = 7;\n"
     "  int j = i / 2;\n"
     "  float f = j;\n"
     "  return float4(f / 10, i % 4 / 10.0, (float)(i * 2) / 20, 1);\n"
     "}\n",
     {0.3f, 0.3f, 0.7f, 1}},
    {"row_major_matrices_and_mul",
     "float4 main() : COLOR {\n"
     "  float2x2 m = float2x2(1, 2, 3, 4);\n"
     "  float2 v = float2(0.1, 0.2);\n"
     "  float2 a = mul(m, v);\n"
     "  float2 b = mul(v, m);\n"
     "  return float4(a.x, b.x, m[1][0] / 10, 1);\n"
     "}\n",
     {0.5f, 0.7f, 0.3f, 1}},
    {"matrix_products_transpose_determinant",
     "float4 main() : COLOR {\n"
     "  float3x3 a = float3x3(1, 0, 0, 0, 2, 0, 0, 0, 3);\n"
     "  float3x3 b = float3x3(0, 1, 0, 1, 0, 0, 0, 0, 1);\n"
     "  float3x3 c = mul(a, b);\n"
     "  float3x3 t = transpose(c);\n"
     "  return float4(c[1][0] / 4, t[0][1] / 8, determinant(c) / -10, 1);\n"
     "}\n",
     {0.5f, 0.25f, 0.6f, 1}},
    {"non_square_matrices",
     "float4 main() : COLOR {\n"
     "  float2x3 m = float2x3(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);\n"
     "  float2 a = mul(m, float3(1, 0, 1));\n"
     "  float3 b = mul(float2(0, 1), m);\n"
     "  float3x2 t = transpose(m);\n"
     "  return float4(a.x, b.y, t[2][0], 1);\n"
     "}\n",
     {0.4f, 0.5f, 0.3f, 1}},
    {"componentwise_matrix_product_and_element_selection",
     "float4 main() : COLOR {\n"
     "  float2x2 m = float2x2(1, 2, 3, 4);\n"
     "  float2x2 n = m * m;\n"
     "  return float4(n._m01 / 10, m._21 / 10, m._11_12.y / 10, 1);\n"
     "}\n",
     {0.4f, 0.3f, 0.2f, 1}},
    {"matrix_truncation_and_rows",
     "float4 main() : COLOR {\n"
     "  float4x4 m = float4x4(0.1, 0.2, 0.3, 0.4,  0.5, 0.6, 0.7, 0.8,  0.9, 1, 1, 1,  1, 1, 1, 1);\n"
     "  float3x3 r = (float3x3)m;\n"
     "  float3 row = r[1];\n"
     "  return float4(row.x, r[0][2], m[1].w, 1);\n"
     "}\n",
     {0.5f, 0.3f, 0.8f, 1}},
    {"overloaded_user_functions",
     "float f(float x) { return 0.1; }\n"
     "float f(float2 x) { return 0.2; }\n"
     "float f(int x) { return 0.3; }\n"
     "float f(float4 x) { return 0.4; }\n"
     "float4 main() : COLOR { return float4(f(1.0), f(float2(1, 1)), f(2), 1); }\n",
     {0.1f, 0.2f, 0.3f, 1}},
    {"out_and_inout_parameters",
     "void split(float4 v, out float3 rgb, inout float a) { rgb = v.rgb; a = a + v.a; }\n"
     "float4 main() : COLOR {\n"
     "  float3 c;\n"
     "  float a = 0.25;\n"
     "  split(float4(0.1, 0.2, 0.3, 0.25), c, a);\n"
     "  return float4(c.r, c.g + a, c.b, 1);\n"
     "}\n",
     {0.1f, 0.7f, 0.3f, 1}},
    {"loops_break_continue",
     "float4 main() : COLOR {\n"
     "  float s = 0;\n"
     "  for (int i = 0; i < 10; i++) {\n"
     "    if (i == 2) continue;\n"
     "    if (i > 4) break;\n"
     "    s += 0.1;\n"
     "  }\n"
     "  int k = 0;\n"
     "  while (k < 3) k++;\n"
     "  float d = 0;\n"
     "  do { d += 0.25; } while (d < 0.6);\n"
     "  return float4(s, k / 10.0, d, 1);\n"
     "}\n",
     {0.4f, 0.3f, 0.75f, 1}},
    {"if_else_chains_and_early_return",
     "float pick(float x) {\n"
     "  if (x < 0.0) return 0.1;\n"
     "  else if (x < 1.0) { if (x > 0.5) return 0.9; return 0.3; }\n"
     "  return 0.6;\n"
     "}\n"
     "float4 main() : COLOR { return float4(pick(-1), pick(0.25), pick(2), 1); }\n",
     {0.1f, 0.3f, 0.6f, 1}},
    {"conditional_operator_scalar_and_vector",
     "float4 main() : COLOR {\n"
     "  float4 a = float4(0.1, 0.2, 0.3, 0.4), b = float4(0.9, 0.8, 0.7, 0.6);\n"
     "  bool4 c = bool4(true, false, true, false);\n"
     "  float4 s = c ? a : b;\n"
     "  float t = (a.x > 0.05) ? 0.5 : 0.0;\n"
     "  return float4(s.x, s.y, t, 1);\n"
     "}\n",
     {0.1f, 0.8f, 0.5f, 1}},
    {"vector_comparisons_any_all",
     "float4 main() : COLOR {\n"
     "  float3 v = float3(0.1, 0.5, 0.9);\n"
     "  bool3 gt = v > 0.3;\n"
     "  float r = any(gt) ? 0.2 : 0;\n"
     "  float g = all(gt) ? 1 : 0.4;\n"
     "  return float4(r, g, (float)gt.y * 0.6, 1);\n"
     "}\n",
     {0.2f, 0.4f, 0.6f, 1}},
    {"logical_operators_on_vectors",
     "float4 main() : COLOR {\n"
     "  bool2 a = bool2(true, false), b = bool2(true, true);\n"
     "  bool2 c = a && b;\n"
     "  bool2 d = a || !b;\n"
     "  return float4(c.x ? 0.4 : 0, c.y ? 1 : 0.2, (d.x && !d.y) ? 0.6 : 0, 1);\n"
     "}\n",
     {0.4f, 0.2f, 0.6f, 1}},
    {"structs_arrays_initializer_lists",
     "struct Light { float3 color; float weights[2]; };\n"
     "static const float k[3] = { 0.1, 0.2, 0.3 };\n"
     "float4 main() : COLOR {\n"
     "  Light l = { float3(0.5, 0.6, 0.7), { 0.25, 0.75 } };\n"
     "  float w[] = { 4, 5 };\n"
     "  return float4(l.color.x * l.weights[0] * w[0], k[2], l.weights[1], 1);\n"
     "}\n",
     {0.5f, 0.3f, 0.75f, 1}},
    {"dynamic_array_index",
     "float4 main(float4 uv : TEXCOORD0) : COLOR {\n"
     "  float a[4] = { 0.1, 0.2, 0.3, 0.4 };\n"
     "  int i = (int)(uv.x * 4);\n"
     "  float4 v = float4(0.5, 0.6, 0.7, 0.8);\n"
     "  return float4(a[i], v[i + 1], a[3 - i], 1);\n"
     "}\n",
     {0.3f, 0.8f, 0.2f, 1}},
    {"casts_and_constructors",
     "float4 main() : COLOR {\n"
     "  float4 v = float4(float2(0.1, 0.2), 0.3, 0.4);\n"
     "  float3 t = (float3)v;\n"
     "  float2x2 m = float2x2(float2(0.5, 0.6), float2(0.7, 0.8));\n"
     "  float4 f = float4(m);\n"
     "  float4 s = float4(0.9);\n"
     "  return float4(t.z, f.y, m[1].x * s.w / 0.9, 1);\n"
     "}\n",
     {0.3f, 0.6f, 0.7f, 1}},
    {"half_fixed_float1_typedef_vector_syntax",
     "typedef half3 color3;\n"
     "float4 main() : COLOR {\n"
     "  half h = 0.25h;\n"
     "  fixed2 f = fixed2(0.5, 0.75);\n"
     "  float1 one = 0.1;\n"
     "  vector<float, 3> v = float3(h, f.x, one);\n"
     "  color3 c = v;\n"
     "  return float4(c, 1);\n"
     "}\n",
     {0.25f, 0.5f, 0.1f, 1}},
    {"globals_static_const_and_initializers_calling_functions",
     "static float3 base = Scale(float3(0.1, 0.2, 0.3));\n"
     "const float HALF = 0.5;\n"
     "float3 Scale(float3 x) { return x * 2; }\n"
     "float4 main() : COLOR { return float4(base.x, base.y * HALF * 2, base.z, 1); }\n",
     {0.2f, 0.4f, 0.6f, 1}},
    {"compound_assignments",
     "float4 main() : COLOR {\n"
     "  float a = 1.25;\n"
     "  a %= 1.0;\n"
     "  float2x2 m = float2x2(1, 2, 3, 4);\n"
     "  m *= m;\n"
     "  int i = 5;\n"
     "  i += 0.6;\n"
     "  float3 v = 0.1;\n"
     "  v += float4(0.1, 0.2, 0.3, 9);\n"
     "  v *= 2; v /= 2; v -= 0.0;\n"
     "  return float4(a, m[1][0] / 90 + (i - 5), v.z, 1);\n"
     "}\n",
     {0.25f, 0.1f, 0.4f, 1}},
    {"increments_and_comma",
     "float4 main() : COLOR {\n"
     "  int i = 1;\n"
     "  int j = i++;\n"
     "  int k = ++i;\n"
     "  float x = (i--, 0.5);\n"
     "  return float4(j / 10.0, k / 10.0, i / 10.0 + x - 0.3, 1);\n"
     "}\n",
     {0.1f, 0.3f, 0.4f, 1}},
    {"interpolation_functions",
     "float4 main() : COLOR { return float4(lerp(0.2, 0.6, 0.5), saturate(1.7) * 0.3, frac(2.75), 1); }\n",
     {0.4f, 0.3f, 0.75f, 1}},
    {"fmod_rsqrt_step_smoothstep_clamp",
     "float4 main() : COLOR {\n"
     "  float a = fmod(-2.5, 1.0);\n"
     "  return float4(-a, rsqrt(16.0), step(0.5, 0.7) * smoothstep(0, 1, 0.5) + clamp(0.9, 0, 0.1) - 0.1, 1);\n"
     "}\n",
     {0.5f, 0.25f, 0.5f, 1}},
    {"trigonometry_and_inverses",
     "const float PI = 3.14159265;\n"
     "float4 main() : COLOR {\n"
     "  float a = atan2(1.0, 1.0) / PI;\n"
     "  float b = sin(PI / 6) + cos(PI / 2) + tan(0.0);\n"
     "  float c = degrees(radians(0.3)) + asin(0.0) + acos(1.0) + atan(0.0) + sinh(0.0) + tanh(0.0) + cosh(0.0) - 1;\n"
     "  return float4(a, b, c, 1);\n"
     "}\n",
     {0.25f, 0.5f, 0.3f, 1}},
    {"exponentials_rounding_and_signs",
     "float4 main() : COLOR {\n"
     "  float r = pow(2.0, -2.0) + exp2(-3.0);\n"
     "  float g = log2(8.0) / 10 + sqrt(0.04) + log(exp(0.1)) - log10(10.0) * 0.1;\n"
     "  float b = (round(2.5) + floor(-1.5) + ceil(0.2)) / 10 + abs(-0.1) * sign(-3) + min(0.4, 0.6) - max(0.3, 0.1) + "
     "trunc(-0.5);\n"
     "  return float4(r, g, b, 1);\n"
     "}\n",
     {0.375f, 0.5f, 0.2f, 1}},
    {"geometric_functions",
     "float4 main() : COLOR {\n"
     "  float3 c = cross(float3(1, 0, 0), float3(0, 1, 0));\n"
     "  float r = dot(float3(0.1, 0.2, 0.3), float3(1, 1, 1));\n"
     "  float g = length(float2(0.3, 0.4)) * distance(float2(0, 0), float2(0, 0.5));\n"
     "  float3 refl = reflect(float3(1, -1, 0), float3(0, 1, 0));\n"
     "  float3 rf = refract(float3(0, -1, 0), float3(0, 1, 0), 1.0);\n"
     "  float2 n = normalize(float2(3, 4));\n"
     "  return float4(r, g, c.z * 0.5 + refl.y * 0.1 - rf.y * 0.1 + (n.x - 0.6), 1);\n"
     "}\n",
     {0.6f, 0.25f, 0.7f, 1}},
    {"lit_sincos_modf",
     "float4 main() : COLOR {\n"
     "  float4 l = lit(0.5, 0.5, 2.0);\n"
     "  float4 l2 = lit(-0.5, 0.5, 2);\n"
     "  float s, c;\n"
     "  sincos(0.0, s, c);\n"
     "  float ip;\n"
     "  float fr = modf(2.75, ip);\n"
     "  return float4(l.y + s, l.z * c, l2.y + l2.z + 0.3 * l2.w + fr + ip / 10 - 0.95, 1);\n"
     "}\n",
     {0.5f, 0.25f, 0.3f, 1}},
    {"derivatives",
     "float4 main(float4 uv : TEXCOORD0) : COLOR { return float4(ddx(uv.x) * 160, ddy(uv.y) * 120, fwidth(uv.x) * 64, "
     "1); }\n",
     {0.5f, 0.5f, 0.2f, 1}},
    {"window_position_input",
     "float4 main(float4 wpos : WPOS) : COLOR { return float4(wpos.x / 320, wpos.y / 240, 0.5, 1); }\n",
     {0.5f, 0.5f, 0.5f, 1}},
    {"colour_input_and_struct_input",
     "struct In { float4 col : COLOR0; float2 uv : TEXCOORD0; };\n"
     "float4 main(In IN) : COLOR { return float4(IN.col.b, IN.col.g, IN.uv.x, 1); }\n",
     {0.6f, 0.4f, 0.5f, 1}},
    {"struct_output_and_out_parameter_depth",
     "struct Out { float4 color : COLOR; };\n"
     "Out main(out float depth : DEPTH) { Out o; o.color = float4(0.1, 0.2, 0.3, 1); depth = 0.5; return o; }\n",
     {0.1f, 0.2f, 0.3f, 1}},
    {"discard_leaves_the_background",
     "float4 main(float4 uv : TEXCOORD0) : COLOR { if (uv.x > 0.4) discard; return float4(1, 1, 1, 1); }\n",
     {0, 0, 0, 1}},
    {"clip_leaves_the_background",
     "float4 main(float4 uv : TEXCOORD0) : COLOR { clip(uv.xy - 0.6); return float4(1, 1, 1, 1); }\n",
     {0, 0, 0, 1}},
    {"include_and_macros",
     "#include \"lib_colors.cg\"\n"
     "#include \"lib_colors.cg\"\n"
     "#define CAT(a, b) a##b\n"
     "#define TWICE(x) ((x) * 2)\n"
     "#define NAME(x) #x\n"
     "#if defined(GREEN) && LEVEL * 2 == 4 && !defined(RED)\n"
     "float CAT(my, Value)() { return 0.35; }\n"
     "#else\n"
     "#error GREEN is missing\n"
     "#endif\n"
     "float4 main() : COLOR { return float4(TWICE(Base().x), GREEN, CAT(my, Value)(), 1); }\n",
     {0.2f, 0.5f, 0.35f, 1}},
};

// The table has to stand above this line, since ValuesIn reads it while the file's static objects
// are being set up. A row added to the table becomes a test of its own, with no further
// registration.
INSTANTIATE_TEST_SUITE_P(Cg, FragmentLanguage, ::testing::ValuesIn(FRAGMENT_CASES),
                         [](const ::testing::TestParamInfo<FragmentCase>& info) {
                           // The row's name becomes the last part of the test's name, as in
                           // Cg/FragmentLanguage.RendersExpectedColour/derivatives. GoogleTest
                           // accepts letters, digits and underscores there and refuses duplicates,
                           // so names must be unique within the table.
                           return std::string(info.param.name);
                         });

// The texture lookups of the standard library on small textures whose texels
// all differ: red, green, blue and white in the order (0,0), (1,0), (0,1),
// (1,1); nearest filtering, so every lookup gives one texel.
enum class Tex { T1D, T2D, T3D, CUBE, RECT, DEPTH };

// The texels are stored with x running fastest, then y, then z, so the texel at (x, y, z) is entry
// x + 2y + 4z. The 1D texture takes the first two entries, the 2D and rectangle ones the first
// four, the 3D one all eight, and the cube map the first six, one for each face. The second half
// repeats the hues at half brightness, which tells the two slices of the 3D texture apart.
const float TEXELS[8][4] = {{1, 0, 0, 1},    {0, 1, 0, 1},    {0, 0, 1, 1},    {1, 1, 1, 1},
                            {0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}, {0, 0, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}};

// Returns a new texture of the given kind, no longer bound; the caller owns the name and deletes
// it. The depth kind does not use the texel table but holds a constant depth to compare with.
GLuint MakeTexture(Tex kind) {
  GLuint t = 0;
  glGenTextures(1, &t);
  // Indexed by the enumerator's value, so the order must follow that of Tex. The depth kind is the
  // sixth entry and is an ordinary 2D target; what sets it apart is its format and its compare
  // mode.
  const GLenum targets[] = {GL_TEXTURE_1D,       GL_TEXTURE_2D,        GL_TEXTURE_3D,
                            GL_TEXTURE_CUBE_MAP, GL_TEXTURE_RECTANGLE, GL_TEXTURE_2D};
  GLenum target = targets[static_cast<int>(kind)];
  glBindTexture(target, t);
  // Just level 0 is uploaded below. The default minifying filter of most targets reads mipmaps,
  // and with those levels absent the texture would be incomplete and the lookups would not return
  // its texels.
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Rectangle textures do not accept the repeating wrap modes, so one clamping mode is used for
  // the whole set of targets.
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  switch (kind) {
    // The upload reads as many texels as the given size asks for, here two, and leaves the rest of
    // the table unread.
    case Tex::T1D: glTexImage1D(target, 0, GL_RGBA8, 2, 0, GL_RGBA, GL_FLOAT, TEXELS); break;
    case Tex::T2D:
    case Tex::RECT: glTexImage2D(target, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, TEXELS); break;
    case Tex::T3D: glTexImage3D(target, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_FLOAT, TEXELS); break;
    case Tex::CUBE:
      // Face f is filled with texel f's colour.
      for (int f = 0; f < 6; ++f) {
        // The four texels of a face are equal, so a lookup checks which face a direction picks and
        // not where on the face it lands. For example (-1, 0.1, 0.2) has its largest part along
        // negative x, which is face 1, and must give green.
        float face[4][4];
        for (auto& px : face)
          for (int k = 0; k < 4; ++k) px[k] = TEXELS[f][k];
        // The six face targets are consecutive constants in the order +X, -X, +Y, -Y, +Z, -Z, so
        // adding f walks through them. A direction of (0, 0, -1) thus reads face 5, the
        // half-bright green.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, face);
      }
      break;
    case Tex::DEPTH: {
      // With the same depth everywhere, the outcome depends on the reference value alone and not
      // on the texel that is hit.
      const float depth[4] = {0.5f, 0.5f, 0.5f, 0.5f};
      glTexImage2D(target, 0, GL_DEPTH_COMPONENT24, 2, 2, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
      // With comparison on, a lookup returns the result of the test and not the stored depth.
      // Less-or-equal passes when the reference is at most 0.5: 0.3 gives 1 and 0.7 gives 0. In
      // the projective case the reference is divided first, so 0.6 / 2 = 0.3 passes and 1.6 / 2 =
      // 0.8 fails.
      glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
      glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      break;
    }
  }
  glBindTexture(target, 0);
  return t;
}

// A row of the lookup table. The sampler must be called "s", as the test finds it by that name,
// whether it is a global or a parameter of the entry function. A row without an extension runs on
// any driver.
struct TextureCase {
  const char* name;
  Tex texture;
  const char* source;  // a fragment program with the sampler "s"
  Rgba expected;
  const char* extension = nullptr;  // what the driver must have for the lookup
};

// Prints the row by its name in failure messages, as for the fragment cases.
std::ostream& operator<<(std::ostream& os, const TextureCase& c) { return os << c.name; }

class TextureLookup : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureLookup, ReadsTheExpectedTexel) {
  const TextureCase& c = GetParam();
  // Stands before the compilation, so that a driver without the extension skips the row; further
  // down, its compile error would already have been recorded as a failure.
  if (c.extension && !glewIsSupported(c.extension)) GTEST_SKIP() << "the driver has no " << c.extension;
  CGprogram fp = cgtest::Load(c.source, CG_PROFILE_ARBFP1);
  ASSERT_NE(fp, nullptr);
  GLuint t = MakeTexture(c.texture);
  // The handle belongs to this program, so it is looked up anew for each row.
  CGparameter s = cgGetNamedParameter(fp, "s");
  cgGLSetTextureParameter(s, t);
  // The texture is set and enabled before the draw that samples it. DrawQuad disables
  // GL_TEXTURE_2D afterwards, but that switch concerns fixed-function texturing and does not
  // affect what a shader samples.
  cgGLEnableTextureParameter(s);
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
  // The quad is already in the back buffer at this point, so the texture can go before the pixel
  // is read. Deleting it ahead of the expectation also means that a mismatch leaves no texture
  // behind.
  glDeleteTextures(1, &t);
  EXPECT_TRUE(cgtest::Near(cgtest::ReadCenter(), c.expected)) << c.source;
}

const TextureCase TEXTURE_CASES[] = {
    {"tex2D",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2D(s, float2(0.75, 0.25)); }\n",
     {0, 1, 0, 1}},
    {"tex2D_with_the_interpolated_coordinate",
     Tex::T2D,
     "float4 main(float4 uv : TEXCOORD0, uniform sampler2D s) : COLOR { return tex2D(s, uv.xy - 0.1); }\n",
     {1, 0, 0, 1}},
    {"tex2Dproj",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2Dproj(s, float3(1.5, 0.5, 2)); }\n",
     {0, 1, 0, 1}},
    {"tex2Dbias",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2Dbias(s, float4(0.25, 0.75, 0, 0)); }\n",
     {0, 0, 1, 1}},
    {"tex2Dlod",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2Dlod(s, float4(0.75, 0.75, 0, 0)); }\n",
     {1, 1, 1, 1}},
    {"tex2D_with_derivatives",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2D(s, float2(0.25, 0.25), float2(0, 0), float2(0, 0)); "
     "}\n",
     {1, 0, 0, 1}},
    {"tex1D", Tex::T1D, "uniform sampler1D s;\nfloat4 main() : COLOR { return tex1D(s, 0.75); }\n", {0, 1, 0, 1}},
    {"tex1Dproj",
     Tex::T1D,
     "uniform sampler1D s;\nfloat4 main() : COLOR { return tex1Dproj(s, float2(0.5, 2)); }\n",
     {1, 0, 0, 1}},
    {"tex3D",
     Tex::T3D,
     "uniform sampler3D s;\nfloat4 main() : COLOR { return tex3D(s, float3(0.75, 0.25, 0.75)); }\n",
     {0, 0.5f, 0, 1}},
    {"tex3Dproj",
     Tex::T3D,
     "uniform sampler3D s;\nfloat4 main() : COLOR { return tex3Dproj(s, float4(0.5, 1.5, 0.5, 2)); }\n",
     {0, 0, 1, 1}},
    {"texCUBE",
     Tex::CUBE,
     "uniform samplerCUBE s;\nfloat4 main() : COLOR { return texCUBE(s, float3(-1, 0.1, 0.2)); }\n",
     {0, 1, 0, 1}},
    {"texCUBEproj_and_lod",
     Tex::CUBE,
     "uniform samplerCUBE s;\nfloat4 main() : COLOR {\n"
     "  return texCUBEproj(s, float4(0, 2, 0, 2)) * 0.5 + texCUBElod(s, float4(0, 0, -1, 0)) * 0.5;\n}\n",
     {0, 0.25f, 0.5f, 1}},
    {"texRECT",
     Tex::RECT,
     "uniform samplerRECT s;\nfloat4 main() : COLOR { return texRECT(s, float2(0.5, 1.5)); }\n",
     {0, 0, 1, 1}},
    {"texRECTproj",
     Tex::RECT,
     "uniform samplerRECT s;\nfloat4 main() : COLOR { return texRECTproj(s, float3(3, 3, 2)); }\n",
     {1, 1, 1, 1}},
    {"shadow_compare_passes",
     Tex::DEPTH,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2D(s, float3(0.25, 0.25, 0.3)).xxxx; }\n",
     {1, 1, 1, 1}},
    {"shadow_compare_fails",
     Tex::DEPTH,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2D(s, float3(0.25, 0.25, 0.7)).xxxx; }\n",
     {0, 0, 0, 1}},
    {"shadow_compare_projective",
     Tex::DEPTH,
     "uniform sampler2D s;\nfloat4 main() : COLOR {\n"
     "  return float4(tex2Dproj(s, float4(0.5, 0.5, 0.6, 2)).x, tex2Dproj(s, float4(0.5, 0.5, 1.6, 2)).x, 0.5, "
     "1);\n}\n",
     {1, 0, 0.5f, 1}},
    // Texel offsets, texel fetches and the other lookups that GLSL 1.20
    // takes with GL_EXT_gpu_shader4.
    {"tex2D_with_texel_offsets",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR {\n"
     "  return tex2D(s, float2(0.25, 0.25), int2(1, 0)) * 0.5 + tex2Dproj(s, float3(0.5, 0.5, 2), int2(0, 1)) * "
     "0.5;\n}\n",
     {0, 0.5f, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"tex2Dlod_and_tex2Dbias_with_texel_offsets",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR {\n"
     "  return tex2Dlod(s, float4(0.25, 0.25, 0, 0), int2(1, 0)) * 0.5 +\n"
     "         tex2Dbias(s, float4(0.75, 0.25, 0, 0), int2(-1, 1)) * 0.5;\n}\n",
     {0, 0.5f, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"tex3D_with_a_texel_offset",
     Tex::T3D,
     "uniform sampler3D s;\nfloat4 main() : COLOR { return tex3D(s, float3(0.25, 0.25, 0.25), int3(1, 1, 1)); }\n",
     {0.5f, 0.5f, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"tex1D_with_a_texel_offset",
     Tex::T1D,
     "uniform sampler1D s;\nfloat4 main() : COLOR { return tex1D(s, 0.25, 1); }\n",
     {0, 1, 0, 1},
     "GL_EXT_gpu_shader4"},
    {"texRECT_with_a_texel_offset_and_with_derivatives",
     Tex::RECT,
     "uniform samplerRECT s;\nfloat4 main() : COLOR {\n"
     "  return texRECT(s, float2(0.5, 0.5), int2(1, 1)) * 0.5 + texRECT(s, float2(1.5, 0.5), float2(0), float2(0)) * "
     "0.5;\n}\n",
     {0.5f, 1, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"tex2D_with_derivatives_and_a_texel_offset",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { return tex2D(s, float2(0.25, 0.25), float2(0), float2(0), int2(1, "
     "1)); "
     "}\n",
     {1, 1, 1, 1},
     "GL_EXT_gpu_shader4"},
    {"texel_fetches",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR {\n"
     "  return tex2Dfetch(s, int4(1, 0, 0, 0)) * 0.5 + tex2Dfetch(s, int4(0, 0, 0, 0), int2(1, 1)) * 0.5;\n}\n",
     {0.5f, 1, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"texel_fetches_of_3D_textures",
     Tex::T3D,
     "uniform sampler3D s;\nfloat4 main() : COLOR { return tex3Dfetch(s, int4(0, 1, 1, 0)); }\n",
     {0, 0, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    {"shadow_compare_with_derivatives_and_with_an_offset",
     Tex::DEPTH,
     "uniform sampler2D s;\nfloat4 main() : COLOR {\n"
     "  return float4(tex2D(s, float3(0.25, 0.25, 0.3), float2(0), float2(0)).x,\n"
     "                tex2D(s, float3(0.25, 0.25, 0.7), int2(1, 0)).x, 0.5, 1);\n}\n",
     {1, 0, 0.5f, 1},
     "GL_EXT_gpu_shader4"},
    // Samplers as real programs pass them around.
    {"untyped_sampler_takes_the_kind_of_its_lookups",
     Tex::T2D,
     "float4 get(sampler t, float2 c) { return tex2D(t, c); }\n"
     "uniform sampler s;\nfloat4 main() : COLOR { return get(s, float2(0.75, 0.25)); }\n",
     {0, 1, 0, 1}},
    {"constant_local_sampler_names_its_initial_value",
     Tex::T2D,
     "uniform sampler2D s;\nfloat4 main() : COLOR { const sampler2D a = s; return tex2D(a, float2(0.25, 0.75)); }\n",
     {0, 0, 1, 1}},
    {"global_sampler_that_the_entry_sets",
     Tex::T2D,
     "sampler2D g;\nfloat4 look() { return tex2D(g, float2(0.75, 0.75)); }\n"
     "float4 main(uniform sampler2D s) : COLOR { g = s; return look(); }\n",
     {1, 1, 1, 1}},
};

// Registers a test for each row, under the same prefix as the fragment cases; the suite name keeps
// the two sets apart.
INSTANTIATE_TEST_SUITE_P(Cg, TextureLookup, ::testing::ValuesIn(TEXTURE_CASES),
                         [](const ::testing::TestParamInfo<TextureCase>& info) {
                           // The same naming rules hold here: unique, and made of letters, digits
                           // and underscores. The extension's name is not part of it.
                           return std::string(info.param.name);
                         });

// Vertex programs, drawn with fixed-function fragments or with a small
// fragment program of their own.
struct VertexCase {
  const char* name;
  const char* source;
  const char* fragment;  // null: fixed function
  // A plain function pointer, so the lambdas in the table cannot capture anything; their values
  // are written into their bodies. Null means that the matrices stay at identity.
  void (*setup)();       // GL state before the draw, which keeps its matrices
  // Window coordinates counted from the lower left corner of the 320 by 240 window. They vary
  // because a row may move the quad away from the centre.
  int x, y;              // where to look
  Rgba expected;
};

// Failure messages show the row's name through this operator too.
std::ostream& operator<<(std::ostream& os, const VertexCase& c) { return os << c.name; }

// Stateless as well; what a row changes in the OpenGL state is undone, where it matters to later
// draws, in the test body.
class VertexLanguage : public ::testing::TestWithParam<VertexCase> {};

// Does by hand what DrawWith does for the other suites, because it needs two things that DrawWith
// does not offer: a draw that keeps the matrices set by the row, and a vertex program without a
// fragment program.
TEST_P(VertexLanguage, RendersExpectedColour) {
  const VertexCase& c = GetParam();
  CGprogram vp = cgtest::Load(c.source, CG_PROFILE_ARBVP1);
  ASSERT_NE(vp, nullptr);
  // Null stands for fixed-function fragments, which pass on the vertex program's COLOR0, as
  // DrawQuad turns lighting and texturing off. A fragment source that fails to load also ends up
  // null, but Load has recorded the failure by then.
  CGprogram fp = c.fragment ? cgtest::Load(c.fragment, CG_PROFILE_ARBFP1) : nullptr;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Runs with both matrices at identity and the modelview matrix selected, so the row's
  // transformations go into modelview, and a light position given here is stored unchanged.
  if (c.setup) c.setup();
  cgGLBindProgram(vp);
  cgGLEnableProfile(CG_PROFILE_GLSLV);
  if (fp) {
    cgGLBindProgram(fp);
    cgGLEnableProfile(CG_PROFILE_GLSLF);
  }
  // The second argument keeps the matrices; otherwise DrawQuad would load identity and the rows
  // that read glstate matrices would see nothing of their set-up.
  cgtest::DrawQuad({1, 1, 1, 1}, true);
  // Both profiles are switched off whether or not a fragment program was used, so that later draws
  // do not run through these programs.
  cgGLDisableProfile(CG_PROFILE_GLSLV);
  cgGLDisableProfile(CG_PROFILE_GLSLF);
  // Puts generic attribute 6 back to OpenGL's initial value of (0, 0, 0, 1). The current value of
  // an attribute outlives the draw, and one of the rows changes it.
  glVertexAttrib4f(6, 0, 0, 0, 1);
  // The stacks are popped one by one, each under its own matrix mode, and the mode left selected
  // is modelview, as DrawQuad leaves it.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // The pixel is read after the state has been restored, which does not touch the back buffer, so
  // a mismatch cannot leave the matrices or profiles changed.
  EXPECT_TRUE(cgtest::Near(cgtest::ReadPixel(c.x, c.y), c.expected)) << c.source;
}

// The normal row shows the arithmetic: DrawQuad sends (0, 0, 1), half of it plus 0.5 gives (0.5,
// 0.5, 1), and the zyxw swizzle turns that into (1, 0.5, 0.5). In the last row the fragment
// program adds the third texture component, 0.5 at the centre, to the fog value of 0.25 and so
// expects 0.75, which shows that the outputs reach the matching inputs.
const VertexCase VERTEX_CASES[] = {
    {"glstate_matrices",
     "void main(float4 pos : POSITION, out float4 hpos : POSITION, out float4 col : COLOR0) {\n"
     "  hpos = mul(glstate.matrix.mvp, pos);\n"
     "  float r = mul(glstate.matrix.inverse.modelview[0], float4(1, 0, 0, 1)).x * 0.5;\n"
     "  float g = mul(glstate.matrix.invtrans.modelview[0], float4(0, 0, 1, 0)).z * 0.3;\n"
     "  float b = glstate.matrix.modelview[0][0][0] + mul(glstate.matrix.transpose.projection, float4(0, 0, 0, 1)).x;\n"
     "  col = float4(r, g, b, 1);\n"
     "}\n",
     nullptr,
     [] {
       // The scale, issued last, applies to the vertices first: x becomes 0.5x + 0.5, and the quad
       // covers 0 to 1, the right half of the window, with its middle at pixel 240. The inverse
       // takes x = 1 back to (1 - 0.5) / 0.5 = 1, which the program halves to the expected 0.5.
       glTranslatef(0.5f, 0, 0);
       glScalef(0.5f, 1, 1);
     },
     240,
     120,
     {0.5f, 0.3f, 0.5f, 1}},
    {"glstate_outside_the_moved_quad",
     "void main(float4 pos : POSITION, out float4 hpos : POSITION, out float4 col : COLOR0) {\n"
     "  hpos = mul(glstate.matrix.mvp, pos); col = 1;\n"
     "}\n",
     nullptr,
     [] {
       // The same move as in the row before, looked at from the other side: pixel 80 lies in the
       // left half, which the quad no longer covers, so the cleared background must show. A
       // program that ignored the matrix would paint it white.
       glTranslatef(0.5f, 0, 0);
       glScalef(0.5f, 1, 1);
     },
     80,
     120,
     {0, 0, 0, 1}},
    {"glstate_lights_and_material",
     "struct Out { float4 hpos : POSITION; float4 col : COLOR; };\n"
     "Out main(float4 pos : POSITION) {\n"
     "  Out o; o.hpos = pos;\n"
     "  o.col = float4(glstate.light[0].position.x, glstate.light[1].diffuse.y, glstate.material.emission.z, 1);\n"
     "  return o;\n"
     "}\n",
     nullptr,
     [] {
       // The numbers differ from one another so that a mix-up of light, property or component
       // changes the result. The program takes x of the position, y of the diffuse colour and z of
       // the emission: 0.1, 0.5 and 0.9.
       const float pos[4] = {0.1f, 0.2f, 0.3f, 1}, diffuse[4] = {0.4f, 0.5f, 0.6f, 1},
                   emission[4] = {0.7f, 0.8f, 0.9f, 1};
       // OpenGL multiplies a light's position by the modelview matrix current at this call. That
       // is identity here, so the program reads back 0.1 as given.
       glLightfv(GL_LIGHT0, GL_POSITION, pos);
       glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
       glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
     },
     160,
     120,
     {0.1f, 0.5f, 0.9f, 1}},
    {"normal_input_and_colour_output",
     "void main(float4 pos : POSITION, float3 n : NORMAL, out float4 hpos : POSITION, out float4 col : COLOR0) {\n"
     "  hpos = pos; col = float4(n * 0.5 + 0.5, 1).zyxw;\n"
     "}\n",
     nullptr,
     nullptr,
     160,
     120,
     {1, 0.5f, 0.5f, 1}},
    {"generic_attribute",
     "void main(float4 pos : POSITION, float4 a : ATTR6, out float4 hpos : POSITION, out float4 col : COLOR0) {\n"
     "  hpos = pos; col = a;\n"
     "}\n",
     nullptr,
     [] { glVertexAttrib4f(6, 0.7f, 0.2f, 0.4f, 1); },
     160,
     120,
     {0.7f, 0.2f, 0.4f, 1}},
    {"texcoord_secondary_colour_and_fog_outputs",
     "struct Out { float4 hpos : POSITION; float3 t7 : TEXCOORD7; float4 spec : COLOR1; float fog : FOG; };\n"
     "Out main(float4 pos : POSITION, float4 uv : TEXCOORD0) {\n"
     "  Out o; o.hpos = pos; o.t7 = float3(0.1, 0.2, uv.x); o.spec = float4(0.6, 0.7, 0.8, 1); o.fog = 0.25;\n"
     "  return o;\n"
     "}\n",
     "float4 main(float3 t7 : TEXCOORD7, float4 spec : COLOR1, float fog : FOG) : COLOR {\n"
     "  return float4(t7.y, spec.x, t7.z + fog, 1);\n"
     "}\n",
     nullptr,
     160,
     120,
     {0.2f, 0.6f, 0.75f, 1}},
};

// The row's name completes the test's name in this suite too, so it can be picked with a
// GoogleTest filter.
INSTANTIATE_TEST_SUITE_P(Cg, VertexLanguage, ::testing::ValuesIn(VERTEX_CASES),
                         [](const ::testing::TestParamInfo<VertexCase>& info) { return std::string(info.param.name); });

}  // namespace
