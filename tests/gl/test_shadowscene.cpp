// The shadow-mapping scene on the real driver: its set-up, the two passes,
// its keys and quads, and the jitter texture. Every test runs in a process
// of its own, so the light starts its orbit afresh in each.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program_fixture.h"
#include "shadermanager.h"
#include "shaders.h"
#include "shadowscene.h"
#include "sylvar_main.h"
#include "win32_platform.h"

namespace {

constexpr int kContrastDraws = 1572864;  // the six contrast textures
constexpr int kNoiseDraws = 1024 * 1024;
constexpr int kJitterDraws = 32 * 32 * (1 + 4 * 16);

struct Matrix {
  GLfloat m[16];
};

Matrix Get(GLenum which) {
  Matrix r;
  glGetFloatv(which, r.m);
  return r;
}

Matrix Of(const Matrix4& matrix) {
  Matrix r;
  std::copy(matrix.m_fData, matrix.m_fData + 16, r.m);
  return r;
}

// The transformations on a clean modelview stack, read back.
template <typename F>
Matrix Build(F f) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  f();
  const Matrix r = Get(GL_MODELVIEW_MATRIX);
  glPopMatrix();
  return r;
}

::testing::AssertionResult MatrixNear(const Matrix& a, const Matrix& b, float tolerance) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance))
      return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
  return ::testing::AssertionSuccess();
}

GLint TexLevelParameter(GLenum target, GLenum pname) {
  GLint v = 0;
  glGetTexLevelParameteriv(target, 0, pname, &v);
  return v;
}

GLint TexParameter(GLenum target, GLenum pname) {
  GLint v = 0;
  glGetTexParameteriv(target, pname, &v);
  return v;
}

// A uniform of the fragment program of `shader`, as the driver holds it.
std::vector<GLfloat> FragmentUniform(AShader* shader, const char* szName, int n) {
  pShaderMng->EnableProfiles();
  shader->Bind();
  GLint pipeline = 0, program = 0;
  glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
  glGetProgramPipelineiv(pipeline, GL_FRAGMENT_SHADER, &program);
  std::vector<GLfloat> value(n, NAN);
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char szUniform[128];
    GLint size;
    GLenum type;
    glGetActiveUniform(program, i, sizeof szUniform, nullptr, &size, &type, szUniform);
    const std::string name(szUniform);
    if (name.size() >= std::strlen(szName) &&
        name.compare(name.size() - std::strlen(szName), std::string::npos, szName) == 0)
      glGetUniformfv(program, glGetUniformLocation(program, szUniform), value.data());
  }
  pShaderMng->DisableProfiles();
  return value;
}

std::string Captured(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

class ShadowSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartTheProgramOnce(); }
  void SetUp() override {
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_MODELVIEW);
  }
};

// --- the jitter texture's upload, watched on its way to the driver ----------

struct JitterUpload {
  GLenum target = 0, format = 0, type = 0;
  GLint level = -1, internalFormat = 0, border = -1;
  GLsizei width = 0, height = 0, depth = 0;
  std::vector<signed char> bytes;
  int nCalls = 0;
};

JitterUpload g_upload;
PFNGLTEXIMAGE3DPROC g_realTexImage3D = nullptr;

void GLAPIENTRY WatchTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels) {
  g_upload.target = target;
  g_upload.level = level;
  g_upload.internalFormat = internalFormat;
  g_upload.width = width;
  g_upload.height = height;
  g_upload.depth = depth;
  g_upload.border = border;
  g_upload.format = format;
  g_upload.type = type;
  const signed char* p = static_cast<const signed char*>(pixels);
  g_upload.bytes.assign(p, p + (size_t)width * height * depth * 4);
  ++g_upload.nCalls;
  g_realTexImage3D(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}

// The scene's jitter texture for the start state of the generator advanced
// by `skip` numbers, in a texture of its own; the upload is watched.
JitterUpload MakeJitter(TexObject3D& tex, int skip) {
  win32::srand(1);
  for (int i = 0; i < skip; ++i) win32::rand();
  g_upload = JitterUpload();
  g_realTexImage3D = glTexImage3D;
  __glewTexImage3D = WatchTexImage3D;
  shadowScene.CreateJitterTexture(tex, 32, 4, 8);
  __glewTexImage3D = g_realTexImage3D;
  return g_upload;
}

// The generator's next number after `n` numbers from the start state.
int NumberAfter(int n) {
  win32::srand(1);
  for (int i = 0; i < n; ++i) win32::rand();
  return win32::rand();
}

// The texture as the driver stores it, as signed bytes.
std::vector<signed char> StoredJitter(TexObject3D& tex) {
  tex.Bind();
  std::vector<signed char> stored(32 * 32 * 16 * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_BYTE, stored.data());
  return stored;
}

}  // namespace

// --- the scene interface -------------------------------------------------------

