/*
 * Draws the statue with a shadow map in two passes: Render writes depth seen from the light into a
 * texture, then draws from the camera while the shadow programs compare against that depth. Init
 * must come first, as it fetches the shader pair and makes the textures and the framebuffer
 * object. Four matrices link the passes: the light's pair fills the map and, with the inverse
 * camera view, forms the texture matrix that finds a point in it. Reshape computes all four,
 * Render renews the light's view, and CaptureCameraMatrices can replace the camera's pair.
 */
#include "shadowscene.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "assertion.h"
#include "ms3d_ascii.h"
#include "shadermanager.h"
#include "shaders.h"
#include "sylvar_main.h"
#include "win32_platform.h"

namespace {

// The shadow map's size, whatever the window's.
const int SHADOW_MAP_SIZE = 1024;

// One float step below the floats nearest to pi and to 2 pi.
const float JITTER_PI = 3.1415925f;
const float JITTER_TAU = 6.283185f;

const double TWO_PI = 6.283185307179586;

}  // namespace

ShadowScene::ShadowScene()
    : Scene(),
      m_shadowMap(false),
      m_spotlightTex(false),
      m_jitterTex(false),
      m_vCameraPos(),
      m_vLightPos(),
      m_mCameraProj(),
      m_mCameraView(),
      m_mLightProj(),
      m_mLightView() {
  m_pShaderMng = NULL;
  // Stays 0 or 1, because it is used as a factor in the jitter scale as well as a switch.
  m_bJitter = 1;
  // Counted in shadow-map texels: the upload divides it by 1024, the map's width.
  m_fShadowSoftness = 32.0f;
}

