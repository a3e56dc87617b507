// Cg programs in the style of real ones for these profiles (tests/fixtures/cg):
// each compiles and loads, and two of them draw a value worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "cg_gl_fixture.h"

namespace {

// Runs Cg fixture programs through compile, load and, in two tests, a draw whose pixels are read
// back. FromFixture turns anything newly added to the shared cgtest::Reported() list into a test
// failure. The drawing tests then set parameters, enable textures and draw, in that order, and
// finish by requiring that list to be empty. Reset empties it around each test so that entries
// don't carry over.
const std::string FIXTURES = std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/cg/";

// Declared first in each test, so the destructor also clears the list when an ASSERT returns
// early.
struct Reset {
  Reset() { cgtest::Reported().clear(); }
  ~Reset() { cgtest::Reported().clear(); }
};

// Success is judged by whether the list grew, not by whether it is empty: if one program in a loop
// leaves 1 entry, the next starts from before = 1 and can still pass. A load error gives null even
// though the program was created.
CGprogram FromFixture(const char* file, CGprofile profile, const char* entry) {
  std::string path = FIXTURES + file;
  size_t before = cgtest::Reported().size();
  CGprogram p = cgCreateProgramFromFile(cgtest::Context(), CG_SOURCE, path.c_str(), profile, entry, nullptr);
  if (p) cgGLLoadProgram(p);
  if (cgtest::Reported().size() != before) {
    ADD_FAILURE() << file << ": " << cgtest::Reported().back().sListing;
    return nullptr;
  }
  // A creation that fails without reporting also arrives here as null, so callers still check the
  // result.
  return p;
}

GLuint SolidTexture(float r, float g, float b) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  const float px[4] = {r, g, b, 1};
  // The default minifying filter needs mipmaps; with only level 0 supplied, the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_FLOAT, px);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

TEST(CgPrograms, AllCompileAndLoad) {
  Reset reset;
  const struct {
    const char* file;
    CGprofile profile;
    const char* entry;
  } programs[] = {
      {"vp_phong.cg", CG_PROFILE_ARBVP1, nullptr},      {"fp_phong.cg", CG_PROFILE_ARBFP1, nullptr},
      {"vp_envmap.cg", CG_PROFILE_ARBVP1, "vp_envmap"}, {"fp_envmap.cg", CG_PROFILE_ARBFP1, "fp_envmap"},
      {"fp_bump.cg", CG_PROFILE_GLSLF, nullptr},        {"fp_spotshadow.cg", CG_PROFILE_ARBFP1, "main"},
      {"vp_skinning.cg", CG_PROFILE_GLSLV, nullptr},
  };
  for (const auto& p : programs) EXPECT_NE(FromFixture(p.file, p.profile, p.entry), nullptr) << p.file;
}

TEST(CgPrograms, PhongPairLightsTheCentreFullOn) {
  Reset reset;
  CGprogram vp = FromFixture("vp_phong.cg", CG_PROFILE_ARBVP1, nullptr);
  CGprogram fp = FromFixture("fp_phong.cg", CG_PROFILE_ARBFP1, nullptr);
  ASSERT_TRUE(vp && fp);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // With the quad moved to z = -2, w is 2, so a vertex at x = 1 lands at 1/2 in normalized
  // coordinates.
  glFrustum(-1, 1, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0, 0, -2);
  // These calls copy the GL matrices as they stand now, so they must run before the pops below;
  // the draw uses the copies.
  cgGLSetStateMatrixParameter(cgGetNamedParameter(vp, "modelViewProj"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                              CG_GL_MATRIX_IDENTITY);
  cgGLSetStateMatrixParameter(cgGetNamedParameter(vp, "modelView"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  cgGLSetStateMatrixParameter(cgGetNamedParameter(vp, "modelViewIT"), CG_GL_MODELVIEW_MATRIX,
                              CG_GL_MATRIX_INVERSE_TRANSPOSE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  // Specular of 0.25 keeps the sum at 0.75, below 1, where clamping would hide an excess.
  const float eyeLight[4] = {0, 0, 0, 1}, spec[3] = {0.25f, 0.25f, 0.25f};
  cgGLSetParameter4fv(cgGetNamedParameter(vp, "lightPosition"), eyeLight);
  cgGLSetParameter3fv(cgGetNamedParameter(fp, "specularColor"), spec);
  GLuint grey = SolidTexture(0.5f, 0.5f, 0.5f);
  cgGLSetTextureParameter(cgGetNamedParameter(fp, "diffuseMap"), grey);
  cgGLEnableTextureParameter(cgGetNamedParameter(fp, "diffuseMap"));
  cgtest::DrawWith(vp, fp);
  // Light, eye and normal all point along z at the centre: full diffuse
  // (0.5 x the default white light) plus full specular 0.25. The quad's
  // projection covers the middle half of the window only.
  EXPECT_TRUE(cgtest::Near(cgtest::ReadCenter(), {0.75f, 0.75f, 0.75f, 1}, 0.01f));
  // This pixel lies outside the shrunken quad, so it shows that the projection reached the vertex
  // program.
  EXPECT_TRUE(cgtest::Near(cgtest::ReadPixel(20, 120), {0, 0, 0, 1}));
  glDeleteTextures(1, &grey);
  EXPECT_TRUE(cgtest::Reported().empty());
}

TEST(CgPrograms, SpotShadowAveragesDepthComparedTaps) {
  Reset reset;
  CGprogram fp = FromFixture("fp_spotshadow.cg", CG_PROFILE_ARBFP1, "main");
  ASSERT_NE(fp, nullptr);
  GLuint depth;
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  const float d[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2, 2, 0, GL_DEPTH_COMPONENT, GL_FLOAT, d);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Makes a lookup return the comparison result, 0 or 1, instead of the stored depth; here 0 <=
  // 0.5 gives 1.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  GLuint pattern = SolidTexture(0.5f, 0.5f, 0.5f);
  cgGLSetTextureParameter(cgGetNamedParameter(fp, "shadowMap"), depth);
  cgGLEnableTextureParameter(cgGetNamedParameter(fp, "shadowMap"));
  cgGLSetTextureParameter(cgGetNamedParameter(fp, "spotPattern"), pattern);
  cgGLEnableTextureParameter(cgGetNamedParameter(fp, "spotPattern"));
  // All four texels hold 0.5, so shifting the taps doesn't change their result.
  cgGLSetParameter1f(cgGetNamedParameter(fp, "texelSize"), 0.01f);
  // The pass-through vertex program hands (u, v, 0, 1) as the shadow
  // coordinate: depth 0 passes every comparison.
  cgtest::DrawWith(cgtest::PassThroughVertexProgram(), fp, {0.2f, 0.4f, 0.6f, 1});
  // Colour x pattern x shadow: 0.2 x 0.5 x 1 = 0.1, and likewise 0.2 and 0.3. Unequal channels
  // would expose a swap.
  EXPECT_TRUE(cgtest::Near(cgtest::ReadCenter(), {0.1f, 0.2f, 0.3f, 1}));
  glDeleteTextures(1, &depth);
  glDeleteTextures(1, &pattern);
  EXPECT_TRUE(cgtest::Reported().empty());
}

}  // namespace
