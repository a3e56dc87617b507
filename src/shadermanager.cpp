#include "shadermanager.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "shaders.h"

CGcontext ShaderManager::m_cgContext = nullptr;
ShaderManager* ShaderManager::m_pInstance = nullptr;

namespace {

// Which profile a kind is compiled for: ARBVP1, ARBFP1 or the latest
// fragment profile.
enum ProfileChoice { ARBVP1, ARBFP1, LATEST_FRAGMENT };

struct ShaderKind {
  const char* szFile;
  const char* szEntry;  // null: the default entry
  ProfileChoice eProfile;
  AShader* (*create)(CGcontext*, CGprofile&, const char*, const char*);
};

// A failed allocation gives null, which CreateShaders reports.
template <typename T>
AShader* Create(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry) {
  return new (std::nothrow) T(pContext, profile, szFile, szEntry);
}

const ShaderKind kKinds[NUM_SHADERS] = {
    {"data/cg/vp_charcoal.cg", "vp_varying", ARBVP1, Create<VpCharcoalShader>},
    {"data/cg/fp_charcoal.cg", "fp_texture", ARBFP1, Create<FpCharcoalShader>},
    {"data/cg/vp_skybox.cg", "vp_skybox", ARBVP1, Create<VpSkyboxShader>},
    {"data/cg/fp_skybox.cg", "fp_skybox", ARBFP1, Create<FpSkyboxShader>},
    {"data/cg/vp_brdf.cg", "vp_brdf", ARBVP1, Create<VpBrdfShader>},
    {"data/cg/fp_brdf.cg", "fp_brdf", ARBFP1, Create<FpBrdfShader>},
    {"data/cg/vp_mirror.cg", "vp_mirror", ARBVP1, Create<VpMirrorShader>},
    {"data/cg/fp_mirror.cg", "fp_mirror", ARBFP1, Create<FpMirrorShader>},
    {"data/cg/vp_parallax.cg", nullptr, ARBVP1, Create<VpParallaxShader>},
    {"data/cg/fp_parallax_bump.cg", nullptr, LATEST_FRAGMENT, Create<FpParallaxBumpShader>},
    {"data/cg/vp_shadow.cg", "vp_shadow", ARBVP1, Create<VpShadowShader>},
    {"data/cg/fp_shadow.cg", "fp_shadow", ARBFP1, Create<FpShadowShader>},
};

}  // namespace

ShaderManager* ShaderManager::GetInstance() {
  if (m_pInstance == nullptr) m_pInstance = new ShaderManager();
  return m_pInstance;
}

ShaderManager::ShaderManager() {
  // First, so that every Cg error of the process reaches the callback.
  cgSetErrorCallback(CgErrorCallback);

  m_cgContext = cgCreateContext();
  ASSERT(m_cgContext != NULL, "create context failed");

  m_cgVertexProfile = cgGLGetLatestProfile(CG_GL_VERTEX);
  ASSERT(m_cgVertexProfile != CG_PROFILE_UNKNOWN, "");
  cgGLSetOptimalOptions(m_cgVertexProfile);

  m_cgFragmentProfile = cgGLGetLatestProfile(CG_GL_FRAGMENT);
  ASSERT(m_cgFragmentProfile != CG_PROFILE_UNKNOWN, "");
  cgGLSetOptimalOptions(m_cgFragmentProfile);

  for (AShader*& pShader : m_shaders) pShader = nullptr;
}

ShaderManager::~ShaderManager() {
  for (int i = NUM_SHADERS - 1; i >= 0; --i) delete m_shaders[i];
}

bool ShaderManager::CreateShaders() {
  for (int i = 0; i < NUM_SHADERS; ++i) {
    const ShaderKind& kind = kKinds[i];
    CGprofile profile = (kind.eProfile == ARBVP1)   ? CG_PROFILE_ARBVP1
                        : (kind.eProfile == ARBFP1) ? CG_PROFILE_ARBFP1
                                                    : m_cgFragmentProfile;
    AShader* pShader = kind.create(&m_cgContext, profile, kind.szFile, kind.szEntry);
    ASSERT(pShader != NULL, "could not instanciate new shader");
    if (!pShader->InitParameters()) return false;
    m_shaders[i] = pShader;
  }
  return true;
}

void ShaderManager::CgErrorCallback() {
  const CGerror error = cgGetError();
  if (error == CG_NO_ERROR) return;
  std::printf("%s\n", cgGetErrorString(error));
  const char* szListing = cgGetLastListing(m_cgContext);
  std::printf("%s\n", szListing != nullptr ? szListing : "(null)");
  std::printf("Cg error, exiting...\n");
  std::fflush(stdout);
  ASSERT(false, "CG Error occured");
}
