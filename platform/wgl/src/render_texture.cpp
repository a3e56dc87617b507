// WGL_ARB_render_texture: binding a pbuffer's buffer copies it into the
// texture bound to the pbuffer's texture target in the calling context. The
// layer reads the pbuffer through a context of its own (GLX reads a drawable
// only with a context of a matching configuration) and uploads the pixels in
// the caller's context, whose state it leaves as it found it.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "wgl_internal.h"

namespace {

using wgl::IsLive;
using wgl::IsLost;

BOOL Fails(DWORD nError) {
  SetLastError(nError);
  return 0;
}

GLenum TargetOf(int nTextureTarget) {
  switch (nTextureTarget) {
    case WGL_TEXTURE_RECTANGLE_NV: return GL_TEXTURE_RECTANGLE;
    case WGL_TEXTURE_CUBE_MAP_ARB: return GL_TEXTURE_CUBE_MAP_POSITIVE_X;  // the default face
    default: return GL_TEXTURE_2D;
  }
}

GLint InternalFormatOf(int nTextureFormat) {
  switch (nTextureFormat) {
    case WGL_TEXTURE_RGB_ARB: return GL_RGB8;
    case WGL_TEXTURE_FLOAT_R_NV: return GL_R32F;
    case WGL_TEXTURE_FLOAT_RG_NV: return GL_RG32F;
    case WGL_TEXTURE_FLOAT_RGB_NV: return GL_RGB32F;
    case WGL_TEXTURE_FLOAT_RGBA_NV: return GL_RGBA32F;
    case WGL_TEXTURE_DEPTH_COMPONENT_NV: return GL_DEPTH_COMPONENT;
    default: return GL_RGBA8;
  }
}

bool IsBound(const WglPbuffer& pbuffer, int iBuffer) {
  return std::find(pbuffer.boundBuffers.begin(), pbuffer.boundBuffers.end(), iBuffer) != pbuffer.boundBuffers.end();
}

// The texture format that serves the buffer, or WGL_NO_TEXTURE_ARB.
int FormatForBuffer(const WglPbuffer& pbuffer, int iBuffer) {
  switch (iBuffer) {
    case WGL_FRONT_LEFT_ARB: return pbuffer.nTextureFormat;
    case WGL_BACK_LEFT_ARB:
      return wgl::ConfigAttrib(pbuffer.pDisplay, pbuffer.config, GLX_DOUBLEBUFFER) ? pbuffer.nTextureFormat
                                                                                   : WGL_NO_TEXTURE_ARB;
    case WGL_DEPTH_COMPONENT_NV: return pbuffer.nDepthTextureFormat;
    default: return WGL_NO_TEXTURE_ARB;
  }
}

// Reads the whole buffer with the layer's own context of the pbuffer; false
// when an X error came on the way.
bool ReadBuffer(WglPbuffer* pPbuffer, int iBuffer, int nWidth, int nHeight, GLenum eFormat, GLenum eType, void* pData) {
  Display* pDisplay = pPbuffer->pDisplay;
  wgl::XErrorTrap trap(pDisplay);
  if (pPbuffer->readContext == nullptr) {
    const GLXContext context =
        glXCreateNewContext(pDisplay, pPbuffer->config, wgl::RenderTypeOf(pDisplay, pPbuffer->config), nullptr, True);
    if (trap.Failed() != 0) {
      if (context != nullptr) glXDestroyContext(pDisplay, context);
      return false;
    }
    pPbuffer->readContext = context;
    if (pPbuffer->readContext == nullptr) return false;
  }
  if (!wgl::MakeCurrent(pDisplay, pPbuffer->drawable, pPbuffer->drawable, pPbuffer->readContext)) return false;
  if (iBuffer != WGL_DEPTH_COMPONENT_NV) glReadBuffer(iBuffer == WGL_BACK_LEFT_ARB ? GL_BACK_LEFT : GL_FRONT_LEFT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, nWidth, nHeight, eFormat, eType, pData);
  glFinish();
  return trap.Failed() == 0;
}

// Uploads into the texture bound in the current context with the default
// unpack state, and restores the caller's afterwards.
void Upload(GLenum eTarget, GLint nInternalFormat, int nWidth, int nHeight, GLenum eFormat, GLenum eType,
            const void* pData) {
  using BindBufferProc = void (*)(GLenum, GLuint);
  static const auto pBindBuffer = (BindBufferProc)glXGetProcAddressARB((const GLubyte*)"glBindBuffer");
  GLint nUnpackBuffer = 0;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &nUnpackBuffer);
  if (nUnpackBuffer != 0 && pBindBuffer != nullptr) pBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(eTarget, 0, nInternalFormat, nWidth, nHeight, 0, eFormat, eType, pData);
  glPopClientAttrib();
  if (nUnpackBuffer != 0 && pBindBuffer != nullptr) pBindBuffer(GL_PIXEL_UNPACK_BUFFER, (GLuint)nUnpackBuffer);
}

}  // namespace