TEST(SceneInterface, HooksDoNothingAndActivationSetsTheFlag) {
  struct PlainScene : Scene {
    bool Init(int, int) override { return true; }
  } plain;
  Scene& scene = plain;
  EXPECT_TRUE(scene.m_bActive);
  scene.Deactivate();
  EXPECT_FALSE(scene.m_bActive);
  scene.Hook1();
  scene.Hook3(-1, 0x7FFFFFFF, 3);
  scene.Hook4(0, -7);
  scene.Hook5(1, 2, 3, 4);
  scene.Hook6(-2, 2);
  scene.Hook8(9, 9, 9);
  scene.Hook9(0);
  scene.Hook10(-1);
  scene.Render();
  scene.Keyboard('j', 1, 2);
  scene.Reshape(0, 0);
  EXPECT_FALSE(scene.m_bActive);
  EXPECT_TRUE(scene.InitShaders());
  scene.Activate();
  EXPECT_TRUE(scene.m_bActive);
}

TEST(ShadowSceneStart, ConstructedWithTheStartValues) {
  const ShadowScene scene;
  EXPECT_EQ(scene.m_pShaderMng, nullptr);
  EXPECT_TRUE(scene.m_bActive);
  EXPECT_EQ(scene.m_bJitter, 1);
  EXPECT_EQ(scene.m_fShadowSoftness, 32.0f);
  EXPECT_EQ(scene.m_vLightPos.m_fW, 0.0f);
  EXPECT_TRUE(MatrixNear(Of(scene.m_mLightProj), Build([] {}), 0.0f));
  // The global one is zero until its set-up.
  EXPECT_EQ(shadowScene.m_iWidth, 0);
  EXPECT_EQ(shadowScene.m_pShadowFragShader, nullptr);
  EXPECT_EQ(shadowScene.m_nFbo, 0u);
}

TEST(ShadowSceneStartDeathTest, RenderBeforeTheSetUpStopsTheProgram) {
  EXPECT_DEATH(shadowScene.Render(), "\\(m_pShaderMng != NULL\\) && \\(m_pShadowVertShader != NULL\\)");
}

TEST(ShadowSceneStartDeathTest, ShadersMissingFromTheManagerStopTheProgram) {
  // The manager exists, but none of its shaders has been built.
  EXPECT_DEATH(shadowScene.InitShaders(), "bOk");
}

// --- set-up --------------------------------------------------------------------

TEST_F(ShadowSceneTest, InitSetsTheSharedStateMakesItsObjectsAndPrintsNothing) {
  ShadowScene scene;
  glDisable(GL_NORMALIZE);
  glDepthFunc(GL_LESS);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  bool bResult = false;
  EXPECT_EQ(Captured([&] { bResult = scene.Init(1024, 1024); }), "");
  EXPECT_TRUE(bResult);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  // The state that the program then draws with.
  GLint v = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &v);
  EXPECT_EQ(v, GL_LEQUAL);
  glGetIntegerv(GL_SHADE_MODEL, &v);
  EXPECT_EQ(v, GL_SMOOTH);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &v);
  EXPECT_EQ(v, 1);
  glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &v);
  EXPECT_EQ(v, GL_NICEST);
  glGetIntegerv(GL_MATRIX_MODE, &v);
  EXPECT_EQ(v, GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST) && glIsEnabled(GL_CULL_FACE) && glIsEnabled(GL_NORMALIZE));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_TEXTURE_3D));
  GLfloat c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 4.0f);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
  EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 0.0f);
  EXPECT_TRUE(MatrixNear(Get(GL_MODELVIEW_MATRIX), Build([] {}), 0.0f));

  // The shadow map: 1024 x 1024 depth, compared by the texture unit.
  scene.m_shadowMap.Bind();
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1024);
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 1024);
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE_ARB);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  // The spot light, clamped.
  scene.m_spotlightTex.Bind();
  EXPECT_GT(TexLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 0);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  // The jitter texture: 32 x 32 x 16, repeating.
  scene.m_jitterTex.Bind();
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_3D, GL_TEXTURE_WIDTH), 32);
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_3D, GL_TEXTURE_DEPTH), 16);
  EXPECT_EQ(TexParameter(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R), GL_REPEAT);
  EXPECT_EQ(TexParameter(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

  // The framebuffer object: the shadow map as its depth, no colour; the
  // window's framebuffer is bound again.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &v);
  EXPECT_EQ(v, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, scene.m_nFbo);
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &v);
  EXPECT_EQ((GLuint)v, scene.m_shadowMap.GetId());
  glGetIntegerv(GL_DRAW_BUFFER, &v);
  EXPECT_EQ(v, GL_NONE);
  glGetIntegerv(GL_READ_BUFFER, &v);
  EXPECT_EQ(v, GL_NONE);
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  // The light and the shadow programs' start values.
  EXPECT_EQ(scene.m_vLightPos.m_fX, 2.0f);
  EXPECT_EQ(scene.m_vLightPos.m_fY, 3.0f);
  EXPECT_EQ(scene.m_vLightPos.m_fZ, -2.0f);
  EXPECT_EQ(scene.m_vLightPos.m_fW, 1.0f);
  EXPECT_TRUE(MatrixNear(Of(scene.m_mLightView), Build([] { gluLookAt(2, 3, -2, 0, 0, 0, 0, 1, 0); }), 1e-6f));
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "jXYscale", 2), (std::vector<GLfloat>{0.03125f, 0.03125f}));
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "fWidth", 1), (std::vector<GLfloat>{0.03125f}));
  EXPECT_EQ(scene.m_pShadowVertShader, pVpShadowShader);
  EXPECT_EQ(scene.m_pShadowFragShader, pFpShadowShader);
}

