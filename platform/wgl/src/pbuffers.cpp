// WGL_ARB_pbuffer over GLX 1.3 pbuffers: creation with the largest-available
// rule, the pbuffer's device contexts, its queries and its release.
#include <algorithm>

#include "wgl_internal.h"

namespace {

using wgl::GetRegistry;
using wgl::IsLive;

// Compares against a short list of accepted values; ReadAttributes uses it to turn down enumerants
// it does not know.
bool IsOneOf(int nValue, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), nValue) != values.end();
}

// The pixel-format capability that a texture format of the pbuffer needs.
int CapabilityOf(int nTextureFormat) {
  switch (nTextureFormat) {
    case WGL_TEXTURE_RGB_ARB: return WGL_BIND_TO_TEXTURE_RGB_ARB;
    case WGL_TEXTURE_RGBA_ARB: return WGL_BIND_TO_TEXTURE_RGBA_ARB;
    case WGL_TEXTURE_FLOAT_R_NV: return WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV;
    case WGL_TEXTURE_FLOAT_RG_NV: return WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV;
    case WGL_TEXTURE_FLOAT_RGB_NV: return WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV;
    case WGL_TEXTURE_FLOAT_RGBA_NV: return WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV;
    case WGL_TEXTURE_DEPTH_COMPONENT_NV: return WGL_BIND_TO_TEXTURE_DEPTH_NV;
    // Zero is no attribute that PixelFormatValue knows, so CanBind turns such a format down.
    default: return 0;
  }
}

// The false result becomes 0 in functions that return int or BOOL. Those that return a handle
// write "Fails(...), nullptr", where the comma drops it.
bool Fails(DWORD nError) {
  SetLastError(nError);
  return false;
}

// Reads the pbuffer attribute list into the new pbuffer's settings.
bool ReadAttributes(const int* piAttribList, WglPbuffer* pPbuffer, bool* pbLargest) {
  // The list holds pairs of attribute and value and ends at a zero attribute; a null list counts
  // as empty. When an attribute is repeated the last value stays. A failure can leave the settings
  // half filled, so the caller must drop them.
  for (const int* p = piAttribList; p != nullptr && p[0] != 0; p += 2) {
    const int nValue = p[1];
    switch (p[0]) {
      case WGL_PBUFFER_LARGEST_ARB: *pbLargest = nValue != 0; break;
      case WGL_MIPMAP_TEXTURE_ARB: pPbuffer->nMipmapTexture = nValue != 0; break;
      case WGL_TEXTURE_FORMAT_ARB:
        if (!IsOneOf(nValue, {WGL_NO_TEXTURE_ARB, WGL_TEXTURE_RGB_ARB, WGL_TEXTURE_RGBA_ARB, WGL_TEXTURE_FLOAT_R_NV,
                              WGL_TEXTURE_FLOAT_RG_NV, WGL_TEXTURE_FLOAT_RGB_NV, WGL_TEXTURE_FLOAT_RGBA_NV}))
          return false;
        pPbuffer->nTextureFormat = nValue;
        break;
      case WGL_TEXTURE_TARGET_ARB:
        if (!IsOneOf(nValue,
                     {WGL_NO_TEXTURE_ARB, WGL_TEXTURE_2D_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_CUBE_MAP_ARB}))
          return false;
        pPbuffer->nTextureTarget = nValue;
        break;
      case WGL_DEPTH_TEXTURE_FORMAT_NV:
        if (!IsOneOf(nValue, {WGL_NO_TEXTURE_ARB, WGL_TEXTURE_DEPTH_COMPONENT_NV})) return false;
        pPbuffer->nDepthTextureFormat = nValue;
        break;
      default: return false;
    }
  }
  return true;
}

// No texture needs no capability. Otherwise the pixel format must offer the matching bind
// attribute, which PixelFormatValue grants only after the configuration has passed the drawing
// trial.
bool CanBind(const WglPbuffer& pbuffer, int nTextureFormat) {
  if (nTextureFormat == WGL_NO_TEXTURE_ARB) return true;
  int nCapable = 0;
  return wgl::PixelFormatValue(pbuffer.pDisplay, pbuffer.nScreen, pbuffer.nPixelFormat, CapabilityOf(nTextureFormat),
                               &nCapable) &&
         nCapable != 0;
}

