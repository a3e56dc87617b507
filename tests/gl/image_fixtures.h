// Small image files written for the texture tests, and textures read back.
#pragma once

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// What f() writes to standard output.
template <typename F>
std::string Stdout(F f) {
  ::testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// DevIL, ILU and ILUT with the OpenGL renderer, on the test's context.
inline void InitImageLibrary() {
  static bool bDone = false;
  if (bDone) return;
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  bDone = true;
}

// A fresh folder under /tmp.
inline std::string MakeTempDir() {
  char szTemplate[] = "/tmp/halvorin-textures-XXXXXX";
  const char* szDir = mkdtemp(szTemplate);
  return szDir != nullptr ? szDir : "";
}

// Writes `pixels` (rows from the top, `format` IL_RGB, IL_RGBA or
// IL_LUMINANCE) with DevIL; the type follows the file name's extension.
inline bool WriteImage(const std::string& path, int width, int height, ILenum format, const Bytes& pixels) {
  const ILubyte channels = format == IL_RGBA ? 4 : (format == IL_LUMINANCE ? 1 : 3);
  ILuint name;
  ilGenImages(1, &name);
  ilBindImage(name);
  bool bOk = ilTexImage(width, height, 1, channels, format, IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(pixels.data()));
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_FILE_OVERWRITE);
  bOk = bOk && ilSaveImage(path.c_str());
  ilDeleteImages(1, &name);
  return bOk;
}

// An uncompressed 24-bit TGA, stored bottom-up in BGR order as such files
// are: `rgb` holds the rows from the bottom, in RGB.
inline bool WriteTga(const std::string& path, int width, int height, const Bytes& rgb) {
  Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.push_back((std::uint8_t)(width & 0xFF));
  out.push_back((std::uint8_t)(width >> 8));
  out.push_back((std::uint8_t)(height & 0xFF));
  out.push_back((std::uint8_t)(height >> 8));
  out.push_back(24);
  out.push_back(0);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out.push_back(rgb[i + 2]);
    out.push_back(rgb[i + 1]);
    out.push_back(rgb[i]);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool bOk = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && bOk;
}

// Level `level` of the texture image at `target` (a 2D target or a cube
// side) as tightly packed bytes of `format`.
inline Bytes ReadTexture(GLenum target, GLenum format, int level = 0) {
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
  const int channels = format == GL_RGBA ? 4 : (format == GL_RGB ? 3 : 1);
  Bytes out((size_t)w * h * channels);
  GLint nPack = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &nPack);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!out.empty()) glGetTexImage(target, level, format, GL_UNSIGNED_BYTE, out.data());
  glPixelStorei(GL_PACK_ALIGNMENT, nPack);
  return out;
}

inline GLint LevelWidth(GLenum target, int level) {
  GLint w = 0;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
  return w;
}

inline GLint TexParameter(GLenum target, GLenum pname) {
  GLint v = 0;
  glGetTexParameteriv(target, pname, &v);
  return v;
}

}  // namespace fixtures
