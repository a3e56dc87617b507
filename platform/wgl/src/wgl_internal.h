// What the WGL layer's files share: the objects behind the handles, the
// registry that tells live handles from stale ones, the screen's frame-buffer
// configurations, and a trap for the X errors of a GLX request.
#pragma once

#include <GL/glx.h>

#include <set>
#include <vector>

#include "wgl_platform.h"

struct WglDeviceContext {
  Display* pDisplay = nullptr;
  int nScreen = 0;
  GLXDrawable drawable = 0;
  WglPbuffer* pPbuffer = nullptr;  // null for a window's device context
  int nPixelFormat = 0;            // a window's, once known: it never changes
};

struct WglRenderContext {
  Display* pDisplay = nullptr;
  int nScreen = 0;
  GLXContext context = nullptr;
  GLXFBConfig config = nullptr;
  bool bOwned = false;  // made by wglCreateContext; false for the window library's
  bool bUsed = false;   // has been current: it may hold objects now
};

struct WglPbuffer {
  Display* pDisplay = nullptr;
  int nScreen = 0;
  int nPixelFormat = 0;
  GLXFBConfig config = nullptr;
  GLXPbuffer drawable = 0;
  int nTextureFormat = WGL_NO_TEXTURE_ARB;
  int nTextureTarget = WGL_NO_TEXTURE_ARB;
  int nDepthTextureFormat = WGL_NO_TEXTURE_ARB;
  int nMipmapTexture = 0;
  std::vector<int> boundBuffers;       // buffers lent to a texture by wglBindTexImageARB
  GLXContext readContext = nullptr;    // the layer's own, for render to texture
  std::vector<WglDeviceContext*> dcs;  // from wglGetPbufferDCARB, not yet released
};

namespace wgl {

// Every handle the layer handed out and has not released. A handle is looked
// up here before it is used, so a stale one fails instead of being followed.
struct Registry {
  std::set<WglDeviceContext*> dcs;
  std::set<WglRenderContext*> contexts;
  std::set<WglPbuffer*> pbuffers;
  // The current handles as of the last wglMakeCurrent; they stand only while
  // GLX still reports the same drawable and context.
  WglDeviceContext* pCurrentDC = nullptr;
  WglRenderContext* pCurrentContext = nullptr;
};
Registry& GetRegistry();  // never destroyed, so usable at process exit

bool IsLive(HDC hdc);
bool IsLive(HGLRC hglrc);
bool IsLive(HPBUFFERARB hPbuffer);

// The screen's frame-buffer configurations; pixel format n is entry n - 1.
const std::vector<GLXFBConfig>& Configs(Display* pDisplay, int nScreen);
GLXFBConfig ConfigOfFormat(Display* pDisplay, int nScreen, int nPixelFormat);  // null when out of range
int FormatOfConfigId(Display* pDisplay, int nScreen, int nConfigId);           // 0 when unknown
int ConfigAttrib(Display* pDisplay, GLXFBConfig config, int nAttribute);       // 0 when the query fails

// The pixel format of a device context: a pbuffer's own, or the one of the
// window's drawable. 0 when it cannot be told.
int PixelFormatOf(HDC hdc);

// True when the server no longer knows the pbuffer's drawable: GLX keeps a
// pbuffer's contents, so that is the only way to lose one. Nothing may be
// drawn into or read from a lost pbuffer (the driver would follow a dead
// drawable).
bool IsLost(const WglPbuffer& pbuffer);

// The render type a context of the configuration is made with.
int RenderTypeOf(Display* pDisplay, GLXFBConfig config);

// True when the display's GLX offers pbuffers (version 1.3 or later).
bool ServesDisplay(Display* pDisplay);

// Catches the X errors of the requests made while it lives (the default
// handler would end the process); the constructor and Failed() sync. Traps
// nest. Every GLX request of the layer is made inside one.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* pDisplay);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // Syncs with the server; the first error code since the trap was set, or 0.
  int Failed();

 private:
  Display* m_pDisplay;
  int (*m_pOldHandler)(Display*, XErrorEvent*);
  int m_nOuterError;
};

// Makes the drawable and context current on the display, X errors trapped;
// true when they are current afterwards, whatever errors came (flushing the
// context that was current before can raise some). With a null context
// none is current afterwards.
bool MakeCurrent(Display* pDisplay, GLXDrawable draw, GLXDrawable read, GLXContext context);

// True when a pbuffer of the configuration can be drawn into and read with a
// context of its own: some configurations that GLX offers for pbuffers raise
// X errors as soon as they are drawn into (on Mesa, single-buffered ones
// with alpha whose visual has no room for it). Found out once by trying, with
// the caller's current context restored.
bool DrawsIntoPbuffer(Display* pDisplay, GLXFBConfig config);

}  // namespace wgl

namespace wgl {

// The value of a WGL pixel-format attribute for a pixel format; false for an
// unknown attribute or pixel format.
bool PixelFormatValue(Display* pDisplay, int nScreen, int nPixelFormat, int nAttribute, int* pValue);

// The implementations behind the extension entry points.
BOOL ChoosePixelFormat(HDC hdc, const int* piAttribIList, const FLOAT* pfAttribFList, UINT nMaxFormats, int* piFormats,
                       UINT* nNumFormats);
BOOL GetPixelFormatAttribiv(HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes, const int* piAttributes,
                            int* piValues);
HPBUFFERARB CreatePbuffer(HDC hDC, int iPixelFormat, int iWidth, int iHeight, const int* piAttribList);
HDC GetPbufferDC(HPBUFFERARB hPbuffer);
int ReleasePbufferDC(HPBUFFERARB hPbuffer, HDC hDC);
BOOL DestroyPbuffer(HPBUFFERARB hPbuffer);
BOOL QueryPbuffer(HPBUFFERARB hPbuffer, int iAttribute, int* piValue);
BOOL BindTexImage(HPBUFFERARB hPbuffer, int iBuffer);
BOOL ReleaseTexImage(HPBUFFERARB hPbuffer, int iBuffer);

}  // namespace wgl