TEST_F(ShadowSceneTest, AnIncompleteFramebufferIsReportedOnTheSameLineAndStaysBound) {
  // Uploads read from a pixel buffer too small for them fail, so the shadow
  // map gets no image and the framebuffer has no usable depth attachment.
  GLuint nBuffer;
  glGenBuffers(1, &nBuffer);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, nBuffer);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STATIC_DRAW);
  ShadowScene scene;
  bool bResult = false;
  const std::string out = Captured([&] {
    bResult = scene.Init(1024, 1024);
    std::printf("next\n");
  });
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_TRUE(bResult);
  EXPECT_EQ(out, "FBO programmer errornext\n");
  GLint v = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &v);
  EXPECT_EQ((GLuint)v, scene.m_nFbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

TEST_F(ShadowSceneTest, ReshapeKeepsTheSizeAndRebuildsTheMatrices) {
  Reshape(1280, 1024);  // the window's callback
  EXPECT_EQ(shadowScene.m_iWidth, 1280);
  EXPECT_EQ(shadowScene.m_iHeight, 1024);
  const Matrix4& proj = shadowScene.m_mCameraProj;
  EXPECT_NEAR(proj.m_fData[5] / proj.m_fData[0], 1.25f, 1e-6f);
  EXPECT_TRUE(MatrixNear(Of(proj), Build([] { gluPerspective(45.0, 1.25, 1.0, 100.0); }), 1e-6f));
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mCameraView), Build([] {
                           gluLookAt(-2.5, 3.5, -2.5, 0, 0, 0, 0, 1, 0);
                           glRotatef(145.0f, 0, 1, 0);
                         }),
                         1e-6f));
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mLightProj), Build([] { gluPerspective(50.0, 1.0, 2.0, 8.0); }), 1e-6f));
  // The shadow map keeps its size; the modelview matrix is left as it was.
  shadowScene.m_shadowMap.Bind();
  EXPECT_EQ(TexLevelParameter(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 1024);
  EXPECT_TRUE(MatrixNear(Get(GL_MODELVIEW_MATRIX), Build([] {}), 0.0f));

  Reshape(800, 0);  // ignored by the callback
  EXPECT_EQ(shadowScene.m_iWidth, 1280);
  Reshape(800, 600);
  EXPECT_EQ(shadowScene.m_iWidth, 800);
  EXPECT_EQ(shadowScene.m_iHeight, 600);
}

// --- the passes ------------------------------------------------------------------

