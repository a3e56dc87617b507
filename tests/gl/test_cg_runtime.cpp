// The Cg runtime on the real driver: parameter handles, setters, textures,
// state matrices, profiles and the error callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cg_gl_fixture.h"

namespace {

using cgtest::Near;
using cgtest::Rgba;

// Drives the Cg runtime through its calls and judges the outcome by pixels read back after a draw
// or by the errors that the callback recorded. The tests share the error list in cgtest, so the
// fixture empties it first and demands that it is empty at the end. A typical test loads a
// program, sets parameters, draws and reads a pixel; one that provokes errors has to check and
// clear them itself. StateMatrix adds a comparison that runs inside a fragment program, and Mat
// supplies the expected matrices without asking OpenGL.
class CgRuntime : public ::testing::Test {
 protected:
  // Entries left in the shared list would otherwise count against this test, in its own size
  // checks and in TearDown.
  void SetUp() override {
    cgtest::Context();
    cgtest::Reported().clear();
  }
  void TearDown() override {
    // Reading element 0 is sound because GoogleTest evaluates the streamed part only when the
    // expectation fails, which means that the list has an entry. Tests that merely call setters
    // rely on this line to notice a reported error.
    EXPECT_TRUE(cgtest::Reported().empty()) << "unexpected Cg error " << cgtest::Reported()[0].sListing;
  }

  // Makes a 2x2 texture of one colour and returns its name, which then belongs to the caller. It
  // works on the active texture unit and leaves that unit's binding for the target at 0.
  static GLuint MakeTexture2D(const Rgba& c, GLenum target = GL_TEXTURE_2D) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(target, t);
    float px[4 * 4];
    for (int i = 0; i < 4; ++i) std::memcpy(px + 4 * i, c.data(), sizeof(float) * 4);
    // Only level 0 is uploaded, and OpenGL's default minifying filter expects mipmaps, so without
    // this setting the texture would be incomplete.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (target == GL_TEXTURE_CUBE_MAP) {
      // A cube map is complete only when its six faces agree in size and format. The face targets
      // are consecutive constants that start at positive X.
      for (int f = 0; f < 6; ++f)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, px);
    } else {
      glTexImage2D(target, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_FLOAT, px);
    }
    // With nothing left bound here, a binding that a test finds later was made by the Cg runtime.
    glBindTexture(target, 0);
    return t;
  }
};

// Handles exist for uniforms that the program does not read, for a struct as a whole and for its
// members by dotted name; a static global and an unknown name give null. Values sent to unused
// parameters change no pixel, so their acceptance shows in the empty error list at TearDown.
TEST_F(CgRuntime, EveryDeclaredUniformHasAHandleAndUnusedOnesAcceptValues) {
  CGprogram fp = cgtest::Load(
      "struct Material { float3 tint; float gloss; };\n"
      "uniform float unusedGlobal;\n"
      "uniform Material material;\n"
      "float4 used;\n"
      "static float notAParameter = 1;\n"
      "float4 main(uniform float3 unusedParam, uniform sampler2D unusedTex) : COLOR { return used; }\n",
      CG_PROFILE_ARBFP1);
  ASSERT_NE(fp, nullptr);
  for (const char* name :
       {"unusedGlobal", "material", "material.tint", "material.gloss", "used", "unusedParam", "unusedTex"})
    EXPECT_NE(cgGetNamedParameter(fp, name), nullptr) << name;
  EXPECT_EQ(cgGetNamedParameter(fp, "notAParameter"), nullptr);
  EXPECT_EQ(cgGetNamedParameter(fp, "nothing"), nullptr);
  const float v[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  cgGLSetParameter1f(cgGetNamedParameter(fp, "unusedGlobal"), 3.0f);
  cgGLSetParameter3fv(cgGetNamedParameter(fp, "unusedParam"), v);
  cgGLSetParameter3fv(cgGetNamedParameter(fp, "material.tint"), v);
  // Texture name 0 is enough here, because the program never samples unusedTex.
  cgGLSetTextureParameter(cgGetNamedParameter(fp, "unusedTex"), 0);
  cgGLEnableTextureParameter(cgGetNamedParameter(fp, "unusedTex"));
  cgGLSetParameter4fv(cgGetNamedParameter(fp, "used"), v);
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.2f, 0.4f, 0.6f, 1}));
}

