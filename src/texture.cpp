/*
 * Paints dark dots on a grey image in memory and hands it to OpenGL. Generate resets the pixels,
 * scatters the dots and ends in Blur, which swaps in a new buffer; CreateGLTexture uploads
 * whatever the buffer holds at that moment.
 */
#include "texture.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "texobjects.h"
#include "win32_platform.h"

namespace {
const unsigned char BACKGROUND = 225;
const unsigned char DOT = 25;
}  // namespace

Texture::Texture(int width, int height)
    : m_pData(nullptr), m_iWidth(width), m_iHeight(height), m_size(width * height), m_nTexId(0) {
  m_pData = new unsigned char[m_size];
}

Texture::~Texture() { delete[] m_pData; }

void Texture::Fill() { std::memset(m_pData, BACKGROUND, m_size); }

void Texture::Generate(float gamma, float density) {
  Fill();
  const int passes = (int)((double)m_iHeight * (double)density);
  for (int pass = 0; pass < passes; ++pass) {
    for (int x = 0; x < m_iWidth; ++x) {
      const float f = (float)win32::rand() / 32767.0f;
      // A gamma above 1 crowds the dots towards row 0: with height 256, gamma 2 and f = 0.5, 0.25
      // * 255 = 63.75 gives row 63. Scaling by height - 1 puts f = 1 on the last row.
      const int row = (int)(std::pow((double)f, (double)gamma) * (double)(m_iHeight - 1));
      const int index = row * m_iWidth + x;
      assert(index < m_size);
      m_pData[index] = DOT;
    }
  }
  Blur();
}

void Texture::Blur() {
  const int n = m_size;
  const int w = m_iWidth;
  const unsigned char* d = m_pData;
  // The means go to a second buffer, since writing in place would feed blurred values into later
  // windows.
  unsigned char* e = new unsigned char[n];
  // The two corners that no window is centred on keep their values.
  e[0] = d[0];
  e[n - 1] = d[n - 1];
  for (int p = 1; p <= n - 2; ++p) {
    const int mid = d[p - 1] + d[p] + d[p + 1];
    // p = w already starts the second row, yet belongs here: a window above it would begin at
    // d[-1].
    if (p <= w) {
      const int below = d[p + w - 1] + d[p + w] + d[p + w + 1];
      e[p] = (unsigned char)((mid + below) / 6);
    } else if (p <= n - w - 2) {
      const int above = d[p - w - 1] + d[p - w] + d[p - w + 1];
      const int below = d[p + w - 1] + d[p + w] + d[p + w + 1];
      e[p] = (unsigned char)((above + mid + below) / 9);
    } else {
      const int above = d[p - w - 1] + d[p - w] + d[p - w + 1];
      e[p] = (unsigned char)((above + mid) / 6);
    }
  }
  delete[] m_pData;
  m_pData = e;
}

GLuint Texture::CreateGLTexture(GLenum interpolation) {
  glGenTextures(1, &m_nTexId);
  glBindTexture(GL_TEXTURE_2D, m_nTexId);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  assert((interpolation == GL_NEAREST) || (interpolation == GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, interpolation);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, interpolation);
  TexImage2DPacked(GL_TEXTURE_2D, GL_RGBA, m_iWidth, m_iHeight, GL_LUMINANCE, m_pData);
  return m_nTexId;
}