TEST_F(ShadowSceneTest, TheLightCirclesOneStepPerRender) {
  shadowScene.Render();
  EXPECT_NEAR(shadowScene.m_vLightPos.m_fX, 0.0159154f, 1e-6f);
  EXPECT_EQ(shadowScene.m_vLightPos.m_fY, 6.0f);
  EXPECT_NEAR(shadowScene.m_vLightPos.m_fZ, 1.99994f, 1e-5f);
  for (int i = 1; i < 100; ++i) shadowScene.Render();
  EXPECT_NEAR(shadowScene.m_vLightPos.m_fX, 1.4288f, 1e-4f);
  EXPECT_NEAR(shadowScene.m_vLightPos.m_fZ, 1.3995f, 1e-4f);
  // Neither w nor the light's projection is touched; the light's view
  // follows the light.
  EXPECT_EQ(shadowScene.m_vLightPos.m_fW, 1.0f);
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mLightProj), Build([] { gluPerspective(50.0, 1.0, 2.0, 8.0); }), 1e-6f));
  const Vector4 light = shadowScene.m_vLightPos;
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mLightView),
                         Build([&] { gluLookAt(light.m_fX, light.m_fY, light.m_fZ, 0, 0, 0, 0, 1, 0); }), 1e-6f));
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShadowSceneTest, RenderLeavesTheCameraPassStateAndTheStatueWithTheShadowPair) {
  ShadowScene& scene = shadowScene;
  glMatrixMode(GL_MODELVIEW);
  scene.Reshape(300, 200);
  Ms3dMaterial& statue = pVenusModel->materials[0];
  statue.vertex_shader = pVpCharcoalShader;
  statue.fragment_shader = pFpCharcoalShader;
  scene.Render();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  EXPECT_EQ(statue.vertex_shader, pVpShadowShader);
  EXPECT_EQ(statue.fragment_shader, pFpShadowShader);

  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[2], 300);
  EXPECT_EQ(v[3], 200);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, v);
  EXPECT_EQ(v[0], 0);
  glGetIntegerv(GL_CULL_FACE_MODE, v);
  EXPECT_EQ(v[0], GL_BACK);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  glGetIntegerv(GL_MATRIX_MODE, v);
  EXPECT_EQ(v[0], GL_MODELVIEW);
  EXPECT_TRUE(MatrixNear(Get(GL_MODELVIEW_MATRIX), Of(scene.m_mCameraView), 0.0f));
  EXPECT_TRUE(MatrixNear(Get(GL_PROJECTION_MATRIX), Of(scene.m_mCameraProj), 0.0f));
  EXPECT_TRUE(MatrixNear(Get(GL_TEXTURE_MATRIX), Build([] {}), 0.0f));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_LIGHT0));
  glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, v);
  EXPECT_EQ(v[0], 0);  // the profiles are off again
  // GL keeps the light in the camera's eye coordinates.
  GLfloat eye[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, eye);
  const float* view = scene.m_mCameraView.m_fData;
  const float* light = &scene.m_vLightPos.m_fX;
  for (int r = 0; r < 4; ++r) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) sum += (double)view[4 * k + r] * light[k];
    EXPECT_NEAR(eye[r], sum, 1e-4) << "row " << r;
  }
  glDisable(GL_LIGHTING);
}

TEST_F(ShadowSceneTest, AStatueWhoseFileCouldNotBeReadIsRenderedAsNothing) {
  // A model file that failed to open leaves a model without meshes or
  // materials: there is no first material to take the shadow pair.
  Ms3dModel empty;
  Ms3dModel* pStatue = pVenusModel;
  pVenusModel = &empty;
  shadowScene.Render();
  pVenusModel = pStatue;
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  EXPECT_EQ(shadowScene.m_vLightPos.m_fY, 6.0f);
  glDisable(GL_LIGHTING);
}

TEST_F(ShadowSceneTest, TheLightPassFillsTheWholeShadowMapWithTheStatueFromTheLight) {
  shadowScene.Reshape(320, 240);  // the camera pass's size is not the map's
  shadowScene.Render();
  // Where the statue's vertices land in the light's view, in texels.
  const Matrix model = Build([] {
    glMultMatrixf(shadowScene.m_mLightProj.m_fData);
    glMultMatrixf(shadowScene.m_mLightView.m_fData);
    glTranslatef(0.45f, 0.0f, 0.45f);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glScalef(0.05f, 0.05f, 0.05f);
  });
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int i = 0; i < pVenusModel->num_meshes; ++i) {
    const Ms3dMesh& mesh = pVenusModel->meshes[i];
    for (int j = 0; j < mesh.num_vertices; ++j) {
      const float p[4] = {mesh.vertices[j].x, mesh.vertices[j].y, mesh.vertices[j].z, 1.0f};
      float clip[4] = {0, 0, 0, 0};
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) clip[r] += model.m[4 * k + r] * p[k];
      const float x = (clip[0] / clip[3] + 1.0f) * 512.0f, y = (clip[1] / clip[3] + 1.0f) * 512.0f;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  ASSERT_GT(maxX - minX, 100.0f);  // the statue is large in the light's view

  std::vector<GLfloat> depth(1024 * 1024);
  shadowScene.m_shadowMap.Bind();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  int x0 = 1024, x1 = -1, y0 = 1024, y1 = -1;
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x)
      if (depth[(size_t)y * 1024 + x] < 1.0f)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  EXPECT_NEAR(x0, minX, 2.0f);
  EXPECT_NEAR(x1, maxX, 2.0f);
  EXPECT_NEAR(y0, minY, 2.0f);
  EXPECT_NEAR(y1, maxY, 2.0f);
}

TEST_F(ShadowSceneTest, TheCameraPassLightsTheStatueOnlyWhereTheShadowMapSeesIt) {
  // Lit pixels of the camera pass, from the scene's own camera into the
  // cleared window; the programs' ambient term alone is about 31 of 255.
  auto litPixels = [](float fClearDepth) {
    glViewport(0, 0, 320, 240);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(fClearDepth);  // what the light pass clears its depth to
    shadowScene.Render();
    glClearDepth(1.0);
    glDisable(GL_LIGHTING);
    std::vector<GLubyte> rgb(320 * 240 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int nStatue = 0, nLit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      nStatue += rgb[i] > 20;
      nLit += rgb[i] > 60;
    }
    return std::make_pair(nStatue, nLit);
  };
  glMatrixMode(GL_MODELVIEW);
  shadowScene.Reshape(320, 240);
  const auto open = litPixels(1.0f);
  EXPECT_GT(open.first, 1000);  // the statue stands in the view
  EXPECT_GT(open.second, open.first / 4);
  // A shadow map that holds the nearest depth everywhere keeps every
  // fragment in the shadow.
  const auto blocked = litPixels(0.0f);
  EXPECT_EQ(blocked.first, open.first);
  EXPECT_EQ(blocked.second, 0);
}

