// Texture objects: an OpenGL texture name with its target, made on the first
// Bind (or by loading an image file), deleted with the object only when the
// object manages it. And LoadTextureFile, an image file into a new mipmapped,
// repeating 2D texture. Every member is inline.
#pragma once

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <cassert>
#include <string>

class TexObject {
 public:
  // No GL call: objects may be constructed before any context exists.
  TexObject(GLenum target, bool managed) : m_eTarget(target), m_bValid(false), m_bManaged(managed) {}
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

  GLuint GetId() { return m_nTexId; }

  void Delete() {
    if (m_bValid) glDeleteTextures(1, &m_nTexId);
    m_bValid = false;
  }

 protected:
  GLenum m_eTarget;
  bool m_bValid;
  bool m_bManaged;
  GLuint m_nTexId;  // meaningful while m_bValid; 0 in static storage until then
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

// Loads an image file with DevIL into a new mipmapped 2D texture with linear
// magnification, trilinear minification and repeat wrapping; the texture
// stays bound. The caller owns the name.
inline void LoadTextureFile(GLuint* texId, std::string path) {
  ILuint ImageName;
  ilGenImages(1, &ImageName);
  ilBindImage(ImageName);
  ilLoadImage(path.c_str());
  const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
  const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
  ILubyte* data = ilGetData();

  GLuint texid;
  glGenTextures(1, &texid);
  glBindTexture(GL_TEXTURE_2D, texid);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, data);
  *texId = texid;
}
