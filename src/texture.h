// A generated 8-bit grey texture: a light background with dark dots whose
// rows follow a gamma curve, softened by a box blur, uploaded as an OpenGL
// texture. One object can make several textures, one Generate and one
// CreateGLTexture each; the textures outlive the object.
#pragma once

#include <GL/glew.h>

class Texture {
 public:
  // Allocates the image (its content undefined until Generate); no GL call.
  Texture(int width, int height);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Every byte becomes the background, 225.
  void Fill();
  // Fill, then (int)(height * density) passes of one dot (25) per column at a
  // row drawn from win32::rand through the gamma curve, then Blur.
  void Generate(float gamma, float density);
  // 3 x 3 box mean over the image taken as one run of bytes (rows wrap into
  // each other); the first and last positions keep their values. Needs at
  // least two columns and three rows.
  void Blur();
  // A new texture name holding the image as grey RGB with alpha 1, clamped,
  // filtered with `interpolation` (GL_NEAREST or GL_LINEAR only); it stays bound.
  GLuint CreateGLTexture(GLenum interpolation);

  // The current image, width x height bytes, row 0 first; the address
  // changes with every Blur.
  unsigned char* Data() { return m_pData; }

 private:
  unsigned char* m_pData;
  int m_iWidth;
  int m_iHeight;
  int m_size;
  GLuint m_nTexId;
};
