// The pbuffer render target on the real driver, through the WGL layer over
// GLX: creation, activation chains, reading back, render to texture, shared
// contexts and objects, release.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pbuffer.h"

// Last: Xlib's macros (None, Bool) would clash with the test framework's names.
#include <GL/glx.h>

// The start-up's extension check (sylvar_main.h, whose display callback
// Display cannot stand beside Xlib's type of that name).
void CheckExtensions();

namespace {

// Holds what one captured call printed, with the two streams kept apart, so a test can compare the
// report on stdout exactly and still require stderr to be empty.
struct Console {
  std::string out, err;
};

// Runs f at once between the start and the end of the capture, so lambdas may safely refer to the
// caller's locals. Google Test allows one capturer per stream at a time, so f must not call
// Capture or Create itself. An ASSERT inside f leaves f alone, not the test around it.
Console Capture(const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  Console c;
  c.out = ::testing::internal::GetCapturedStdout();
  c.err = ::testing::internal::GetCapturedStderr();
  return c;
}

// The channels are ints rather than bytes so that a failed comparison prints numbers such as 255
// instead of characters.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// nPixel counts pixels, not bytes, in tightly packed three-byte rows with the bottom row first.
// Pixel (7, 3) of a 64-wide image is 3 * 64 + 7 = 199 and starts at byte 597. Four-component data
// needs its own indexing, as in the alpha test.
Rgb At(const std::vector<unsigned char>& pixels, size_t nPixel) {
  return {pixels[3 * nPixel], pixels[3 * nPixel + 1], pixels[3 * nPixel + 2]};
}

// A full-viewport quad in the current context, textured when asked.
void DrawQuad(bool bTextured) {
  // With both matrices at identity the corners at -1 and 1 are the limits of clip space, so the
  // quad covers whatever viewport the current context has. The matrices are not restored, and
  // GL_MODELVIEW stays the current matrix mode.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  if (bTextured) glEnable(GL_TEXTURE_2D);
  // Under the default modulate environment the texel is multiplied by this colour, so white lets
  // the texture's own colours through. If no usable texture is bound, the quad comes out plain
  // white.
  glColor3f(1.0f, 1.0f, 1.0f);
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
  glDisable(GL_TEXTURE_2D);
}

// Fixture for tests that share one window context. It records which context and device context
// were current before a test and checks afterwards that both are current again, so a test that
// breaks an activation chain is reported by name.
class PBufferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The start-up's extension check resolves the WGL entry points.
    const Console c = Capture([] { CheckExtensions(); });
    ASSERT_EQ(c.err.find("WGL_"), std::string::npos) << c.err;
  }

  void SetUp() override {
    m_hWindowDC = wglGetCurrentDC();
    m_hWindowGLRC = wglGetCurrentContext();
    ASSERT_NE(m_hWindowDC, nullptr);
    ASSERT_NE(m_hWindowGLRC, nullptr);
    // Kept beside the WGL handle so that TearDown can ask GLX directly which context is current,
    // instead of relying on the layer under test.
    m_windowContext = glXGetCurrentContext();
  }

  void TearDown() override {
    // Every test ends with the window's context current, as it began.
    EXPECT_EQ(glXGetCurrentContext(), m_windowContext);
    // Checked apart from the context, because a pbuffer that shares the window's context differs
    // from the window in its device context alone.
    EXPECT_EQ(wglGetCurrentDC(), m_hWindowDC);
    // Runs after the expectations, so the failure is recorded first and the window's context is
    // then put back for the next test.
    if (glXGetCurrentContext() != m_windowContext) wglMakeCurrent(m_hWindowDC, m_hWindowGLRC);
    glClearColor(0, 0, 0, 0);
  }

  // Creates the pbuffer and returns what it printed.
  static Console Create(PBuffer& pbuffer, int w, int h, bool bShared = false, bool bShareObjects = false,
                        bool* pbOk = nullptr) {
    bool bOk = false;
    const Console c = Capture([&] { bOk = pbuffer.Initialize(w, h, bShared, bShareObjects); });
    if (pbOk != nullptr) *pbOk = bOk;
    // Without pbOk the caller takes success for granted, and a failed Initialize fails the test
    // with its error text. Passing pbOk hands the verdict to the caller, which is how the tests
    // that expect a failure use it.
    EXPECT_TRUE(pbOk != nullptr || bOk) << c.err;
    return c;
  }

  // Activation has to come first: the clear colour is state of the current context, so setting it
  // earlier would change the window's context and leave a pbuffer with its own context at its old
  // colour.
  static void ClearActive(PBuffer& pbuffer, float r, float g, float b) {
    pbuffer.Activate();
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    pbuffer.Deactivate();
  }

  HDC m_hWindowDC = nullptr;
  HGLRC m_hWindowGLRC = nullptr;
  GLXContext m_windowContext = nullptr;
};

