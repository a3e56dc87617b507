// Device contexts of windows, rendering contexts, sharing and making current.
#include <map>
#include <utility>

#include "wgl_internal.h"

namespace {

using wgl::GetRegistry;
using wgl::IsLive;

int ScreenOfContext(Display* pDisplay, GLXContext context) {
  int nScreen = DefaultScreen(pDisplay);
  wgl::XErrorTrap trap(pDisplay);
  glXQueryContext(pDisplay, context, GLX_SCREEN, &nScreen);
  return nScreen;
}

GLXContext NewContext(Display* pDisplay, GLXFBConfig config, GLXContext share) {
  wgl::XErrorTrap trap(pDisplay);
  GLXContext context = glXCreateNewContext(pDisplay, config, wgl::RenderTypeOf(pDisplay, config), share, True);
  if (trap.Failed() != 0) return nullptr;
  return context;
}

}  // namespace

HDC wglGetCurrentDC() {
  Display* pDisplay = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (pDisplay == nullptr || drawable == 0) return nullptr;
  wgl::Registry& registry = GetRegistry();
  HDC pCurrent = registry.pCurrentDC;
  if (IsLive(pCurrent) && pCurrent->pDisplay == pDisplay && pCurrent->drawable == drawable) return pCurrent;

  for (WglPbuffer* pPbuffer : registry.pbuffers) {
    if (pPbuffer->pDisplay != pDisplay || pPbuffer->drawable != drawable) continue;
    if (pPbuffer->dcs.empty()) {
      HDC hdc = new WglDeviceContext{pDisplay, pPbuffer->nScreen, drawable, pPbuffer};
      pPbuffer->dcs.push_back(hdc);
      registry.dcs.insert(hdc);
    }
    return pPbuffer->dcs.front();
  }

  // A window made current by someone else: one device context per drawable,
  // kept for the life of the process, as a window's own DC is.
  static auto* pWindows = new std::map<std::pair<Display*, GLXDrawable>, HDC>;
  HDC& hdc = (*pWindows)[{pDisplay, drawable}];
  if (hdc == nullptr) {
    hdc = new WglDeviceContext{pDisplay, ScreenOfContext(pDisplay, glXGetCurrentContext()), drawable, nullptr};
    registry.dcs.insert(hdc);
    wgl::PixelFormatOf(hdc);  // while the window is current, its context tells
  }
  return hdc;
}

HGLRC wglGetCurrentContext() {
  const GLXContext context = glXGetCurrentContext();
  if (context == nullptr) return nullptr;
  wgl::Registry& registry = GetRegistry();
  if (IsLive(registry.pCurrentContext) && registry.pCurrentContext->context == context) return registry.pCurrentContext;
  for (HGLRC hglrc : registry.contexts)
    if (hglrc->context == context) return hglrc;

  // The window library's context: wrapped, not owned.
  Display* pDisplay = glXGetCurrentDisplay();
  const int nScreen = ScreenOfContext(pDisplay, context);
  int nConfigId = 0;
  {
    wgl::XErrorTrap trap(pDisplay);
    glXQueryContext(pDisplay, context, GLX_FBCONFIG_ID, &nConfigId);
  }
  const int nFormat = wgl::FormatOfConfigId(pDisplay, nScreen, nConfigId);
  HGLRC hglrc =
      new WglRenderContext{pDisplay, nScreen, context, wgl::ConfigOfFormat(pDisplay, nScreen, nFormat), false, true};
  registry.contexts.insert(hglrc);
  return hglrc;
}

HGLRC wglCreateContext(HDC hdc) {
  if (!IsLive(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  GLXFBConfig config = wgl::ConfigOfFormat(hdc->pDisplay, hdc->nScreen, wgl::PixelFormatOf(hdc));
  GLXContext context = config != nullptr ? NewContext(hdc->pDisplay, config, nullptr) : nullptr;
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  HGLRC hglrc = new WglRenderContext{hdc->pDisplay, hdc->nScreen, context, config, true, false};
  GetRegistry().contexts.insert(hglrc);
  return hglrc;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  if (!IsLive(hglrc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!hglrc->bOwned) {
    SetLastError(ERROR_INVALID_OPERATION);
    return 0;
  }
  if (glXGetCurrentContext() == hglrc->context) wgl::MakeCurrent(hglrc->pDisplay, None, None, nullptr);
  {
    wgl::XErrorTrap trap(hglrc->pDisplay);
    glXDestroyContext(hglrc->pDisplay, hglrc->context);
  }
  wgl::Registry& registry = GetRegistry();
  registry.contexts.erase(hglrc);
  if (registry.pCurrentContext == hglrc) registry.pCurrentContext = nullptr;
  delete hglrc;
  return 1;
}

BOOL wglShareLists(HGLRC hglrc1, HGLRC hglrc2) {
  if (!IsLive(hglrc1) || !IsLive(hglrc2)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // GLX shares only when a context is made, so the second one is made anew;
  // that is safe only while it cannot hold objects of its own.
  if (hglrc1 == hglrc2 || !hglrc2->bOwned || hglrc2->bUsed || hglrc1->pDisplay != hglrc2->pDisplay) {
    SetLastError(ERROR_INVALID_OPERATION);
    return 0;
  }
  GLXContext context = NewContext(hglrc2->pDisplay, hglrc2->config, hglrc1->context);
  if (context == nullptr) {
    SetLastError(ERROR_INVALID_OPERATION);
    return 0;
  }
  {
    wgl::XErrorTrap trap(hglrc2->pDisplay);
    glXDestroyContext(hglrc2->pDisplay, hglrc2->context);
  }
  hglrc2->context = context;
  return 1;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  wgl::Registry& registry = GetRegistry();
  if (hglrc == nullptr) {
    if (hdc != nullptr && !IsLive(hdc)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    Display* pDisplay = glXGetCurrentDisplay();
    if (pDisplay != nullptr) wgl::MakeCurrent(pDisplay, None, None, nullptr);
    registry.pCurrentDC = nullptr;
    registry.pCurrentContext = nullptr;
    return 1;
  }
  if (!IsLive(hdc) || !IsLive(hglrc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // As on Windows, a context draws only into drawables of its own pixel
  // format (GLX would accept some others and then draw nothing).
  const int nFormat = wgl::PixelFormatOf(hdc);
  if (hdc->pPbuffer != nullptr && wgl::IsLost(*hdc->pPbuffer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (hdc->pDisplay != hglrc->pDisplay || nFormat == 0 ||
      wgl::ConfigOfFormat(hdc->pDisplay, hdc->nScreen, nFormat) != hglrc->config) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return 0;
  }
  // An X error on the way (from flushing the context that was current) does
  // not undo a switch that happened.
  if (!wgl::MakeCurrent(hdc->pDisplay, hdc->drawable, hdc->drawable, hglrc->context)) {
    SetLastError(ERROR_INVALID_OPERATION);
    return 0;
  }
  hglrc->bUsed = true;
  registry.pCurrentDC = hdc;
  registry.pCurrentContext = hglrc;
  return 1;
}

int GetPixelFormat(HDC hdc) {
  if (!IsLive(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const int nFormat = wgl::PixelFormatOf(hdc);
  if (nFormat == 0) SetLastError(ERROR_INVALID_PIXEL_FORMAT);
  return nFormat;
}
