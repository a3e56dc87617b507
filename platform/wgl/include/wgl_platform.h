// The WGL and GDI entry points of the pbuffer render target, over GLX 1.3
// pbuffers. A device context wraps a GLX drawable (a window or a pbuffer), a
// rendering context wraps a GLX context, and a pixel format is an index (from
// 1) into the screen's GLX frame-buffer configurations.
//
// The core entry points are plain functions. Those of the WGL extensions are
// pointers, null until resolved: wgl::InitExtension (or wglGetProcAddress by
// name) fills them while a GL context is current.
#pragma once

#include "win32_platform.h"

struct WglDeviceContext;
struct WglRenderContext;
struct WglPbuffer;

using HDC = WglDeviceContext*;
using HGLRC = WglRenderContext*;
using HPBUFFERARB = WglPbuffer*;
using UINT = unsigned int;
using FLOAT = float;
using PROC = void (*)();

// --- Windows error codes (GetLastError) ------------------------------------------
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_INVALID_OPERATION = 4317;
constexpr DWORD ERROR_NO_SYSTEM_RESOURCES = 1450;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// --- pixel-format attributes -------------------------------------------------------
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_PIXEL_TYPE_ARB = 0x2013;
constexpr int WGL_RED_BITS_ARB = 0x2015;
constexpr int WGL_GREEN_BITS_ARB = 0x2017;
constexpr int WGL_BLUE_BITS_ARB = 0x2019;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_AUX_BUFFERS_ARB = 0x2024;
constexpr int WGL_TYPE_RGBA_ARB = 0x202B;
constexpr int WGL_DRAW_TO_PBUFFER_ARB = 0x202D;
constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
constexpr int WGL_SAMPLES_ARB = 0x2042;
constexpr int WGL_BIND_TO_TEXTURE_RGB_ARB = 0x2070;
constexpr int WGL_BIND_TO_TEXTURE_RGBA_ARB = 0x2071;
constexpr int WGL_BIND_TO_TEXTURE_DEPTH_NV = 0x20A3;
constexpr int WGL_FLOAT_COMPONENTS_NV = 0x20B0;
constexpr int WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV = 0x20B1;
constexpr int WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV = 0x20B2;
constexpr int WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV = 0x20B3;
constexpr int WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV = 0x20B4;
constexpr int WGL_TYPE_RGBA_FLOAT_ATI = 0x21A0;
// Queries only: the largest pbuffer a pixel format allows (0: no limit).
constexpr int WGL_MAX_PBUFFER_WIDTH_ARB = 0x7F01;
constexpr int WGL_MAX_PBUFFER_HEIGHT_ARB = 0x7F02;
constexpr int WGL_MAX_PBUFFER_PIXELS_ARB = 0x7F03;

// --- pbuffer attributes and queries ------------------------------------------------
constexpr int WGL_PBUFFER_LARGEST_ARB = 0x2033;
constexpr int WGL_PBUFFER_WIDTH_ARB = 0x2034;
constexpr int WGL_PBUFFER_HEIGHT_ARB = 0x2035;
constexpr int WGL_PBUFFER_LOST_ARB = 0x2036;
constexpr int WGL_TEXTURE_FORMAT_ARB = 0x2072;
constexpr int WGL_TEXTURE_TARGET_ARB = 0x2073;
constexpr int WGL_MIPMAP_TEXTURE_ARB = 0x2074;
constexpr int WGL_TEXTURE_RGB_ARB = 0x2075;
constexpr int WGL_TEXTURE_RGBA_ARB = 0x2076;
constexpr int WGL_NO_TEXTURE_ARB = 0x2077;
constexpr int WGL_TEXTURE_CUBE_MAP_ARB = 0x2078;
constexpr int WGL_TEXTURE_2D_ARB = 0x207A;
constexpr int WGL_TEXTURE_RECTANGLE_NV = 0x20A2;
constexpr int WGL_DEPTH_TEXTURE_FORMAT_NV = 0x20A5;
constexpr int WGL_TEXTURE_DEPTH_COMPONENT_NV = 0x20A6;
constexpr int WGL_TEXTURE_FLOAT_R_NV = 0x20B5;
constexpr int WGL_TEXTURE_FLOAT_RG_NV = 0x20B6;
constexpr int WGL_TEXTURE_FLOAT_RGB_NV = 0x20B7;
constexpr int WGL_TEXTURE_FLOAT_RGBA_NV = 0x20B8;