TEST_F(ShadowSceneTest, TheStatuesLightIsInFullAtTheDistanceOfTheLightPosition) {
  auto red = [] {
    std::vector<GLubyte> rgb(320 * 240 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<int> r;
    for (size_t i = 0; i < rgb.size(); i += 3) r.push_back(rgb[i]);
    return r;
  };
  glMatrixMode(GL_MODELVIEW);
  shadowScene.Reshape(320, 240);
  glViewport(0, 0, 320, 240);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  shadowScene.Render();
  const std::vector<int> near = red();

  // The statue again, with everything of the camera pass but a light
  // position twice as far from the scene's centre. The light's matrix still
  // puts the statue where it was: the light there is twice as strong.
  const float vFar[3] = {2 * shadowScene.m_vLightPos.m_fX, 2 * shadowScene.m_vLightPos.m_fY,
                         2 * shadowScene.m_vLightPos.m_fZ};
  pVpShadowShader->SetLightPosition(vFar);
  shadowScene.DrawModel(false);
  const std::vector<int> far = red();
  glDisable(GL_LIGHTING);

  // Above the programs' ambient term of 0.12 (31 of 255), where twice the
  // light stays below white.
  long nNear = 0, nFar = 0;
  int nPixels = 0;
  for (size_t i = 0; i < near.size(); ++i) {
    if (near[i] < 50 || near[i] > 120) continue;
    nNear += near[i] - 31;
    nFar += far[i] - 31;
    ++nPixels;
  }
  ASSERT_GT(nPixels, 500);
  EXPECT_NEAR((double)nFar / nNear, 2.0, 0.05);
}

TEST_F(ShadowSceneTest, TheFrameCapturesItsCameraAndRendersOnlyInsideTheShadowWindow) {
  bKeyToggled[(unsigned char)'p'] = true;
  struct Case {
    float fTime;
    bool bRendered;
  } cases[] = {{84.99f, false}, {85.0f, false}, {85.01f, true}, {100.0f, true}, {108.99f, true}, {109.0f, false}};
  for (const Case& c : cases) {
    fTime = c.fTime;
    const float fBefore = shadowScene.m_vLightPos.m_fX;
    Captured(Display);
    EXPECT_EQ(shadowScene.m_vLightPos.m_fX != fBefore, c.bRendered) << c.fTime;
  }
  // The camera of the last frame, with the scene's placement in the flight.
  const Keyframe camera = cameraTrack.EvaluateAtTime(110.0f);
  const Keyframe glider = modelTrack.EvaluateAtTime(110.0f);
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mCameraView), Build([&] {
                           gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0);
                           camera.Translate();
                           glRotatef(fRotX, 1, 0, 0);
                           glRotatef(fRotY, 0, 1, 0);
                           camera.Rotate();
                           glider.TranslateInverse();
                           glTranslatef(vPosition[0], vPosition[1], vPosition[2]);
                           glTranslatef(0, -120, -30);
                           glScalef(6, 6, 6);
                         }),
                         1e-4f));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, (double)nWindowWidth / nWindowHeight, 0.3, 150.0);
  const Matrix projection = Get(GL_PROJECTION_MATRIX);
  glMatrixMode(GL_MODELVIEW);
  EXPECT_TRUE(MatrixNear(Of(shadowScene.m_mCameraProj), projection, 1e-6f));
}

TEST_F(ShadowSceneTest, MaterialsWithTheShadowProgramSampleTheScenesTextures) {
  // Other textures on every unit first; the material's upload binds the
  // scene's three on the program's units.
  GLuint nOther[2];
  glGenTextures(2, nOther);
  for (int unit = 0; unit < 4; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, nOther[0]);
    glBindTexture(GL_TEXTURE_3D, nOther[1]);
  }
  glActiveTexture(GL_TEXTURE0);
  Ms3dMaterial& box = stationModels[3]->materials[1];
  ASSERT_EQ(box.fragment_shader, pFpShadowShader);
  box.fragment_shader->SetParameters();
  std::vector<GLuint> bound2D, bound3D;
  for (int unit = 0; unit < 4; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint n2 = 0, n3 = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &n2);
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &n3);
    bound2D.push_back(n2);
    bound3D.push_back(n3);
  }
  glActiveTexture(GL_TEXTURE0);
  auto on = [](const std::vector<GLuint>& units, GLuint id) { return std::count(units.begin(), units.end(), id); };
  EXPECT_EQ(on(bound2D, shadowScene.m_shadowMap.GetId()), 1);
  EXPECT_EQ(on(bound2D, shadowScene.m_spotlightTex.GetId()), 1);
  EXPECT_EQ(on(bound3D, shadowScene.m_jitterTex.GetId()), 1);
}

