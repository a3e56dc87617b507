// The charcoal drawing on the real driver: the statue and the glider as the
// frames of the charcoal phase draw them, into a frame buffer of their own,
// each blending term of the charcoal fragment program on its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ms3d_ascii.h"
#include "program_fixture.h"
#include "shaders.h"
#include "sylvar_main.h"
#include "texture.h"

namespace {

const int kWidth = 1024, kHeight = 768;

// One model's pixels: grey levels (the mean of red, green and blue) and the
// darkest channel, of the pixels that the model covers.
struct Drawing {
  std::vector<int> grey;
  std::vector<int> darkest;
  std::vector<bool> covered;
  int Covered() const { return (int)std::count(covered.begin(), covered.end(), true); }
};

enum class Model { STATUE, GLIDER };

class CharcoalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartTheProgramOnce();
    glGenFramebuffersEXT(1, &s_nFbo);
    glGenRenderbuffersEXT(2, s_nBuffers);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s_nFbo);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_nBuffers[0]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, s_nBuffers[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_nBuffers[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, s_nBuffers[1]);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }

  void SetUp() override {
    bKeyToggled[(unsigned char)'p'] = true;  // clock held
    bKeyToggled[(unsigned char)'c'] = bKeyToggled[(unsigned char)'C'] = false;
    fRotX = fRotY = 0.0f;
    vPosition[0] = vPosition[1] = vPosition[2] = 0.0f;
    vLightPosition[0] = -100.0f;
    vLightPosition[1] = 50.0f;
    vLightPosition[2] = 100.0f;
    pVpCharcoalShader->SetLightPosition(vLightPosition);
    Menu(0);
  }
  void TearDown() override {
    Menu(0);
    ::testing::internal::CaptureStdout();
    Keyboard('h', 0, 0);  // the start weights again
    ::testing::internal::GetCapturedStdout();
  }

  static void Menu(int value) {
    ::testing::internal::CaptureStdout();
    MenuCallback(value);
    ::testing::internal::GetCapturedStdout();
  }

  // The model alone, where the frame at the time t draws it, with the blend
  // weights `coeff`; `prepare` runs right before the model's draw.
  static Drawing Draw(
      Model model, float t, const float coeff[3], void (*prepare)() = [] {}) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s_nFbo);
    nWindowWidth = kWidth;
    nWindowHeight = kHeight;
    glViewport(0, 0, kWidth, kHeight);
    fTime = t;
    // The frame sets the camera, the light and the per-frame uploads; the
    // model is drawn again alone on a cleared buffer.
    ::testing::internal::CaptureStdout();
    Display();
    ::testing::internal::GetCapturedStdout();
    pFpCharcoalShader->SetCoeff(coeff);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    prepare();
    glPushMatrix();
    if (model == Model::GLIDER) {
      DrawMainModel();
    } else {
      glTranslatef(100.0f, -20.0f, -30.0f);  // station 1, the statue's place in it
      glScalef(0.5f, 0.5f, 0.5f);
      UpdateShaderMatrices();
      pVenusModel->Draw(true);
    }
    glPopMatrix();
    glDisable(GL_LIGHTING);

    std::vector<GLubyte> rgb((size_t)kWidth * kHeight * 3);
    std::vector<GLfloat> depth((size_t)kWidth * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    Drawing d;
    for (size_t i = 0; i < depth.size(); ++i) {
      const int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
      d.covered.push_back(depth[i] < 1.0f);
      d.grey.push_back((r + g + b) / 3);
      d.darkest.push_back(std::min(r, std::min(g, b)));
    }
    return d;
  }

  static GLuint s_nFbo;
  static GLuint s_nBuffers[2];
};
GLuint CharcoalTest::s_nFbo = 0;
GLuint CharcoalTest::s_nBuffers[2] = {0, 0};

const float kCharcoalOnly[3] = {1.0f, 0.0f, 0.0f};
const float kModelOnly[3] = {0.0f, 1.0f, 0.0f};

// The glider's canopy, which draws with the fixed function, dressed like its
// body while the object lives: every pixel of the glider is then charcoal.
class CharcoalCanopy {
 public:
  CharcoalCanopy()
      : m_canopy(pGliderModel->materials[1]),
        m_pVertex(m_canopy.vertex_shader),
        m_pFragment(m_canopy.fragment_shader),
        m_nTexture(m_canopy.texture),
        m_eTarget(m_canopy.target) {
    const Ms3dMaterial& body = pGliderModel->materials[0];
    m_canopy.vertex_shader = pVpCharcoalShader;
    m_canopy.fragment_shader = pFpCharcoalShader;
    m_canopy.texture = body.texture;
    m_canopy.target = body.target;
  }
  ~CharcoalCanopy() {
    m_canopy.vertex_shader = m_pVertex;
    m_canopy.fragment_shader = m_pFragment;
    m_canopy.texture = m_nTexture;
    m_canopy.target = m_eTarget;
  }

 private:
  Ms3dMaterial& m_canopy;
  AShader* m_pVertex;
  AShader* m_pFragment;
  GLuint m_nTexture;
  GLenum m_eTarget;
};

// The share of the covered pixels that pass the test.
template <typename Test>
double Share(const Drawing& d, Test test) {
  int n = 0, of = 0;
  for (size_t i = 0; i < d.covered.size(); ++i) {
    if (!d.covered[i]) continue;
    ++of;
    n += test(i);
  }
  return of == 0 ? 0.0 : (double)n / of;
}

