/*
 * Compiles and loads one Cg program in the constructor, where an assert stops a failed compile
 * before loading; binding and parameter lookup then use that program.
 */
#include "ashader.h"

#include <cassert>
#include <cstddef>

AShader::AShader(CGcontext* pContext, CGprofile& profile, const char* szFile, const char* szEntry) {
  m_cgProgram = cgCreateProgramFromFile(*pContext, CG_SOURCE, szFile, profile, szEntry, nullptr);
  assert(m_cgProgram != NULL);
  cgGLLoadProgram(m_cgProgram);
}

AShader::~AShader() {}

void AShader::SetParameters() {}

void AShader::Bind() { cgGLBindProgram(m_cgProgram); }

CGparameter AShader::GetParameter(const char* szName) { return cgGetNamedParameter(m_cgProgram, szName); }
