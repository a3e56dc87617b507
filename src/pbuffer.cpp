// The pbuffer render target: the mode-string grammar that builds its WGL
// attribute lists, and its life on the graphics card.
#include "pbuffer.h"

#include <GL/glew.h>

#include <climits>
#include <cstdio>
#include <cstring>

// Constructed after the main source file's globals (it is linked after them),
// so its announcement opens the console output.
PBuffer pixelBuffer("rgb depth=24", false);

namespace {

// A colour-component word: taken while n <= nMaxBefore, then n += nAdd.
struct ComponentRule {
  // A word is compared with szKeyword as a whole, so "rgba" does not also match "rgb" and the
  // order of the rules has no effect.
  const char* szKeyword;
  int nMaxBefore;
  int nAdd;
};
// The limits keep the count at four or below: "alpha rgb" goes from 0 to 1 and then to 4, while
// "rgba alpha" stays at 4 because alpha is taken only up to 3.
const ComponentRule kComponentRules[] = {
    {"rgb", 1, 3}, {"rgba", 0, 4}, {"alpha", 3, 1}, {"r", 1, 1}, {"rg", 1, 2},
};

// Words that carry a value or a suffix, such as "depth=24" or "textureRECT", are recognised by
// their prefix.
bool StartsWith(const std::string& word, const char* szPrefix) {
  // compare shortens the range to the word's own length, so a word shorter than the prefix is
  // simply unequal.
  return word.compare(0, std::strlen(szPrefix), szPrefix) == 0;
}

bool Contains(const std::string& word, const char* szPart) { return word.find(szPart) != std::string::npos; }

// WGL reads its attribute lists as name and value pairs. The terminating zero is not written here;
// the constructor adds it after the parse.
void Append(std::vector<int>* pList, int nAttribute, int nValue) {
  pList->push_back(nAttribute);
  pList->push_back(nValue);
}

// The colour bits, one pair per component counted.
void AppendColourBits(std::vector<int>* pList, int n, int nBits) {
  // The components fill up in the order red, green, blue, alpha: n = 2 with 16 bits asks for 16
  // red and 16 green bits and leaves blue and alpha unmentioned.
  if (n > 0) Append(pList, WGL_RED_BITS_ARB, nBits);
  if (n > 1) Append(pList, WGL_GREEN_BITS_ARB, nBits);
  if (n > 2) Append(pList, WGL_BLUE_BITS_ARB, nBits);
  if (n > 3) Append(pList, WGL_ALPHA_BITS_ARB, nBits);
}

// Words split at spaces only; runs of spaces and spaces at either end give
// no empty word.
std::vector<std::string> SplitWords(const char* szMode) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = szMode; *p != '\0'; ++p) {
    if (*p != ' ') {
      word += *p;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // The last word usually has no space after it, so it is still pending when the loop ends.
  if (!word.empty()) words.push_back(word);
  return words;
}

// A fixed set, independent of the locale. SplitWords cuts at spaces only, so a tab can still stand
// inside a word: "samples=\t4" reads as 4.
bool IsAtoiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

PBuffer::PBuffer(const char* strMode, bool bManaged)
    : m_hDC(nullptr),
      m_hGLRC(nullptr),
      m_hPBuffer(nullptr),
      m_hOldGLRC(nullptr),
      m_hOldDC(nullptr),
      m_bIsTexture(false),
      m_iWidth(0),
      m_iHeight(0),
      // What the parse of a string without colour or float words gives, for
      // a null or empty mode string, which the parser leaves alone.
      m_iNComponents(0),
      m_iBitsPerComponent(8),
      m_strMode(strMode),
      m_bSharedContext(false),
      m_bShareObjects(false),
      m_bIsBound(false),
      m_bIsActive(false),
      m_bManaged(bManaged) {
  // Demanded whatever the mode string says: the format must be able to draw to a pbuffer and
  // support OpenGL.
  Append(&m_pfAttribList, WGL_DRAW_TO_PBUFFER_ARB, 1);
  Append(&m_pfAttribList, WGL_SUPPORT_OPENGL_ARB, 1);
  // Lets the platform hand out a smaller pbuffer when the requested size is not available, which
  // is why Initialize queries the real size afterwards.
  Append(&m_pbAttribList, WGL_PBUFFER_LARGEST_ARB, 1);
  std::printf("Declare a Pbuffer with \"%s\" parameters\n", m_strMode != nullptr ? m_strMode : "(null)");
  ParseModeString(m_strMode, &m_pfAttribList, &m_pbAttribList);
  // WGL reads each list up to a zero in a name's place, so the zeros must follow everything the
  // parse appends.
  m_pfAttribList.push_back(0);
  m_pbAttribList.push_back(0);
}

PBuffer::~PBuffer() {
  // An unmanaged pbuffer is left alone here; its user has to call Destroy.
  if (m_bManaged) Destroy();
}

// Translates the words in two passes: the first collects the flags that influence other words, the
// second appends the attribute pairs and counts the colour components in n. Pairs are appended to
// the lists passed in, while m_iBitsPerComponent and m_iNComponents are set on the object for
// ReadPixels.
void PBuffer::ParseModeString(const char* mode, std::vector<int>* pfAttribs, std::vector<int>* pbAttribs) {
  if (mode == nullptr || mode[0] == '\0') return;
  m_iBitsPerComponent = 8;
  int n = 0;
  const std::vector<std::string> words = SplitWords(mode);

  // Flags first: a later word's flag holds for an earlier word too.
  bool bFloat = false, bAtiFloat = false, bTexture = false;
  for (const std::string& word : words) {
    // "ati_float" contains "float" too, so it is tested first; otherwise an ATI word would also
    // select the NV float attributes below.
    if (Contains(word, "ati_float"))
      bAtiFloat = true;
    else if (Contains(word, "float"))
      bFloat = true;
    if (Contains(word, "texture")) bTexture = true;
  }
  Append(pfAttribs, WGL_PIXEL_TYPE_ARB, bAtiFloat ? WGL_TYPE_RGBA_FLOAT_ATI : WGL_TYPE_RGBA_ARB);

  for (const std::string& word : words) {
    bool bTaken = false;
    for (const ComponentRule& rule : kComponentRules) {
      if (word != rule.szKeyword) continue;
      if (n <= rule.nMaxBefore) {
        n += rule.nAdd;
        bTaken = true;
      } else {
        // A refused component word is not marked as taken, so it goes on through the tests below
        // and is reported as an unknown attribute as well.
        std::fprintf(stderr, "warning : mistake in components definition (%s + %d)\n", rule.szKeyword, n);
      }
      break;
    }
    if (bTaken) continue;

    if (StartsWith(word, "depth")) {
      // The value defaults to 1, so a plain "depth" asks for at least one depth bit, and
      // "depth=24" for at least 24.
      Append(pfAttribs, WGL_DEPTH_BITS_ARB, GetIntegerValue(word));
    } else if (StartsWith(word, "stencil")) {
      // The word's value is not read: "stencil" and "stencil=1" both ask for 8 bits.
      Append(pfAttribs, WGL_STENCIL_BITS_ARB, 8);
    } else if (StartsWith(word, "samples")) {
      Append(pfAttribs, WGL_SAMPLE_BUFFERS_ARB, 1);
      Append(pfAttribs, WGL_SAMPLES_ARB, GetIntegerValue(word));
    } else if (StartsWith(word, "aux")) {
      Append(pfAttribs, WGL_AUX_BUFFERS_ARB, GetIntegerValue(word));
    } else if (word == "double") {
      Append(pfAttribs, WGL_DOUBLE_BUFFER_ARB, 1);
    } else if (StartsWith(word, "ati_float")) {
      // Only the bit count is taken here; the ATI pixel type is already in the list from the first
      // pass.
      m_iBitsPerComponent = GetIntegerValue(word);
    } else if (StartsWith(word, "float")) {
      m_iBitsPerComponent = GetIntegerValue(word);
      Append(pfAttribs, WGL_FLOAT_COMPONENTS_NV, 1);
    } else if (StartsWith(word, "texture")) {
      int nTarget = WGL_TEXTURE_2D_ARB;
      // The NV float formats bind to rectangle textures only, so with a "float" word even
      // "textureCUBE" gives the rectangle target.
      if (StartsWith(word, "textureRECT") || bFloat)
        nTarget = WGL_TEXTURE_RECTANGLE_NV;
      else if (StartsWith(word, "textureCUBE"))
        nTarget = WGL_TEXTURE_CUBE_MAP_ARB;
      Append(pbAttribs, WGL_TEXTURE_TARGET_ARB, nTarget);

      if ((bFloat || bAtiFloat) && n == 0) {
        std::fprintf(stderr, "components not specified. assuming rgba...\n");
        AppendColourBits(pfAttribs, 4, m_iBitsPerComponent);
        n = 4;
      }

      // Component words must come before the texture word.
      if (bFloat && n >= 1 && n <= 4) {
        // Both tables are indexed by n - 1, so their order must stay r, rg, rgb, rgba: "float=16
        // rgb textureRECT" has n = 3 and takes the RGB entries at index 2.
        static const int kBind[] = {WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV,
                                    WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV,
                                    WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV};
        static const int kFormat[] = {WGL_TEXTURE_FLOAT_R_NV, WGL_TEXTURE_FLOAT_RG_NV, WGL_TEXTURE_FLOAT_RGB_NV,
                                      WGL_TEXTURE_FLOAT_RGBA_NV};
        Append(pfAttribs, kBind[n - 1], 1);
        Append(pbAttribs, WGL_TEXTURE_FORMAT_ARB, kFormat[n - 1]);
      } else if (!bFloat && n == 3) {
        Append(pfAttribs, WGL_BIND_TO_TEXTURE_RGB_ARB, 1);
        Append(pbAttribs, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGB_ARB);
      } else if (!bFloat && n == 4) {
        Append(pfAttribs, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1);
        Append(pbAttribs, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB);
      } else {
        std::fprintf(stderr, "Bad number of components (r=1,rg=2,rgb=3,rgba=4): %d\n", n);
      }

      // A word such as "textureRECT=depth" makes the depth buffer bindable too, in addition to the
      // colour binding chosen above.
      if (GetStringValue(word) == "depth") {
        Append(pfAttribs, WGL_BIND_TO_TEXTURE_DEPTH_NV, 1);
        Append(pbAttribs, WGL_DEPTH_TEXTURE_FORMAT_NV, WGL_TEXTURE_DEPTH_COMPONENT_NV);
      }
    } else if (StartsWith(word, "mipmap") && bTexture) {
      // bTexture comes from the first pass, so "mipmap" may stand before the texture word; with no
      // texture word at all it is reported as unknown.
      Append(pbAttribs, WGL_MIPMAP_TEXTURE_ARB, 1);
    } else {
      std::fprintf(stderr, "unknown pbuffer attribute: %s\n", word.c_str());
    }
  }

  // Appended after the loop, when the count and the bits are final: "rgb float=16" and "float=16
  // rgb" both give 16 bits for red, green and blue.
  AppendColourBits(pfAttribs, n, m_iBitsPerComponent);
  m_iNComponents = n;
}

std::string PBuffer::GetStringValue(std::string token) {
  const size_t nEquals = token.find('=');
  return nEquals == std::string::npos ? std::string() : token.substr(nEquals + 1);
}

int PBuffer::GetIntegerValue(std::string token) {
  const size_t nEquals = token.find('=');
  // "samples" and "samples=" both give 1, but "samples=x" gives 0, since text is present and holds
  // no digits.
  if (nEquals == std::string::npos || nEquals + 1 == token.size()) return 1;
  const char* p = token.c_str() + nEquals + 1;
  while (IsAtoiSpace(*p)) ++p;
  bool bNegative = false;
  if (*p == '+' || *p == '-') bNegative = *p++ == '-';
  // Accumulated as a magnitude held just past the int range, so that a long
  // run of digits ends at the limit instead of overflowing.
  const long long nLimit = (long long)INT_MAX + 1;
  // For 9999999999 the last step exceeds the limit and is held at 2147483648. Multiplying that by
  // ten still fits in a long long, so further digits do no harm. The result is then 2147483647, or
  // -2147483648 with a minus sign.
  long long nValue = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    nValue = nValue * 10 + (*p - '0');
    if (nValue > nLimit) nValue = nLimit;
  }
  if (bNegative) return (int)-nValue;
  return nValue > INT_MAX ? INT_MAX : (int)nValue;
}

