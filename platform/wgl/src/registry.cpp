// The live handles, the screens' frame-buffer configurations as pixel
// formats, and whether a display's GLX can serve pbuffers.
#include <X11/Xlib.h>

#include <map>
#include <utility>

#include "wgl_internal.h"

namespace wgl {

// Made on first use and never deleted, so handles can still be looked up while static objects are
// destroyed at exit.
Registry& GetRegistry() {
  static Registry* pRegistry = new Registry;
  return *pRegistry;
}

// The pointer is only looked up, not followed, so a handle that has been freed can still be asked
// about.
bool IsLive(HDC hdc) { return hdc != nullptr && GetRegistry().dcs.count(hdc) != 0; }
bool IsLive(HGLRC hglrc) { return hglrc != nullptr && GetRegistry().contexts.count(hglrc) != 0; }
bool IsLive(HPBUFFERARB hPbuffer) { return hPbuffer != nullptr && GetRegistry().pbuffers.count(hPbuffer) != 0; }

// The reference stays valid because entries are not removed and a std::map does not move its
// values when it grows.
const std::vector<GLXFBConfig>& Configs(Display* pDisplay, int nScreen) {
  // The list of a screen never changes while its display is open.
  static auto* pCache = new std::map<std::pair<Display*, int>, std::vector<GLXFBConfig>>;
  auto it = pCache->find({pDisplay, nScreen});
  if (it != pCache->end()) return it->second;
  std::vector<GLXFBConfig> configs;
  int nCount = 0;
  GLXFBConfig* pConfigs = nullptr;
  {
    XErrorTrap trap(pDisplay);
    pConfigs = glXGetFBConfigs(pDisplay, nScreen, &nCount);
  }
  // A screen without configurations is cached as an empty list, so every format number is invalid
  // for it and GLX is not asked again.
  if (pConfigs != nullptr) {
    configs.assign(pConfigs, pConfigs + nCount);
    // Frees the array only; the configurations copied from it stay usable.
    XFree(pConfigs);
  }
  return (*pCache)[{pDisplay, nScreen}] = std::move(configs);
}

// Formats count from 1: with 3 configurations, 1 to 3 are valid, while 0 and 4 give null.
GLXFBConfig ConfigOfFormat(Display* pDisplay, int nScreen, int nPixelFormat) {
  const std::vector<GLXFBConfig>& configs = Configs(pDisplay, nScreen);
  if (nPixelFormat < 1 || nPixelFormat > (int)configs.size()) return nullptr;
  return configs[nPixelFormat - 1];
}

// The inverse of ConfigOfFormat; 0 means that no configuration has the id.
int FormatOfConfigId(Display* pDisplay, int nScreen, int nConfigId) {
  const std::vector<GLXFBConfig>& configs = Configs(pDisplay, nScreen);
  for (size_t i = 0; i < configs.size(); ++i)
    if (ConfigAttrib(pDisplay, configs[i], GLX_FBCONFIG_ID) == nConfigId) return (int)i + 1;
  return 0;
}

// A failed query and a true value of 0 look the same to the caller.
int ConfigAttrib(Display* pDisplay, GLXFBConfig config, int nAttribute) {
  int nValue = 0;
  if (glXGetFBConfigAttrib(pDisplay, config, nAttribute, &nValue) != Success) return 0;
  return nValue;
}

// The handle must be live, as it is read unchecked. A window's format is remembered once found;
// while it is 0, each call searches again.
int PixelFormatOf(HDC hdc) {
  if (hdc->pPbuffer != nullptr) return hdc->pPbuffer->nPixelFormat;
  if (hdc->nPixelFormat != 0) return hdc->nPixelFormat;
  // A window: the configuration of the context that draws into it now, else
  // the one the server keeps for its drawable.
  int nConfigId = 0;
  if (glXGetCurrentDisplay() == hdc->pDisplay && glXGetCurrentDrawable() == hdc->drawable) {
    XErrorTrap trap(hdc->pDisplay);
    glXQueryContext(hdc->pDisplay, glXGetCurrentContext(), GLX_FBCONFIG_ID, &nConfigId);
  }
  if (nConfigId == 0) {
    unsigned int nId = 0;
    XErrorTrap trap(hdc->pDisplay);
    glXQueryDrawable(hdc->pDisplay, hdc->drawable, GLX_FBCONFIG_ID, &nId);
    if (trap.Failed() == 0) nConfigId = (int)nId;
  }
  if (nConfigId != 0) hdc->nPixelFormat = FormatOfConfigId(hdc->pDisplay, hdc->nScreen, nConfigId);
  return hdc->nPixelFormat;
}

// Plain RGBA is preferred when both types are offered; float is used only where it is the sole one
// of the two.
int RenderTypeOf(Display* pDisplay, GLXFBConfig config) {
  const int nTypes = ConfigAttrib(pDisplay, config, GLX_RENDER_TYPE);
  return ((nTypes & GLX_RGBA_BIT) == 0 && (nTypes & GLX_RGBA_FLOAT_BIT_ARB) != 0) ? GLX_RGBA_FLOAT_TYPE_ARB
                                                                                  : GLX_RGBA_TYPE;
}

bool ServesDisplay(Display* pDisplay) {
  if (pDisplay == nullptr) return false;
  int nMajor = 0, nMinor = 0;
  XErrorTrap trap(pDisplay);
  if (!glXQueryVersion(pDisplay, &nMajor, &nMinor)) return false;
  // GLX 1.3 brought in frame-buffer configurations and pbuffers: 1.2 fails, 1.3, 1.4 and 2.0 pass.
  return nMajor > 1 || (nMajor == 1 && nMinor >= 3);
}

}  // namespace wgl