// --- the buffers of a pbuffer that render to texture can bind ----------------------
constexpr int WGL_FRONT_LEFT_ARB = 0x7F10;
constexpr int WGL_BACK_LEFT_ARB = 0x7F11;
constexpr int WGL_DEPTH_COMPONENT_NV = 0x7F12;

// --- core WGL and GDI ---------------------------------------------------------------
// The calling thread's current device context and rendering context, or null.
HDC wglGetCurrentDC();
HGLRC wglGetCurrentContext();
// A new rendering context with the pixel format of the device context.
HGLRC wglCreateContext(HDC hdc);
// Only contexts made by wglCreateContext can be deleted; a current one is
// made not current first.
BOOL wglDeleteContext(HGLRC hglrc);
// hglrc2 takes hglrc1's display lists and texture objects. hglrc2 must come
// from wglCreateContext and must never have been current.
BOOL wglShareLists(HGLRC hglrc1, HGLRC hglrc2);
// Both null: no context is current afterwards.
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
// The entry points of the WGL extensions by name, while a context is current.
PROC wglGetProcAddress(const char* lpszProc);
int GetPixelFormat(HDC hdc);
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// --- WGL_ARB_extensions_string, WGL_ARB_pixel_format, WGL_ARB_pbuffer,
// --- WGL_ARB_render_texture -------------------------------------------------------------
using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC hdc);
using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC hdc, const int* piAttribIList, const FLOAT* pfAttribFList,
                                                UINT nMaxFormats, int* piFormats, UINT* nNumFormats);
using PFNWGLGETPIXELFORMATATTRIBIVARBPROC = BOOL (*)(HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes,
                                                     const int* piAttributes, int* piValues);
using PFNWGLCREATEPBUFFERARBPROC = HPBUFFERARB (*)(HDC hDC, int iPixelFormat, int iWidth, int iHeight,
                                                   const int* piAttribList);
using PFNWGLGETPBUFFERDCARBPROC = HDC (*)(HPBUFFERARB hPbuffer);
using PFNWGLRELEASEPBUFFERDCARBPROC = int (*)(HPBUFFERARB hPbuffer, HDC hDC);
using PFNWGLDESTROYPBUFFERARBPROC = BOOL (*)(HPBUFFERARB hPbuffer);
using PFNWGLQUERYPBUFFERARBPROC = BOOL (*)(HPBUFFERARB hPbuffer, int iAttribute, int* piValue);
using PFNWGLBINDTEXIMAGEARBPROC = BOOL (*)(HPBUFFERARB hPbuffer, int iBuffer);
using PFNWGLRELEASETEXIMAGEARBPROC = BOOL (*)(HPBUFFERARB hPbuffer, int iBuffer);

extern PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsStringARB;
extern PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB;
extern PFNWGLGETPIXELFORMATATTRIBIVARBPROC wglGetPixelFormatAttribivARB;
extern PFNWGLCREATEPBUFFERARBPROC wglCreatePbufferARB;
extern PFNWGLGETPBUFFERDCARBPROC wglGetPbufferDCARB;
extern PFNWGLRELEASEPBUFFERDCARBPROC wglReleasePbufferDCARB;
extern PFNWGLDESTROYPBUFFERARBPROC wglDestroyPbufferARB;
extern PFNWGLQUERYPBUFFERARBPROC wglQueryPbufferARB;
extern PFNWGLBINDTEXIMAGEARBPROC wglBindTexImageARB;
extern PFNWGLRELEASETEXIMAGEARBPROC wglReleaseTexImageARB;

namespace wgl {

// The extension loader's part for the WGL names: true when the name is in the
// extension string of the current device context and all its entry points
// resolved into the pointers above (WGL_ARB_extensions_string's own pointer
// is filled on the way).
bool InitExtension(const char* szName);

}  // namespace wgl
