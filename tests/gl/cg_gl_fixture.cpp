/*
 * Turns Cg source text into a pixel that a test can compare: the text goes to a scratch file, is
 * compiled and loaded through the runtime, drawn as a quad over the window or a float target, and
 * read back. One Cg context and one list of errors, both made at first use, serve the whole
 * process. The error callback appends to that list, and Load tells failure from success by whether
 * the list grew. An OpenGL context must be current before anything is loaded or drawn.
 */
#include "cg_gl_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "scratch_dir.h"

namespace cgtest {

namespace {
// The listing is copied here, at the moment of the error, because a later compilation in the same
// context may replace it. A null listing is stored as empty text.
void Callback() {
  CGerror e = cgGetError();
  const char* listing = cgGetLastListing(Context());
  Reported().push_back({e, listing ? listing : ""});
}
}  // namespace

std::vector<ReportedError>& Reported() {
  static std::vector<ReportedError> v;
  return v;
}

CGcontext Context() {
  static CGcontext ctx = [] {
    cgSetErrorCallback(Callback);
    return cgCreateContext();
  }();
  return ctx;
}

// An unnamed source gets the next number, prog1.cg, then prog2.cg; a named one overwrites the file
// of that name. They share one folder, so one source can include another. The stream closes on
// return, so the text is on disk before the compiler opens it.
std::string WriteSource(const std::string& sName, const std::string& sText) {
  static const ScratchDir scratch("halvorin_cg_test");
  const std::string& dir = scratch.Path();
  static int counter = 0;
  std::string path = dir + "/" + (sName.empty() ? "prog" + std::to_string(++counter) + ".cg" : sName);
  std::ofstream out(path, std::ios::binary);
  out << sText;
  return path;
}

CGprogram Load(const std::string& sText, CGprofile profile, const char* entry, const std::string& sName) {
  Context();
  // Taken once the context exists, so that just the errors raised by this source count against it.
  size_t before = Reported().size();
  std::string path = WriteSource(sName, sText);
  CGprogram p = cgCreateProgramFromFile(Context(), CG_SOURCE, path.c_str(), profile, entry, nullptr);
  if (p) cgGLLoadProgram(p);
  // An error from compiling or from loading makes the result null, even if a program handle came
  // back.
  if (Reported().size() != before) {
    ADD_FAILURE() << "Cg error " << Reported().back().error << ": " << cgGetErrorString(Reported().back().error) << "\n"
                  << Reported().back().sListing << "\nsource:\n"
                  << sText;
    return nullptr;
  }
  return p;
}

// Loaded on the first call and shared afterwards. A failed load is kept as well: later callers get
// null without a second failure message.
CGprogram PassThroughVertexProgram() {
  static CGprogram p = Load(
      "struct V2F { float4 pos : POSITION; float4 col : COLOR0; float4 uv : TEXCOORD0; };\n"
      "V2F main(float4 pos : POSITION, float4 col : COLOR0, float4 uv : TEXCOORD0) {\n"
      "  V2F o; o.pos = pos; o.col = col; o.uv = uv; return o;\n"
      "}\n",
      CG_PROFILE_ARBVP1, "main", "pass_through_vp.cg");
  return p;
}

void DrawQuad(const Rgba& col, bool bKeepMatrices) {
  glViewport(0, 0, 320, 240);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  // The push and pop happen in both modes; keeping the matrices just leaves the caller's on top
  // while the quad is drawn.
  if (!bKeepMatrices) glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (!bKeepMatrices) glLoadIdentity();
  glColor4f(col[0], col[1], col[2], col[3]);
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFinish();
}

void DrawWith(CGprogram vertex, CGprogram fragment, const Rgba& col) {
  cgGLBindProgram(vertex);
  cgGLBindProgram(fragment);
  cgGLEnableProfile(CG_PROFILE_GLSLV);
  cgGLEnableProfile(CG_PROFILE_GLSLF);
  DrawQuad(col);
  cgGLDisableProfile(CG_PROFILE_GLSLV);
  cgGLDisableProfile(CG_PROFILE_GLSLF);
}

// Reads the back buffer, since the drawing here is never swapped to the front.
Rgba ReadPixel(int x, int y) {
  float px[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, px);
  return {px[0], px[1], px[2], px[3]};
}

Rgba ReadCenter() { return ReadPixel(160, 120); }

CGprogram TexcoordFragmentProgram() {
  static CGprogram p =
      Load("float4 main(float4 t : TEXCOORD0) : COLOR { return t; }\n", CG_PROFILE_ARBFP1, "main", "texcoord_fp.cg");
  return p;
}

Rgba DrawAndReadFloat(CGprogram vertex, CGprogram fragment) {
  // The target is built on the first call and reused for the rest of the process.
  static GLuint framebuffer = [] {
    GLuint texture = 0, fb = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 320, 240, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return fb;
  }();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Colours written to a float target are not clamped.
  glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
  DrawWith(vertex, fragment);
  float px[4] = {0, 0, 0, 0};
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(160, 120, 1, 1, GL_RGBA, GL_FLOAT, px);
  // Fixed-only is OpenGL's initial setting; leaving clamping off would carry over into later
  // draws.
  glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  return {px[0], px[1], px[2], px[3]};
}

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, float tolerance) {
  // The tolerance holds per component, alpha included; the default is two steps of an 8-bit
  // channel.
  for (int i = 0; i < 4; ++i) {
    if (std::fabs(got[i] - want[i]) > tolerance) {
      std::ostringstream s;
      s << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3] << "), want (" << want[0] << ", "
        << want[1] << ", " << want[2] << ", " << want[3] << ")";
      return ::testing::AssertionFailure() << s.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace cgtest
