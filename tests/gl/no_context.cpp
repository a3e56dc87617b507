/*
 * Unbinds the thread's GLX context around a callback, which is skipped when no display is current
 * or unbinding fails.
 */
#include "no_context.h"

#include <GL/glx.h>

bool RunWithoutContext(void (*pFunction)()) {
  Display* pDisplay = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  const GLXContext context = glXGetCurrentContext();
  if (pDisplay == nullptr || !glXMakeCurrent(pDisplay, None, nullptr)) return false;
  pFunction();
  return glXMakeCurrent(pDisplay, drawable, context);
}
