// The scene's materials: the start-up wiring, the glider's pairing by phase,
// the mirror ramps and the statue in station 1.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "shaders.h"

namespace {

// Checks which shader pair, texture and texture target the scene's models hold, right after
// start-up and then as scene time moves on. The suite starts the program once before its first
// test, and the tests then read and change the program's own globals: the materials, fTime and the
// GL state. Nothing is put back between tests, so within one process the start-up checks must run
// before the tests that switch pairs.
class SceneComposition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartTheProgramOnce(); }
  static Ms3dMaterial& Material(Ms3dModel* pModel, int k) { return pModel->materials[k]; }
};

}  // namespace

TEST_F(SceneComposition, StartUpWiresTheMaterials) {
  struct Row {
    const char* name;
    Ms3dMaterial& material;
    AShader* pVertex;
    AShader* pFragment;
    // Rows with 0 here check only the shader pair, and their eTarget is not read.
    GLuint nTexture;  // 0: as the file gave it
    GLenum eTarget;
  } rows[] = {
      {"glider", Material(pGliderModel, 0), pVpMirrorShader, pFpMirrorShader, nPanoCubeTexId, GL_TEXTURE_CUBE_MAP},
      {"statue", Material(pVenusModel, 0), pVpCharcoalShader, pFpCharcoalShader, 0, 0},
      {"station 0", Material(stationModels[0], 1), pVpSkyboxShader, pFpSkyboxShader, nPanoCubeTexId,
       GL_TEXTURE_CUBE_MAP},
      {"station 1", Material(stationModels[1], 1), nullptr, nullptr, nPaperTexId, GL_TEXTURE_2D},
      {"station 2", Material(stationModels[2], 1), pVpParallaxShader, pFpParallaxBumpShader, nPanoCubeTexId,
       GL_TEXTURE_CUBE_MAP},
      {"station 3", Material(stationModels[3], 1), pVpShadowShader, pFpShadowShader, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.material.vertex_shader, r.pVertex) << r.name;
    EXPECT_EQ(r.material.fragment_shader, r.pFragment) << r.name;
    if (r.nTexture != 0) {
      EXPECT_EQ(r.material.texture, r.nTexture) << r.name;
      EXPECT_EQ(r.material.target, r.eTarget) << r.name;
    }
  }
  const Ms3dMaterial& paper = Material(stationModels[1], 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(paper.ambient[c], 1.0f);
    EXPECT_EQ(paper.diffuse[c], 1.0f);
  }
  // The other boxes keep their colours from the file.
  EXPECT_NE(Material(stationModels[2], 1).diffuse[0], 1.0f);
  // A zero id in the table would make its row skip the texture check unnoticed, so both ids must
  // be nonzero.
  EXPECT_EQ(nPaperTexId != 0 && nPanoCubeTexId != 0, true);
}

TEST_F(SceneComposition, StartValuesTakeTheFirstMenuEntry) {
  EXPECT_EQ(nCurrentContrastTexId, nContrastTexIds[0]);
  // Two ids that were never created would also compare equal above.
  EXPECT_NE(nCurrentContrastTexId, 0u);
  EXPECT_EQ(fGamma, 2.5f);
}

// The steps build on each other: outside the phases the material keeps its last pair, so 0 expects
// the BRDF shader left by 119. The bounds are exclusive: 9 changes nothing, 9.01 brings the mirror
// back.
TEST_F(SceneComposition, TheGliderChangesItsPairOnlyInsideThePhases) {
  Ms3dMaterial& glider = Material(pGliderModel, 0);
  struct Step {
    float t;
    AShader* pVertex;  // expected after the step
  } steps[] = {
      {5.0f, pVpMirrorShader},                                // start-up pairing kept before 9
      {9.5f, pVpMirrorShader},     {40.0f, pVpMirrorShader},  // exactly 40: unchanged
      {40.01f, pVpCharcoalShader}, {60.0f, pVpCharcoalShader}, {60.5f, pVpBrdfShader},
      {119.0f, pVpBrdfShader},     {0.0f, pVpBrdfShader},  // after the wrap
      {9.0f, pVpBrdfShader},       {9.01f, pVpMirrorShader},
  };
  for (const Step& s : steps) {
    UpdateMainModelMaterial(s.t);
    EXPECT_EQ(glider.vertex_shader, s.pVertex) << s.t;
    EXPECT_EQ(glider.texture, nPanoCubeTexId) << s.t;
    EXPECT_EQ(glider.target, (GLenum)GL_TEXTURE_CUBE_MAP) << s.t;
  }
  UpdateMainModelMaterial(50.0f);
  EXPECT_EQ(glider.fragment_shader, pFpCharcoalShader);
  UpdateMainModelMaterial(70.0f);
  EXPECT_EQ(glider.fragment_shader, pFpBrdfShader);
}

TEST_F(SceneComposition, MirrorRampsAreContinuous) {
  struct Case {
    float t;
    float fRipples, fColorblend;
  } cases[] = {{9.5f, 0.0f, 0.0f},  {25.0f, 0.12f, 0.0f}, {35.0f, 0.2f, 0.3f},
               {39.9f, 0.2f, 0.5f}, {19.0f, 0.0f, 0.0f},  {29.0f, 0.2f, 0.0f}};
  for (const Case& c : cases) {
    float r, b;
    // The expected ripples grow by 0.02 per time unit from 19 to 29, so 25 gives 6 * 0.02 = 0.12.
    // The blend grows by 0.05 from 29, so 35 gives 0.3, and it stays at 0.5 near the end.
    MirrorRamps(c.t - fMirrorStart, r, b);
    EXPECT_NEAR(r, c.fRipples, 1e-5f) << c.t;
    EXPECT_NEAR(b, c.fColorblend, 1e-5f) << c.t;
  }
}

TEST_F(SceneComposition, TheStatueIsDrawnInStationOneOnlyInTheCharcoalPhase) {
  Ms3dMaterial& statue = Material(pVenusModel, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (float t : {39.5f, 40.0f, 60.0f, 75.0f}) {
    fTime = t;
    // Cleared before each draw, so a non-null shader afterwards can only come from this
    // DrawStations call.
    statue.vertex_shader = statue.fragment_shader = nullptr;
    DrawStations();
    EXPECT_EQ(statue.vertex_shader, nullptr) << t;
  }
  fTime = 50.0f;
  DrawStations();
  EXPECT_EQ(statue.vertex_shader, pVpCharcoalShader);
  EXPECT_EQ(statue.fragment_shader, pFpCharcoalShader);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
