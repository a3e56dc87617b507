// The OpenGL binding: one separable GL program per Cg program, one program
// pipeline whose stages the enabled profiles fill, uniform uploads.
#include <GL/glew.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "../include/cg_gl.h"
#include "runtime_internal.h"

namespace {

// Loads compiled Cg programs into OpenGL as separable programs and feeds their uniforms, textures
// and matrices. A program is loaded first, then bound. Binding records it for its stage, and the
// stage reaches the pipeline only while its profile is enabled, so bind and enable may come in
// either order. Parameter setters store the value in the parameter object and upload it at once if
// the program is loaded; otherwise loading uploads it later. The pipeline name, the bound programs
// and the enabled flags sit in one shared record, indexed by the two stage constants.
enum { VERTEX_STAGE = 0, FRAGMENT_STAGE = 1 };

struct Binding {
  GLuint uPipeline = 0;
  // Plain pointers, not owned. ReleaseProgram clears them, so a later enable never reads a program
  // that has been released.
  CgProgramObject* bound[2] = {nullptr, nullptr};
  // Set only after the pipeline has been created, which is why code that finds a stage enabled
  // uses uPipeline without testing it.
  bool enabled[2] = {false, false};
};

Binding g_binding;

// Gives the array index for a profile, or -1 for a profile this binding does not handle. Callers
// test for a negative result before indexing with it.
int StageOfProfile(CGprofile p) {
  if (p == CG_PROFILE_ARBVP1 || p == CG_PROFILE_GLSLV) return VERTEX_STAGE;
  if (p == CG_PROFILE_ARBFP1 || p == CG_PROFILE_GLSLF) return FRAGMENT_STAGE;
  return -1;
}

GLbitfield StageBit(int stage) { return stage == VERTEX_STAGE ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT; }

// The entry points stay null until GLEW has loaded them, so the pointers are tested as well as the
// advertised extension or version.
bool HasSeparablePrograms() {
  return glCreateShaderProgramv != nullptr && glGenProgramPipelines != nullptr && glUseProgramStages != nullptr &&
         glProgramUniform1i != nullptr && (GLEW_ARB_separate_shader_objects || GLEW_VERSION_4_1);
}

// The pipeline is created on the first enable, when a GL context is needed anyway, and the same
// name is reused afterwards.
void EnsurePipeline() {
  if (g_binding.uPipeline == 0) glGenProgramPipelines(1, &g_binding.uPipeline);
}

// The driver's messages with their "string:line(column)" positions turned
// back into the Cg file names that the #line markers carry.
std::string TranslateLog(const std::string& sLog, const CgProgramObject& program) {
  std::string out;
  size_t start = 0;
  while (start < sLog.size()) {
    size_t end = sLog.find('\n', start);
    if (end == std::string::npos) end = sLog.size();
    std::string line = sLog.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // Looks for digits, a colon, digits and an opening parenthesis. In "1:12(5): error: x" i stops
    // at 1, j at 4 and close at 6, so the output is the name of file 1 followed by "(12) : error:
    // x". The column is dropped.
    size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    size_t colon = i;
    size_t j = colon + 1;
    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
    if (i > 0 && colon < line.size() && line[colon] == ':' && j > colon + 1 && j < line.size() && line[j] == '(') {
      size_t close = line.find("):", j);
      int iFile = std::atoi(line.substr(0, colon).c_str());
      const auto& names = program.compiled.fileNames;
      // The number must index fileNames. A line with an unknown file number falls through and is
      // kept whole under the program's own file name, as is a line of another shape.
      if (close != std::string::npos && iFile >= 0 && iFile < static_cast<int>(names.size())) {
        out += names[iFile] + "(" + line.substr(colon + 1, j - colon - 1) + ") :" + line.substr(close + 2) + "\n";
        continue;
      }
    }
    out += program.sFile + " : " + line + "\n";
  }
  return out;
}

std::string ProgramLog(GLuint program) {
  GLint len = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
  // The length GL reports includes the terminating null, so the string is sized for it and the
  // trailing nulls are trimmed after the read. An empty log gives an empty string.
  std::string s(len > 0 ? len : 0, '\0');
  if (len > 0) glGetProgramInfoLog(program, len, nullptr, &s[0]);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

std::string ShaderLog(GLuint shader) {
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  std::string s(len > 0 ? len : 0, '\0');
  if (len > 0) glGetShaderInfoLog(shader, len, nullptr, &s[0]);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// Raises the error itself and returns null, so callers only have to return.
CgParameterObject* CheckedParameter(CGparameter param) {
  if (!cg::IsParameter(param)) {
    cg::RaiseError(CG_INVALID_PARAMETER_ERROR);
    return nullptr;
  }
  return param;
}

// n floats (1 to 4) as one float vector uniform.
void UploadFloats(GLuint g, GLint iLocation, int n, const float* pValues) {
  switch (n) {
    case 1: glProgramUniform1fv(g, iLocation, 1, pValues); break;
    case 2: glProgramUniform2fv(g, iLocation, 1, pValues); break;
    case 3: glProgramUniform3fv(g, iLocation, 1, pValues); break;
    default: glProgramUniform4fv(g, iLocation, 1, pValues); break;
  }
}

// Sends the stored values to the loaded GL program. It does nothing before loading or when the
// linker gave the uniform no location; the values stay in the parameter, and cgGLLoadProgram calls
// this again for those that were set.
void Upload(const CgParameterObject& p) {
  const CgProgramObject& prog = *p.pProgram;
  if (!prog.bLoaded || p.iLocation < 0) return;
  GLuint g = prog.uGlProgram;
  const cg::Parameter& info = p.info;
  if (info.cls == cg::ParamClass::MATRIX) {
    // Row-major Cg data is the column-major layout of the transposed GLSL matrix.
    int r = info.iRows, c = info.iCols;
    // One row or one column: held as a vector.
    if (r == 1 || c == 1) return UploadFloats(g, p.iLocation, r * c, p.values);
    // GLSL names a matrix by columns then rows, so a Cg matrix of 2 rows and 3 columns goes to the
    // 2x3 call: each Cg row of three floats becomes one GLSL column. GL_FALSE keeps the data in
    // that order, and changing it would transpose every matrix.
    if (r == 2 && c == 2)
      glProgramUniformMatrix2fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 3 && c == 3)
      glProgramUniformMatrix3fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 4 && c == 4)
      glProgramUniformMatrix4fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 2 && c == 3)
      glProgramUniformMatrix2x3fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 3 && c == 2)
      glProgramUniformMatrix3x2fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 2 && c == 4)
      glProgramUniformMatrix2x4fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 4 && c == 2)
      glProgramUniformMatrix4x2fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 3 && c == 4)
      glProgramUniformMatrix3x4fv(g, p.iLocation, 1, GL_FALSE, p.values);
    else if (r == 4 && c == 3)
      glProgramUniformMatrix4x3fv(g, p.iLocation, 1, GL_FALSE, p.values);
    return;
  }
  if (info.cls != cg::ParamClass::NUMERIC) return;
  if (info.base == cg::BaseType::FLOAT) return UploadFloats(g, p.iLocation, info.iCols, p.values);
  // Bool and integer vectors travel as GL integers. A bool becomes 0 or 1, and other types are
  // truncated toward zero, so 2.7 is sent as 2.
  GLint v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = info.base == cg::BaseType::BOOL ? (p.values[i] != 0.0f) : static_cast<GLint>(p.values[i]);
  switch (info.iCols) {
    case 1: glProgramUniform1iv(g, p.iLocation, 1, v); break;
    case 2: glProgramUniform2iv(g, p.iLocation, 1, v); break;
    case 3: glProgramUniform3iv(g, p.iLocation, 1, v); break;
    default: glProgramUniform4iv(g, p.iLocation, 1, v); break;
  }
}