bool PBuffer::Initialize(int width, int height, bool bSharedContext, bool bShareObjects) {
  // The extension check at start-up may have found no pbuffers.
  bool bWantsTexture = false;
  // The list holds pairs plus one closing zero, so the i + 1 test stops before that zero. The bind
  // and release entry points are required only when the parse asked for a texture format.
  for (size_t i = 0; i + 1 < m_pbAttribList.size(); i += 2)
    bWantsTexture |= m_pbAttribList[i] == WGL_TEXTURE_FORMAT_ARB;
  if (wglChoosePixelFormatARB == nullptr || wglGetPixelFormatAttribivARB == nullptr || wglCreatePbufferARB == nullptr ||
      wglGetPbufferDCARB == nullptr || wglReleasePbufferDCARB == nullptr || wglDestroyPbufferARB == nullptr ||
      wglQueryPbufferARB == nullptr ||
      (bWantsTexture && (wglBindTexImageARB == nullptr || wglReleaseTexImageARB == nullptr))) {
    std::fprintf(stderr, "pbuffer creation error:  the WGL pbuffer entry points are missing\n");
    return false;
  }

  // Whatever is current now is taken as the window's, so no pbuffer may be active when this is
  // called.
  HDC hWindowDC = wglGetCurrentDC();
  HGLRC hWindowGLRC = wglGetCurrentContext();
  int nFormat = 0;
  m_iWidth = width;
  m_iHeight = height;
  m_bSharedContext = bSharedContext;
  m_bShareObjects = bShareObjects;

  if (m_bSharedContext) {
    // A context can only be made current on a device context of the same pixel format. The pbuffer
    // therefore takes the window's format, and the format attributes of the mode string are not
    // used.
    nFormat = GetPixelFormat(hWindowDC);
    if (nFormat == 0) {
      std::fprintf(stderr, "pbuffer creation error:  GetPixelFormat() failed\n");
      return false;
    }
  } else {
    UINT nFormats = 0;
    wglChoosePixelFormatARB(hWindowDC, m_pfAttribList.data(), nullptr, 1, &nFormat, &nFormats);
    // The call can succeed and still find no match, so the count decides.
    if (nFormats == 0) {
      std::fprintf(stderr, "pbuffer creation error:  Couldn't find a suitable pixel format.\n");
      return false;
    }
  }

  m_hPBuffer = wglCreatePbufferARB(hWindowDC, nFormat, m_iWidth, m_iHeight, m_pbAttribList.data());
  if (m_hPBuffer == nullptr) {
    // Fetched before any output, because a later call may overwrite the thread's last error.
    const DWORD nError = GetLastError();
    std::fprintf(stderr, "pbuffer creation error:  wglCreatePbufferARB() failed\n");
    if (nError == ERROR_INVALID_PIXEL_FORMAT) std::fprintf(stderr, "error:  ERROR_INVALID_PIXEL_FORMAT\n");
    if (nError == ERROR_NO_SYSTEM_RESOURCES) std::fprintf(stderr, "error:  ERROR_NO_SYSTEM_RESOURCES\n");
    if (nError == ERROR_INVALID_DATA) std::fprintf(stderr, "error:  ERROR_INVALID_DATA\n");
    return false;
  }

  m_hDC = wglGetPbufferDCARB(m_hPBuffer);
  if (m_hDC == nullptr) {
    std::fprintf(stderr, "pbuffer creation error:  wglGetPbufferDCARB() failed\n");
    return false;
  }

  if (m_bSharedContext) {
    // Borrowed from the window; Destroy checks m_bSharedContext so as not to delete it.
    m_hGLRC = hWindowGLRC;
  } else {
    m_hGLRC = wglCreateContext(m_hDC);
    if (m_hGLRC == nullptr) {
      std::fprintf(stderr, "pbuffer creation error:  wglCreateContext() failed\n");
      return false;
    }
    // Done directly after creation, because the context that receives the shared objects must not
    // have any of its own yet.
    if (m_bShareObjects && !wglShareLists(hWindowGLRC, m_hGLRC)) {
      std::fprintf(stderr, "pbuffer: wglShareLists() failed\n");
      return false;
    }
  }

  // Stays at "no texture" if the query stores nothing. Bind and Release refuse to work unless
  // m_bIsTexture is set here.
  int nTextureFormat = WGL_NO_TEXTURE_ARB;
  wglQueryPbufferARB(m_hPBuffer, WGL_TEXTURE_FORMAT_ARB, &nTextureFormat);
  if (nTextureFormat != WGL_NO_TEXTURE_ARB) m_bIsTexture = true;

  // The size really granted replaces the requested one; ReadPixels clamps to it and
  // HandleModeSwitch asks for it again.
  wglQueryPbufferARB(m_hPBuffer, WGL_PBUFFER_WIDTH_ARB, &m_iWidth);
  wglQueryPbufferARB(m_hPBuffer, WGL_PBUFFER_HEIGHT_ARB, &m_iHeight);
  std::printf("Created a %d x %d pbuffer\n", m_iWidth, m_iHeight);

  const int attributes[8] = {WGL_RED_BITS_ARB,        WGL_GREEN_BITS_ARB, WGL_BLUE_BITS_ARB, WGL_ALPHA_BITS_ARB,
                             WGL_FLOAT_COMPONENTS_NV, WGL_DEPTH_BITS_ARB, WGL_SAMPLES_ARB,   WGL_AUX_BUFFERS_ARB};
  int values[8] = {};
  if (wglGetPixelFormatAttribivARB(m_hDC, nFormat, 0, 8, attributes, values))
    std::printf("r:%d g:%d b:%d a:%d float:%d depth:%d samples:%d aux:%d\n", values[0], values[1], values[2], values[3],
                values[4], values[5], values[6], values[7]);
  return true;
}