TEST_F(PBufferTest, InitializeCreatesThePbufferThatReadPixelsReads) {
  PBuffer pbuffer("rgb depth=24", true);
  const Console c = Create(pbuffer, 64, 32);
  EXPECT_EQ(c.out, "Created a 64 x 32 pbuffer\nr:8 g:8 b:8 a:0 float:0 depth:24 samples:0 aux:0\n");
  EXPECT_EQ(c.err, "");
  EXPECT_NE(pbuffer.m_hPBuffer, nullptr);
  EXPECT_NE(pbuffer.m_hDC, nullptr);
  EXPECT_NE(pbuffer.m_hGLRC, nullptr);
  EXPECT_NE(pbuffer.m_hGLRC, m_hWindowGLRC);
  EXPECT_FALSE(pbuffer.m_bIsTexture);
  EXPECT_EQ(pbuffer.m_iWidth, 64);
  EXPECT_EQ(pbuffer.m_iHeight, 32);

  pbuffer.Activate();
  EXPECT_TRUE(pbuffer.m_bIsActive);
  EXPECT_EQ(wglGetCurrentContext(), pbuffer.m_hGLRC);
  EXPECT_EQ(wglGetCurrentDC(), pbuffer.m_hDC);
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The lower-left 8 x 4 block in another colour.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 4);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  pbuffer.Deactivate();
  EXPECT_FALSE(pbuffer.m_bIsActive);
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);

  // The clear colours as eight-bit values: 0.25 * 255 = 63.75 gives 64, 0.5 * 255 = 127.5 gives
  // 128, and 0.75 * 255 = 191.25 gives 191.
  const Rgb kBlue = {64, 128, 191}, kRed = {255, 0, 0};
  // The 64 bytes behind the image keep the 0xEE fill, so a read that writes past the reported size
  // shows up as a changed guard byte.
  const size_t nFull = 64 * 32 * 3, nGuard = 64;
  std::vector<unsigned char> pixels(nFull + nGuard, 0xEE);
  EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), -1, -1), (int)nFull);
  EXPECT_EQ(At(pixels, 0), kRed);
  // These probes sit on both sides of the block's edges: (7, 3) is its last pixel, (8, 0) the
  // first to its right and (0, 4) the first above it. A flipped image or a wrong row length would
  // move one of them to the other colour.
  EXPECT_EQ(At(pixels, 3 * 64 + 7), kRed);
  EXPECT_EQ(At(pixels, 8), kBlue);
  EXPECT_EQ(At(pixels, 4 * 64), kBlue);
  EXPECT_EQ(At(pixels, 64 * 32 - 1), kBlue);
  for (size_t i = nFull; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xEE) << "byte " << i;

  // Sizes beyond the pbuffer read its full width or height.
  const struct {
    // Requested size, then the size that must be read. A negative value means the full extent and
    // a larger one is cut to it: {1000, 10} reads 64 x 10, which is 1920 bytes, and {-5, 33} reads
    // 64 x 32.
    int w, h, nRealW, nRealH;
  } sizes[] = {{1000, 10, 64, 10}, {8, -1, 8, 32}, {8, 4, 8, 4}, {-5, 33, 64, 32}};
  for (const auto& s : sizes) {
    std::fill(pixels.begin(), pixels.end(), 0xEE);
    const int nBytes = s.nRealW * s.nRealH * 3;
    EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), s.w, s.h), nBytes) << s.w << " x " << s.h;
    EXPECT_EQ(At(pixels, 0), kRed);
    // The last pixel read is red just where the whole region lies inside the 8 x 4 block. For {8,
    // -1} it is (7, 31), far above the block, and therefore blue.
    EXPECT_EQ(At(pixels, (size_t)s.nRealW * s.nRealH - 1), s.nRealW <= 8 && s.nRealH <= 4 ? kRed : kBlue);
    for (size_t i = nBytes; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], 0xEE) << s.w << " x " << s.h;
  }
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
}