TEST_F(ShadowSceneTest, TheSoftShadowSpreadsEvenlyAroundItsEdgeUpToTheFilterRadius) {
  // The programs draw a square over a viewport of 64 x 64 pixels whose
  // light-space coordinates run from 0 to 1 across it, at depth 0.5, against
  // a shadow map that holds 0 (in front) on one side of its middle.
  const int N = 64;
  auto draw = [&](bool bVertical, bool bShadowed) {
    std::vector<GLfloat> depth(1024 * 1024, 1.0f);
    if (bShadowed)
      for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
          if ((bVertical ? x : y) < 512) depth[(size_t)y * 1024 + x] = 0.0f;
    shadowScene.m_shadowMap.Bind();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1024, 1024, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    glViewport(0, 0, N, N);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const GLfloat light[4] = {0.0f, 0.0f, 10.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glClear(GL_COLOR_BUFFER_BIT);
    pShaderMng->EnableProfiles();
    shadowScene.SetShadowTextures();
    pVpShadowShader->Bind();
    pFpShadowShader->Bind();
    // The square lies at the depth 1 of the light's texture space: a light
    // position at that distance gives it the light's full strength.
    const GLfloat centre[3] = {0.0f, 0.0f, 1.0f};
    pVpShadowShader->SetLightPosition(centre);
    pVpShadowShader->SetLightMatrix();
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    pShaderMng->DisableProfiles();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    std::vector<GLfloat> red(N * N);
    glReadPixels(0, 0, N, N, GL_RED, GL_FLOAT, red.data());
    return red;
  };
  // The lit share of the pixels k pixels across the edge (negative: on the
  // shadowed side), over the middle rows, measured against the unshadowed
  // picture; the programs add 0.12 of ambient light.
  pFpShadowShader->SetFilterWidth(0.125f);  // 8 pixels
  for (bool bVertical : {true, false}) {
    const std::vector<GLfloat> open = draw(bVertical, false), edge = draw(bVertical, true);
    auto lit = [&](int k) {
      double sum = 0.0, sumOpen = 0.0;
      for (int j = 24; j < 40; ++j) {
        const int i = k < 0 ? N / 2 + k : N / 2 + k - 1;
        const size_t at = bVertical ? (size_t)j * N + i : (size_t)i * N + j;
        sum += edge[at] - 0.12;
        sumOpen += open[at] - 0.12;
      }
      return sum / sumOpen;
    };
    ASSERT_GT(open[N / 2 * N + N / 2], 0.4f);  // the spot light's middle, far above the ambient light
    // Beyond the filter radius the shadow is full and the light whole.
    EXPECT_NEAR(lit(-10), 0.0, 0.02) << bVertical;
    EXPECT_NEAR(lit(10), 1.0, 0.02) << bVertical;
    // Inside it the shadow fades evenly: the two sides add up to one.
    for (int k = 1; k <= 8; ++k) EXPECT_NEAR(lit(-k) + lit(k), 1.0, 0.12) << bVertical << " " << k;
    EXPECT_LT(lit(-4), 0.4) << bVertical;
    EXPECT_GT(lit(4), 0.6) << bVertical;
  }
  pFpShadowShader->SetFilterWidth(shadowScene.m_fShadowSoftness / 1024.0f);
}

// --- keys and quads ----------------------------------------------------------------

TEST_F(ShadowSceneTest, KeysChangeJitterAndSoftnessAndSendThemEveryTime) {
  EXPECT_EQ(Captured([] {
              shadowScene.Keyboard('j', 0, 0);
              shadowScene.Keyboard('j', 10, 20);
            }),
            "Jitter: 0, ShadowSoftness: 32.000000\nJitter: 1, ShadowSoftness: 32.000000\n");
  EXPECT_EQ(shadowScene.m_bJitter, 1);
  Captured([] { shadowScene.Keyboard('j', 0, 0); });
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "jXYscale", 2), (std::vector<GLfloat>{0.0f, 0.0f}));
  Captured([] { shadowScene.Keyboard('j', 0, 0); });

  const std::string out = Captured([] {
    for (int i = 0; i < 65; ++i) shadowScene.Keyboard('S', 0, 0);
  });
  EXPECT_EQ(shadowScene.m_fShadowSoftness, -0.5f);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 65);
  EXPECT_NE(out.find("Jitter: 1, ShadowSoftness: -0.500000\n"), std::string::npos);
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "fWidth", 1), (std::vector<GLfloat>{-0.5f / 1024.0f}));

  // Any other key changes nothing, but prints and sends the values again.
  pFpShadowShader->SetFilterWidth(0.25f);
  pFpShadowShader->SetJitterScale(0.5f, 0.5f);
  EXPECT_EQ(Captured([] { shadowScene.Keyboard('x', 0, 0); }), "Jitter: 1, ShadowSoftness: -0.500000\n");
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "fWidth", 1), (std::vector<GLfloat>{-0.5f / 1024.0f}));
  EXPECT_EQ(FragmentUniform(pFpShadowShader, "jXYscale", 2), (std::vector<GLfloat>{0.03125f, 0.03125f}));
  Captured([] { shadowScene.Keyboard('s', 0, 0); });
  EXPECT_EQ(shadowScene.m_fShadowSoftness, 0.0f);
}

