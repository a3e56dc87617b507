// The Windows error code of the calling thread, the trap for the X errors of
// a GLX request, and making a context current under it.
#include "wgl_internal.h"

namespace {

thread_local DWORD nLastError = ERROR_SUCCESS;

// The first error code seen while a trap is set.
int nTrappedError = 0;

int TrapHandler(Display*, XErrorEvent* pEvent) {
  if (nTrappedError == 0) nTrappedError = pEvent->error_code;
  return 0;
}

}  // namespace

DWORD GetLastError() { return nLastError; }

void SetLastError(DWORD dwErrCode) { nLastError = dwErrCode; }

namespace wgl {

XErrorTrap::XErrorTrap(Display* pDisplay) : m_pDisplay(pDisplay) {
  // Earlier requests' errors still go to the handler that was set for them
  // (an enclosing trap's included).
  XSync(m_pDisplay, False);
  m_nOuterError = nTrappedError;
  nTrappedError = 0;
  m_pOldHandler = XSetErrorHandler(TrapHandler);
}

XErrorTrap::~XErrorTrap() {
  XSync(m_pDisplay, False);
  XSetErrorHandler(m_pOldHandler);
  // An enclosing trap has seen the errors of this one's requests too.
  if (m_nOuterError != 0) nTrappedError = m_nOuterError;
}

int XErrorTrap::Failed() {
  XSync(m_pDisplay, False);
  return nTrappedError;
}

bool MakeCurrent(Display* pDisplay, GLXDrawable draw, GLXDrawable read, GLXContext context) {
  {
    XErrorTrap trap(pDisplay);
    if (context != nullptr)
      glXMakeContextCurrent(pDisplay, draw, read, context);
    else
      glXMakeContextCurrent(pDisplay, None, None, nullptr);
  }
  // What GLX says is current now, not what the request returned.
  if (context == nullptr) return glXGetCurrentContext() == nullptr;
  return glXGetCurrentContext() == context && glXGetCurrentDrawable() == draw && glXGetCurrentReadDrawable() == read;
}

}  // namespace wgl