TEST_F(PBufferTest, ReadPixelsOnAnActivePbufferLeavesItInactive) {
  PBuffer pbuffer("rgb", true);
  Create(pbuffer, 16, 16);
  pbuffer.Activate();
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<unsigned char> pixels(16 * 16 * 3);
  // No Deactivate follows in this test: ReadPixels itself has to leave the pbuffer inactive and
  // the window's context current, or TearDown fails as well.
  EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), -1, -1), 16 * 16 * 3);
  EXPECT_EQ(At(pixels, 100), (Rgb{0, 255, 0}));
  EXPECT_FALSE(pbuffer.m_bIsActive);
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
}

TEST_F(PBufferTest, BindLendsThePbufferToTheTextureDrawnInTheWindow) {
  PBuffer pbuffer("rgb texture depth=24", true);
  Create(pbuffer, 64, 64);
  ASSERT_TRUE(pbuffer.m_bIsTexture);
  pbuffer.Activate();
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  // The three clears overlap, so their order matters: all red, then the left half blue, then its
  // lower half green. The result differs left from right and top from bottom, which reveals a
  // mirrored or upside-down texture.
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 32, 64);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, 32, 32);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  pbuffer.Deactivate();

  GLuint nTexture = 0;
  glGenTextures(1, &nTexture);
  glBindTexture(GL_TEXTURE_2D, nTexture);
  // The default minification filter needs mipmaps, and without them the texture would be
  // incomplete and the quad untextured. Nearest sampling also keeps the colours unmixed where the
  // areas meet, so they can be compared exactly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  Console c = Capture([&] { EXPECT_NE(pbuffer.Bind(WGL_FRONT_LEFT_ARB), 0); });
  EXPECT_EQ(c.err, "");
  EXPECT_TRUE(pbuffer.m_bIsBound);
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawQuad(true);
  // The quad is read from the back buffer, where it was drawn; after a buffer swap those contents
  // would no longer be defined.
  glReadBuffer(GL_BACK);
  glFinish();
  // Blue over green on the left, red on the right, as drawn.
  auto windowAt = [](int x, int y) {
    unsigned char rgb[3] = {};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return Rgb{rgb[0], rgb[1], rgb[2]};
  };
  // Samples are taken at the quarter points, the middle of each coloured area and well away from
  // the edges. A 640 x 480 viewport is read at x 160 and 480 and at y 120 and 360.
  const int w = viewport[2], h = viewport[3];
  EXPECT_EQ(windowAt(w / 4, h * 3 / 4), (Rgb{0, 0, 255}));
  EXPECT_EQ(windowAt(w / 4, h / 4), (Rgb{0, 255, 0}));
  EXPECT_EQ(windowAt(w * 3 / 4, h / 4), (Rgb{255, 0, 0}));
  EXPECT_EQ(windowAt(w * 3 / 4, h * 3 / 4), (Rgb{255, 0, 0}));

  c = Capture([&] { EXPECT_NE(pbuffer.Release(WGL_FRONT_LEFT_ARB), 0); });
  EXPECT_EQ(c.err, "");
  EXPECT_FALSE(pbuffer.m_bIsBound);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &nTexture);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The modes with alpha: each pbuffer is created, activated, cleared in two