// A vertex as GL's feedback reports it: window x, y, z and texture s, t.
struct FeedbackVertex {
  float x, y, z, s, t;
};

// The polygons of a draw in feedback mode. The driver may hand a quad on as
// two triangles; each keeps the quad's winding.
std::vector<std::vector<FeedbackVertex>> Feedback(const std::function<void()>& draw) {
  std::vector<GLfloat> buffer(512);
  glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<std::vector<FeedbackVertex>> polygons;
  for (GLint i = 0; i + 1 < n && buffer[i] == GL_POLYGON_TOKEN;) {
    const int nVertices = (int)buffer[i + 1];
    i += 2;
    std::vector<FeedbackVertex> polygon;
    // x, y, z, the colour (4) and the texture coordinate (4) of each vertex.
    for (int k = 0; k < nVertices; ++k, i += 11)
      polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8]});
    polygons.push_back(polygon);
  }
  return polygons;
}

// Whether the polygons cover exactly the corners of `quad` and each one runs
// through them in the quad's order.
::testing::AssertionResult CoversInOrder(const std::vector<std::vector<FeedbackVertex>>& polygons,
                                         const FeedbackVertex (&quad)[4]) {
  auto same = [](const FeedbackVertex& a, const FeedbackVertex& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f && a.s == b.s &&
           a.t == b.t;
  };
  if (polygons.empty()) return ::testing::AssertionFailure() << "nothing drawn";
  bool bSeen[4] = {false, false, false, false};
  for (const auto& polygon : polygons) {
    std::vector<int> corners;
    for (const FeedbackVertex& v : polygon) {
      int k = 0;
      while (k < 4 && !same(v, quad[k])) ++k;
      if (k == 4)
        return ::testing::AssertionFailure()
               << "vertex (" << v.x << ", " << v.y << ", " << v.z << ") st (" << v.s << ", " << v.t << ") is no corner";
      bSeen[k] = true;
      corners.push_back(k);
    }
    int nSteps = 0;  // quarter turns around the quad, once round in all
    for (size_t i = 0; i < corners.size(); ++i) nSteps += (corners[(i + 1) % corners.size()] - corners[i] + 4) % 4;
    if (nSteps != 4) return ::testing::AssertionFailure() << "a polygon runs against the quad's order";
  }
  for (bool b : bSeen)
    if (!b) return ::testing::AssertionFailure() << "a corner is missing";
  return ::testing::AssertionSuccess();
}

TEST_F(ShadowSceneTest, QuadsGiveTheirCornersInOrder) {
  // With the identity transform and a viewport of 2 x 2, window x and y are
  // the object's plus one and window z is (z + 1) / 2.
  glViewport(0, 0, 2, 2);
  glDepthRange(0.0, 1.0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);

  // The floor quad turned to face the viewer: (x, 0, z) shows at (x, -z).
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  const auto floor = Feedback([] { shadowScene.DrawFloorQuad(-1.0f, -1.0f, 1.0f, 0.5f); });
  glLoadIdentity();
  // (-1, 0, -1), (-1, 0, 0.5), (1, 0, 0.5), (1, 0, -1), with the current
  // texture coordinate: the quad gives none of its own.
  const FeedbackVertex floorCorners[4] = {
      {0.0f, 2.0f, 0.5f, 0, 0}, {0.0f, 0.5f, 0.5f, 0, 0}, {2.0f, 0.5f, 0.5f, 0, 0}, {2.0f, 2.0f, 0.5f, 0, 0}};
  EXPECT_TRUE(CoversInOrder(floor, floorCorners));
  // Turned the other way round, the same quad is taken in the other order.
  const FeedbackVertex reversed[4] = {floorCorners[3], floorCorners[2], floorCorners[1], floorCorners[0]};
  EXPECT_FALSE(CoversInOrder(floor, reversed));

  const auto textured = Feedback([] { shadowScene.DrawTexturedQuad(0.5f, -0.5f); });
  const FeedbackVertex texturedCorners[4] = {
      {0.5f, 0.5f, 0.25f, 0, 0}, {1.5f, 0.5f, 0.25f, 1, 0}, {1.5f, 1.5f, 0.25f, 1, 1}, {0.5f, 1.5f, 0.25f, 0, 1}};
  EXPECT_TRUE(CoversInOrder(textured, texturedCorners));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glEnable(GL_CULL_FACE);
}