// The size the pixel format allows: the largest available one when asked
// for, else none at all.
bool FitSize(const WglPbuffer& pbuffer, bool bLargest, int* pWidth, int* pHeight) {
  // A limit that cannot be read stays 0, and 0 is taken below as no limit.
  int nMaxWidth = 0, nMaxHeight = 0, nMaxPixels = 0;
  wgl::PixelFormatValue(pbuffer.pDisplay, pbuffer.nScreen, pbuffer.nPixelFormat, WGL_MAX_PBUFFER_WIDTH_ARB, &nMaxWidth);
  wgl::PixelFormatValue(pbuffer.pDisplay, pbuffer.nScreen, pbuffer.nPixelFormat, WGL_MAX_PBUFFER_HEIGHT_ARB,
                        &nMaxHeight);
  wgl::PixelFormatValue(pbuffer.pDisplay, pbuffer.nScreen, pbuffer.nPixelFormat, WGL_MAX_PBUFFER_PIXELS_ARB,
                        &nMaxPixels);
  int w = *pWidth, h = *pHeight;
  if (nMaxWidth > 0) w = std::min(w, nMaxWidth);
  if (nMaxHeight > 0) h = std::min(h, nMaxHeight);
  // The product is taken in long long because two large int sides can overflow. The width is kept
  // and the height cut: with a limit of 1000000 pixels, 2000 x 1000 becomes 2000 x 500. Capping
  // the width at the limit first keeps the division from giving less than 1.
  if (nMaxPixels > 0 && (long long)w * h > nMaxPixels) {
    w = std::min(w, nMaxPixels);
    h = std::max(1, nMaxPixels / w);
  }
  // A size that had to shrink is accepted only under the largest-available rule; the caller's
  // values are left alone on failure.
  if ((w != *pWidth || h != *pHeight) && !bLargest) return false;
  *pWidth = w;
  *pHeight = h;
  return true;
}

}  // namespace

