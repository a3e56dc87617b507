// The WGL layer over GLX on the real driver: its extension string and entry
// points, the choice of pixel formats, and the errors that pbuffer creation
// and the contexts report.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wgl_platform.h"

// Last: Xlib's macros (None, Bool) would clash with the test framework's names.
#include <GL/glx.h>

namespace {

class WglLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* szName : {"WGL_ARB_pixel_format", "WGL_ARB_pbuffer", "WGL_ARB_render_texture"})
      ASSERT_TRUE(wgl::InitExtension(szName)) << szName;
  }
  void SetUp() override {
    m_hWindowDC = wglGetCurrentDC();
    m_hWindowGLRC = wglGetCurrentContext();
    ASSERT_NE(m_hWindowDC, nullptr);
    ASSERT_NE(m_hWindowGLRC, nullptr);
  }
  void TearDown() override { EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC); }

  // The formats that meet the list, closest first.
  std::vector<int> Choose(const std::vector<int>& attribs, BOOL* pbResult = nullptr) {
    std::vector<int> formats(8, -1);
    UINT nCount = 99;
    const BOOL bResult = wglChoosePixelFormatARB(m_hWindowDC, attribs.data(), nullptr, 8, formats.data(), &nCount);
    if (pbResult != nullptr) *pbResult = bResult;
    formats.resize(nCount);
    return formats;
  }

  int Value(int nFormat, int nAttribute) {
    int nValue = -1;
    EXPECT_TRUE(wglGetPixelFormatAttribivARB(m_hWindowDC, nFormat, 0, 1, &nAttribute, &nValue));
    return nValue;
  }

  HDC m_hWindowDC = nullptr;
  HGLRC m_hWindowGLRC = nullptr;
};

TEST_F(WglLayer, ServesTheThreeExtensionsByName) {
  const std::string list = wglGetExtensionsStringARB(m_hWindowDC);
  for (const char* szName : {"WGL_ARB_pixel_format", "WGL_ARB_pbuffer", "WGL_ARB_render_texture"})
    EXPECT_NE((" " + list + " ").find(std::string(" ") + szName + " "), std::string::npos) << list;
  EXPECT_FALSE(wgl::InitExtension("WGL_ARB_pbuffer_extra"));
  EXPECT_FALSE(wgl::InitExtension("WGL_EXT_swap_control"));
  EXPECT_EQ(wglGetProcAddress("wglCreatePbufferARB"), reinterpret_cast<PROC>(wglCreatePbufferARB));
  EXPECT_EQ(wglGetProcAddress("glClear"), nullptr);
}

