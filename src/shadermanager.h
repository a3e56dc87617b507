// The process-wide owner of the Cg context, the latest vertex and fragment
// profiles and one shader object of each kind.
#pragma once

#include "ashader.h"
#include "assertion.h"
#include "cg_gl.h"
#include "cg_runtime.h"

// The shader kinds in the manager's order. Each odd kind is the fragment
// program drawn together with the vertex program before it.
enum EShader {
  VP_CHARCOAL = 0,
  FP_CHARCOAL,
  VP_SKYBOX,
  FP_SKYBOX,
  VP_BRDF,
  FP_BRDF,
  VP_MIRROR,
  FP_MIRROR,
  VP_PARALLAX,
  FP_PARALLAX_BUMP,
  VP_SHADOW,
  FP_SHADOW,
  NUM_SHADERS
};

class ShaderManager {
 public:
  // The one manager, created (with its context and profiles) on the first call.
  static ShaderManager* GetInstance();
  virtual ~ShaderManager();

  // Builds the twelve shader objects in kind order; false as soon as one of
  // them lacks a parameter it needs.
  bool CreateShaders();

  AShader* GetShader(EShader eShader) {
    ASSERT((0 <= eShader) && (eShader < NUM_SHADERS), "");
    return m_shaders[eShader];
  }

  void EnableProfiles() {
    cgGLEnableProfile(m_cgVertexProfile);
    cgGLEnableProfile(m_cgFragmentProfile);
  }

  void DisableProfiles() {
    cgGLDisableProfile(m_cgVertexProfile);
    cgGLDisableProfile(m_cgFragmentProfile);
  }

  // Every Cg error ends the program here, after its text and the listing.
  static void CgErrorCallback();

 private:
  ShaderManager();

  AShader* m_shaders[NUM_SHADERS];
  CGprofile m_cgVertexProfile;
  CGprofile m_cgFragmentProfile;

  static CGcontext m_cgContext;
  static ShaderManager* m_pInstance;
};
