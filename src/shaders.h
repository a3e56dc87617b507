// The twelve shader classes: each knows its program's uniform names, looks up
// their handles once and offers one setter per value the demo uploads.
#pragma once

#include <GL/glew.h>

#include "ashader.h"

// The handles have no value after construction; InitParameters fills them, and the setters may be
// used only after that. This holds for the other classes here too.
class VpCharcoalShader : public AShader {
 public:
  VpCharcoalShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpCharcoalShader() override {}
  bool InitParameters() override;

  void SetLightPosition(const float* pPosition);  // three floats
  // Call it while the modelview matrix holds the camera alone.
  void SetViewMatrixInverse();
  // Call it after the object's own transform, and again for the next object.
  void TrackMatrices();
  void SetGamma(float fGamma);

 private:
  CGparameter modelViewProj;
  CGparameter modelView;
  // The inverse transpose of the modelview matrix, which carries normals into eye space.
  CGparameter modelViewIT;
  // May be null without making InitParameters fail.
  CGparameter viewMatrixInv;
  CGparameter gamma;
  CGparameter eLightPosition;
};

// Besides its own three textures, the program reads the model's texture, which SetParameters takes
// from the GL state the material has just left.
class FpCharcoalShader : public AShader {
 public:
  FpCharcoalShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpCharcoalShader() override {}
  void SetParameters() override;
  bool InitParameters() override;

  void SetCoeff(const float* pCoeff);  // three floats
  void SetContrastTex(GLuint nTexId);
  void SetPaperTex(GLuint nTexId);
  void SetNoiseTex(GLuint nTexId);

 private:
  CGparameter coeff;
  CGparameter paperTex;
  CGparameter contrastTex;
  // Optional: InitParameters succeeds without it, unlike the other three.
  CGparameter noiseTex;
};

// Holds no handles, so InitParameters has nothing to look up and reports success.
class VpSkyboxShader : public AShader {
 public:
  VpSkyboxShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpSkyboxShader() override {}
  bool InitParameters() override;
};

class FpSkyboxShader : public AShader {
 public:
  FpSkyboxShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpSkyboxShader() override {}
  bool InitParameters() override;

 private:
  CGparameter envMap;
};

// Takes the camera and the object separately: SetViewMatrices right after the camera is placed,
// TrackMatrices once the object's transform is on top of it.
class VpBrdfShader : public AShader {
 public:
  VpBrdfShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpBrdfShader() override {}
  bool InitParameters() override;

  void SetLightPosition(const float* pPosition);  // four floats
  void TrackMatrices();
  void SetViewMatrices();

 private:
  CGparameter modelViewProj;
  CGparameter modelView;
  // The camera's matrix alone, while modelView also contains the object's transform.
  CGparameter viewMatrix;
  CGparameter viewMatrixInv;
  CGparameter modelViewIT;
  CGparameter eLightPosition;
};

// SetParameters supplies the two reflectance textures from globals; the environment map has to
// come through SetEnvMap.
class FpBrdfShader : public AShader {
 public:
  FpBrdfShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpBrdfShader() override {}
  void SetParameters() override;
  bool InitParameters() override;

  void SetEnvMap(GLuint nTexId);
  // The order matters, since both arguments are plain ids: the first goes to brdf_D, the second to
  // brdf_H.
  void SetBrdfTextures(GLuint nDiffuseTexId, GLuint nHighlightTexId);

 private:
  CGparameter envMap;
  CGparameter brdf_D;
  CGparameter brdf_H;
};

// Keeps the same set of handles as VpBrdfShader and follows the same order of calls.
class VpMirrorShader : public AShader {
 public:
  VpMirrorShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpMirrorShader() override {}
  bool InitParameters() override;

  void SetLightPosition(const float* pPosition);  // four floats
  void TrackMatrices();
  void SetViewMatrices();

 private:
  CGparameter modelViewProj;
  CGparameter modelView;
  CGparameter viewMatrix;
  CGparameter viewMatrixInv;
  CGparameter modelViewIT;
  CGparameter eLightPosition;
};

// Has no SetParameters of its own; its two numbers arrive through SetRipplesColorblend.
class FpMirrorShader : public AShader {
 public:
  FpMirrorShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpMirrorShader() override {}
  bool InitParameters() override;

  void SetRipplesColorblend(float fRipples, float fColorblend);

 private:
  CGparameter envMap;
  CGparameter ripples;
  CGparameter colorblend;
};

// Needs only two matrices and the light, and has no handle for an inverse transpose.
class VpParallaxShader : public AShader {
 public:
  VpParallaxShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpParallaxShader() override {}
  bool InitParameters() override;

  void SetLightPosition(const float* pPosition);  // three floats
  void TrackMatrices();

 private:
  CGparameter modelViewProj;
  CGparameter modelView;
  CGparameter lightPos;
};

// InitParameters insists on all five uniforms, and SetParameters uploads all five from globals.
class FpParallaxBumpShader : public AShader {
 public:
  FpParallaxBumpShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpParallaxBumpShader() override {}
  void SetParameters() override;
  bool InitParameters() override;

  void SetBumpHeight(float fHeight);
  void SetParallaxScale(float fScale);
  void SetColorTex(GLuint nTexId);
  void SetHeightTex(GLuint nTexId);
  void SetNormalTex(GLuint nTexId);

 private:
  CGparameter colorTex;
  CGparameter heightTex;
  CGparameter normalTex;
  CGparameter parallaxScale;
  CGparameter bumpHeight;
};

// Both uploads depend on ShadowScene::Render: the light's position for the frame, and the texture
// matrix that it has just built.
class VpShadowShader : public AShader {
 public:
  VpShadowShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~VpShadowShader() override {}
  bool InitParameters() override;

  void SetLightPosition(const float* pPosition);  // three floats
  void SetLightMatrix();

 private:
  // Filled from GL's texture matrix. As Render sets it up, it takes camera eye coordinates, not
  // model coordinates, to the shadow map.
  CGparameter lightsModelViewProj;
  CGparameter eLightPosition;
};

// The textures are renewed by SetParameters, while the filter width and jitter scale keep their
// last upload until the scene changes them.
class FpShadowShader : public AShader {
 public:
  FpShadowShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry)
      : AShader(pContext, profile, szFile, szEntry) {}
  ~FpShadowShader() override {}
  // The shadow scene's shadow map, jitter and spot-light textures.
  void SetParameters() override;
  bool InitParameters() override;

  void SetShadowMapTex(GLuint nTexId);
  void SetJitterLookupTex(GLuint nTexId);
  void SetSpotlightTex(GLuint nTexId);
  void SetFilterWidth(float fWidth);
  void SetJitterScale(float fX, float fY);

 private:
  CGparameter shadowMapTex;
  CGparameter jitterLookupTex;
  CGparameter spotlightTex;
  // The scene uploads a fraction of the shadow map's width: a softness of 32 gives 32 / 1024 =
  // 0.03125.
  CGparameter fWidth;
  // Either 1 / 32 = 0.03125 on both axes or, with jitter switched off, 0.
  CGparameter jXYscale;
};