// colours with their own alpha, read back and, where the mode asks for a
// texture, bound as one; nothing reports a failure and no X error ends the
// process (on Mesa the first configuration GLX offers for these raises one
// as soon as it is drawn into).
TEST_F(PBufferTest, AlphaModesDrawReadBackAndBindWithTheirAlpha) {
  const struct {
    const char* szMode;
    bool bTexture;
    int nDepth;
  } modes[] = {
      {"rgba", false, 0}, {"rgb alpha", false, 0}, {"rgba texture", true, 0}, {"rgba depth=24 texture", true, 24}};
  struct Rgba {
    int r, g, b, a;
  };
  // Alpha follows the same scaling as colour: 0.5 becomes 128 and 0.25 becomes 64. The comparison
  // allows a difference of one per channel, which absorbs rounding.
  const Rgba kBack = {64, 128, 191, 128}, kCorner = {255, 0, 0, 64};
  auto near = [](const unsigned char* p, const Rgba& c) {
    return std::abs(p[0] - c.r) <= 1 && std::abs(p[1] - c.g) <= 1 && std::abs(p[2] - c.b) <= 1 &&
           std::abs(p[3] - c.a) <= 1;
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.szMode);
    // Constructed inside the loop and managed, so each mode's pbuffer is destroyed before the next
    // one is created.
    PBuffer pbuffer(m.szMode, true);
    bool bOk = false;
    Console c = Create(pbuffer, 32, 32, false, false, &bOk);
    ASSERT_TRUE(bOk) << c.err;
    EXPECT_EQ(c.err, "");
    int r = 0, g = 0, b = 0, a = 0, nDepth = 0;
    // The literal text takes part in the match: a report with float:1 stops the scan before the
    // depth, giving 4 conversions instead of 5. The bit counts are read rather than compared as
    // text because the driver may choose more bits than the mode asks for.
    ASSERT_EQ(std::sscanf(c.out.c_str(), "Created a 32 x 32 pbuffer\nr:%d g:%d b:%d a:%d float:0 depth:%d", &r, &g, &b,
                          &a, &nDepth),
              5)
        << c.out;
    EXPECT_TRUE(r >= 8 && g >= 8 && b >= 8 && a >= 8 && nDepth >= m.nDepth) << c.out;
    EXPECT_EQ(pbuffer.m_bIsTexture, m.bTexture);

    c = Capture([&] {
      pbuffer.Activate();
      EXPECT_EQ(wglGetCurrentContext(), pbuffer.m_hGLRC);
      glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
      glClearDepth(0.5);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 8, 8);
      glClearColor(1.0f, 0.0f, 0.0f, 0.25f);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      // Depth is read back just for the mode that requests it; the others make no promise about
      // having a depth buffer. The expected value is the 0.5 set by glClearDepth above.
      if (m.nDepth > 0) {
        float fDepth = 0.0f;
        glReadPixels(20, 20, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
        EXPECT_NEAR(fDepth, 0.5f, 1e-3f);
      }
      glFinish();
      pbuffer.Deactivate();
    });
    EXPECT_EQ(c.out + c.err, "");
    EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);

    std::vector<unsigned char> pixels(32 * 32 * 4, 0xEE);
    EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), -1, -1), 32 * 32 * 4);
    EXPECT_TRUE(near(&pixels[0], kCorner)) << (int)pixels[0] << " " << (int)pixels[3];
    // Pixel (20, 20) lies outside the 8 x 8 corner. At four bytes each it starts at 4 * 660 =
    // 2640.
    EXPECT_TRUE(near(&pixels[4 * (32 * 20 + 20)], kBack)) << (int)pixels[4 * (32 * 20 + 20) + 3];

    GLuint nTexture = 0;
    glGenTextures(1, &nTexture);
    glBindTexture(GL_TEXTURE_2D, nTexture);
    int nBound = 0;
    c = Capture([&] { nBound = pbuffer.Bind(WGL_FRONT_LEFT_ARB); });
    if (m.bTexture) {
      EXPECT_NE(nBound, 0);
      EXPECT_EQ(c.err, "");
      std::vector<unsigned char> texels(32 * 32 * 4, 0xEE);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      // Fetching the texels directly checks the alpha that arrived in the texture, which a quad
      // drawn into the window would not show.
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
      EXPECT_TRUE(near(&texels[0], kCorner));
      EXPECT_TRUE(near(&texels[4 * (32 * 20 + 20)], kBack));
      c = Capture([&] { EXPECT_NE(pbuffer.Release(WGL_FRONT_LEFT_ARB), 0); });
      EXPECT_EQ(c.err, "");
    } else {
      EXPECT_EQ(nBound, 0);
      EXPECT_EQ(c.err, "PBuffer::Bind() failed - pbuffer format does not support render to texture!\n");
    }
    EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &nTexture);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
}