// Shared by the scalar and vector setters. Matrices and samplers are refused with a type error,
// and the value is kept even when the program is not loaded yet.
void SetValue(CGparameter param, const float* v, int n) {
  CgParameterObject* p = CheckedParameter(param);
  if (!p) return;
  if (p->info.cls != cg::ParamClass::NUMERIC) {
    cg::RaiseError(CG_INVALID_PARAMETER_TYPE_ERROR);
    return;
  }
  // The smaller of the two sizes wins. Four floats given to a three-component parameter store
  // three; one float given to a four-component parameter changes only the first and leaves the
  // others as they were, though the upload sends all four.
  int count = n < p->info.iCols ? n : p->info.iCols;
  for (int i = 0; i < count; ++i) p->values[i] = v[i];
  p->bHasValue = true;
  Upload(*p);
}

// The target follows the sampler type declared in the Cg source; types without a case of their own
// use the 2D target.
GLenum TextureTarget(cg::BaseType b) {
  switch (b) {
    case cg::BaseType::SAMPLER1D: return GL_TEXTURE_1D;
    case cg::BaseType::SAMPLER3D: return GL_TEXTURE_3D;
    case cg::BaseType::SAMPLERCUBE: return GL_TEXTURE_CUBE_MAP;
    case cg::BaseType::SAMPLERRECT: return GL_TEXTURE_RECTANGLE;
    default: return GL_TEXTURE_2D;
  }
}