bool ShadowScene::Init(int w, int h) {
  m_iWidth = w;
  m_iHeight = h;
  // Has to precede the texture setup below, which already passes ids to the fragment shader. The
  // manager's shaders must exist by then.
  InitShaders();

  // The state that the rest of the program draws with.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_NORMALIZE);
  // Rows of uploaded images are read without padding: a row of 5 RGB texels takes 15 bytes, where
  // GL's default alignment of 4 would expect 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // The shadow map: depth only, compared by the texture unit.
  m_shadowMap.Bind();
  m_shadowMap.SetParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  m_shadowMap.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  m_shadowMap.SetParameter(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  m_shadowMap.SetParameter(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The null pointer only reserves storage; the light pass fills it later.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, NULL);
  // With comparison on, a lookup returns the outcome of r <= stored depth instead of the depth
  // itself, so a point no farther from the light than the stored surface counts as lit.
  m_shadowMap.SetParameter(GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
  m_shadowMap.SetParameter(GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
  m_pShadowFragShader->SetShadowMapTex(m_shadowMap.GetId());

  CreateJitterTexture(m_jitterTex, 32, 4, 8);
  m_pShadowFragShader->SetJitterLookupTex(m_jitterTex.GetId());

  m_spotlightTex.Load("data/textures/lightmap.png");
  m_spotlightTex.Bind();
  m_spotlightTex.SetParameter(GL_TEXTURE_WRAP_S, GL_CLAMP);
  m_spotlightTex.SetParameter(GL_TEXTURE_WRAP_T, GL_CLAMP);
  m_spotlightTex.SetParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  m_spotlightTex.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  m_pShadowFragShader->SetSpotlightTex(m_spotlightTex.GetId());

  m_vCameraPos.Set(-2.5f, 3.5f, -2.5f);
  // The w of 1 makes this a positional light. Render later overwrites x, y and z but relies on
  // this w.
  m_vLightPos.Set(2.0f, 3.0f, -2.0f, 1.0f);

  glPushMatrix();
  // Reshape reads both positions set above, and it needs the modelview mode chosen at the start of
  // Init.
  Reshape(m_iWidth, m_iHeight);
  glPopMatrix();

  // Tested before the first framebuffer call, since those entry points can't be used without the
  // extension.
  if (!glutExtensionSupported("GL_EXT_framebuffer_object")) {
    std::printf("FBO extension unsupported\n");
    std::exit(1);
  }

  m_shadowMap.Bind();
  m_pShadowFragShader->SetShadowMapTex(m_shadowMap.GetId());

  // The framebuffer object: the shadow map as its depth, no colour buffer.
  glGenFramebuffersEXT(1, &m_nFbo);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nFbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, m_shadowMap.GetId(), 0);
  // There is no colour attachment, so drawing and reading colour must be switched off for the
  // framebuffer to be complete. The setting belongs to this object; the window's own buffers keep
  // theirs.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);

  // An incomplete framebuffer stays bound until the first light pass ends.
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  switch (status) {
    case GL_FRAMEBUFFER_COMPLETE_EXT: glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: std::printf("FBO configuration unsupported"); break;
    default: std::printf("FBO programmer error"); break;
  }
  return true;
}

// The casts rely on the manager keeping a VpShadowShader and an FpShadowShader at these two
// places. The scene only borrows the pointers.
bool ShadowScene::InitShaders() {
  m_pShaderMng = ShaderManager::GetInstance();
  m_pShadowVertShader = static_cast<VpShadowShader*>(m_pShaderMng->GetShader(VP_SHADOW));
  m_pShadowFragShader = static_cast<FpShadowShader*>(m_pShaderMng->GetShader(FP_SHADOW));
  const bool bOk = (m_pShadowVertShader != NULL) && (m_pShadowFragShader != NULL);
  assert(bOk);
  // The first upload of both values; after this only Keyboard sends them again.
  m_pShadowFragShader->SetJitterScale(m_bJitter / 32.0f, m_bJitter / 32.0f);
  m_pShadowFragShader->SetFilterWidth(m_fShadowSoftness / 1024.0f);
  return bOk;
}

// Uses the modelview stack as a calculator: each matrix is built on an identity and read back, and
// the push and pop leave the caller's matrix as it was. The modelview mode must be current,
// because that is the matrix read back, even for the two projections.
void ShadowScene::Reshape(int w, int h) {
  m_iWidth = w;
  m_iHeight = h;
  glPushMatrix();

  glLoadIdentity();
  gluPerspective(45.0, (double)w / (double)h, 1.0, 100.0);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mCameraProj.m_fData);

  glLoadIdentity();
  gluLookAt(m_vCameraPos.m_fX, m_vCameraPos.m_fY, m_vCameraPos.m_fZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  // Multiplied after the camera, so it turns the scene about its vertical axis before the camera
  // sees it.
  glRotatef(145.0f, 0.0f, 1.0f, 0.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mCameraView.m_fData);

  glLoadIdentity();
  // Square, like the shadow map. The depth range of 2 to 8 must hold the statue: Render keeps the
  // light sqrt(2 * 2 + 6 * 6), about 6.3, from the origin.
  gluPerspective(50.0, 1.0, 2.0, 8.0);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mLightProj.m_fData);

  glLoadIdentity();
  gluLookAt(m_vLightPos.m_fX, m_vLightPos.m_fY, m_vLightPos.m_fZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mLightView.m_fData);

  glPopMatrix();
}

// Reached from Render and also from FpShadowShader::SetParameters, so that the three textures are
// in place again after other drawing.
void ShadowScene::SetShadowTextures() {
  m_pShadowFragShader->SetShadowMapTex(m_shadowMap.GetId());
  m_pShadowFragShader->SetJitterLookupTex(m_jitterTex.GetId());
  m_pShadowFragShader->SetSpotlightTex(m_spotlightTex.GetId());
}

void ShadowScene::Render() {
  assert((m_pShaderMng != NULL) && (m_pShadowVertShader != NULL));

  // --- light pass: depth from the light into the shadow map ---
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_nFbo);
  // Saves only the viewport. The culling side and colour mask changed below are not restored by
  // the pop, so the camera pass sets them itself.
  glPushAttrib(GL_VIEWPORT_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  // Only back faces are written to the map, which keeps lit front faces from being compared with
  // their own depth and shadowing themselves in speckles.
  glCullFace(GL_FRONT);
  glShadeModel(GL_SMOOTH);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

  // The light circles the statue: the angle divided by 2 pi, as radians.
  static float fLightAngle = 0.0f;
  // Each frame turns the light by 0.05 / 6.2832, about 0.008 radians, so a full circle of radius 2
  // takes about 790 frames. Being static, the angle carries on from call to call.
  fLightAngle += 0.05f;
  m_vLightPos.m_fX = (float)(2.0 * std::sin(fLightAngle / TWO_PI));
  m_vLightPos.m_fY = 6.0f;
  m_vLightPos.m_fZ = (float)(2.0 * std::cos(fLightAngle / TWO_PI));

  glClear(GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_mLightProj.m_fData);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(m_vLightPos.m_fX, m_vLightPos.m_fY, m_vLightPos.m_fZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  // Kept for the texture matrix below; it must be the very view the map is drawn with, or the
  // shadows would shift.
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mLightView.m_fData);
  glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  DrawModel(true);
  glFinish();
  glPopAttrib();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  // --- camera pass: the statue in the frame, compared with the shadow map ---
  SetShadowTextures();
  glCullFace(GL_BACK);
  glShadeModel(GL_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Eye coordinates of the camera into the light's texture space: the bias
  // takes the light's normalised device coordinates from [-1, 1] to [0, 1].
  Matrix4 m;
  // GL applies the last factor first: a point goes from camera eye space to the scene, into the
  // light's view, through its projection, and finally through the bias.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(0.5f, 0.5f, 0.5f);
  glScalef(0.5f, 0.5f, 0.5f);
  glMultMatrixf(m_mLightProj.m_fData);
  glMultMatrixf(m_mLightView.m_fData);
  m.SetInverse(m_mCameraView);
  glMultMatrixf(m.m_fData);

  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m_mCameraProj.m_fData);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(m_mCameraView.m_fData);
  glViewport(0, 0, m_iWidth, m_iHeight);

  m_pShaderMng->EnableProfiles();
  m_pShadowVertShader->Bind();
  m_pShadowFragShader->Bind();

  // Set under the camera view: GL keeps the light in eye coordinates, the
  // vertex program gets it in scene coordinates.
  glLightfv(GL_LIGHT0, GL_POSITION, &m_vLightPos.m_fX);
  m_pShadowVertShader->SetLightPosition(&m_vLightPos.m_fX);
  // Copies the texture matrix built above, so it can't be moved ahead of that or after the reset
  // at the end.
  m_pShadowVertShader->SetLightMatrix();
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);

  m_shadowMap.Bind();
  m_shadowMap.Enable();

  // A statue without materials (its file could not be read) has no pair to
  // take, and draws nothing.
  if (pVenusModel != NULL && pVenusModel->num_materials > 0) {
    // Render assigns the pair again each frame, so the statue draws with the shadow programs even
    // if its material was given others in between.
    pVenusModel->materials[0].vertex_shader = m_pShadowVertShader;
    pVenusModel->materials[0].fragment_shader = m_pShadowFragShader;
  }
  DrawModel(false);

  // Back to identity, so that texture coordinates of later drawing aren't sent through the light's
  // projection.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  m_pShaderMng->DisableProfiles();
}

