// The scene interface and the shadow-mapping scene: the statue lit by a spot
// light that circles above it, with soft shadows from a depth pass into a
// framebuffer object and a camera pass with the shadow programs.
#pragma once

#include <GL/glew.h>

#include "texobjects.h"
#include "vecmath.h"

class ShaderManager;
class VpShadowShader;
class FpShadowShader;

// A scene: drawing, keys, reshape, one-time set-up, shaders and activation.
// The hooks take 32-bit values that no scene reads, and do nothing.
class Scene {
 public:
  Scene() : m_bActive(true) {}

  virtual void Render() {}
  virtual void Hook1() {}
  virtual void Keyboard(unsigned char /*key*/, int /*x*/, int /*y*/) {}
  virtual void Hook3(int, int, int) {}
  virtual void Hook4(int, int) {}
  virtual void Hook5(int, int, int, int) {}
  virtual void Hook6(int, int) {}
  virtual void Reshape(int /*w*/, int /*h*/) {}
  virtual void Hook8(int, int, int) {}
  virtual void Hook9(int) {}
  virtual void Hook10(int) {}
  virtual bool Init(int w, int h) = 0;
  virtual bool InitShaders() { return true; }
  virtual void Activate() { m_bActive = true; }
  virtual void Deactivate() { m_bActive = false; }

  ShaderManager* m_pShaderMng;  // left to the derived scene
  bool m_bActive;
};

class ShadowScene : public Scene {
 public:
  // Makes no GL call: the one scene is constructed before any context exists.
  ShadowScene();
  // Deletes no GL object: the textures and the framebuffer live to the end.
  ~ShadowScene() {}

  // The light pass into the shadow map, then the camera pass with the shadow
  // programs into the frame.
  void Render() override;
  // j toggles the jitter, s and S raise and lower the softness by 0.5; every
  // key prints both and sends them to the fragment program.
  void Keyboard(unsigned char key, int x, int y) override;
  // Stores the camera pass's size and rebuilds the four matrices on the
  // modelview stack, which the caller leaves in GL_MODELVIEW mode.
  void Reshape(int w, int h) override;
  // The one-time set-up: the GL state the whole program draws with, the
  // shadow map, jitter and spot-light textures and the framebuffer object.
  // Ends the program (status 1) without framebuffer objects; true otherwise.
  bool Init(int w, int h) override;
  // Fetches the two shadow programs and sends the jitter scale and the filter
  // width; asserts that both programs exist.
  bool InitShaders() override;

  // The shadow map, jitter and spot-light textures to the fragment program.
  void SetShadowTextures();
  // The current projection and modelview become the camera pass's matrices.
  void CaptureCameraMatrices();
  // The statue in its place; geometry only for the depth pass.
  void DrawModel(bool bDepthOnly);
  // A quad in the plane y = 0.
  void DrawFloorQuad(float x0, float z0, float x1, float z1);
  // A textured square of half-width s at depth z.
  void DrawTexturedQuad(float s, float z);
  // Fills tex, a 3D texture of size x size x (samplesU * samplesV / 2), with
  // pairs of jittered disc offsets; samplesU even, at least 2.
  void CreateJitterTexture(TexObject3D& tex, int size, int samplesU, int samplesV);

  int m_iWidth;
  int m_iHeight;
  VpShadowShader* m_pShadowVertShader;
  FpShadowShader* m_pShadowFragShader;
  TexObject2D m_shadowMap;
  TexObject2D m_spotlightTex;
  TexObject3D m_jitterTex;
  Vector3 m_vCameraPos;
  Vector4 m_vLightPos;
  Matrix4 m_mCameraProj;
  Matrix4 m_mCameraView;
  Matrix4 m_mLightProj;
  Matrix4 m_mLightView;
  int m_bJitter;  // 0 or 1
  float m_fShadowSoftness;
  GLuint m_nFbo;
};
