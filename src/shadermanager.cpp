/*
 * Sets up Cg for the whole process and creates one shader object per entry of kShaderFiles.
 * GetInstance builds the manager on first use, and its constructor asks Cg for the latest
 * profiles, so an OpenGL context must be current by then. CreateShaders is a separate, later step
 * that needs the context and the fragment profile. The Cg context is static because the error
 * callback takes no arguments and still has to reach it.
 */
#include "shadermanager.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "shader_files.h"
#include "shaders.h"

CGcontext ShaderManager::m_cgContext = nullptr;
ShaderManager* ShaderManager::m_pInstance = nullptr;

namespace {

// A failed allocation gives null, which CreateShaders reports.
template <typename T>
AShader* Create(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry) {
  return new (std::nothrow) T(pContext, profile, szFile, szEntry);
}

// How each kind is made, in the order of kShaderFiles.
using CreateShader = AShader* (*)(CGcontext*, CGprofile&, const char*, const char*);
// Paired with kShaderFiles by position. The assertion below compares only the number of files, so
// a wrong order would compile and give a class another shader's program.
const CreateShader kCreate[NUM_SHADERS] = {
    Create<VpCharcoalShader>, Create<FpCharcoalShader>,     Create<VpSkyboxShader>, Create<FpSkyboxShader>,
    Create<VpBrdfShader>,     Create<FpBrdfShader>,         Create<VpMirrorShader>, Create<FpMirrorShader>,
    Create<VpParallaxShader>, Create<FpParallaxBumpShader>, Create<VpShadowShader>, Create<FpShadowShader>,
};
static_assert(sizeof kShaderFiles / sizeof kShaderFiles[0] == NUM_SHADERS, "a file for every kind");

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

  // Deleting null does nothing, so the destructor can run over slots that CreateShaders has not
  // filled.
  for (AShader*& pShader : m_shaders) pShader = nullptr;
}

ShaderManager::~ShaderManager() {
  for (int i = NUM_SHADERS - 1; i >= 0; --i) delete m_shaders[i];
}

bool ShaderManager::CreateShaders() {
  for (int i = 0; i < NUM_SHADERS; ++i) {
    const ShaderFile& file = kShaderFiles[i];
    // A named variable, because the creators take the profile by non-const reference.
    CGprofile profile = (file.eProfile == SHADER_ARBVP1)   ? CG_PROFILE_ARBVP1
                        : (file.eProfile == SHADER_ARBFP1) ? CG_PROFILE_ARBFP1
                                                           : m_cgFragmentProfile;
    AShader* pShader = kCreate[i](&m_cgContext, profile, file.szFile, file.szEntry);
    ASSERT(pShader != NULL, "could not instanciate new shader");
    // A shader enters m_shaders only once its parameters are found; the first failure ends the
    // loop.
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
  // Pushes the messages out before the assertion can stop the program.
  std::fflush(stdout);
  ASSERT(false, "CG Error occured");
}
