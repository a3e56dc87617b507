// The shader manager and the twelve shader classes on the real driver, with
// the programs of data/cg and with broken copies of them.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shadermanager.h"
#include "shaders.h"
#include "sylvar_main.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder of a broken copy: named after the test program that runs the
// death test, whose child process makes it and whose own process removes it.
fs::path BrokenCopyFolder(const char* szName, pid_t nTestProgram) {
  return fs::temp_directory_path() / ("halvorin_cg_" + std::string(szName) + "_" + std::to_string(nTestProgram));
}

// Removes the death tests' broken copies when the test program ends.
struct BrokenCopies {
  ~BrokenCopies() {
    std::error_code ignored;
    for (const char* szName : {"missing", "skybox", "charcoal"})
      fs::remove_all(BrokenCopyFolder(szName, getpid()), ignored);
  }
} g_brokenCopies;

// A copy of the program's data/cg in a fresh folder, changed by `edit`, made
// the working directory. Used inside death tests, whose process ends; the
// death test's process is a child of the test program.
template <typename Edit>
void WorkInBrokenCopy(const char* szName, Edit edit) {
  const fs::path root = BrokenCopyFolder(szName, getppid());
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::copy(fs::path(HALVORIN_SOURCE_DIR) / "data" / "cg", root / "data" / "cg");
  edit(root / "data" / "cg");
  fs::current_path(root);
}

void RemoveWord(const fs::path& file, const std::string& word) {
  const std::string text = ReadFile(file);
  std::ofstream(file) << std::regex_replace(text, std::regex("\\b" + word + "\\b"), word + "_gone");
}

// Standard output joins the error stream, so death-test matchers see both.
void JoinOutputs() {
  std::fflush(stdout);
  dup2(2, 1);
}

GLuint SolidTexture(GLubyte r, GLubyte g, GLubyte b) {
  GLuint id;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const GLubyte texel[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
}

// Draws a quad over the viewport with the fragment program of `shader` and
// fixed-function vertices; returns the centre pixel.
void DrawWithFragmentProgram(AShader* shader, GLubyte rgba[4]) {
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  shader->SetParameters();
  shader->Bind();
  const CGprofile fragment = cgGLGetLatestProfile(CG_GL_FRAGMENT);
  cgGLEnableProfile(fragment);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    const float x = (i == 1 || i == 2) ? 1.0f : -1.0f, y = (i >= 2) ? 1.0f : -1.0f;
    for (int unit = 0; unit < 4; ++unit) glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.5f, 0.5f, 0.5f, 1.0f);
    glVertex2f(x, y);
  }
  glEnd();
  cgGLDisableProfile(fragment);
  glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace

TEST(ShaderManagerDeath, BeforeCreateShadersEveryKindIsNull) {
  EXPECT_EXIT(
      {
        ShaderManager* pManager = ShaderManager::GetInstance();
        if (ShaderManager::GetInstance() != pManager) _exit(2);
        for (int k = 0; k < NUM_SHADERS; ++k)
          if (pManager->GetShader((EShader)k) != nullptr) _exit(3);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ShaderManagerDeath, GetShaderOutsideTheKindsStops) {
  // The enumeration's values run from 0 to 15: a kind below 0 is no value of
  // the type (undefined behaviour to make), one above 11 is.
  for (int k : {12, 15}) {
    EXPECT_EXIT(ShaderManager::GetInstance()->GetShader((EShader)k), ::testing::ExitedWithCode(1),
                "Assertion failed in File .*shadermanager\\.h, line [0-9]+\n"
                "\\(0 <= eShader\\) && \\(eShader < NUM_SHADERS\\)\n\n")
        << k;
  }
}

TEST(ShaderManagerDeath, AMissingSourceStopsInsideItsKind) {
  EXPECT_EXIT(
      {
        WorkInBrokenCopy("missing", [](const fs::path& cg) { fs::remove(cg / "vp_brdf.cg"); });
        JoinOutputs();
        ShaderManager::GetInstance()->CreateShaders();
        _exit(2);  // not reached: the error ends the program
      },
      ::testing::ExitedWithCode(1),
      "vp_brdf\\.cg(.|\n)*\nCg error, exiting\\.\\.\\.\n"
      "Assertion failed in File .*shadermanager\\.cpp, line [0-9]+\nfalse\nCG Error occured\n");
}

TEST(ShaderManagerDeath, AMissingRequiredParameterFailsAndStoresTheKindsBefore) {
  EXPECT_EXIT(
      {
        WorkInBrokenCopy("skybox", [](const fs::path& cg) {
          RemoveWord(cg / "fp_skybox.cg", "envMap");
          // A later kind that would stop the program if it were compiled.
          std::ofstream(cg / "vp_brdf.cg") << "this is not Cg\n";
        });
        ShaderManager* pManager = ShaderManager::GetInstance();
        if (pManager->CreateShaders()) _exit(2);
        for (int k = 0; k < NUM_SHADERS; ++k)
          if ((pManager->GetShader((EShader)k) != nullptr) != (k < FP_SKYBOX)) _exit(10 + k);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ShaderManagerDeath, AnOptionalParameterMayBeMissingUntilItIsSet) {
  EXPECT_EXIT(
      {
        WorkInBrokenCopy("charcoal", [](const fs::path& cg) { RemoveWord(cg / "vp_charcoal.cg", "viewMatrixInv"); });
        JoinOutputs();
        ShaderManager* pManager = ShaderManager::GetInstance();
        if (!pManager->CreateShaders()) _exit(2);
        std::printf("initialised\n");
        static_cast<VpCharcoalShader*>(pManager->GetShader(VP_CHARCOAL))->SetViewMatrixInverse();
        _exit(3);
      },
      ::testing::ExitedWithCode(1), "initialised\n(.|\n)*Cg error, exiting\\.\\.\\.\n(.|\n)*CG Error occured\n");
}

class ShaderManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pManager = ShaderManager::GetInstance();
    s_bCreated = s_pManager->CreateShaders();
  }
  static ShaderManager* s_pManager;
  static bool s_bCreated;
};
ShaderManager* ShaderManagerTest::s_pManager = nullptr;
bool ShaderManagerTest::s_bCreated = false;

TEST_F(ShaderManagerTest, TheTwelveProgramsBuildAsTheirClasses) {
  ASSERT_TRUE(s_bCreated);
  EXPECT_EQ(ShaderManager::GetInstance(), s_pManager);
  EXPECT_NE(dynamic_cast<VpCharcoalShader*>(s_pManager->GetShader(VP_CHARCOAL)), nullptr);
  EXPECT_NE(dynamic_cast<FpCharcoalShader*>(s_pManager->GetShader(FP_CHARCOAL)), nullptr);
  EXPECT_NE(dynamic_cast<VpSkyboxShader*>(s_pManager->GetShader(VP_SKYBOX)), nullptr);
  EXPECT_NE(dynamic_cast<FpSkyboxShader*>(s_pManager->GetShader(FP_SKYBOX)), nullptr);
  EXPECT_NE(dynamic_cast<VpBrdfShader*>(s_pManager->GetShader(VP_BRDF)), nullptr);
  EXPECT_NE(dynamic_cast<FpBrdfShader*>(s_pManager->GetShader(FP_BRDF)), nullptr);
  EXPECT_NE(dynamic_cast<VpMirrorShader*>(s_pManager->GetShader(VP_MIRROR)), nullptr);
  EXPECT_NE(dynamic_cast<FpMirrorShader*>(s_pManager->GetShader(FP_MIRROR)), nullptr);
  EXPECT_NE(dynamic_cast<VpParallaxShader*>(s_pManager->GetShader(VP_PARALLAX)), nullptr);
  EXPECT_NE(dynamic_cast<FpParallaxBumpShader*>(s_pManager->GetShader(FP_PARALLAX_BUMP)), nullptr);
  EXPECT_NE(dynamic_cast<VpShadowShader*>(s_pManager->GetShader(VP_SHADOW)), nullptr);
  EXPECT_NE(dynamic_cast<FpShadowShader*>(s_pManager->GetShader(FP_SHADOW)), nullptr);
}

TEST_F(ShaderManagerTest, TheCallbackWithoutAnErrorPrintsNothing) {
  ::testing::internal::CaptureStdout();
  ShaderManager::CgErrorCallback();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ShaderManagerTest, CharcoalBlendReadsItsTexturesAtEachDraw) {
  ASSERT_TRUE(s_bCreated);
  auto* pCharcoal = static_cast<FpCharcoalShader*>(s_pManager->GetShader(FP_CHARCOAL));
  nPaperTexId = SolidTexture(0, 0, 255);
  const GLuint red = SolidTexture(255, 0, 0), green = SolidTexture(0, 255, 0);
  GLubyte pixel[4];

  const float paperOnly[3] = {0.0f, 0.0f, 1.0f};
  pCharcoal->SetCoeff(paperOnly);
  DrawWithFragmentProgram(pCharcoal, pixel);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[0], 0);

  // The menu's choice reaches the next draw without further calls.
  const float charcoalOnly[3] = {1.0f, 0.0f, 0.0f};
  pCharcoal->SetCoeff(charcoalOnly);
  nCurrentContrastTexId = red;
  DrawWithFragmentProgram(pCharcoal, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  nCurrentContrastTexId = green;
  DrawWithFragmentProgram(pCharcoal, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  GLint active;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(ShaderManagerTest, MirrorBlendsTowardsItsTint) {
  ASSERT_TRUE(s_bCreated);
  auto* pMirror = static_cast<FpMirrorShader*>(s_pManager->GetShader(FP_MIRROR));
  // A black environment: what shows is the tint times the blend.
  GLuint cube;
  glGenTextures(1, &cube);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  const GLubyte black[4] = {0, 0, 0, 255};
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GLubyte calm[4], blended[4];
  pMirror->SetRipplesColorblend(0.0f, 0.0f);
  DrawWithFragmentProgram(pMirror, calm);
  pMirror->SetRipplesColorblend(0.2f, 0.5f);
  DrawWithFragmentProgram(pMirror, blended);
  EXPECT_EQ(calm[2], 0);
  EXPECT_GT(blended[2], 20);
}