// Undoes Initialize from the inside out: the pbuffer's own context, its device context, then the
// pbuffer itself. Size, flags and attribute lists stay, so Initialize can build it again from
// them.
void PBuffer::Destroy() {
  if (m_hPBuffer == nullptr) return;
  if (!m_bSharedContext) wglDeleteContext(m_hGLRC);
  wglReleasePbufferDCARB(m_hPBuffer, m_hDC);
  wglDestroyPbufferARB(m_hPBuffer);
  // Released: a second Destroy, as after a failed re-creation, finds nothing.
  m_hGLRC = nullptr;
  m_hDC = nullptr;
  m_hPBuffer = nullptr;
}

void PBuffer::HandleModeSwitch() {
  if (wglQueryPbufferARB == nullptr) return;  // no pbuffers on this system: nothing was created
  int nLost = 0;
  wglQueryPbufferARB(m_hPBuffer, WGL_PBUFFER_LOST_ARB, &nLost);
  if (nLost == 0) return;
  if (m_bManaged) Destroy();
  // Needs the window's contexts to be current, as any call of Initialize does. The new pbuffer
  // starts with undefined contents, so its image must be drawn again.
  Initialize(m_iWidth, m_iHeight, m_bSharedContext, m_bShareObjects);
}

int PBuffer::Bind(int iBuffer) {
  if (!m_bIsTexture) {
    std::fprintf(stderr, "PBuffer::Bind() failed - pbuffer format does not support render to texture!\n");
    return 0;
  }
  // The buffer's image becomes that of the texture object currently bound to the pbuffer's target,
  // so the caller binds that object first.
  const int nResult = wglBindTexImageARB(m_hPBuffer, iBuffer);
  if (nResult == 0) std::fprintf(stderr, "PBuffer::Bind() failed.\n");
  m_bIsBound = true;
  return nResult;
}