TEST_F(PBufferTest, SharedContextTakesTheWindowsFormatAndContext) {
  // No pixel format of the driver has 64 depth bits: the list cannot be met.
  PBuffer own("rgb depth=64", true);
  bool bOk = true;
  Console c = Create(own, 32, 32, false, false, &bOk);
  EXPECT_FALSE(bOk);
  EXPECT_EQ(c.err, "pbuffer creation error:  Couldn't find a suitable pixel format.\n");
  EXPECT_EQ(own.m_hPBuffer, nullptr);

  // With the window's context the pixel-format list plays no part, and the
  // shared-objects flag is ignored.
  PBuffer shared("rgb depth=64", true);
  c = Create(shared, 32, 32, true, true);
  // Compares the first line alone, since the bit counts after it depend on the window's format. If
  // nothing was printed, npos + 1 wraps to 0 and the empty string fails the comparison.
  EXPECT_EQ(c.out.substr(0, c.out.find('\n') + 1), "Created a 32 x 32 pbuffer\n");
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(shared.m_hGLRC, m_hWindowGLRC);
  EXPECT_EQ(GetPixelFormat(shared.m_hDC), GetPixelFormat(m_hWindowDC));

  shared.Activate();
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
  EXPECT_EQ(wglGetCurrentDC(), shared.m_hDC);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  shared.Deactivate();
  std::vector<unsigned char> pixels(32 * 32 * 3);
  EXPECT_EQ(shared.ReadPixels(pixels.data(), -1, -1), 32 * 32 * 3);
  EXPECT_EQ(At(pixels, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(pixels, 32 * 32 - 1), (Rgb{0, 255, 0}));

  // Destroy leaves the window's context alone.
  shared.Destroy();
  EXPECT_EQ(shared.m_hPBuffer, nullptr);
  EXPECT_EQ(shared.m_hGLRC, nullptr);
  // Making the context current again and querying it proves that Destroy cleared the pbuffer's
  // handle without deleting the context that the window still uses.
  EXPECT_TRUE(wglMakeCurrent(m_hWindowDC, m_hWindowGLRC));
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

TEST_F(PBufferTest, ShareObjectsLetsTheOwnContextUseTheWindowsTextures) {
  // All four texels are alike, so the result does not depend on which one a pixel samples.
  const unsigned char texel[4 * 3] = {255, 128, 0, 255, 128, 0, 255, 128, 0, 255, 128, 0};
  GLuint nTexture = 0;
  glGenTextures(1, &nTexture);
  glBindTexture(GL_TEXTURE_2D, nTexture);
  // Each row is 6 bytes. With the default alignment of 4, GL would look for the second row at byte
  // 8 and read up to byte 14 of a 12-byte array.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  // The second pass is the counter-check. In a context with its own objects, binding this name
  // makes a new, empty texture, so the quad stays white and the orange must not appear.
  for (bool bShareObjects : {true, false}) {
    SCOPED_TRACE(bShareObjects ? "shared objects" : "own objects");
    PBuffer pbuffer("rgb", true);
    Create(pbuffer, 16, 16, false, bShareObjects);
    EXPECT_NE(pbuffer.m_hGLRC, m_hWindowGLRC);
    pbuffer.Activate();
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, nTexture);
    DrawQuad(true);
    pbuffer.Deactivate();
    std::vector<unsigned char> pixels(16 * 16 * 3);
    pbuffer.ReadPixels(pixels.data(), -1, -1);
    if (bShareObjects)
      EXPECT_EQ(At(pixels, 8 * 16 + 8), (Rgb{255, 128, 0}));
    else
      EXPECT_NE(At(pixels, 8 * 16 + 8), (Rgb{255, 128, 0}));
  }
  glDeleteTextures(1, &nTexture);
}

TEST_F(PBufferTest, AnImpossibleSizeGivesTheLargestPbuffer) {
  PBuffer pbuffer("rgb depth=24", true);
  const Console c = Create(pbuffer, 100000, 64);
  int nMaxWidth = 0;
  const int nAttribute = WGL_MAX_PBUFFER_WIDTH_ARB;
  // The limit comes from the pixel format the pbuffer actually received, so the test holds on
  // drivers with different maximums. The two assertions after it make sure that the requested
  // width really was out of reach.
  ASSERT_TRUE(
      wglGetPixelFormatAttribivARB(pbuffer.m_hDC, GetPixelFormat(pbuffer.m_hDC), 0, 1, &nAttribute, &nMaxWidth));
  ASSERT_GT(nMaxWidth, 0);
  ASSERT_LT(nMaxWidth, 100000);
  EXPECT_EQ(pbuffer.m_iWidth, nMaxWidth);
  EXPECT_EQ(pbuffer.m_iHeight, 64);
  EXPECT_EQ(c.out.substr(0, c.out.find('\n') + 1), "Created a " + std::to_string(nMaxWidth) + " x 64 pbuffer\n");
  // The real size, read back from the platform, is what ReadPixels reads.
  std::vector<unsigned char> pixels((size_t)nMaxWidth * 64 * 3);
  EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), -1, -1), nMaxWidth * 64 * 3);
}