// Takes over whatever GL holds at the call, so the camera must be in place and no model transform
// applied. A later Reshape overwrites both matrices again.
void ShadowScene::CaptureCameraMatrices() {
  glGetFloatv(GL_PROJECTION_MATRIX, m_mCameraProj.m_fData);
  glGetFloatv(GL_MODELVIEW_MATRIX, m_mCameraView.m_fData);
}

// Both passes go through this one transform, because the depths agree only if the statue stands in
// the same place in each. The uniform 0.05 also shortens normals, which GL_NORMALIZE makes good
// for fixed-function lighting.
void ShadowScene::DrawModel(bool bDepthOnly) {
  glPushMatrix();
  glTranslatef(0.45f, 0.0f, 0.45f);
  glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  glScalef(0.05f, 0.05f, 0.05f);
  pVenusModel->Draw(!bDepthOnly);
  glPopMatrix();
}

void ShadowScene::Keyboard(unsigned char key, int, int) {
  switch (key) {
    case 'S': m_fShadowSoftness -= 0.5f; break;
    // Flips between 1 and 0, which turns the scale sent below into 1 / 32 or 0.
    case 'j': m_bJitter ^= 1; break;
    case 's': m_fShadowSoftness += 0.5f; break;
    default: break;
  }
  std::printf("Jitter: %d, ShadowSoftness: %f\n", m_bJitter, m_fShadowSoftness);
  // Changing the fields alone has no effect on the picture; these uploads carry them to the
  // program. They run for any key, including one that changed nothing.
  m_pShadowFragShader->SetJitterScale(m_bJitter / 32.0f, m_bJitter / 32.0f);
  m_pShadowFragShader->SetFilterWidth(m_fShadowSoftness / 1024.0f);
}

// With x0 < x1 and z0 < z1 the corners run counter-clockwise seen from above, so back-face culling
// keeps the quad visible from there and drops it from below.
void ShadowScene::DrawFloorQuad(float x0, float z0, float x1, float z1) {
  glBegin(GL_QUADS);
  glVertex3f(x0, 0.0f, z0);
  glVertex3f(x0, 0.0f, z1);
  glVertex3f(x1, 0.0f, z1);
  glVertex3f(x1, 0.0f, z0);
  glEnd();
}