// Sets one uniform between creation and loading and others after loading, then changes a value
// between two draws. Two uniforms are left at their initialisers.
TEST_F(CgRuntime, ValueSettersReachTheProgramBeforeAndAfterLoading) {
  std::string path = cgtest::WriteSource(
      "setters.cg",
      "uniform float a;\n"
      "uniform float2 b;\n"
      "uniform float3 c;\n"
      "uniform float k = 0.2;\n"
      "float4 main(uniform float4 d, uniform int n, uniform bool flag, uniform float k2 = 0.05) : COLOR {\n"
      "  float s = 0;\n"
      "  for (int i = 0; i < n; i++) s += 0.1;\n"
      "  return float4(a + b.y, c.z + d.w, flag ? s + k + k2 : 0, 1);\n"
      "}\n");
  // Created by hand instead of through cgtest::Load, so that a setter can run before
  // cgGLLoadProgram.
  CGprogram fp =
      cgCreateProgramFromFile(cgtest::Context(), CG_SOURCE, path.c_str(), CG_PROFILE_ARBFP1, nullptr, nullptr);
  ASSERT_NE(fp, nullptr);
  cgGLSetParameter1f(cgGetNamedParameter(fp, "a"), 0.1f);  // before the load
  cgGLLoadProgram(fp);
  // The 9 goes to b.x, which the program ignores. With the components swapped, red would saturate
  // instead of giving 0.3.
  cgGLSetParameter2f(cgGetNamedParameter(fp, "b"), 9.0f, 0.2f);
  const float c[3] = {0, 0, 0.3f}, d[4] = {0, 0, 0, 0.2f};
  cgGLSetParameter3fv(cgGetNamedParameter(fp, "c"), c);
  cgGLSetParameter4fv(cgGetNamedParameter(fp, "d"), d);
  // The int and the bool go through the float setter as well: 3.0 makes the loop run three times
  // and 1.0 selects the first branch of the conditional.
  cgGLSetParameter1f(cgGetNamedParameter(fp, "n"), 3.0f);
  cgGLSetParameter1f(cgGetNamedParameter(fp, "flag"), 1.0f);
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
  // Red is 0.1 + 0.2 and green 0.3 + 0.2. Blue is three steps of 0.1 plus the initialisers k = 0.2
  // and k2 = 0.05.
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.3f, 0.5f, 0.55f, 1}));
  // A new value goes up at once, with no further call.
  cgGLSetParameter1f(cgGetNamedParameter(fp, "a"), 0.5f);
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
  // Only red moves, to 0.5 + 0.2; the other uniforms keep their values from the first draw.
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.7f, 0.5f, 0.55f, 1}));
}

// Matrices as the test computes them: row-major, M[r][c].
struct Mat {
  double m[4][4];
  static Mat Identity() {
    Mat r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
  }
  // With column vectors the right factor acts first: Translate * Scale scales a point and then
  // moves it.
  Mat operator*(const Mat& o) const {
    // Has to start at zero, since the loops accumulate into it.
    Mat r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
    return r;
  }
  Mat Transposed() const {
    Mat r{};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
  }
  // Replaces the top of the current matrix stack, so the caller chooses the mode and pushes
  // beforehand. OpenGL takes the columns one after another, hence c * 4 + r: the x offset of a
  // translation, m[0][3], lands in col[12].
  void Load() const {
    double col[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) col[c * 4 + r] = m[r][c];
    glLoadMatrixd(col);
  }
};