TEST_F(PBufferTest, AFailedCreationPrintsThePlatformsErrorCode) {
  PBuffer pbuffer("rgb depth=24", true);
  bool bOk = true;
  const Console c = Create(pbuffer, 0, 0, false, false, &bOk);
  EXPECT_FALSE(bOk);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "pbuffer creation error:  wglCreatePbufferARB() failed\nerror:  ERROR_INVALID_DATA\n");
  EXPECT_EQ(pbuffer.m_hPBuffer, nullptr);
}

TEST_F(PBufferTest, WithoutTheEntryPointsInitializeFailsWithAMessage) {
  const PFNWGLCREATEPBUFFERARBPROC pSaved = wglCreatePbufferARB;
  wglCreatePbufferARB = nullptr;
  PBuffer pbuffer("rgb depth=24", true);
  bool bOk = true;
  const Console c = Create(pbuffer, 16, 16, false, false, &bOk);
  // Restored before the first expectation: the pointer is global, and leaving it null would break
  // the creation of pbuffers in later tests.
  wglCreatePbufferARB = pSaved;
  EXPECT_FALSE(bOk);
  EXPECT_EQ(c.err, "pbuffer creation error:  the WGL pbuffer entry points are missing\n");
  EXPECT_EQ(pbuffer.m_hPBuffer, nullptr);
}

TEST_F(PBufferTest, ActivateChainReturnsToTheContextBeforeTheFirst) {
  PBuffer a("rgb", true), b("rgb", true);
  Create(a, 8, 8);
  Create(b, 8, 8);

  a.Activate(nullptr);
  EXPECT_TRUE(a.m_bIsActive);
  EXPECT_EQ(a.m_hOldGLRC, m_hWindowGLRC);
  EXPECT_EQ(a.m_hOldDC, m_hWindowDC);
  EXPECT_EQ(wglGetCurrentContext(), a.m_hGLRC);
  // Naming itself, or nothing while active, changes nothing.
  a.Activate(&a);
  a.Activate(nullptr);
  EXPECT_EQ(a.m_hOldGLRC, m_hWindowGLRC);
  EXPECT_EQ(a.m_hOldDC, m_hWindowDC);

  // Naming the active pbuffer hands its saved handles on: a gives them up and b stores the
  // window's, not a's. One Deactivate on b therefore returns straight to the window, however the
  // chain was built up here.
  b.Activate(&a);
  EXPECT_FALSE(a.m_bIsActive);
  EXPECT_EQ(a.m_hOldGLRC, nullptr);
  EXPECT_EQ(a.m_hOldDC, nullptr);
  EXPECT_TRUE(b.m_bIsActive);
  EXPECT_EQ(b.m_hOldGLRC, m_hWindowGLRC);
  EXPECT_EQ(b.m_hOldDC, m_hWindowDC);
  EXPECT_EQ(wglGetCurrentContext(), b.m_hGLRC);
  EXPECT_EQ(wglGetCurrentDC(), b.m_hDC);

  a.Deactivate();  // inactive now: no platform call
  EXPECT_EQ(wglGetCurrentContext(), b.m_hGLRC);
  b.Deactivate();
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
  EXPECT_EQ(wglGetCurrentDC(), m_hWindowDC);
  b.Deactivate();
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
}