// 4x4 matrices here are column-major, as OpenGL keeps them.
void Multiply(const double* a, const double* b, double* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

// Needs separate input and output arrays, since it writes elements it has yet to read.
void Transpose(const double* m, double* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c * 4 + r] = m[r * 4 + c];
}

// Gauss-Jordan with partial pivoting; a singular matrix gives zeros.
void Invert(const double* m, double* out) {
  // The left half holds the matrix indexed by row and the right half starts as the identity.
  // Reducing the left half to the identity turns the right half into the inverse.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[c * 4 + r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    // The pivot is the largest remaining entry in the column, so a zero here means the whole rest
    // of the column is zero and no inverse exists.
    if (a[pivot][col] == 0.0) {
      for (int i = 0; i < 16; ++i) out[i] = 0.0;
      return;
    }
    if (pivot != col)
      for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[col][k]);
    // Copied first because the division below overwrites the pivot itself; the factor f is copied
    // for the same reason.
    double d = a[col][col];
    for (int k = 0; k < 8; ++k) a[col][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0.0) continue;
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[col][k];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = a[r][c + 4];
}

bool ReadMatrix(GLenum which, double* out) {
  GLfloat m[16];
  glGetFloatv(which, m);
  for (int i = 0; i < 16; ++i) out[i] = m[i];
  return true;
}

}  // namespace

namespace cg {

// Detaches the program from the shared record and, for an enabled stage, from the pipeline before
// deleting the GL object. A program that was never loaded has no GL object to delete.
void ReleaseProgram(CgProgramObject& program) {
  for (int stage = 0; stage < 2; ++stage) {
    if (g_binding.bound[stage] != &program) continue;
    g_binding.bound[stage] = nullptr;
    if (g_binding.enabled[stage]) glUseProgramStages(g_binding.uPipeline, StageBit(stage), 0);
  }
  if (program.bLoaded) glDeleteProgram(program.uGlProgram);
  program.bLoaded = false;
}

}  // namespace cg

CGprofile cgGLGetLatestProfile(CGGLenum profile_type) {
  if (profile_type != CG_GL_VERTEX && profile_type != CG_GL_FRAGMENT) {
    cg::RaiseError(CG_INVALID_ENUMERANT_ERROR);
    return CG_PROFILE_UNKNOWN;
  }
  if (!HasSeparablePrograms()) return CG_PROFILE_UNKNOWN;
  return profile_type == CG_GL_VERTEX ? CG_PROFILE_GLSLV : CG_PROFILE_GLSLF;
}

// Only checks that the profile is a known one; no state changes.
void cgGLSetOptimalOptions(CGprofile profile) {
  if (StageOfProfile(profile) < 0) cg::RaiseError(CG_INVALID_PROFILE_ERROR);
}

