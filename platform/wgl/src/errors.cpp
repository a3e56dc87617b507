// The Windows error code of the calling thread, and the trap for the X errors
// of a GLX request.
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
  // Earlier requests' errors still go to the handler that was set for them.
  XSync(m_pDisplay, False);
  nTrappedError = 0;
  m_pOldHandler = XSetErrorHandler(TrapHandler);
}

XErrorTrap::~XErrorTrap() {
  XSync(m_pDisplay, False);
  XSetErrorHandler(m_pOldHandler);
}

int XErrorTrap::Failed() {
  XSync(m_pDisplay, False);
  return nTrappedError;
}

}  // namespace wgl
