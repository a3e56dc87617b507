// A material's shader pair around a draw: profiles, parameters and binding
// through the shader manager, on the real driver.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ms3d_ascii.h"
#include "shadermanager.h"
#include "sylvar_main.h"

namespace {

// Draws a white quad with a material's shaders active and checks the centre pixel together with
// the log of parameter uploads. Each RecordingShader appends its name to g_calls when its
// parameters are set, so the log shows which shaders ran and in what order. SetUp empties the log
// and sets the global pShaderMng before each test, while the Cg context and the two shaders are
// created once and shared by the suite.
std::vector<std::string> g_calls;

// A real program whose per-draw upload is recorded.
class RecordingShader : public AShader {
 public:
  RecordingShader(CGcontext* pContext, CGprofile profile, const char* szFile, const char* szName)
      : AShader(pContext, profile, szFile, nullptr), m_szName(szName) {}
  void SetParameters() override { g_calls.push_back(std::string(m_szName) + ".SetParameters"); }
  bool InitParameters() override { return true; }

 private:
  // Holds the pointer, not a copy of the text, so the name must outlive the shader; the string
  // literals passed below do.
  const char* m_szName;
};

class MaterialShaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The context must exist before the shaders, which receive its address.
    s_context = cgCreateContext();
    s_pVertex = new RecordingShader(&s_context, CG_PROFILE_ARBVP1, HALVORIN_SOURCE_DIR "/tests/fixtures/cg/solid_vp.cg",
                                    "vertex");
    s_pFragment = new RecordingShader(&s_context, CG_PROFILE_ARBFP1,
                                      HALVORIN_SOURCE_DIR "/tests/fixtures/cg/solid_fp.cg", "fragment");
  }
  void SetUp() override {
    g_calls.clear();
    pShaderMng = ShaderManager::GetInstance();
    // Pixel (16, 16) is at the centre of this viewport, and identity matrices let a rectangle from
    // -1 to 1 fill it.
    glViewport(0, 0, 32, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
  }
  void TearDown() override { pShaderMng = nullptr; }

  // The centre pixel of a white quad drawn in the material's state.
  static std::vector<int> Draw(Ms3dMaterial& material, bool bDeactivateFirst = false) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    material.Activate();
    // Deactivating before the quad shows what state the material leaves behind, instead of its own
    // effect.
    if (bDeactivateFirst) material.Deactivate();
    glColor3f(1, 1, 1);
    glRectf(-1, -1, 1, 1);
    if (!bDeactivateFirst) material.Deactivate();
    GLubyte p[4];
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  static CGcontext s_context;
  static RecordingShader* s_pVertex;
  static RecordingShader* s_pFragment;
};
CGcontext MaterialShaders::s_context = nullptr;
RecordingShader* MaterialShaders::s_pVertex = nullptr;
RecordingShader* MaterialShaders::s_pFragment = nullptr;

}  // namespace

TEST_F(MaterialShaders, BothProgramsRunBetweenActivateAndDeactivate) {
  Ms3dMaterial material;
  material.vertex_shader = s_pVertex;
  material.fragment_shader = s_pFragment;
  EXPECT_EQ(Draw(material), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"vertex.SetParameters", "fragment.SetParameters"}));
  // Deactivate disables the profiles: fixed function again.
  EXPECT_EQ(Draw(material, true), (std::vector<int>{255, 255, 255}));
}

TEST_F(MaterialShaders, AFragmentProgramAloneLeavesTheVerticesFixed) {
  Ms3dMaterial material;
  material.fragment_shader = s_pFragment;
  EXPECT_EQ(Draw(material), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fragment.SetParameters"}));
}

TEST_F(MaterialShaders, WithoutAShaderManagerNoProgramRuns) {
  Ms3dMaterial material;
  material.vertex_shader = s_pVertex;
  material.fragment_shader = s_pFragment;
  // Undoes what SetUp assigned, so both shaders are set but there is no manager to run them.
  pShaderMng = nullptr;
  EXPECT_EQ(Draw(material), (std::vector<int>{255, 255, 255}));
  EXPECT_TRUE(g_calls.empty());
}
