// An off-screen pbuffer render target, described by a mode string such as
// "rgb depth=24": words for the colour components, depth, stencil,
// multisampling, auxiliary buffers, double buffering, floating-point
// components and render to texture. The constructor turns the string into
// the two zero-terminated WGL attribute lists; Initialize creates the pbuffer
// from them.
#pragma once

#include <string>
#include <vector>

#include "wgl_platform.h"

class PBuffer {
 public:
  // Announces the mode string on standard output and builds both attribute
  // lists; it cannot fail. The object keeps the caller's pointer to the mode
  // string, which must outlive it.
  PBuffer(const char* strMode, bool bManaged);
  // Releases the pbuffer when it is managed.
  ~PBuffer();
  PBuffer(const PBuffer&) = delete;
  PBuffer& operator=(const PBuffer&) = delete;

  // Creates the pbuffer, its device context and its OpenGL context while the
  // window's contexts are current; with bSharedContext it renders with the
  // window's context, else bShareObjects lets its own context share the
  // window context's display lists and textures.
  bool Initialize(int width, int height, bool bSharedContext, bool bShareObjects);
  void Destroy();
  // Creates the pbuffer anew when the platform has lost it.
  void HandleModeSwitch();

  // Render to texture of the buffer iBuffer; the platform call's result, 0
  // on failure.
  int Bind(int iBuffer);
  int Release(int iBuffer);

  // Makes the pbuffer's context current. `current` may name the pbuffer that
  // is active now: this one then takes over the context to return to.
  void Activate(PBuffer* current = nullptr);
  void Deactivate();

  // Reads the lower-left w x h block (a size below 0 or beyond the pbuffer's
  // means all of it) into pData; the result is the byte size of the block,
  // 0 when nothing was read.
  int ReadPixels(void* pData, int w, int h);

  void ParseModeString(const char* mode, std::vector<int>* pfAttribs, std::vector<int>* pbAttribs);
  // The text after the word's first "=", or "" without one.
  std::string GetStringValue(std::string token);
  // The text after the first "=" read as atoi does (out-of-range values are
  // held at the int limits); 1 without "=" or with nothing after it.
  int GetIntegerValue(std::string token);

  HDC m_hDC;
  HGLRC m_hGLRC;
  HPBUFFERARB m_hPBuffer;
  HGLRC m_hOldGLRC;
  HDC m_hOldDC;
  std::vector<int> m_pfAttribList;
  std::vector<int> m_pbAttribList;
  bool m_bIsTexture;
  int m_iWidth;
  int m_iHeight;
  int m_iNComponents;
  int m_iBitsPerComponent;
  const char* m_strMode;
  bool m_bSharedContext;
  bool m_bShareObjects;
  bool m_bIsBound;
  bool m_bIsActive;
  bool m_bManaged;
};

// Declared with "rgb depth=24", not managed, never created.
extern PBuffer pixelBuffer;
