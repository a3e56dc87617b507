// Whether a frame-buffer configuration that GLX offers for pbuffers can really
// be drawn into, found out by trying once per configuration.
#include <GL/gl.h>

#include <map>
#include <utility>

#include "wgl_internal.h"

namespace wgl {

bool DrawsIntoPbuffer(Display* pDisplay, GLXFBConfig config) {
  static auto* pKnown = new std::map<std::pair<Display*, GLXFBConfig>, bool>;
  const auto key = std::make_pair(pDisplay, config);
  const auto known = pKnown->find(key);
  if (known != pKnown->end()) return known->second;

  Display* pCallerDisplay = glXGetCurrentDisplay();
  const GLXContext callerContext = glXGetCurrentContext();
  const GLXDrawable callerDraw = glXGetCurrentDrawable(), callerRead = glXGetCurrentReadDrawable();
  bool bDraws = false;
  {
    XErrorTrap trap(pDisplay);
    const int attribs[] = {GLX_PBUFFER_WIDTH, 4, GLX_PBUFFER_HEIGHT, 4, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(pDisplay, config, attribs);
    const GLXContext context =
        pbuffer != 0 ? glXCreateNewContext(pDisplay, config, RenderTypeOf(pDisplay, config), nullptr, True) : nullptr;
    if (trap.Failed() == 0 && context != nullptr && MakeCurrent(pDisplay, pbuffer, pbuffer, context)) {
      // Drawn into, finished and read back: on Mesa a configuration that
      // cannot hold its pixels fails when the drawing reaches the server.
      glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      glFinish();
      unsigned char pixel[4] = {0, 0, 0, 0};
      glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
      bDraws = glGetError() == GL_NO_ERROR;
    }
    if (callerContext != nullptr && pCallerDisplay != nullptr)
      MakeCurrent(pCallerDisplay, callerDraw, callerRead, callerContext);
    else
      MakeCurrent(pDisplay, None, None, nullptr);
    if (context != nullptr) glXDestroyContext(pDisplay, context);
    if (pbuffer != 0) glXDestroyPbuffer(pDisplay, pbuffer);
    bDraws = bDraws && trap.Failed() == 0;
  }
  (*pKnown)[key] = bDraws;
  return bDraws;
}

}  // namespace wgl