TEST_F(PBufferTest, BindAndReleaseReportTheirFailures) {
  PBuffer plain("rgb depth=24", true);
  Create(plain, 16, 16);
  EXPECT_FALSE(plain.m_bIsTexture);
  Console c = Capture([&] { EXPECT_EQ(plain.Bind(WGL_FRONT_LEFT_ARB), 0); });
  EXPECT_EQ(c.err, "PBuffer::Bind() failed - pbuffer format does not support render to texture!\n");
  EXPECT_FALSE(plain.m_bIsBound);
  c = Capture([&] { EXPECT_EQ(plain.Release(WGL_FRONT_LEFT_ARB), 0); });
  // This message comes from the check of the pbuffer's mode. The shorter one expected below,
  // without a reason, reports that the platform call itself refused.
  EXPECT_EQ(c.err, "PBuffer::Release() failed - pbuffer format does not support render to texture!\n");

  // The platform refuses: a release before any bind, and the back buffer of
  // a single-buffered pbuffer.
  PBuffer texture("rgba texture", true);
  Create(texture, 16, 16);
  EXPECT_TRUE(texture.m_bIsTexture);
  c = Capture([&] { EXPECT_EQ(texture.Release(WGL_FRONT_LEFT_ARB), 0); });
  EXPECT_EQ(c.err, "PBuffer::Release() failed.\n");
  EXPECT_FALSE(texture.m_bIsBound);
  c = Capture([&] { EXPECT_EQ(texture.Bind(WGL_BACK_LEFT_ARB), 0); });
  EXPECT_EQ(c.err, "PBuffer::Bind() failed.\n");
  EXPECT_TRUE(texture.m_bIsBound);
}

TEST_F(PBufferTest, ReadPixelsWithoutAReadFormatOrTypeReadsNothing) {
  const struct {
    const char* szMode;
    const char* szErr;
  } cases[] = {{"float=24 rgba", "unknown m_iBitsPerComponent\n"},
               {"depth=24", ""},
               {"ati_float rgb", "unknown m_iBitsPerComponent\n"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.szMode);
    std::vector<unsigned char> pixels(64, 0xEE);
    // Starts at -1 so that the expected 0 has to come from ReadPixels.
    int nResult = -1;
    const Console c = Capture([&] {
      PBuffer pbuffer(k.szMode, true);
      // Initialize is not called, so the size is set by hand. Otherwise a result of 0 could come
      // from an empty area instead of from the missing format or type.
      pbuffer.m_iWidth = pbuffer.m_iHeight = 2;
      nResult = pbuffer.ReadPixels(pixels.data(), -1, -1);
      EXPECT_FALSE(pbuffer.m_bIsActive);
    });
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(c.err, k.szErr);
    EXPECT_EQ(pixels, std::vector<unsigned char>(64, 0xEE));
  }
}