TEST_F(WglLayer, ChoosesFormatsThatMeetTheList) {
  const std::vector<int> attribs = {WGL_DRAW_TO_PBUFFER_ARB,
                                    1,
                                    WGL_SUPPORT_OPENGL_ARB,
                                    1,
                                    WGL_PIXEL_TYPE_ARB,
                                    WGL_TYPE_RGBA_ARB,
                                    WGL_RED_BITS_ARB,
                                    5,
                                    WGL_GREEN_BITS_ARB,
                                    5,
                                    WGL_BLUE_BITS_ARB,
                                    5,
                                    WGL_DEPTH_BITS_ARB,
                                    16,
                                    0};
  const std::vector<int> formats = Choose(attribs);
  ASSERT_FALSE(formats.empty());
  for (int nFormat : formats) {
    EXPECT_EQ(Value(nFormat, WGL_DRAW_TO_PBUFFER_ARB), 1);
    EXPECT_GE(Value(nFormat, WGL_RED_BITS_ARB), 5);
    EXPECT_GE(Value(nFormat, WGL_BLUE_BITS_ARB), 5);
    EXPECT_GE(Value(nFormat, WGL_DEPTH_BITS_ARB), 16);
  }

  // A list that no format meets gives none; a list the layer cannot read
  // fails.
  BOOL bResult = 0;
  EXPECT_TRUE(Choose({WGL_DEPTH_BITS_ARB, 64, 0}, &bResult).empty());
  EXPECT_TRUE(bResult);
  SetLastError(ERROR_SUCCESS);
  EXPECT_TRUE(Choose({0x9999, 1, 0}, &bResult).empty());
  EXPECT_FALSE(bResult);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(WglLayer, PbufferCreationReportsItsErrors) {
  const std::vector<int> formats = Choose({WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_RED_BITS_ARB, 8, 0});
  ASSERT_FALSE(formats.empty());
  const int nFormat = formats[0];
  const struct {
    const char* szWhat;
    HDC hdc;
    int nFormat, w, h;
    std::vector<int> attribs;
    DWORD nError;
  } cases[] = {
      {"no device context", nullptr, nFormat, 16, 16, {0}, ERROR_INVALID_HANDLE},
      {"no pixel format", m_hWindowDC, 0, 16, 16, {0}, ERROR_INVALID_PIXEL_FORMAT},
      {"a pixel format beyond the last", m_hWindowDC, 1 << 20, 16, 16, {0}, ERROR_INVALID_PIXEL_FORMAT},
      {"an empty size", m_hWindowDC, nFormat, 0, 16, {0}, ERROR_INVALID_DATA},
      {"an unknown attribute", m_hWindowDC, nFormat, 16, 16, {0x9999, 1, 0}, ERROR_INVALID_DATA},
      {"a texture format without a target",
       m_hWindowDC,
       nFormat,
       16,
       16,
       {WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGB_ARB, 0},
       ERROR_INVALID_DATA},
      {"a cube map that is not square",
       m_hWindowDC,
       nFormat,
       16,
       8,
       {WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGB_ARB, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_CUBE_MAP_ARB, 0},
       ERROR_INVALID_DATA},
      {"too large, without the largest rule", m_hWindowDC, nFormat, 1 << 20, 16, {0}, ERROR_NO_SYSTEM_RESOURCES},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(wglCreatePbufferARB(c.hdc, c.nFormat, c.w, c.h, c.attribs.data()), nullptr) << c.szWhat;
    EXPECT_EQ(GetLastError(), c.nError) << c.szWhat;
  }
}

TEST_F(WglLayer, ContextsKeepToTheirPixelFormatsAndOwners) {
  // The window library's context is not the layer's to delete.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(wglDeleteContext(m_hWindowGLRC));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_OPERATION);

  // A pbuffer of another pixel format than the window's.
  const std::vector<int> formats = Choose({WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_RED_BITS_ARB, 8, 0});
  int nOther = 0;
  for (int nFormat : formats)
    if (nFormat != GetPixelFormat(m_hWindowDC)) nOther = nFormat;
  ASSERT_NE(nOther, 0);
  const int attribs[] = {0};
  HPBUFFERARB hPbuffer = wglCreatePbufferARB(m_hWindowDC, nOther, 8, 8, attribs);
  ASSERT_NE(hPbuffer, nullptr);
  HDC hdc = wglGetPbufferDCARB(hPbuffer);
  EXPECT_EQ(GetPixelFormat(hdc), nOther);

  // The window's context cannot draw into it; the window stays current.
  EXPECT_FALSE(wglMakeCurrent(hdc, m_hWindowGLRC));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);

  // A context that has been current can no longer be made to share.
  HGLRC hglrc = wglCreateContext(hdc);
  ASSERT_NE(hglrc, nullptr);
  EXPECT_TRUE(wglMakeCurrent(hdc, hglrc));
  EXPECT_EQ(wglGetCurrentDC(), hdc);
  EXPECT_TRUE(wglMakeCurrent(m_hWindowDC, m_hWindowGLRC));
  EXPECT_FALSE(wglShareLists(m_hWindowGLRC, hglrc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_OPERATION);

  EXPECT_TRUE(wglDeleteContext(hglrc));
  EXPECT_TRUE(wglReleasePbufferDCARB(hPbuffer, hdc));
  EXPECT_TRUE(wglDestroyPbufferARB(hPbuffer));
  // Released handles are known as such.
  EXPECT_FALSE(wglDeleteContext(hglrc));
  EXPECT_FALSE(wglDestroyPbufferARB(hPbuffer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// X errors that reach the test's own handler, in place of Xlib's, which
// would end the program.
int nLeakedErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++nLeakedErrors;
  return 0;
}

TEST_F(WglLayer, PbufferFormatsAreOnlyThoseThatDrawIntoAPbuffer) {
  auto* pOldHandler = XSetErrorHandler(CountError);
  nLeakedErrors = 0;
  for (int nAlpha : {0, 8}) {
    const std::vector<int> formats =
        Choose({WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_RED_BITS_ARB, 8, WGL_ALPHA_BITS_ARB, nAlpha, 0});
    ASSERT_FALSE(formats.empty()) << nAlpha;
    for (int nFormat : formats) {
      SCOPED_TRACE(nFormat);
      EXPECT_EQ(Value(nFormat, WGL_DRAW_TO_PBUFFER_ARB), 1);
      const int attribs[] = {0};
      HPBUFFERARB hPbuffer = wglCreatePbufferARB(m_hWindowDC, nFormat, 8, 8, attribs);
      ASSERT_NE(hPbuffer, nullptr);
      HDC hdc = wglGetPbufferDCARB(hPbuffer);
      HGLRC hglrc = wglCreateContext(hdc);
      ASSERT_TRUE(wglMakeCurrent(hdc, hglrc));
      glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glFinish();
      unsigned char rgba[4] = {};
      glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      EXPECT_EQ(rgba[1], 255);
      EXPECT_TRUE(wglMakeCurrent(m_hWindowDC, m_hWindowGLRC));
      EXPECT_TRUE(wglDeleteContext(hglrc));
      EXPECT_TRUE(wglReleasePbufferDCARB(hPbuffer, hdc));
      EXPECT_TRUE(wglDestroyPbufferARB(hPbuffer));
    }
  }
  XSync(glXGetCurrentDisplay(), False);
  XSetErrorHandler(pOldHandler);
  EXPECT_EQ(nLeakedErrors, 0);
}

// A switch away from a context whose drawing raises an X error when it is
// flushed: the error stays in the layer, and the switch, which happened, is
// no failure.
TEST_F(WglLayer, AnXErrorOnTheWayDoesNotFailASwitchThatHappened) {
  Display* pDisplay = glXGetCurrentDisplay();
  const GLXContext windowContext = glXGetCurrentContext();
  const GLXDrawable windowDrawable = glXGetCurrentDrawable();
  auto* pOldHandler = XSetErrorHandler(CountError);
  const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None};

  // A configuration offered for pbuffers whose drawing raises an error, if
  // the driver has one (Mesa: single-buffered with alpha on a visual without
  // room for it).
  int nCount = 0;
  GLXFBConfig* pConfigs = glXGetFBConfigs(pDisplay, DefaultScreen(pDisplay), &nCount);
  GLXFBConfig failing = nullptr;
  for (int i = 0; i < nCount && failing == nullptr; ++i) {
    int nDrawables = 0, nAlpha = 0, nDouble = 1;
    glXGetFBConfigAttrib(pDisplay, pConfigs[i], GLX_DRAWABLE_TYPE, &nDrawables);
    glXGetFBConfigAttrib(pDisplay, pConfigs[i], GLX_ALPHA_SIZE, &nAlpha);
    glXGetFBConfigAttrib(pDisplay, pConfigs[i], GLX_DOUBLEBUFFER, &nDouble);
    if ((nDrawables & GLX_PBUFFER_BIT) == 0 || nAlpha < 8 || nDouble) continue;
    const GLXPbuffer pbuffer = glXCreatePbuffer(pDisplay, pConfigs[i], pbufferAttribs);
    const GLXContext context = glXCreateNewContext(pDisplay, pConfigs[i], GLX_RGBA_TYPE, nullptr, True);
    nLeakedErrors = 0;
    if (pbuffer != 0 && context != nullptr && glXMakeContextCurrent(pDisplay, pbuffer, pbuffer, context)) {
      glClear(GL_COLOR_BUFFER_BIT);
      glFinish();
      glXMakeContextCurrent(pDisplay, windowDrawable, windowDrawable, windowContext);
      XSync(pDisplay, False);
      if (nLeakedErrors != 0) failing = pConfigs[i];
    }
    if (context != nullptr) glXDestroyContext(pDisplay, context);
    if (pbuffer != 0) glXDestroyPbuffer(pDisplay, pbuffer);
    XSync(pDisplay, False);
  }
  if (failing == nullptr) {
    XFree(pConfigs);
    XSetErrorHandler(pOldHandler);
    GTEST_SKIP() << "every configuration for pbuffers draws on this driver";
  }

  // Drawn into, not yet flushed: the switch back to the window flushes it.
  const GLXPbuffer pbuffer = glXCreatePbuffer(pDisplay, failing, pbufferAttribs);
  const GLXContext context = glXCreateNewContext(pDisplay, failing, GLX_RGBA_TYPE, nullptr, True);
  ASSERT_TRUE(glXMakeContextCurrent(pDisplay, pbuffer, pbuffer, context));
  glClear(GL_COLOR_BUFFER_BIT);
  XSync(pDisplay, False);
  nLeakedErrors = 0;
  SetLastError(ERROR_SUCCESS);
  EXPECT_TRUE(wglMakeCurrent(m_hWindowDC, m_hWindowGLRC));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(glXGetCurrentContext(), windowContext);
  EXPECT_EQ(nLeakedErrors, 0);

  glXDestroyContext(pDisplay, context);
  glXDestroyPbuffer(pDisplay, pbuffer);
  XFree(pConfigs);
  XSync(pDisplay, False);
  XSetErrorHandler(pOldHandler);
}

}  // namespace