// The offsets sit in the last column, where they act on column vectors with w = 1.
Mat Translate(double x, double y, double z) {
  Mat r = Mat::Identity();
  r.m[0][3] = x;
  r.m[1][3] = y;
  r.m[2][3] = z;
  return r;
}
Mat Scale(double x, double y, double z) {
  Mat r = Mat::Identity();
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}
// The angle is in radians and turns counterclockwise when positive, so RotateZ(-a) undoes
// RotateZ(a).
Mat RotateZ(double a) {
  Mat r = Mat::Identity();
  r.m[0][0] = std::cos(a);
  r.m[0][1] = -std::sin(a);
  r.m[1][0] = std::sin(a);
  r.m[1][1] = std::cos(a);
  return r;
}

// Comparing inside the program keeps negative and large elements testable, which an ordinary
// colour buffer would clamp to 0..1 and round.
class StateMatrix : public CgRuntime {
 protected:
  // Checks the parameter column by column in the fragment program: each
  // draw multiplies it with a unit vector and compares with the expected
  // column there, to 1e-4.
  void ExpectMatrix(CGGLenum which, CGGLenum transform, const Mat& expected) {
    // Loaded on the first call only; later calls reuse the program and overwrite its uniforms.
    static CGprogram fp = cgtest::Load(
        "uniform float4x4 M;\n"
        "uniform float4 v;\n"
        "uniform float4 expected;\n"
        "float4 main() : COLOR {\n"
        "  float4 d = abs(mul(M, v) - expected);\n"
        "  return all(d < 1e-4) ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1);\n"
        "}\n",
        CG_PROFILE_ARBFP1);
    // A failed ASSERT leaves only this helper, so the calling test goes on and still pops its
    // matrices.
    ASSERT_NE(fp, nullptr);
    cgGLSetStateMatrixParameter(cgGetNamedParameter(fp, "M"), which, transform);
    for (int c = 0; c < 4; ++c) {
      // M times unit vector c is column c. For the plain modelview matrix of the test below and c
      // = 3, v is (0, 0, 0, 1) and col is the translation (0.5, -0.25, -3, 1).
      float v[4] = {0, 0, 0, 0}, col[4];
      v[c] = 1;
      for (int r = 0; r < 4; ++r) col[r] = static_cast<float>(expected.m[r][c]);
      cgGLSetParameter4fv(cgGetNamedParameter(fp, "v"), v);
      cgGLSetParameter4fv(cgGetNamedParameter(fp, "expected"), col);
      cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
      // Green needs all four components within the tolerance; a single larger difference gives
      // red.
      EXPECT_TRUE(Near(cgtest::ReadCenter(), {0, 1, 0, 1}))
          << "column " << c << " of matrix " << which << " transform " << transform;
    }
  }
};

