// The base of every shader object: one Cg program, compiled from its source
// file and loaded when the object is constructed.
#pragma once

#include "cg_gl.h"
#include "cg_runtime.h"

class AShader {
 public:
  // Compiles the entry function (null: the default entry) of a Cg source file
  // for the profile, in the context, and loads the program into the driver.
  AShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry);
  virtual ~AShader();

  // Uploads what must be current before each draw with this program.
  virtual void SetParameters();
  // Looks up the named parameters; false when one that is needed is missing.
  virtual bool InitParameters() = 0;

  // Makes this program current for the profile it was compiled for.
  void Bind();
  CGparameter GetParameter(const char* szName);
  CGprogram& GetProgram() { return m_cgProgram; }

 protected:
  CGprogram m_cgProgram;
};
