// WGL_ARB_pixel_format: the choice of a pixel format from a WGL attribute list
// and the attribute queries, over the screen's GLX frame-buffer
// configurations.
#include <algorithm>
#include <vector>

#include "wgl_internal.h"

namespace {

// What a configuration offers, in the terms of the WGL attributes.
struct Offer {
  // The number of the configuration in the screen's list, counted from 1.
  int nFormat;
  bool bPbuffer, bRgba, bFloat;
  int nRed, nGreen, nBlue, nAlpha, nDepth, nStencil, nAux;
  int nDoubleBuffer, nSampleBuffers, nSamples, nCaveat;
  int nMaxWidth, nMaxHeight, nMaxPixels;
};

// An attribute that GLX cannot report comes back as 0 and so reads as not offered. bPbuffer is
// only what GLX claims; callers that depend on it narrow it with DrawsIntoPbuffer.
Offer OfferOf(Display* pDisplay, GLXFBConfig config, int nFormat) {
  auto attrib = [&](int nAttribute) { return wgl::ConfigAttrib(pDisplay, config, nAttribute); };
  const int nRenderTypes = attrib(GLX_RENDER_TYPE);
  Offer o;
  o.nFormat = nFormat;
  o.bPbuffer = (attrib(GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT) != 0;
  o.bRgba = (nRenderTypes & GLX_RGBA_BIT) != 0;
  o.bFloat = (nRenderTypes & GLX_RGBA_FLOAT_BIT_ARB) != 0;
  o.nRed = attrib(GLX_RED_SIZE);
  o.nGreen = attrib(GLX_GREEN_SIZE);
  o.nBlue = attrib(GLX_BLUE_SIZE);
  o.nAlpha = attrib(GLX_ALPHA_SIZE);
  o.nDepth = attrib(GLX_DEPTH_SIZE);
  o.nStencil = attrib(GLX_STENCIL_SIZE);
  o.nAux = attrib(GLX_AUX_BUFFERS);
  o.nDoubleBuffer = attrib(GLX_DOUBLEBUFFER) ? 1 : 0;
  o.nSampleBuffers = attrib(GLX_SAMPLE_BUFFERS);
  o.nSamples = attrib(GLX_SAMPLES);
  o.nCaveat = attrib(GLX_CONFIG_CAVEAT);
  o.nMaxWidth = attrib(GLX_MAX_PBUFFER_WIDTH);
  o.nMaxHeight = attrib(GLX_MAX_PBUFFER_HEIGHT);
  o.nMaxPixels = attrib(GLX_MAX_PBUFFER_PIXELS);
  return o;
}

// The value of a WGL attribute for the configuration; false for an attribute
// the layer does not know. Render to texture copies out of the pbuffer, so a
// pbuffer can be bound as any texture that its components fill.
bool ValueOf(const Offer& o, int nAttribute, int* pValue) {
  // Fixed-point and floating-point textures exclude each other: a configuration with the float
  // render type offers only the float bind attributes, even if it has the RGBA type too.
  const bool bTexture = o.bPbuffer && !o.bFloat && o.nRed > 0 && o.nGreen > 0 && o.nBlue > 0;
  const bool bFloatTexture = o.bPbuffer && o.bFloat;
  int v;
  switch (nAttribute) {
    case WGL_DRAW_TO_PBUFFER_ARB: v = o.bPbuffer; break;
    case WGL_SUPPORT_OPENGL_ARB: v = 1; break;
    case WGL_DOUBLE_BUFFER_ARB: v = o.nDoubleBuffer; break;
    // A configuration with both render types reports plain RGBA. ChoosePixelFormat therefore tests
    // the two flags itself instead of comparing this value.
    case WGL_PIXEL_TYPE_ARB: v = o.bRgba ? WGL_TYPE_RGBA_ARB : (o.bFloat ? WGL_TYPE_RGBA_FLOAT_ATI : 0); break;
    case WGL_RED_BITS_ARB: v = o.nRed; break;
    case WGL_GREEN_BITS_ARB: v = o.nGreen; break;
    case WGL_BLUE_BITS_ARB: v = o.nBlue; break;
    case WGL_ALPHA_BITS_ARB: v = o.nAlpha; break;
    case WGL_DEPTH_BITS_ARB: v = o.nDepth; break;
    case WGL_STENCIL_BITS_ARB: v = o.nStencil; break;
    case WGL_AUX_BUFFERS_ARB: v = o.nAux; break;
    case WGL_SAMPLE_BUFFERS_ARB: v = o.nSampleBuffers; break;
    case WGL_SAMPLES_ARB: v = o.nSamples; break;
    case WGL_FLOAT_COMPONENTS_NV: v = o.bFloat; break;
    case WGL_BIND_TO_TEXTURE_RGB_ARB: v = bTexture; break;
    case WGL_BIND_TO_TEXTURE_RGBA_ARB: v = bTexture && o.nAlpha > 0; break;
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV: v = bFloatTexture && o.nRed > 0; break;
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV: v = bFloatTexture && o.nRed > 0 && o.nGreen > 0; break;
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV:
      v = bFloatTexture && o.nRed > 0 && o.nGreen > 0 && o.nBlue > 0;
      break;
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV:
      v = bFloatTexture && o.nRed > 0 && o.nGreen > 0 && o.nBlue > 0 && o.nAlpha > 0;
      break;
    case WGL_BIND_TO_TEXTURE_DEPTH_NV: v = o.bPbuffer && o.nDepth > 0; break;
    case WGL_MAX_PBUFFER_WIDTH_ARB: v = o.nMaxWidth; break;
    case WGL_MAX_PBUFFER_HEIGHT_ARB: v = o.nMaxHeight; break;
    case WGL_MAX_PBUFFER_PIXELS_ARB: v = o.nMaxPixels; break;
    // Leaves *pValue unwritten.
    default: return false;
  }
  *pValue = v;
  return true;
}

// Attributes whose value holds only for configurations that draw into
// pbuffers (tried by DrawsIntoPbuffer).
bool DependsOnPbuffers(int nAttribute) {
  // These are the attributes for which ValueOf reads bPbuffer. A new case there that reads it
  // belongs here too, or it would be answered from GLX's claim without a trial.
  switch (nAttribute) {
    case WGL_DRAW_TO_PBUFFER_ARB:
    case WGL_BIND_TO_TEXTURE_RGB_ARB:
    case WGL_BIND_TO_TEXTURE_RGBA_ARB:
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV:
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV:
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGB_NV:
    case WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV:
    case WGL_BIND_TO_TEXTURE_DEPTH_NV: return true;
    default: return false;
  }
}

// Attributes asked for as a minimum; all others must match exactly.
bool IsMinimum(int nAttribute) {
  // A request for 16 depth bits is met by 24, but not by 0.
  switch (nAttribute) {
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
    case WGL_DEPTH_BITS_ARB:
    case WGL_STENCIL_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB:
    case WGL_SAMPLE_BUFFERS_ARB:
    case WGL_SAMPLES_ARB: return true;
    default: return false;
  }
}

// What is neither a minimum nor the pixel type is compared as a truth value, so asking for 1 or
// for 5 means the same.
bool IsBoolean(int nAttribute) { return !IsMinimum(nAttribute) && nAttribute != WGL_PIXEL_TYPE_ARB; }

// How far a matching configuration lies beyond what was asked for: the
// closest comes first.
int Excess(const Offer& o, const std::vector<int>& pairs) {
  // The last value given for an attribute, or 0 if it was not asked for, so that bits nobody
  // wanted count in full as excess.
  auto asked = [&](int nAttribute) {
    int nValue = 0;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
      if (pairs[i] == nAttribute) nValue = pairs[i + 1];
    return nValue;
  };
  bool bDoubleAsked = false;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) bDoubleAsked |= pairs[i] == WGL_DOUBLE_BUFFER_ARB;
  // Asked for 8 bits each of red, green and blue and 16 of depth, a configuration with 8/8/8/8
  // colour, depth 24, stencil 8 and nothing else scores 8 + 8 + 8 = 24. A double-buffered twin
  // scores 25 when double buffering was not mentioned, and so comes after it.
  return (o.nRed - asked(WGL_RED_BITS_ARB)) + (o.nGreen - asked(WGL_GREEN_BITS_ARB)) +
         (o.nBlue - asked(WGL_BLUE_BITS_ARB)) + (o.nAlpha - asked(WGL_ALPHA_BITS_ARB)) +
         (o.nDepth - asked(WGL_DEPTH_BITS_ARB)) + (o.nStencil - asked(WGL_STENCIL_BITS_ARB)) +
         (o.nAux - asked(WGL_AUX_BUFFERS_ARB)) + (o.nSamples - asked(WGL_SAMPLES_ARB)) +
         (bDoubleAsked ? 0 : o.nDoubleBuffer);
}

}  // namespace