TEST_F(StateMatrix, ModelviewProjectionInverseAndInverseTransposeAsComputedHere) {
  Mat mv = Translate(0.5, -0.25, -3) * RotateZ(0.6) * Scale(2, 0.5, 1.5);
  // The inverse of a product is the product of the inverses in reverse order. The scale factors
  // become 1/2, 1/0.5 and 1/1.5, while the angle and the offsets change sign.
  Mat mvInverse = Scale(0.5, 2, 1 / 1.5) * RotateZ(-0.6) * Translate(-0.5, 0.25, 3);
  // The last row ends up as (0, 0, -1, 0), as in a perspective projection. Elements [2][3] = -0.3
  // and [3][2] = -1 differ, so a transposed result cannot pass.
  Mat proj = Mat::Identity();
  proj.m[0][0] = 0.8;
  proj.m[1][1] = 1.2;
  proj.m[2][2] = -1.1;
  proj.m[2][3] = -0.3;
  proj.m[3][2] = -1;
  proj.m[3][3] = 0;
  Mat tex = Translate(0.25, 0.5, 0) * Scale(0.5, 0.5, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  proj.Load();
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  tex.Load();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  mv.Load();
  // The draws below push their own matrices; the setters read the state now.
  ExpectMatrix(CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY, proj * mv);
  ExpectMatrix(CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY, mv);
  // Transposing moves the translation from the last column to the last row, so a mix-up of row and
  // column order shows.
  ExpectMatrix(CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_TRANSPOSE, mv.Transposed());
  ExpectMatrix(CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE, mvInverse);
  ExpectMatrix(CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE_TRANSPOSE, mvInverse.Transposed());
  ExpectMatrix(CG_GL_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY, proj);
  // Each texture unit has its own texture matrix, so the same unit has to be active at the load
  // above and here.
  ExpectMatrix(CG_GL_TEXTURE_MATRIX, CG_GL_MATRIX_IDENTITY, tex);
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

TEST_F(CgRuntime, VertexProgramTransformsWithStateMatrix) {
  CGprogram vp = cgtest::Load(
      "void main(float4 pos : POSITION, uniform float4x4 modelViewProj,\n"
      "          out float4 hpos : POSITION, out float4 col : COLOR0) {\n"
      "  hpos = mul(modelViewProj, pos);\n"
      "  col = float4(0.3, 0.6, 0.9, 1);\n"
      "}\n",
      CG_PROFILE_ARBVP1);
  ASSERT_NE(vp, nullptr);
  // Scale the quad to its left half: x in -1..0.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(-0.5f, 0, 0);
  // Together with the translation, x becomes 0.5 * x - 0.5: the edge at -1 stays and the edge at 1
  // moves to 0.
  glScalef(0.5f, 1, 1);
  cgGLSetStateMatrixParameter(cgGetNamedParameter(vp, "modelViewProj"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                              CG_GL_MATRIX_IDENTITY);
  // The parameter keeps the product that the setter read, so popping before the draw does not move
  // the quad back.
  glPopMatrix();
  cgGLBindProgram(vp);
  // The program was loaded for CG_PROFILE_ARBVP1, yet enabling the GLSL vertex profile is expected
  // to switch it on, as both name the vertex stage.
  cgGLEnableProfile(CG_PROFILE_GLSLV);
  cgtest::DrawQuad();
  cgGLDisableProfile(CG_PROFILE_GLSLV);
  // A vertex program with fixed-function fragments: the colour it writes shows.
  EXPECT_TRUE(Near(cgtest::ReadPixel(40, 120), {0.3f, 0.6f, 0.9f, 1}));
  // Column 280 lies in the right half, which the quad no longer covers.
  EXPECT_TRUE(Near(cgtest::ReadPixel(280, 120), {0, 0, 0, 1}));
}

TEST_F(CgRuntime, FragmentProgramWithFixedFunctionVertices) {
  CGprogram fp = cgtest::Load(
      "float4 main(float4 c : COLOR0, float4 uv : TEXCOORD0) : COLOR { return float4(c.b, c.r, uv.x, 1); }\n",
      CG_PROFILE_ARBFP1);
  ASSERT_NE(fp, nullptr);
  cgGLBindProgram(fp);
  cgGLEnableProfile(CG_PROFILE_GLSLF);
  cgtest::DrawQuad({0.2f, 0.4f, 0.8f, 1});
  cgGLDisableProfile(CG_PROFILE_GLSLF);
  // The input's blue 0.8 arrives in red, its red 0.2 in green, and the texture coordinate at the
  // centre, 0.5, in blue. The changed order shows that the program ran.
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.8f, 0.2f, 0.5f, 1}));
  // With both profiles disabled everything is fixed function again.
  cgtest::DrawQuad({0.2f, 0.4f, 0.8f, 1});
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.2f, 0.4f, 0.8f, 1}));
}

TEST_F(CgRuntime, BindingWhileEnabledSwitchesTheStageAndOwnProfilesWorkToo) {
  CGprogram red = cgtest::Load("float4 main() : COLOR { return float4(1, 0, 0, 1); }\n", CG_PROFILE_ARBFP1);
  CGprogram blue = cgtest::Load("float4 main() : COLOR { return float4(0, 0, 1, 1); }\n", CG_PROFILE_GLSLF);
  ASSERT_TRUE(red && blue);
  cgGLBindProgram(red);
  cgGLEnableProfile(CG_PROFILE_ARBFP1);
  cgtest::DrawQuad();
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {1, 0, 0, 1}));
  // No enable call follows: the stage is already on through the other fragment profile, and the
  // new program has to take over at once.
  cgGLBindProgram(blue);
  cgtest::DrawQuad();
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0, 0, 1, 1}));
  // Switches off the stage that was enabled as CG_PROFILE_ARBFP1, so the next quad shows its own
  // colour.
  cgGLDisableProfile(CG_PROFILE_GLSLF);
  cgtest::DrawQuad({0, 1, 0, 1});
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0, 1, 0, 1}));
}

