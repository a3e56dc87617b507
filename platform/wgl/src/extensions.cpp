// The layer's extension string, the extension entry points by name, and the
// loader's part that resolves them.
#include <cstring>
#include <string>

#include "wgl_internal.h"

// These pointers are null until InitExtension fills those of the extension it is asked for.
// wglGetExtensionsStringARB is filled whichever extension is named, because InitExtension reads
// the list through it.
PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsStringARB = nullptr;
PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB = nullptr;
PFNWGLGETPIXELFORMATATTRIBIVARBPROC wglGetPixelFormatAttribivARB = nullptr;
PFNWGLCREATEPBUFFERARBPROC wglCreatePbufferARB = nullptr;
PFNWGLGETPBUFFERDCARBPROC wglGetPbufferDCARB = nullptr;
PFNWGLRELEASEPBUFFERDCARBPROC wglReleasePbufferDCARB = nullptr;
PFNWGLDESTROYPBUFFERARBPROC wglDestroyPbufferARB = nullptr;
PFNWGLQUERYPBUFFERARBPROC wglQueryPbufferARB = nullptr;
PFNWGLBINDTEXIMAGEARBPROC wglBindTexImageARB = nullptr;
PFNWGLRELEASETEXIMAGEARBPROC wglReleaseTexImageARB = nullptr;

namespace {

// Lists relies on the single spaces between names. A name added here also needs rows in
// kEntryPoints, or InitExtension reports it as unavailable.
const char kExtensions[] = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_pbuffer WGL_ARB_render_texture";

const char* GetExtensionsString(HDC hdc) {
  if (!wgl::IsLive(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return wgl::ServesDisplay(hdc->pDisplay) ? kExtensions : "";
}

// One row for each entry point. InitExtension picks rows by szExtension, wglGetProcAddress by
// szName.
struct EntryPoint {
  const char* szExtension;
  const char* szName;
  PROC pProc;
  void (*pAssign)(PROC);  // fills the public pointer
};

template <typename F>
PROC AsProc(F f) {
  return reinterpret_cast<PROC>(f);
}

// The slot is a template argument, so every instance has the plain type void (*)(PROC) and fits in
// the table, though the pointers themselves differ in type.
template <typename F, F* pSlot>
void Assign(PROC pProc) {
  *pSlot = reinterpret_cast<F>(pProc);
}

#define SLOT(pointer) &Assign<decltype(pointer), &pointer>

const EntryPoint kEntryPoints[] = {
    {"WGL_ARB_extensions_string", "wglGetExtensionsStringARB", AsProc(GetExtensionsString),
     SLOT(wglGetExtensionsStringARB)},
    {"WGL_ARB_pixel_format", "wglChoosePixelFormatARB", AsProc(wgl::ChoosePixelFormat), SLOT(wglChoosePixelFormatARB)},
    {"WGL_ARB_pixel_format", "wglGetPixelFormatAttribivARB", AsProc(wgl::GetPixelFormatAttribiv),
     SLOT(wglGetPixelFormatAttribivARB)},
    {"WGL_ARB_pbuffer", "wglCreatePbufferARB", AsProc(wgl::CreatePbuffer), SLOT(wglCreatePbufferARB)},
    {"WGL_ARB_pbuffer", "wglGetPbufferDCARB", AsProc(wgl::GetPbufferDC), SLOT(wglGetPbufferDCARB)},
    {"WGL_ARB_pbuffer", "wglReleasePbufferDCARB", AsProc(wgl::ReleasePbufferDC), SLOT(wglReleasePbufferDCARB)},
    {"WGL_ARB_pbuffer", "wglDestroyPbufferARB", AsProc(wgl::DestroyPbuffer), SLOT(wglDestroyPbufferARB)},
    {"WGL_ARB_pbuffer", "wglQueryPbufferARB", AsProc(wgl::QueryPbuffer), SLOT(wglQueryPbufferARB)},
    {"WGL_ARB_render_texture", "wglBindTexImageARB", AsProc(wgl::BindTexImage), SLOT(wglBindTexImageARB)},
    {"WGL_ARB_render_texture", "wglReleaseTexImageARB", AsProc(wgl::ReleaseTexImage), SLOT(wglReleaseTexImageARB)},
};

#undef SLOT

// Both sides are padded with spaces so that only whole names match: "WGL_ARB_pixel" is not found
// in a list that holds "WGL_ARB_pixel_format".
bool Lists(const char* szList, const std::string& name) {
  const std::string list = std::string(" ") + szList + " ";
  return list.find(" " + name + " ") != std::string::npos;
}

}  // namespace

// Needs a current GLX context, as it is that context's display which must have a new enough GLX.
// Names are compared exactly, and a null result sets no error code.
PROC wglGetProcAddress(const char* lpszProc) {
  if (lpszProc == nullptr || glXGetCurrentContext() == nullptr || !wgl::ServesDisplay(glXGetCurrentDisplay()))
    return nullptr;
  for (const EntryPoint& entry : kEntryPoints)
    if (std::strcmp(entry.szName, lpszProc) == 0) return entry.pProc;
  return nullptr;
}

namespace wgl {

bool InitExtension(const char* szName) {
  if (szName == nullptr) return false;
  const std::string name(szName);
  wglGetExtensionsStringARB =
      reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
  if (wglGetExtensionsStringARB == nullptr) return false;
  // The list is asked for the current device context, so without a live one this returns null and
  // the extension counts as missing.
  const char* szList = wglGetExtensionsStringARB(wglGetCurrentDC());
  if (szList == nullptr || !Lists(szList, name)) return false;
  bool bAll = true, bAny = false;
  for (const EntryPoint& entry : kEntryPoints) {
    if (name != entry.szExtension) continue;
    const PROC pProc = wglGetProcAddress(entry.szName);
    // Assigned even when null, so a pointer from an earlier call does not outlive a failed lookup.
    entry.pAssign(pProc);
    bAll = bAll && pProc != nullptr;
    bAny = true;
  }
  // bAny rejects a name that is listed but has no rows, for which bAll would still be true.
  return bAll && bAny;
}

}  // namespace wgl