// The grey level below which the pixel of the charcoal term shows a dot: the
// contrast textures draw dots of 25 on a ground of 225.
const int kDot = 150;

// The mean absolute difference of two drawings' grey levels where both
// cover.
double MeanDifference(const Drawing& a, const Drawing& b) {
  long sum = 0;
  int n = 0;
  for (size_t i = 0; i < a.covered.size(); ++i) {
    if (!a.covered[i] || !b.covered[i]) continue;
    sum += std::abs(a.grey[i] - b.grey[i]);
    ++n;
  }
  return n == 0 ? 0.0 : (double)sum / n;
}

}  // namespace

TEST_F(CharcoalTest, TheGrainIsReadInsideTheContrastTexture) {
  // A contrast texture without dots, made as the program makes its own: a
  // lookup that reached its clamped edge would mix in the black border.
  Texture plain(512, 512);
  plain.Generate(2.5f, 0.0f);
  nCurrentContrastTexId = plain.CreateGLTexture(GL_LINEAR);
  const CharcoalCanopy canopy;
  struct Case {
    Model model;
    float t;
  } cases[] = {{Model::STATUE, 44.0f},
               {Model::STATUE, 48.0f},
               {Model::STATUE, 54.0f},
               {Model::GLIDER, 44.0f},
               {Model::GLIDER, 54.0f}};
  for (const Case& c : cases) {
    const Drawing d = Draw(c.model, c.t, kCharcoalOnly);
    ASSERT_GT(d.Covered(), 1000) << c.t;
    EXPECT_EQ(Share(d, [&](size_t i) { return std::abs(d.grey[i] - 225) > 1; }), 0.0) << (int)c.model << " " << c.t;
  }
  glDeleteTextures(1, &nCurrentContrastTexId);
}

TEST_F(CharcoalTest, TheStatueShowsDarkDotsOnALighterGround) {
  const Drawing d = Draw(Model::STATUE, 44.0f, kCharcoalOnly);
  std::vector<int> grey;
  for (size_t i = 0; i < d.covered.size(); ++i)
    if (d.covered[i]) grey.push_back(d.grey[i]);
  ASSERT_GT(grey.size(), 1000u);
  std::sort(grey.begin(), grey.end());
  // Most of the statue is the light ground, and a part of it dots.
  EXPECT_GE(grey[grey.size() * 3 / 4], 200);
  const double fDots = Share(d, [&](size_t i) { return d.grey[i] < kDot; });
  EXPECT_GT(fDots, 0.05);
  EXPECT_LT(fDots, 0.5);
  EXPECT_LT(grey[grey.size() / 20], 100);  // the darkest dots
}

TEST_F(CharcoalTest, EveryMenuEntryGivesItsOwnGrain) {
  std::vector<Drawing> drawings;
  for (int k = 0; k < 6; ++k) {
    Menu(k);
    drawings.push_back(Draw(Model::STATUE, 44.0f, kCharcoalOnly));
  }
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) EXPECT_GT(MeanDifference(drawings[a], drawings[b]), 20.0) << a << " " << b;
  // A larger density darkens the drawing.
  for (int k : {0, 1, 3, 4}) {
    const double fLess = Share(drawings[k], [&](size_t i) { return drawings[k].grey[i] < kDot; });
    const double fMore = Share(drawings[k + 1], [&](size_t i) { return drawings[k + 1].grey[i] < kDot; });
    EXPECT_GT(fMore, fLess + 0.05) << k;
  }
}

TEST_F(CharcoalTest, EachModelsTextureTermReadsItsOwnTexture) {
  // A white texture on the target that the model's material leaves alone:
  // the colour map's unit for the glider, the cube map's unit for the statue.
  static GLuint nWhite2D = 0, nWhiteCube = 0;
  const GLubyte white[3] = {255, 255, 255};
  glGenTextures(1, &nWhite2D);
  glBindTexture(GL_TEXTURE_2D, nWhite2D);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glGenTextures(1, &nWhiteCube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, nWhiteCube);
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

  struct Case {
    Model model;
    void (*leaveWhite)();
  } cases[] = {
      {Model::STATUE,
       [] {
         glActiveTexture(GL_TEXTURE4);
         glBindTexture(GL_TEXTURE_CUBE_MAP, nWhiteCube);
         glActiveTexture(GL_TEXTURE0);
       }},
      {Model::GLIDER, [] { glBindTexture(GL_TEXTURE_2D, nWhite2D); }},
  };
  const CharcoalCanopy canopy;
  for (const Case& c : cases) {
    const Drawing d = Draw(c.model, 44.0f, kModelOnly);
    ASSERT_GT(d.Covered(), 1000);
    EXPECT_LT(Share(d, [&](size_t i) { return d.darkest[i] < 8; }), 0.01) << (int)c.model;
    // What the other target holds does not reach the drawing.
    const Drawing withWhite = Draw(c.model, 44.0f, kModelOnly, c.leaveWhite);
    EXPECT_EQ(withWhite.grey, d.grey) << (int)c.model;
  }
  glDeleteTextures(1, &nWhite2D);
  glDeleteTextures(1, &nWhiteCube);
}