TEST_F(CgRuntime, LatestProfilesExist) {
  EXPECT_EQ(cgGLGetLatestProfile(CG_GL_VERTEX), CG_PROFILE_GLSLV);
  EXPECT_EQ(cgGLGetLatestProfile(CG_GL_FRAGMENT), CG_PROFILE_GLSLF);
  // These calls have no result to compare; they pass when no error is in the list at TearDown.
  cgGLSetOptimalOptions(CG_PROFILE_GLSLV);
  cgGLSetOptimalOptions(CG_PROFILE_GLSLF);
}

// The pinned sampler claims unit 0, and the others fill the free units in order of declaration,
// globals before the parameter of main: first 1, cube 2, last 3.
TEST_F(CgRuntime, TextureUnitsFromTexunitThenDeclarationOrderActiveUnitKept) {
  CGprogram fp = cgtest::Load(
      "uniform sampler2D first;\n"
      "uniform sampler2D pinned : TEXUNIT0;\n"
      "uniform samplerCUBE cube;\n"
      "float4 main(float4 uv : TEXCOORD0, uniform sampler2D last) : COLOR {\n"
      "  return tex2D(first, uv.xy) * 0.5 + tex2D(pinned, uv.xy) * 0.25 + texCUBE(cube, float3(1, 0, 0)) * 0.125 +\n"
      "         tex2D(last, uv.xy) * 0.125;\n"
      "}\n",
      CG_PROFILE_ARBFP1);
  ASSERT_NE(fp, nullptr);
  GLuint tFirst = MakeTexture2D({1, 0, 0, 1}), tPinned = MakeTexture2D({0, 1, 0, 1}),
         tLast = MakeTexture2D({0, 0, 1, 1});
  GLuint tCube = MakeTexture2D({1, 1, 1, 1}, GL_TEXTURE_CUBE_MAP);
  // Unit 5 belongs to none of the four samplers, so a setter that leaves its own unit active is
  // caught in the loop.
  glActiveTexture(GL_TEXTURE5);
  const std::pair<const char*, GLuint> textures[] = {
      {"first", tFirst}, {"pinned", tPinned}, {"cube", tCube}, {"last", tLast}};
  for (const auto& t : textures) {
    cgGLSetTextureParameter(cgGetNamedParameter(fp, t.first), t.second);
    cgGLEnableTextureParameter(cgGetNamedParameter(fp, t.first));
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE5) << t.first;
  }
  const struct {
    int unit;
    GLenum binding;
    GLuint texture;
  } expected[] = {{0, GL_TEXTURE_BINDING_2D, tPinned},
                  {1, GL_TEXTURE_BINDING_2D, tFirst},
                  {2, GL_TEXTURE_BINDING_CUBE_MAP, tCube},
                  {3, GL_TEXTURE_BINDING_2D, tLast}};
  for (const auto& e : expected) {
    // OpenGL answers a binding query for the active unit only, so each unit is made active in
    // turn.
    glActiveTexture(GL_TEXTURE0 + e.unit);
    GLint bound = 0;
    glGetIntegerv(e.binding, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), e.texture) << "unit " << e.unit;
  }
  glActiveTexture(GL_TEXTURE0);
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp);
  // The weights tell the samplers apart. White from the cube map adds 0.125 to each channel, on
  // top of 0.5 red, 0.25 green and 0.125 blue; alpha sums to 1.
  EXPECT_TRUE(Near(cgtest::ReadCenter(), {0.5f + 0.125f, 0.25f + 0.125f, 0.125f + 0.125f, 1}));
}