namespace wgl {

// The drawing trial runs only for attributes that depend on it, so reading a size limit does not
// create a pbuffer. An unknown format or attribute gives false and sets no error code.
bool PixelFormatValue(Display* pDisplay, int nScreen, int nPixelFormat, int nAttribute, int* pValue) {
  GLXFBConfig config = ConfigOfFormat(pDisplay, nScreen, nPixelFormat);
  if (config == nullptr) return false;
  Offer o = OfferOf(pDisplay, config, nPixelFormat);
  if (DependsOnPbuffers(nAttribute)) o.bPbuffer = o.bPbuffer && DrawsIntoPbuffer(pDisplay, config);
  return ValueOf(o, nAttribute, pValue);
}

BOOL ChoosePixelFormat(HDC hdc, const int* piAttribIList, const FLOAT* pfAttribFList, UINT nMaxFormats, int* piFormats,
                       UINT* nNumFormats) {
  // Cleared before the checks, so every failure leaves a count of 0.
  if (nNumFormats != nullptr) *nNumFormats = 0;
  if (!IsLive(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // piFormats may be null only when no formats are asked for. Float attributes are not supported:
  // that list must be null or empty.
  if (nNumFormats == nullptr || (piFormats == nullptr && nMaxFormats > 0) ||
      (pfAttribFList != nullptr && pfAttribFList[0] != 0.0f)) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  std::vector<int> pairs;
  for (const int* p = piAttribIList; p != nullptr && p[0] != 0; p += 2) {
    int nUnused;
    // An empty Offer is enough to learn whether ValueOf knows the attribute; the value is thrown
    // away.
    const bool bKnown = ValueOf(Offer{}, p[0], &nUnused);
    const bool bValueOk = p[0] != WGL_PIXEL_TYPE_ARB || p[1] == WGL_TYPE_RGBA_ARB || p[1] == WGL_TYPE_RGBA_FLOAT_ATI;
    // The pbuffer size limits can be queried but not used to choose a format.
    if (!bKnown || !bValueOk || p[0] == WGL_MAX_PBUFFER_WIDTH_ARB || p[0] == WGL_MAX_PBUFFER_HEIGHT_ARB ||
        p[0] == WGL_MAX_PBUFFER_PIXELS_ARB) {
      SetLastError(ERROR_INVALID_DATA);
      return 0;
    }
    pairs.push_back(p[0]);
    pairs.push_back(p[1]);
  }

  struct Match {
    // nSlow is 1 for any caveat, not just for slow configurations. A caveat that could not be read
    // is 0, which is not GLX_NONE, and counts as one too.
    int nSlow, nExcess;
    Offer offer;
  };
  std::vector<Match> matches;
  const std::vector<GLXFBConfig>& configs = Configs(hdc->pDisplay, hdc->nScreen);
  for (size_t i = 0; i < configs.size(); ++i) {
    const Offer o = OfferOf(hdc->pDisplay, configs[i], (int)i + 1);
    bool bMatch = true;
    // All pairs must hold, and the first that fails ends the loop. A repeated attribute has to
    // match each of its values.
    for (size_t k = 0; bMatch && k < pairs.size(); k += 2) {
      const int nAttribute = pairs[k], nWanted = pairs[k + 1];
      if (nAttribute == WGL_PIXEL_TYPE_ARB) {
        // Tested on the flags so that a configuration with both render types matches either
        // request.
        bMatch = nWanted == WGL_TYPE_RGBA_ARB ? o.bRgba : o.bFloat;
        continue;
      }
      int nValue = 0;
      // The result can be ignored, as every attribute in pairs passed the check above.
      ValueOf(o, nAttribute, &nValue);
      if (IsMinimum(nAttribute))
        bMatch = nValue >= nWanted;
      else if (IsBoolean(nAttribute))
        bMatch = (nValue != 0) == (nWanted != 0);
    }
    if (bMatch) matches.push_back({o.nCaveat != GLX_NONE ? 1 : 0, Excess(o, pairs), o});
  }
  // Configurations without a caveat first, then the closest; among equals
  // the screen's own order.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    // The caveat decides before the excess: a plain configuration with excess 40 comes ahead of a
    // slow one with excess 0.
    return a.nSlow != b.nSlow ? a.nSlow < b.nSlow : a.nExcess < b.nExcess;
  });
  // A format for pbuffers must draw into one; trying it is dear, so only the
  // formats about to be returned are tried.
  bool bForPbuffer = false;
  for (size_t k = 0; k + 1 < pairs.size(); k += 2)
    bForPbuffer |= pairs[k] == WGL_DRAW_TO_PBUFFER_ARB && pairs[k + 1] != 0;
  UINT nCount = 0;
  // A format that fails the trial takes no slot, so later matches move up and the caller still
  // gets up to nMaxFormats. The count is what was written, not how many matched.
  for (size_t i = 0; i < matches.size() && nCount < nMaxFormats; ++i) {
    const int nFormat = matches[i].offer.nFormat;
    if (bForPbuffer && !DrawsIntoPbuffer(hdc->pDisplay, configs[nFormat - 1])) continue;
    piFormats[nCount++] = nFormat;
  }
  *nNumFormats = nCount;
  // Finding no format is a success with a count of 0.
  return 1;
}

BOOL GetPixelFormatAttribiv(HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes, const int* piAttributes,
                            int* piValues) {
  if (!IsLive(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The format is checked ahead of the other arguments, so a bad format is reported as such even
  // if the arrays are null as well.
  GLXFBConfig config = ConfigOfFormat(hdc->pDisplay, hdc->nScreen, iPixelFormat);
  if (config == nullptr) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return 0;
  }
  // Only layer plane 0 is served. With no attributes asked for, null arrays are accepted and the
  // call succeeds.
  if (iLayerPlane != 0 || (nAttributes > 0 && (piAttributes == nullptr || piValues == nullptr))) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  Offer o = OfferOf(hdc->pDisplay, config, iPixelFormat);
  bool bAskedForPbuffers = false;
  // A first pass over the attributes, so that the trial is skipped when none needs it and all
  // answers rest on the same bPbuffer.
  for (UINT i = 0; i < nAttributes; ++i) bAskedForPbuffers |= DependsOnPbuffers(piAttributes[i]);
  if (bAskedForPbuffers) o.bPbuffer = o.bPbuffer && DrawsIntoPbuffer(hdc->pDisplay, config);
  for (UINT i = 0; i < nAttributes; ++i) {
    // An unknown attribute stops the query; values before it have already been written.
    if (!ValueOf(o, piAttributes[i], &piValues[i])) {
      SetLastError(ERROR_INVALID_DATA);
      return 0;
    }
  }
  return 1;
}

}  // namespace wgl
