// Texture objects: an OpenGL texture name with its target, made on the first
// Bind (or by loading an image file), deleted with the object only when the
// object manages it. And LoadTextureFile, an image file into a new mipmapped,
// repeating 2D texture, with the helpers the image-file loaders share. Every
// member is inline.
#pragma once

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cassert>
#include <cstdio>
#include <string>

class TexObject {
 public:
  // No GL call: objects may be constructed before any context exists.
  TexObject(GLenum target, bool managed) : m_eTarget(target), m_bValid(false), m_bManaged(managed), m_nTexId(0) {}
  virtual ~TexObject() {
    if (m_bManaged) Delete();
  }

  void Create() {
    assert(m_bValid == false);
    glGenTextures(1, &m_nTexId);
    m_bValid = true;
  }

  void Bind() {
    if (!m_bValid) Create();
    glBindTexture(m_eTarget, m_nTexId);
  }

  // Acts on the texture bound to the target: Bind first.
  void SetParameter(GLenum pname, GLint value) { glTexParameteri(m_eTarget, pname, value); }

  void Enable() { glEnable(m_eTarget); }

  // The name, whether or not the object holds one now (0 before the first).
  GLuint GetId() { return m_nTexId; }

  // Deletes the name if the object holds one; the number stays readable.
  void Delete() {
    if (m_bValid) glDeleteTextures(1, &m_nTexId);
    m_bValid = false;
  }

 protected:
  GLenum m_eTarget;
  bool m_bValid;
  bool m_bManaged;
  GLuint m_nTexId;  // meaningful while m_bValid
};

class TexObject2D : public TexObject {
 public:
  explicit TexObject2D(bool managed) : TexObject(GL_TEXTURE_2D, managed) {}
  ~TexObject2D() override {}

  // Loads an image file into a new texture name; a file that cannot be loaded
  // stops the process.
  bool Load(const char* file) {
    assert(m_bValid == false);
    m_nTexId = ilutGLLoadImage(const_cast<char*>(file));
    m_bValid = (m_nTexId != 0);
    assert(m_bValid);
    return m_bValid;
  }
};

class TexObject3D : public TexObject {
 public:
  explicit TexObject3D(bool managed) : TexObject(GL_TEXTURE_3D, managed) {}
  ~TexObject3D() override {}
};

// Uploads level 0 of an image of unsigned bytes whose rows follow each other
// without padding, whatever unpack alignment is in force: the alignment is 1
// for the upload and restored afterwards, so GL never reads past the rows.
inline void TexImage2DPacked(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                             const void* data) {
  GLint nAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(target, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
}

// Loads an image file into the bound DevIL image and makes its pixels 8-bit
// RGB, three bytes a pixel (grey, alpha, palette, BGR and 16-bit or float
// images are converted), rows in the file's own order. False, after a message
// on standard output, when the file cannot be read or converted; the image's
// pixels are then not to be used.
inline bool LoadImageRgb8(const std::string& path) {
  bool bOk = ilLoadImage(path.c_str()) == IL_TRUE;
  if (bOk && (ilGetInteger(IL_IMAGE_FORMAT) != IL_RGB || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE))
    bOk = ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
  bOk = bOk && ilGetInteger(IL_IMAGE_WIDTH) > 0 && ilGetInteger(IL_IMAGE_HEIGHT) > 0 && ilGetData() != nullptr;
  if (!bOk) std::printf("Image file couldn't be loaded: %s\n", path.c_str());
  return bOk;
}

// Loads an image file with DevIL into a new mipmapped 2D texture with linear
// magnification, trilinear minification and repeat wrapping; the texture
// stays bound. The caller owns the name. A file that cannot be read gives a
// single white texel.
inline void LoadTextureFile(GLuint* texId, std::string path) {
  static const GLubyte kWhite[3] = {255, 255, 255};
  ILuint ImageName;
  ilGenImages(1, &ImageName);
  ilBindImage(ImageName);
  ILint width = 1, height = 1;
  const void* data = kWhite;
  if (LoadImageRgb8(path)) {
    width = ilGetInteger(IL_IMAGE_WIDTH);
    height = ilGetInteger(IL_IMAGE_HEIGHT);
    data = ilGetData();
  }

  GLuint texid;
  glGenTextures(1, &texid);
  glBindTexture(GL_TEXTURE_2D, texid);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  TexImage2DPacked(GL_TEXTURE_2D, GL_RGB, width, height, GL_RGB, data);
  ilDeleteImages(1, &ImageName);
  *texId = texid;
}