TEST_F(CgRuntime, NullForeignAndMistypedHandlesReachTheCallback) {
  CGprogram fp =
      cgtest::Load("uniform float4 c;\nuniform sampler2D s;\nfloat4 main() : COLOR { return c + tex2D(s, c.xy); }\n",
                   CG_PROFILE_ARBFP1);
  ASSERT_NE(fp, nullptr);
  const float v[4] = {1, 2, 3, 4};
  // Zeroed memory whose address serves as a handle that is not null but that the runtime never
  // gave out.
  float junk[64] = {};
  CGparameter foreign = reinterpret_cast<CGparameter>(junk);
  cgGLSetParameter1f(nullptr, 1);
  cgGLSetParameter2f(foreign, 1, 2);
  cgGLSetParameter3fv(nullptr, v);
  // A live program handle passed as a parameter must be refused like the foreign one.
  cgGLSetParameter4fv(reinterpret_cast<CGparameter>(fp), v);
  cgGLSetTextureParameter(nullptr, 1);
  cgGLEnableTextureParameter(nullptr);
  cgGLSetStateMatrixParameter(nullptr, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  // Seven calls, one report each: a missing or doubled report changes the count. The list is
  // cleared afterwards so that the next group starts from zero.
  ASSERT_EQ(cgtest::Reported().size(), 7u);
  for (const auto& r : cgtest::Reported()) EXPECT_EQ(r.error, CG_INVALID_PARAMETER_ERROR);
  cgtest::Reported().clear();
  // These handles are valid but of the wrong kind: a sampler given a vector, and a float4 given
  // first a texture and then a matrix. That is a different error from an invalid handle.
  cgGLSetParameter4fv(cgGetNamedParameter(fp, "s"), v);
  cgGLSetTextureParameter(cgGetNamedParameter(fp, "c"), 1);
  cgGLSetStateMatrixParameter(cgGetNamedParameter(fp, "c"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  ASSERT_EQ(cgtest::Reported().size(), 3u);
  for (const auto& r : cgtest::Reported()) EXPECT_EQ(r.error, CG_INVALID_PARAMETER_TYPE_ERROR);
  cgtest::Reported().clear();
  cgGLBindProgram(nullptr);
  ASSERT_EQ(cgtest::Reported().size(), 1u);
  EXPECT_EQ(cgtest::Reported()[0].error, CG_INVALID_PROGRAM_HANDLE_ERROR);
  cgtest::Reported().clear();
}

TEST_F(CgRuntime, BindBeforeLoadAndDriverRefusalAreErrors) {
  std::string path = cgtest::WriteSource("unloaded.cg", "float4 main() : COLOR { return 1; }\n");
  CGprogram p =
      cgCreateProgramFromFile(cgtest::Context(), CG_SOURCE, path.c_str(), CG_PROFILE_ARBFP1, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  // The program was created but never loaded, so there is nothing to bind.
  cgGLBindProgram(p);
  ASSERT_EQ(cgtest::Reported().size(), 1u);
  EXPECT_EQ(cgtest::Reported()[0].error, CG_PROGRAM_BIND_ERROR);
  cgtest::Reported().clear();
  // More uniform storage than any driver offers: the compiler takes it, the driver does not.
  std::string huge =
      cgtest::WriteSource("huge.cg",
                          "uniform float4 table[60000];\n"
                          "float4 main(float4 uv : TEXCOORD0) : COLOR { return table[(int)(uv.x * 59999)]; }\n");
  CGprogram h =
      cgCreateProgramFromFile(cgtest::Context(), CG_SOURCE, huge.c_str(), CG_PROFILE_ARBFP1, nullptr, nullptr);
  // A handle here shows that creation succeeded; the single error has to come from the load that
  // follows.
  ASSERT_NE(h, nullptr);
  cgGLLoadProgram(h);
  ASSERT_EQ(cgtest::Reported().size(), 1u);
  EXPECT_EQ(cgtest::Reported()[0].error, CG_PROGRAM_LOAD_ERROR);
  // The listing must contain the path of the source, so that a driver message can be traced to its
  // program.
  EXPECT_NE(cgtest::Reported()[0].sListing.find(huge), std::string::npos) << cgtest::Reported()[0].sListing;
  cgtest::Reported().clear();
}

}  // namespace