// Ends the use as a texture; the colour buffer has to be released before the pbuffer is rendered
// to again.
int PBuffer::Release(int iBuffer) {
  if (!m_bIsTexture) {
    std::fprintf(stderr, "PBuffer::Release() failed - pbuffer format does not support render to texture!\n");
    return 0;
  }
  const int nResult = wglReleaseTexImageARB(m_hPBuffer, iBuffer);
  if (nResult == 0) std::fprintf(stderr, "PBuffer::Release() failed.\n");
  m_bIsBound = false;
  return nResult;
}

// With the window current, A.Activate() saves the window's contexts in A. B.Activate(&A) then
// moves them to B and marks A inactive, so B.Deactivate() leads straight back to the window and
// not to A.
void PBuffer::Activate(PBuffer* current) {
  if (current == this) return;
  if (current != nullptr && current->m_bIsActive) {
    // Renders in place of `current` and returns where it would have.
    m_hOldGLRC = current->m_hOldGLRC;
    m_hOldDC = current->m_hOldDC;
    current->m_hOldGLRC = nullptr;
    current->m_hOldDC = nullptr;
    current->m_bIsActive = false;
  } else {
    // A second activation would save the pbuffer's own contexts as the ones to return to, and
    // Deactivate could no longer reach the window.
    if (m_bIsActive) return;
    m_hOldGLRC = wglGetCurrentContext();
    m_hOldDC = wglGetCurrentDC();
  }
  if (!wglMakeCurrent(m_hDC, m_hGLRC)) std::fprintf(stderr, "PBuffer::Activate() failed.\n");
  m_bIsActive = true;
}