// Compiles and links the generated GLSL, then finds the uniform locations and sends the values set
// so far. Loading a loaded program again does nothing. A failure leaves it unloaded, with the
// driver's log in the context's listing.
void cgGLLoadProgram(CGprogram program) {
  if (!cg::IsProgram(program)) {
    cg::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return;
  }
  if (program->bLoaded) return;
  if (!HasSeparablePrograms()) {
    cg::SetListing(program->pContext, program->sFile + " : error: the OpenGL context has no separable GLSL programs\n");
    cg::RaiseError(CG_PROGRAM_LOAD_ERROR);
    return;
  }
  bool bVertex = program->compiled.stage == cg::Stage::VERTEX;
  GLuint shader = glCreateShader(bVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* text = program->compiled.sGlsl.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = ShaderLog(shader);
    glDeleteShader(shader);
    cg::SetListing(program->pContext, program->sFile + " : error: the OpenGL driver rejected the compiled program\n" +
                                          TranslateLog(log, *program));
    cg::RaiseError(CG_PROGRAM_LOAD_ERROR);
    return;
  }
  // What glCreateShaderProgramv does, with the generic attributes bound
  // before the link.
  GLuint gl = glCreateProgram();
  glProgramParameteri(gl, GL_PROGRAM_SEPARABLE, GL_TRUE);
  glAttachShader(gl, shader);
  // Attribute locations and the separable flag take effect only at a link, so both are set before
  // glLinkProgram.
  for (const auto& a : program->compiled.attributes) glBindAttribLocation(gl, a.first, a.second.c_str());
  glLinkProgram(gl);
  glDetachShader(gl, shader);
  glDeleteShader(shader);
  glGetProgramiv(gl, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = ProgramLog(gl);
    glDeleteProgram(gl);
    cg::SetListing(program->pContext, program->sFile +
                                          " : error: the OpenGL driver could not link the compiled program\n" +
                                          TranslateLog(log, *program));
    cg::RaiseError(CG_PROGRAM_LOAD_ERROR);
    return;
  }
  // These come before the parameter loop because Upload returns early unless the program is marked
  // as loaded.
  program->uGlProgram = gl;
  program->bLoaded = true;
  for (auto& p : program->params) {
    const cg::Parameter& info = p->info;
    if (!info.bUniform || info.sGlslName.empty()) continue;
    if (info.cls != cg::ParamClass::NUMERIC && info.cls != cg::ParamClass::MATRIX &&
        info.cls != cg::ParamClass::SAMPLER)
      continue;
    p->iLocation = glGetUniformLocation(gl, info.sGlslName.c_str());
    // The linker drops uniforms that the shader does not use, so a location of -1 is normal and
    // not an error.
    if (p->iLocation < 0) continue;
    if (info.cls == cg::ParamClass::SAMPLER) {
      // A sampler uniform holds its texture unit number, which is fixed here once; the texture
      // itself is bound to that unit by cgGLEnableTextureParameter.
      glProgramUniform1i(gl, p->iLocation, info.iTexUnit);
    } else if (p->bHasValue) {
      Upload(*p);
    }
  }
}

void cgGLBindProgram(CGprogram program) {
  if (!cg::IsProgram(program)) {
    cg::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return;
  }
  if (!program->bLoaded) {
    cg::RaiseError(CG_PROGRAM_BIND_ERROR);
    return;
  }
  int stage = program->compiled.stage == cg::Stage::VERTEX ? VERTEX_STAGE : FRAGMENT_STAGE;
  g_binding.bound[stage] = program;
  // With the stage disabled only the record changes, and cgGLEnableProfile attaches the program
  // later.
  if (g_binding.enabled[stage]) glUseProgramStages(g_binding.uPipeline, StageBit(stage), program->uGlProgram);
}

void cgGLEnableProfile(CGprofile profile) {
  int stage = StageOfProfile(profile);
  if (stage < 0) {
    cg::RaiseError(CG_INVALID_PROFILE_ERROR);
    return;
  }
  if (!HasSeparablePrograms()) return;
  EnsurePipeline();
  g_binding.enabled[stage] = true;
  CgProgramObject* p = g_binding.bound[stage];
  // Attaches whatever was bound earlier, or 0 to leave the stage empty until a program is bound.
  glUseProgramStages(g_binding.uPipeline, StageBit(stage), p ? p->uGlProgram : 0);
  glBindProgramPipeline(g_binding.uPipeline);
}

void cgGLDisableProfile(CGprofile profile) {
  int stage = StageOfProfile(profile);
  if (stage < 0) {
    cg::RaiseError(CG_INVALID_PROFILE_ERROR);
    return;
  }
  if (!HasSeparablePrograms() || g_binding.uPipeline == 0) return;
  g_binding.enabled[stage] = false;
  glUseProgramStages(g_binding.uPipeline, StageBit(stage), 0);
  // The pipeline stays bound while the other stage still uses it. The bound program is remembered,
  // so enabling the profile again restores it.
  if (!g_binding.enabled[VERTEX_STAGE] && !g_binding.enabled[FRAGMENT_STAGE]) glBindProgramPipeline(0);
}