TEST_F(PBufferTest, DestroyReleasesOnceAndTheDestructorOnlyWhenManaged) {
  int nValue = 0;
  {
    PBuffer pbuffer("rgb", true);
    Create(pbuffer, 8, 8);
    // Copied first because Destroy clears the member; the query on the old handle then has to
    // fail, which shows that the platform object is gone too.
    const HPBUFFERARB hPbuffer = pbuffer.m_hPBuffer;
    pbuffer.Destroy();
    EXPECT_EQ(pbuffer.m_hPBuffer, nullptr);
    EXPECT_EQ(pbuffer.m_hDC, nullptr);
    EXPECT_EQ(pbuffer.m_hGLRC, nullptr);
    EXPECT_FALSE(wglQueryPbufferARB(hPbuffer, WGL_PBUFFER_WIDTH_ARB, &nValue));
    // A second Destroy, and the managed destructor after it, call nothing:
    // a call with the released handles would fail and set the error code.
    SetLastError(ERROR_SUCCESS);
    pbuffer.Destroy();
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  }
  // Repeated after the scope ends so that it covers the destructor as well.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  HPBUFFERARB hManaged = nullptr;
  {
    PBuffer pbuffer("rgb", true);
    Create(pbuffer, 8, 8);
    hManaged = pbuffer.m_hPBuffer;
  }
  EXPECT_FALSE(wglQueryPbufferARB(hManaged, WGL_PBUFFER_WIDTH_ARB, &nValue));

  HPBUFFERARB hPbuffer = nullptr;
  HDC hdc = nullptr;
  HGLRC hglrc = nullptr;
  {
    PBuffer pbuffer("rgb", false);
    Create(pbuffer, 8, 8);
    hPbuffer = pbuffer.m_hPBuffer;
    hdc = pbuffer.m_hDC;
    hglrc = pbuffer.m_hGLRC;
  }
  // An ASSERT, because the calls below use handles that must still be alive. The unmanaged
  // destructor left them, so the test releases them itself: the context first, then the device
  // context, and the pbuffer last.
  ASSERT_TRUE(wglQueryPbufferARB(hPbuffer, WGL_PBUFFER_WIDTH_ARB, &nValue));
  EXPECT_EQ(nValue, 8);
  EXPECT_TRUE(wglDeleteContext(hglrc));
  EXPECT_TRUE(wglReleasePbufferDCARB(hPbuffer, hdc));
  EXPECT_TRUE(wglDestroyPbufferARB(hPbuffer));
}

TEST_F(PBufferTest, TheGlobalPbufferIsNeverCreatedAndItsDestructorCallsNothing) {
  EXPECT_FALSE(pixelBuffer.m_bManaged);
  EXPECT_EQ(pixelBuffer.m_hPBuffer, nullptr);
  EXPECT_EQ(pixelBuffer.m_hDC, nullptr);
  EXPECT_EQ(pixelBuffer.m_hGLRC, nullptr);
  // Its twin, declared alike and destroyed here: no call fails, and the
  // current context stays.
  const DWORD kMark = 77;
  SetLastError(kMark);
  // The twin is destroyed when the lambda returns, before the error code is read, so a failing
  // call in its destructor would have overwritten the mark.
  Capture([] { PBuffer twin("rgb depth=24", false); });
  EXPECT_EQ(GetLastError(), kMark);
  EXPECT_EQ(wglGetCurrentContext(), m_hWindowGLRC);
}

TEST_F(PBufferTest, HandleModeSwitchCreatesALostPbufferAnew) {
  PBuffer pbuffer("rgb", true);
  Create(pbuffer, 24, 16);
  const HPBUFFERARB hPbuffer = pbuffer.m_hPBuffer;
  // Not lost: only the query.
  Console c = Capture([&] { pbuffer.HandleModeSwitch(); });
  EXPECT_EQ(c.out + c.err, "");
  EXPECT_EQ(pbuffer.m_hPBuffer, hPbuffer);

  // The server forgets the drawable behind the pbuffer.
  pbuffer.Activate();
  // The GLX drawable can be asked for just while the pbuffer is current, hence the short
  // activation. It is deactivated again before the drawable is destroyed, so the window's context
  // is current when the loss is handled.
  Display* pDisplay = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  pbuffer.Deactivate();
  glXDestroyPbuffer(pDisplay, drawable);
  c = Capture([&] { pbuffer.HandleModeSwitch(); });
  EXPECT_EQ(c.out.substr(0, c.out.find('\n') + 1), "Created a 24 x 16 pbuffer\n");
  EXPECT_EQ(c.err, "");
  EXPECT_NE(pbuffer.m_hPBuffer, nullptr);
  // Starts at 1, so the query has to write the 0 itself. Drawing and reading back afterwards show
  // that the new pbuffer works as well as reporting itself present.
  int nLost = 1;
  EXPECT_TRUE(wglQueryPbufferARB(pbuffer.m_hPBuffer, WGL_PBUFFER_LOST_ARB, &nLost));
  EXPECT_EQ(nLost, 0);
  ClearActive(pbuffer, 1.0f, 1.0f, 0.0f);
  std::vector<unsigned char> pixels(24 * 16 * 3);
  EXPECT_EQ(pbuffer.ReadPixels(pixels.data(), -1, -1), 24 * 16 * 3);
  EXPECT_EQ(At(pixels, 0), (Rgb{255, 255, 0}));
}

}  // namespace
