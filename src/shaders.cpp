/*
 * Looks up the uniforms of the Cg programs by name and uploads matrices, light positions, numbers
 * and textures through the handles it keeps. InitParameters has to run before a setter, because it
 * fills the handles; it returns false when a name the class insists on is missing. The matrix
 * setters copy GL's matrices as they stand at the call, so they belong after the transforms they
 * are meant to see. The SetParameters overrides take their values from global variables or from
 * the shadow scene and hand them to the setters.
 */
#include "shaders.h"

#include "shadowscene.h"
#include "sylvar_main.h"

namespace {

// A texture parameter: the name, then enabled on the sampler's unit.
void SetTexture(CGparameter param, GLuint nTexId) {
  // The id is stored in the parameter first, because enabling binds whatever id the parameter
  // holds; in the other order the unit would get the previous texture.
  cgGLSetTextureParameter(param, nTexId);
  cgGLEnableTextureParameter(param);
}

// The model matrices of a vertex program, as they stand at the call.
void TrackModelMatrices(CGparameter modelViewProj, CGparameter modelView, CGparameter modelViewIT) {
  // GL's projection and modelview are multiplied here, so both must be loaded. The upload is a
  // copy: after a further glTranslatef or glRotatef the program still has the old matrices until
  // this runs again.
  cgGLSetStateMatrixParameter(modelViewProj, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
  cgGLSetStateMatrixParameter(modelView, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  // Normals need the inverse transpose to stay perpendicular under uneven scaling: with a scale of
  // (2, 1, 1), x of a normal is multiplied by 0.5, not by 2.
  cgGLSetStateMatrixParameter(modelViewIT, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE_TRANSPOSE);
}

// The camera as the view, taken from the modelview matrix right after the
// camera is placed.
void SetViewAndInverse(CGparameter viewMatrix, CGparameter viewMatrixInv) {
  cgGLSetStateMatrixParameter(viewMatrix, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
  // The inverse leads from eye space back to the world, and its last column is the camera's
  // position: a view that translates by (0, 0, -5) has an inverse that translates by (0, 0, 5).
  cgGLSetStateMatrixParameter(viewMatrixInv, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE);
}

}  // namespace

// --- charcoal ---------------------------------------------------------------

bool VpCharcoalShader::InitParameters() {
  modelViewProj = GetParameter("modelViewProj");
  modelView = GetParameter("modelView");
  modelViewIT = GetParameter("modelViewIT");
  viewMatrixInv = GetParameter("viewMatrixInv");
  gamma = GetParameter("gamma");
  eLightPosition = GetParameter("eLightPosition");
  // The inverse view matrix is optional.
  return modelViewProj && modelView && modelViewIT && gamma && eLightPosition;
}

void VpCharcoalShader::SetLightPosition(const float* pPosition) { cgGLSetParameter3fv(eLightPosition, pPosition); }

// Inverts the whole modelview matrix, so it gives the inverse view only while no model transform
// has been multiplied onto the camera's.
void VpCharcoalShader::SetViewMatrixInverse() {
  cgGLSetStateMatrixParameter(viewMatrixInv, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE);
}

// Needed again for each object that has its own transform, after that transform is applied.
void VpCharcoalShader::TrackMatrices() { TrackModelMatrices(modelViewProj, modelView, modelViewIT); }

void VpCharcoalShader::SetGamma(float fGamma) { cgGLSetParameter1f(gamma, fGamma); }

bool FpCharcoalShader::InitParameters() {
  contrastTex = GetParameter("contrastTex");
  paperTex = GetParameter("paperTex");
  noiseTex = GetParameter("noiseTex");
  coeff = GetParameter("coeff");
  // The noise texture is optional.
  return contrastTex && paperTex && coeff;
}

namespace {

// The unit of the charcoal fragment program's cube-map sampler for the
// model's own texture (TEXUNIT4 in data/cg/fp_charcoal.cg).
const GLenum CHARCOAL_MODEL_CUBE_UNIT = GL_TEXTURE4;

// The material has just bound and enabled its own texture on the active unit
// (unit 0): a colour map, which the program reads there, or a cube map, which
// it reads on its cube-map unit. Each of the two samplers that the material
// did not serve reads the empty texture 0, which gives black, so the program
// adds them and has the model's texture whatever its target.
void HandModelTextureToCharcoal() {
  // The enable flags of the active unit tell which kind of texture the material bound. For a cube
  // map with id 7, texture 0 goes to the 2D target and 7 to the cube unit; for a 2D texture with
  // id 5, 5 stays bound and the cube unit gets 0.
  const bool bCube = glIsEnabled(GL_TEXTURE_CUBE_MAP);
  GLint nCubeTexId = 0;
  if (bCube) glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &nCubeTexId);
  // A cube map wins when both targets are enabled; with neither enabled, both samplers end up on
  // texture 0.
  if (bCube || !glIsEnabled(GL_TEXTURE_2D)) glBindTexture(GL_TEXTURE_2D, 0);
  GLint nActive = GL_TEXTURE0;
  // The active unit is remembered and put back, so that later GL calls still act on the unit the
  // material chose.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
  glActiveTexture(CHARCOAL_MODEL_CUBE_UNIT);
  glBindTexture(GL_TEXTURE_CUBE_MAP, (GLuint)nCubeTexId);
  glActiveTexture((GLenum)nActive);
}

}  // namespace

void FpCharcoalShader::SetParameters() {
  // Comes first because it reads the bindings the material left on the active unit, before the
  // setters below bind textures of their own.
  HandModelTextureToCharcoal();
  // The ids are read from the globals at every call, so a newly chosen contrast texture takes
  // effect the next time the parameters are set.
  SetPaperTex(nPaperTexId);
  SetNoiseTex(noiseTexture.GetId());
  SetContrastTex(nCurrentContrastTexId);
}

void FpCharcoalShader::SetCoeff(const float* pCoeff) { cgGLSetParameter3fv(coeff, pCoeff); }
void FpCharcoalShader::SetContrastTex(GLuint nTexId) { SetTexture(contrastTex, nTexId); }
void FpCharcoalShader::SetPaperTex(GLuint nTexId) { SetTexture(paperTex, nTexId); }
void FpCharcoalShader::SetNoiseTex(GLuint nTexId) { SetTexture(noiseTex, nTexId); }

// --- sky box ----------------------------------------------------------------

bool VpSkyboxShader::InitParameters() { return true; }

bool FpSkyboxShader::InitParameters() {
  envMap = GetParameter("envMap");
  return envMap != nullptr;
}

// --- reflectance (anisotropic gold) ------------------------------------------

bool VpBrdfShader::InitParameters() {
  modelViewProj = GetParameter("modelViewProj");
  modelView = GetParameter("modelView");
  viewMatrix = GetParameter("viewMatrix");
  viewMatrixInv = GetParameter("viewMatrixInv");
  modelViewIT = GetParameter("modelViewIT");
  eLightPosition = GetParameter("eLightPosition");
  return modelViewProj && modelView && viewMatrix && viewMatrixInv && modelViewIT && eLightPosition;
}

// Reads four floats, w included, where the charcoal, parallax and shadow programs take three; the
// caller's array must be that long.
void VpBrdfShader::SetLightPosition(const float* pPosition) { cgGLSetParameter4fv(eLightPosition, pPosition); }
void VpBrdfShader::TrackMatrices() { TrackModelMatrices(modelViewProj, modelView, modelViewIT); }
// To be called between placing the camera and the first model transform, whereas TrackMatrices
// belongs after the model transform.
void VpBrdfShader::SetViewMatrices() { SetViewAndInverse(viewMatrix, viewMatrixInv); }

bool FpBrdfShader::InitParameters() {
  envMap = GetParameter("envMap");
  brdf_D = GetParameter("brdf_D");
  brdf_H = GetParameter("brdf_H");
  // Only envMap decides the result; the two reflectance textures are looked up but not tested.
  return envMap != nullptr;
}

// Covers the two reflectance textures only. The environment map is set separately, through
// SetEnvMap.
void FpBrdfShader::SetParameters() { SetBrdfTextures(nBrdfDTexId, nBrdfHTexId); }

void FpBrdfShader::SetEnvMap(GLuint nTexId) { SetTexture(envMap, nTexId); }

void FpBrdfShader::SetBrdfTextures(GLuint nDiffuseTexId, GLuint nHighlightTexId) {
  SetTexture(brdf_D, nDiffuseTexId);
  SetTexture(brdf_H, nHighlightTexId);
}

// --- mirror -----------------------------------------------------------------

bool VpMirrorShader::InitParameters() {
  modelViewProj = GetParameter("modelViewProj");
  modelView = GetParameter("modelView");
  viewMatrix = GetParameter("viewMatrix");
  viewMatrixInv = GetParameter("viewMatrixInv");
  modelViewIT = GetParameter("modelViewIT");
  eLightPosition = GetParameter("eLightPosition");
  return modelViewProj && modelView && viewMatrix && viewMatrixInv && modelViewIT && eLightPosition;
}

void VpMirrorShader::SetLightPosition(const float* pPosition) { cgGLSetParameter4fv(eLightPosition, pPosition); }
void VpMirrorShader::TrackMatrices() { TrackModelMatrices(modelViewProj, modelView, modelViewIT); }
void VpMirrorShader::SetViewMatrices() { SetViewAndInverse(viewMatrix, viewMatrixInv); }

bool FpMirrorShader::InitParameters() {
  envMap = GetParameter("envMap");
  ripples = GetParameter("ripples");
  colorblend = GetParameter("colorblend");
  return envMap != nullptr;
}

// Both numbers go up together, so a caller that changes one must pass the current value of the
// other as well.
void FpMirrorShader::SetRipplesColorblend(float fRipples, float fColorblend) {
  cgGLSetParameter1f(ripples, fRipples);
  cgGLSetParameter1f(colorblend, fColorblend);
}

// --- parallax-mapped rock ----------------------------------------------------

bool VpParallaxShader::InitParameters() {
  modelViewProj = GetParameter("modelViewProj");
  modelView = GetParameter("modelView");
  lightPos = GetParameter("lightPos");
  return modelViewProj && modelView && lightPos;
}

void VpParallaxShader::SetLightPosition(const float* pPosition) { cgGLSetParameter3fv(lightPos, pPosition); }

void VpParallaxShader::TrackMatrices() {
  // Sets two matrices itself instead of using TrackModelMatrices, which would also upload an
  // inverse transpose that this class has no handle for.
  cgGLSetStateMatrixParameter(modelViewProj, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
  cgGLSetStateMatrixParameter(modelView, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
}

bool FpParallaxBumpShader::InitParameters() {
  colorTex = GetParameter("colorTex");
  heightTex = GetParameter("heightTex");
  normalTex = GetParameter("normalTex");
  parallaxScale = GetParameter("parallaxScale");
  bumpHeight = GetParameter("bumpHeight");
  return colorTex && heightTex && normalTex && parallaxScale && bumpHeight;
}

void FpParallaxBumpShader::SetParameters() {
  // All five values come from globals and are uploaded afresh at every call, so a changed height
  // or scale shows as soon as the parameters are set again.
  SetBumpHeight(fBumpHeight);
  SetParallaxScale(fParallaxScale);
  SetColorTex(nColorTexId);
  SetHeightTex(nHeightTexId);
  SetNormalTex(nNormalTexId);
}

void FpParallaxBumpShader::SetBumpHeight(float fHeight) { cgGLSetParameter1f(bumpHeight, fHeight); }
void FpParallaxBumpShader::SetParallaxScale(float fScale) { cgGLSetParameter1f(parallaxScale, fScale); }
void FpParallaxBumpShader::SetColorTex(GLuint nTexId) { SetTexture(colorTex, nTexId); }
void FpParallaxBumpShader::SetHeightTex(GLuint nTexId) { SetTexture(heightTex, nTexId); }
void FpParallaxBumpShader::SetNormalTex(GLuint nTexId) { SetTexture(normalTex, nTexId); }

// --- shadows ------------------------------------------------------------------

bool VpShadowShader::InitParameters() {
  lightsModelViewProj = GetParameter("lightsModelViewProj");
  eLightPosition = GetParameter("eLightPosition");
  return true;
}

void VpShadowShader::SetLightPosition(const float* pPosition) { cgGLSetParameter3fv(eLightPosition, pPosition); }

// Takes the texture matrix, not the modelview. ShadowScene::Render builds the path from camera eye
// space to the light's texture space there and resets it after drawing, so the call must fall
// between the two.
void VpShadowShader::SetLightMatrix() {
  cgGLSetStateMatrixParameter(lightsModelViewProj, CG_GL_TEXTURE_MATRIX, CG_GL_MATRIX_IDENTITY);
}

bool FpShadowShader::InitParameters() {
  shadowMapTex = GetParameter("shadowMapTex");
  jitterLookupTex = GetParameter("jitterLookupTex");
  spotlightTex = GetParameter("spotlightTex");
  fWidth = GetParameter("fWidth");
  jXYscale = GetParameter("jXYscale");
  return shadowMapTex && jitterLookupTex && spotlightTex && fWidth && jXYscale;
}

// The texture ids belong to the shadow scene, which calls back the three texture setters below.
// Filter width and jitter scale are not part of this; the scene uploads them at start and on key
// presses.
void FpShadowShader::SetParameters() { shadowScene.SetShadowTextures(); }

void FpShadowShader::SetShadowMapTex(GLuint nTexId) { SetTexture(shadowMapTex, nTexId); }
void FpShadowShader::SetJitterLookupTex(GLuint nTexId) { SetTexture(jitterLookupTex, nTexId); }
void FpShadowShader::SetSpotlightTex(GLuint nTexId) { SetTexture(spotlightTex, nTexId); }
// The argument can't be called fWidth here, as that would hide the handle of the same name.
void FpShadowShader::SetFilterWidth(float fFilterWidth) { cgGLSetParameter1f(fWidth, fFilterWidth); }
void FpShadowShader::SetJitterScale(float fX, float fY) { cgGLSetParameter2f(jXYscale, fX, fY); }