// A square of side 2s centred on the z axis, facing +z, with the whole texture across it once.
// Texturing is off afterwards, whatever it was before.
void ShadowScene::DrawTexturedQuad(float s, float z) {
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-s, -s, z);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(s, -s, z);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(s, s, z);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-s, s, z);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// Fills a 3D texture with random points on a unit disc, one pattern per (x, y) spread over the
// slices. With size 32 and a grid of 4 by 8, each pattern has 32 samples, two per texel, hence S =
// 16 slices.
void ShadowScene::CreateJitterTexture(TexObject3D& tex, int size, int samplesU, int samplesV) {
  tex.Bind();
  tex.SetParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  tex.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  tex.SetParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
  tex.SetParameter(GL_TEXTURE_WRAP_T, GL_REPEAT);
  tex.SetParameter(GL_TEXTURE_WRAP_R, GL_REPEAT);

  // Each slice takes two neighbouring cells of the grid: a texel holds one
  // sample of each, as the four signed bytes x0, y0, x1, y1.
  const int half = samplesU / 2;
  const int S = samplesU * samplesV / 2;
  // Four bytes for each pair of samples: 32 * 32 * 4 * 8 * 4 / 2 = 65536, the same as 32 * 32 * 16
  // texels of four bytes.
  signed char* data = new signed char[(size_t)size * size * samplesU * samplesV * 4 / 2];

  // Every right-hand side in double precision, rounded to float where it is
  // stored.
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      // One turn between -2 pi and 0, the texel's own.
      const float angle = (float)(2.0 * ((double)win32::rand() / 32767.0 - 1.0) * (double)JITTER_PI);
      for (int k = 0; k < S; ++k) {
        const int c = k % half;
        // Rows run from the top down, so the first slices hold the outermost ring. In a 4 by 8
        // grid, k = 0 gives c = 0 and r = 7, while k = 15 gives c = 1 and r = 0.
        const int r = (samplesV - 1) - k / half;

        float v[4];
        // Centres of the two cells: for k = 0 these are (0.125, 0.9375) and (0.375, 0.9375).
        v[0] = (float)((2 * c + 0.5) / samplesU);
        v[1] = (float)((r + 0.5) / samplesV);
        v[2] = (float)((2 * c + 1.5) / samplesU);
        v[3] = v[1];

        // Shifts each point by at most half a cell, so it stays in its own cell: 0.125 moves
        // within 0 to 0.25. That keeps the samples spread out although they are random.
        v[0] = (float)(v[0] + (2.0 * win32::rand() / 32767.0 - 1.0) * 0.5 / samplesU);
        v[1] = (float)(v[1] + (2.0 * win32::rand() / 32767.0 - 1.0) * 0.5 / samplesV);
        v[2] = (float)(v[2] + (2.0 * win32::rand() / 32767.0 - 1.0) * 0.5 / samplesU);
        v[3] = (float)(v[3] + (2.0 * win32::rand() / 32767.0 - 1.0) * 0.5 / samplesV);

        assert(v[0] <= 1.0f && v[1] <= 1.0f && v[2] <= 1.0f && v[3] <= 1.0f);
        assert(v[0] >= 0.0f && v[1] >= 0.0f && v[2] >= 0.0f && v[3] >= 0.0f);

        // Onto the disc: the first coordinate is the angle, the second the
        // square of the radius.
        const float a0 = (float)((double)JITTER_TAU * v[0] + angle);
        const float a1 = (float)((double)JITTER_TAU * v[2] + angle);
        // The square root evens out the density: a ring's area grows with the square of its
        // radius, so an unrooted radius would crowd samples at the centre.
        const float r0 = (float)std::sqrt((double)v[1]);
        const float r1 = (float)std::sqrt((double)v[3]);
        float d[4];
        d[0] = (float)(std::cos((double)a0) * r0);
        d[1] = (float)(std::sin((double)a0) * r0);
        d[2] = (float)(std::cos((double)a1) * r1);
        d[3] = (float)(std::sin((double)a1) * r1);

        assert(d[0] < 1.0f && d[1] < 1.0f && d[2] < 1.0f && d[3] < 1.0f);

        // x runs fastest, then y, then the slice, as glTexImage3D reads them. For size 32, x = 1,
        // y = 2 and k = 3 give byte ((3 * 32 + 2) * 32 + 1) * 4 = 12548.
        signed char* texel = data + (((size_t)k * size + y) * size + x) * 4;
        // The cast to int cuts towards zero: 0.5 becomes 63 and -0.5 becomes -63.
        for (int j = 0; j < 4; ++j) texel[j] = (signed char)(int)((double)d[j] * 127.0);
      }
    }
  }

  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, size, size, S, 0, GL_RGBA, GL_BYTE, data);
  // GL has copied the texels by the time the upload returns, so the buffer is no longer needed.
  delete[] data;
}