// --- the jitter texture ----------------------------------------------------------

TEST_F(ShadowSceneTest, JitterTextureUploadsSixteenSlicesOfSignedBytesAfterItsDraws) {
  TexObject3D tex(false);
  const JitterUpload up = MakeJitter(tex, 0);
  EXPECT_EQ(up.nCalls, 1);
  EXPECT_EQ(up.target, (GLenum)GL_TEXTURE_3D);
  EXPECT_EQ(up.level, 0);
  EXPECT_EQ(up.internalFormat, GL_RGBA);
  EXPECT_EQ(up.width, 32);
  EXPECT_EQ(up.height, 32);
  EXPECT_EQ(up.depth, 16);
  EXPECT_EQ(up.border, 0);
  EXPECT_EQ(up.format, (GLenum)GL_RGBA);
  EXPECT_EQ(up.type, (GLenum)GL_BYTE);
  EXPECT_EQ(up.bytes.size(), 65536u);
  // Exactly 32 * 32 * (1 + 4 * 16) numbers were drawn.
  const int nNext = win32::rand();
  EXPECT_EQ(nNext, NumberAfter(kJitterDraws));

  // The texture keeps the non-negative parts; the negative ones become 0.
  const std::vector<signed char> stored = StoredJitter(tex);
  int nNegative = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    nNegative += up.bytes[i] < 0;
    ASSERT_NEAR(stored[i], std::max<int>(up.bytes[i], 0), 1) << i;
  }
  EXPECT_GT(nNegative, 65536 / 3);
}

TEST_F(ShadowSceneTest, JitterSlicesTakeTwoCellsOfOneRowAndStayInTheDisc) {
  TexObject3D tex(false);
  const std::vector<signed char> bytes = MakeJitter(tex, 0).bytes;
  const double kTurn = 6.283185307179586;
  auto angle = [](const signed char* p) { return std::atan2((double)p[1], (double)p[0]); };
  // Angle from a to b, in turns, in [0, 1).
  auto turnsBetween = [&](double a, double b) {
    double t = (b - a) / kTurn;
    return t - std::floor(t);
  };
  for (int k = 0; k < 16; ++k) {
    const int row = 7 - k / 2, column = 2 * (k % 2);
    for (int texel = 0; texel < 32 * 32; ++texel) {
      const signed char* p = &bytes[((size_t)k * 1024 + texel) * 4];
      for (int s = 0; s < 2; ++s) {
        const double x = p[2 * s], y = p[2 * s + 1];
        ASSERT_LE(x * x + y * y, 127.0 * 127.0) << k;
        // The squared radius is the sample's place in the rows: row r of 8
        // lies between r / 8 and (r + 1) / 8 (less for the truncation).
        const double r2 = (x * x + y * y) / (127.0 * 127.0);
        ASSERT_LE(r2, (row + 1) / 8.0 + 1e-9) << k;
        ASSERT_GE(r2, row / 8.0 - 0.03) << k;
      }
      // The angle is the place in the columns, turned by the texel's angle:
      // the second sample lies up to half a turn ahead of the first, and
      // slice k's first sample lies column / 4 turn ahead of slice 0's.
      if (row < 2) continue;  // too near the centre to read angles from bytes
      const double fA = angle(p), fB = angle(p + 2);
      const double fSpread = turnsBetween(fA, fB);
      EXPECT_TRUE(fSpread <= 0.5 + 0.02 || fSpread >= 1.0 - 0.02) << k;
      const signed char* p0 = &bytes[(size_t)texel * 4];
      const double fAhead = turnsBetween(angle(p0), fA);
      const double fFrom = column / 4.0 - 0.25, fTo = column / 4.0 + 0.25;
      EXPECT_TRUE((fAhead >= fFrom - 0.02 && fAhead <= fTo + 0.02) || fAhead >= fFrom + 1.0 - 0.02) << k;
    }
  }
}

TEST_F(ShadowSceneTest, TheStartUpsJitterTextureFollowsTheOtherTexturesAndRepeatsEveryRun) {
  // StartTheProgramOnce drew the contrast and the noise textures, then the
  // scene's jitter texture, from the generator's start state.
  const std::vector<signed char> started = StoredJitter(shadowScene.m_jitterTex);
  TexObject3D again(false), other(false);
  const std::vector<signed char> bytes = MakeJitter(again, kContrastDraws + kNoiseDraws).bytes;
  EXPECT_TRUE(StoredJitter(again) == started);
  EXPECT_TRUE(MakeJitter(other, kContrastDraws + kNoiseDraws).bytes == bytes);
  EXPECT_FALSE(MakeJitter(other, 0).bytes == bytes);
}