void cgGLSetParameter1f(CGparameter param, float x) { SetValue(param, &x, 1); }

void cgGLSetParameter2f(CGparameter param, float x, float y) {
  const float v[2] = {x, y};
  SetValue(param, v, 2);
}

void cgGLSetParameter3fv(CGparameter param, const float* v) {
  if (v == nullptr) {
    cg::RaiseError(CG_INVALID_PARAMETER_ERROR);
    return;
  }
  SetValue(param, v, 3);
}

void cgGLSetParameter4fv(CGparameter param, const float* v) {
  if (v == nullptr) {
    cg::RaiseError(CG_INVALID_PARAMETER_ERROR);
    return;
  }
  SetValue(param, v, 4);
}

void cgGLSetTextureParameter(CGparameter param, unsigned int texobj) {
  CgParameterObject* p = CheckedParameter(param);
  if (!p) return;
  if (p->info.cls != cg::ParamClass::SAMPLER) {
    cg::RaiseError(CG_INVALID_PARAMETER_TYPE_ERROR);
    return;
  }
  // Only records the name. The texture reaches its unit at the next cgGLEnableTextureParameter
  // call, so changing it after enabling needs another enable.
  p->uTexture = texobj;
}

void cgGLEnableTextureParameter(CGparameter param) {
  CgParameterObject* p = CheckedParameter(param);
  if (!p) return;
  if (p->info.cls != cg::ParamClass::SAMPLER) {
    cg::RaiseError(CG_INVALID_PARAMETER_TYPE_ERROR);
    return;
  }
  GLint active = GL_TEXTURE0;
  // The caller's active unit is saved and put back, so binding here does not redirect the caller's
  // later texture calls.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE0 + p->info.iTexUnit);
  glBindTexture(TextureTarget(p->info.base), p->uTexture);
  glActiveTexture(static_cast<GLenum>(active));
}

// Takes a snapshot of the current GL matrix. Later changes to the GL matrix stacks do not reach
// the parameter until this is called again.
void cgGLSetStateMatrixParameter(CGparameter param, CGGLenum matrix, CGGLenum transform) {
  CgParameterObject* p = CheckedParameter(param);
  if (!p) return;
  if (p->info.cls != cg::ParamClass::MATRIX || p->info.iRows != 4 || p->info.iCols != 4) {
    cg::RaiseError(CG_INVALID_PARAMETER_TYPE_ERROR);
    return;
  }
  double m[16], t[16];
  switch (matrix) {
    case CG_GL_MODELVIEW_PROJECTION_MATRIX: {
      double mv[16], proj[16];
      ReadMatrix(GL_MODELVIEW_MATRIX, mv);
      ReadMatrix(GL_PROJECTION_MATRIX, proj);
      // Projection on the left, so a vertex passes through the modelview matrix first.
      Multiply(proj, mv, m);
      break;
    }
    case CG_GL_MODELVIEW_MATRIX: ReadMatrix(GL_MODELVIEW_MATRIX, m); break;
    case CG_GL_PROJECTION_MATRIX: ReadMatrix(GL_PROJECTION_MATRIX, m); break;
    // GL returns the texture matrix of the currently active texture unit.
    case CG_GL_TEXTURE_MATRIX: ReadMatrix(GL_TEXTURE_MATRIX, m); break;
    default: cg::RaiseError(CG_INVALID_ENUMERANT_ERROR); return;
  }
  switch (transform) {
    case CG_GL_MATRIX_IDENTITY: break;
    case CG_GL_MATRIX_TRANSPOSE:
      Transpose(m, t);
      std::memcpy(m, t, sizeof m);
      break;
    case CG_GL_MATRIX_INVERSE:
      Invert(m, t);
      std::memcpy(m, t, sizeof m);
      break;
    case CG_GL_MATRIX_INVERSE_TRANSPOSE:
      Invert(m, t);
      // The inverse is already in t, so the transpose can write straight back to m without a copy.
      Transpose(t, m);
      break;
    // An unknown transform returns before the parameter is touched, so its earlier value survives.
    default: cg::RaiseError(CG_INVALID_ENUMERANT_ERROR); return;
  }
  // m is column-major; the parameter holds it row-major.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) p->values[r * 4 + c] = static_cast<float>(m[c * 4 + r]);
  p->bHasValue = true;
  Upload(*p);
}