void PBuffer::Deactivate() {
  if (!m_bIsActive) return;
  if (!wglMakeCurrent(m_hOldDC, m_hOldGLRC)) std::fprintf(stderr, "PBuffer::Deactivate() failed.\n");
  m_hOldGLRC = nullptr;
  m_hOldDC = nullptr;
  m_bIsActive = false;
}

int PBuffer::ReadPixels(void* pData, int w, int h) {
  GLenum eFormat = 0;
  // Follows the component count of the mode string; a count of 0 leaves the format at 0 and ends
  // the call below.
  switch (m_iNComponents) {
    case 1: eFormat = GL_LUMINANCE; break;
    case 2: eFormat = GL_LUMINANCE_ALPHA; break;
    case 3: eFormat = GL_RGB; break;
    case 4: eFormat = GL_RGBA; break;
    default: break;
  }
  GLenum eType = 0;
  int nComponentBytes = 0;
  // Sizes of 16 and 32 bits are read as floating point. A 64 x 64 block of "rgba float=16" gives
  // 64 * 64 * 4 * 2 = 32768 bytes.
  switch (m_iBitsPerComponent) {
    case 8:
      eType = GL_UNSIGNED_BYTE;
      nComponentBytes = 1;
      break;
    case 16:
      eType = GL_HALF_FLOAT_NV;
      nComponentBytes = 2;
      break;
    case 32:
      eType = GL_FLOAT;
      nComponentBytes = 4;
      break;
    default: std::fprintf(stderr, "unknown m_iBitsPerComponent\n"); break;
  }
  // Without a read format or type there is nothing to read into pData.
  if (eFormat == 0 || eType == 0) return 0;

  Activate(nullptr);
  // Clamped before the read and before the result is computed, so the returned size matches the
  // block actually requested from OpenGL.
  if (w < 0 || w > m_iWidth) w = m_iWidth;
  if (h < 0 || h > m_iHeight) h = m_iHeight;
  glReadPixels(0, 0, w, h, eFormat, eType, pData);
  Deactivate();
  return w * h * m_iNComponents * nComponentBytes;
}