namespace wgl {

BOOL BindTexImage(HPBUFFERARB hPbuffer, int iBuffer) {
  if (!IsLive(hPbuffer)) return Fails(ERROR_INVALID_HANDLE);
  const int nTextureFormat = FormatForBuffer(*hPbuffer, iBuffer);
  if (nTextureFormat == WGL_NO_TEXTURE_ARB) return Fails(ERROR_INVALID_DATA);
  if (IsBound(*hPbuffer, iBuffer)) return Fails(ERROR_INVALID_OPERATION);
  Display* pDisplay = glXGetCurrentDisplay();
  const GLXContext callerContext = glXGetCurrentContext();
  if (callerContext == nullptr || pDisplay != hPbuffer->pDisplay) return Fails(ERROR_INVALID_OPERATION);
  if (IsLost(*hPbuffer)) return Fails(ERROR_INVALID_HANDLE);
  const GLXDrawable callerDraw = glXGetCurrentDrawable();
  const GLXDrawable callerRead = glXGetCurrentReadDrawable();

  unsigned int nWidth = 0, nHeight = 0;
  {
    wgl::XErrorTrap trap(pDisplay);
    glXQueryDrawable(pDisplay, hPbuffer->drawable, GLX_WIDTH, &nWidth);
    glXQueryDrawable(pDisplay, hPbuffer->drawable, GLX_HEIGHT, &nHeight);
    if (trap.Failed() != 0) return Fails(ERROR_INVALID_HANDLE);
  }
  const bool bDepth = nTextureFormat == WGL_TEXTURE_DEPTH_COMPONENT_NV;
  const bool bFloat = !bDepth && nTextureFormat != WGL_TEXTURE_RGB_ARB && nTextureFormat != WGL_TEXTURE_RGBA_ARB;
  const GLenum eFormat = bDepth ? GL_DEPTH_COMPONENT : GL_RGBA;
  const GLenum eType = (bDepth || bFloat) ? GL_FLOAT : GL_UNSIGNED_BYTE;
  const size_t nPixelBytes = bDepth ? 4 : (bFloat ? 16 : 4);
  std::vector<unsigned char> pixels((size_t)nWidth * nHeight * nPixelBytes);

  const bool bRead = ReadBuffer(hPbuffer, iBuffer, (int)nWidth, (int)nHeight, eFormat, eType, pixels.data());
  // Without the caller's context back nothing can be uploaded.
  if (!wgl::MakeCurrent(pDisplay, callerDraw, callerRead, callerContext) || !bRead)
    return Fails(ERROR_INVALID_OPERATION);
  Upload(TargetOf(hPbuffer->nTextureTarget), InternalFormatOf(nTextureFormat), (int)nWidth, (int)nHeight, eFormat,
         eType, pixels.data());
  hPbuffer->boundBuffers.push_back(iBuffer);
  return 1;
}

BOOL ReleaseTexImage(HPBUFFERARB hPbuffer, int iBuffer) {
  if (!IsLive(hPbuffer)) return Fails(ERROR_INVALID_HANDLE);
  if (FormatForBuffer(*hPbuffer, iBuffer) == WGL_NO_TEXTURE_ARB || !IsBound(*hPbuffer, iBuffer))
    return Fails(ERROR_INVALID_DATA);
  hPbuffer->boundBuffers.erase(std::find(hPbuffer->boundBuffers.begin(), hPbuffer->boundBuffers.end(), iBuffer));
  return 1;
}

}  // namespace wgl