namespace wgl {

// Queries the drawable for the sake of the X error alone: the width is dropped, and any error on
// the request means that the pbuffer is gone.
bool IsLost(const WglPbuffer& pbuffer) {
  unsigned int nWidth = 0;
  XErrorTrap trap(pbuffer.pDisplay);
  glXQueryDrawable(pbuffer.pDisplay, pbuffer.drawable, GLX_WIDTH, &nWidth);
  return trap.Failed() != 0;
}

// The settings are gathered in a local object, and the handle is allocated and registered only
// once the server has the drawable, so an early return leaves nothing to free.
HPBUFFERARB CreatePbuffer(HDC hDC, int iPixelFormat, int iWidth, int iHeight, const int* piAttribList) {
  if (!IsLive(hDC)) return Fails(ERROR_INVALID_HANDLE), nullptr;
  WglPbuffer pending;
  pending.pDisplay = hDC->pDisplay;
  pending.nScreen = hDC->nScreen;
  pending.nPixelFormat = iPixelFormat;
  pending.config = ConfigOfFormat(hDC->pDisplay, hDC->nScreen, iPixelFormat);
  // GLX's own claim is checked before the drawing trial, which creates a pbuffer and a context the
  // first time it sees a configuration.
  if (pending.config == nullptr ||
      (ConfigAttrib(hDC->pDisplay, pending.config, GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT) == 0 ||
      !DrawsIntoPbuffer(hDC->pDisplay, pending.config))
    return Fails(ERROR_INVALID_PIXEL_FORMAT), nullptr;

  bool bLargest = false;
  if (!ReadAttributes(piAttribList, &pending, &bLargest)) return Fails(ERROR_INVALID_DATA), nullptr;
  const bool bAnyFormat =
      pending.nTextureFormat != WGL_NO_TEXTURE_ARB || pending.nDepthTextureFormat != WGL_NO_TEXTURE_ARB;
  // A texture target and at least one texture format, colour or depth, must come together; either
  // without the other is refused. Cube maps need square faces.
  if (bAnyFormat != (pending.nTextureTarget != WGL_NO_TEXTURE_ARB) || !CanBind(pending, pending.nTextureFormat) ||
      !CanBind(pending, pending.nDepthTextureFormat) || iWidth <= 0 || iHeight <= 0 ||
      (pending.nTextureTarget == WGL_TEXTURE_CUBE_MAP_ARB && iWidth != iHeight))
    return Fails(ERROR_INVALID_DATA), nullptr;

  int w = iWidth, h = iHeight;
  if (!FitSize(pending, bLargest, &w, &h)) return Fails(ERROR_NO_SYSTEM_RESOURCES), nullptr;
  // With the largest-available rule, each refusal halves the longer side, rounding up, and the
  // width on a tie: 1024 x 512 goes to 512 x 512, then 256 x 512, then 256 x 256. Rounding up
  // keeps both sides at 1 or more, so the loop ends at 1 x 1 at the latest.
  for (;;) {
    const int attribs[] = {GLX_PBUFFER_WIDTH, w, GLX_PBUFFER_HEIGHT, h, GLX_PRESERVED_CONTENTS, True, None};
    // A new trap for each attempt, because a trap keeps the first error it sees and would go on
    // reporting the last refusal.
    XErrorTrap trap(hDC->pDisplay);
    pending.drawable = glXCreatePbuffer(hDC->pDisplay, pending.config, attribs);
    if (trap.Failed() == 0 && pending.drawable != 0) break;
    // Out of memory on the server: the largest available one is smaller.
    if (pending.drawable != 0) glXDestroyPbuffer(hDC->pDisplay, pending.drawable);
    pending.drawable = 0;
    if (!bLargest || (w == 1 && h == 1)) return Fails(ERROR_NO_SYSTEM_RESOURCES), nullptr;
    if (w >= h)
      w = (w + 1) / 2;
    else
      h = (h + 1) / 2;
  }
  HPBUFFERARB hPbuffer = new WglPbuffer(pending);
  GetRegistry().pbuffers.insert(hPbuffer);
  return hPbuffer;
}

// Each call makes a new device context on the same drawable. It is recorded in the pbuffer's list
// and in the registry, and the two must stay in step: the first lets DestroyPbuffer free it, the
// second makes the handle live.
HDC GetPbufferDC(HPBUFFERARB hPbuffer) {
  if (!IsLive(hPbuffer)) return Fails(ERROR_INVALID_HANDLE), nullptr;
  HDC hdc = new WglDeviceContext{hPbuffer->pDisplay, hPbuffer->nScreen, hPbuffer->drawable, hPbuffer};
  hPbuffer->dcs.push_back(hdc);
  GetRegistry().dcs.insert(hdc);
  return hdc;
}

int ReleasePbufferDC(HPBUFFERARB hPbuffer, HDC hDC) {
  // The order matters: hDC is read only after IsLive has accepted it.
  if (!IsLive(hPbuffer) || !IsLive(hDC) || hDC->pPbuffer != hPbuffer) return Fails(ERROR_INVALID_HANDLE);
  Registry& registry = GetRegistry();
  hPbuffer->dcs.erase(std::find(hPbuffer->dcs.begin(), hPbuffer->dcs.end(), hDC));
  registry.dcs.erase(hDC);
  // Only the layer's record is cleared, so that it does not point at freed memory; the GLX context
  // stays current.
  if (registry.pCurrentDC == hDC) registry.pCurrentDC = nullptr;
  delete hDC;
  return 1;
}

// Takes the pbuffer apart from the outside in: the current context lets go of the drawable, then
// the read context, the device contexts and the drawable go, and the handle itself is freed last
// because each earlier step still reads it.
BOOL DestroyPbuffer(HPBUFFERARB hPbuffer) {
  if (!IsLive(hPbuffer)) return Fails(ERROR_INVALID_HANDLE);
  Registry& registry = GetRegistry();
  Display* pDisplay = hPbuffer->pDisplay;
  // A context must not go on drawing into a drawable that is gone.
  if (glXGetCurrentDisplay() == pDisplay &&
      (glXGetCurrentDrawable() == hPbuffer->drawable || glXGetCurrentReadDrawable() == hPbuffer->drawable)) {
    MakeCurrent(pDisplay, None, None, nullptr);
    registry.pCurrentDC = nullptr;
    registry.pCurrentContext = nullptr;
  }
  if (hPbuffer->readContext != nullptr) {
    // Under the trap an X error from the request does not reach Xlib's default handler, which
    // would end the process.
    XErrorTrap trap(pDisplay);
    glXDestroyContext(pDisplay, hPbuffer->readContext);
  }
  // Device contexts that the caller did not release die with their pbuffer; their handles stop
  // being live here.
  for (HDC hdc : hPbuffer->dcs) {
    registry.dcs.erase(hdc);
    // Needed besides the reset above, which runs only when GLX has this drawable current.
    if (registry.pCurrentDC == hdc) registry.pCurrentDC = nullptr;
    delete hdc;
  }
  {
    XErrorTrap trap(pDisplay);
    glXDestroyPbuffer(pDisplay, hPbuffer->drawable);
  }
  registry.pbuffers.erase(hPbuffer);
  delete hPbuffer;
  return 1;
}

BOOL QueryPbuffer(HPBUFFERARB hPbuffer, int iAttribute, int* piValue) {
  if (!IsLive(hPbuffer)) return Fails(ERROR_INVALID_HANDLE);
  if (piValue == nullptr) return Fails(ERROR_INVALID_DATA);
  // False when the server answers with an X error; the callers then leave *piValue untouched.
  auto drawableValue = [&](int nAttribute, unsigned int* pValue) {
    XErrorTrap trap(hPbuffer->pDisplay);
    glXQueryDrawable(hPbuffer->pDisplay, hPbuffer->drawable, nAttribute, pValue);
    return trap.Failed() == 0;
  };
  unsigned int nValue = 0;
  switch (iAttribute) {
    case WGL_PBUFFER_WIDTH_ARB:
      if (!drawableValue(GLX_WIDTH, &nValue)) return Fails(ERROR_INVALID_HANDLE);
      *piValue = (int)nValue;
      return 1;
    case WGL_PBUFFER_HEIGHT_ARB:
      if (!drawableValue(GLX_HEIGHT, &nValue)) return Fails(ERROR_INVALID_HANDLE);
      *piValue = (int)nValue;
      return 1;
    // Loss is an answer here, not a failure, so the call succeeds either way.
    case WGL_PBUFFER_LOST_ARB: *piValue = IsLost(*hPbuffer) ? 1 : 0; return 1;
    case WGL_TEXTURE_FORMAT_ARB: *piValue = hPbuffer->nTextureFormat; return 1;
    case WGL_TEXTURE_TARGET_ARB: *piValue = hPbuffer->nTextureTarget; return 1;
    case WGL_MIPMAP_TEXTURE_ARB: *piValue = hPbuffer->nMipmapTexture; return 1;
    default: return Fails(ERROR_INVALID_DATA);
  }
}

}  // namespace wgl
