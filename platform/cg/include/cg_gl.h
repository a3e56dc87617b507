// The Cg runtime's OpenGL binding: profiles, loading and binding programs,
// parameter values, textures and state matrices.
#pragma once

#include "cg_runtime.h"

enum CGGLenum {
  CG_GL_VERTEX = 8,
  CG_GL_FRAGMENT = 9,

  CG_GL_MODELVIEW_PROJECTION_MATRIX = 16,
  CG_GL_MODELVIEW_MATRIX = 17,
  CG_GL_PROJECTION_MATRIX = 18,
  CG_GL_TEXTURE_MATRIX = 19,

  CG_GL_MATRIX_IDENTITY = 32,
  CG_GL_MATRIX_TRANSPOSE = 33,
  CG_GL_MATRIX_INVERSE = 34,
  CG_GL_MATRIX_INVERSE_TRANSPOSE = 35,
};

// The latest vertex or fragment profile that the current context runs;
// CG_PROFILE_UNKNOWN without one.
CGprofile cgGLGetLatestProfile(CGGLenum profile_type);
void cgGLSetOptimalOptions(CGprofile profile);

// Hands the compiled program to the driver.
void cgGLLoadProgram(CGprogram program);
// Makes the program current for its stage.
void cgGLBindProgram(CGprogram program);
// Enabling a profile runs its stage's bound program; disabling it returns the
// stage to fixed function.
void cgGLEnableProfile(CGprofile profile);
void cgGLDisableProfile(CGprofile profile);

void cgGLSetParameter1f(CGparameter param, float x);
void cgGLSetParameter2f(CGparameter param, float x, float y);
void cgGLSetParameter3fv(CGparameter param, const float* v);
void cgGLSetParameter4fv(CGparameter param, const float* v);

// The texture name of a sampler, bound to its unit by the enable.
void cgGLSetTextureParameter(CGparameter param, unsigned int texobj);
void cgGLEnableTextureParameter(CGparameter param);

// Copies an OpenGL matrix, as it stands at the call, into a matrix parameter.
void cgGLSetStateMatrixParameter(CGparameter param, CGGLenum matrix, CGGLenum transform);
