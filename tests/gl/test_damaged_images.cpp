// Every image file of the sample data, damaged in the ways a disk or a
// download damages files, through the loader that the program reads it with:
// each gives its picture or the loader's fallback with the load message, and
// none hangs or crashes the process.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "scratch_dir.h"
#include "sylvar_main.h"

namespace fs = std::filesystem;
using fixtures::Bytes;

namespace {

// How the program reads a file of the data: a cube-map face (LoadCubeMap),
// a model's colour map (LoadTextureFile) or a texture made by the image
// library's OpenGL layer (the rock wall, the paper, the spot light).
enum class Use { FACE, COLOUR_MAP, TEXTURE };

Use UseOf(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.rfind("pano_cube_", 0) == 0 || name.rfind("anisogold-cube_", 0) == 0) return Use::FACE;
  if (file.parent_path().filename() == "models") return Use::COLOUR_MAP;
  return Use::TEXTURE;
}

struct Damage {
  std::string szName;
  bool bPresent;  // false: the file is missing
  Bytes bytes;
};

// The damaged versions of a file: missing, empty, cut at several lengths,
// random bytes, and random bytes after the file's own header.
std::vector<Damage> DamagesOf(const Bytes& file, unsigned nSeed) {
  std::vector<Damage> out;
  out.push_back({"missing", false, {}});
  out.push_back({"empty", true, {}});
  const size_t n = file.size();
  // Also right after the first line (a header line of a PPM).
  const size_t nFirstLine = std::find(file.begin(), file.begin() + std::min<size_t>(n, 64), '\n') - file.begin() + 1;
  for (size_t nCut : {size_t(8), nFirstLine, n / 3, n / 2, 2 * n / 3, n - 1})
    if (nCut < n) out.push_back({"cut at " + std::to_string(nCut), true, Bytes(file.begin(), file.begin() + nCut)});
  std::mt19937 random(nSeed);
  Bytes noise(n);
  for (auto& b : noise) b = (std::uint8_t)random();
  out.push_back({"random bytes", true, noise});
  const size_t nHeader = std::min<size_t>(64, n / 8);
  Bytes body = file;
  for (size_t i = nHeader; i < n; ++i) body[i] = (std::uint8_t)random();
  out.push_back({"random after " + std::to_string(nHeader) + " bytes", true, body});
  return out;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using fixtures::Stdout;

// Loads the file as the program does; the picture's pixels as RGB, or
// nothing when the loader fell back (after checking the fallback).
Bytes Load(Use eUse, const std::string& path) {
  Bytes picture;
  switch (eUse) {
    case Use::FACE: {
      ILuint image;
      ilGenImages(1, &image);
      ilBindImage(image);
      if (LoadImageRgb8(path)) {
        // What the cube-map upload reads: width x height x 3 bytes.
        const size_t nBytes = (size_t)ilGetInteger(IL_IMAGE_WIDTH) * ilGetInteger(IL_IMAGE_HEIGHT) * 3;
        EXPECT_EQ((size_t)ilGetInteger(IL_IMAGE_SIZE_OF_DATA), nBytes);
        picture.assign(ilGetData(), ilGetData() + nBytes);
      }
      ilDeleteImages(1, &image);
      break;
    }
    case Use::COLOUR_MAP: {
      GLuint id = 0;
      LoadTextureFile(&id, path);
      EXPECT_TRUE(glIsTexture(id));
      picture = fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB);
      // The fallback: one white texel.
      if (picture == Bytes({255, 255, 255})) picture.clear();
      glDeleteTextures(1, &id);
      break;
    }
    case Use::TEXTURE: {
      const GLuint id = LoadImageTexture(path.c_str());
      if (id != 0) {
        EXPECT_GT(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 0);
        picture = fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB);
      }
      glDeleteTextures(1, &id);
      break;
    }
  }
  return picture;
}

// A load that never returns ends the test program with the case's name, so
// that a hang shows as one.
char szCurrentCase[512];
void ReportHang(int) {
  const char szPrefix[] = "\nimage load hangs: ";
  (void)!write(2, szPrefix, sizeof szPrefix - 1);
  (void)!write(2, szCurrentCase, std::strlen(szCurrentCase));
  _exit(3);
}

class DamagedImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures::InitImageLibrary();
    SetImageLibraryTextureLimits();
  }
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  ScratchDir m_scratch{"halvorin_damaged_images"};
};

}  // namespace

TEST_F(DamagedImages, EveryImageFileGivesItsPictureOrTheFallbackWithTheMessage) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator("data")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".png" || ext == ".jpg" || ext == ".tga" || ext == ".ppm" || ext == ".dds")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // 12 reflectance faces, 6 panorama faces, 3 rock-wall maps, the spot light,
  // the paper and 5 colour maps.
  ASSERT_EQ(files.size(), 28u);

  signal(SIGALRM, ReportHang);
  int nPictures = 0, nFallbacks = 0;
  unsigned nSeed = 1;
  for (const fs::path& original : files) {
    const Bytes bytes = ReadFile(original);
    ASSERT_FALSE(bytes.empty()) << original;
    std::vector<Damage> cases = DamagesOf(bytes, nSeed++);
    Bytes intact;
    cases.insert(cases.begin(), {"intact", true, bytes});
    for (const Damage& damage : cases) {
      const std::string szCase = original.string() + ", " + damage.szName;
      SCOPED_TRACE(szCase);
      std::snprintf(szCurrentCase, sizeof szCurrentCase, "%s\n", szCase.c_str());
      const std::string path = m_scratch.Path() + "/" + original.filename().string();
      fs::remove(path);
      if (damage.bPresent)
        std::ofstream(path, std::ios::binary).write((const char*)damage.bytes.data(), damage.bytes.size());

      alarm(60);
      Bytes picture;
      const std::string out = Stdout([&] { picture = Load(UseOf(original), path); });
      alarm(0);
      const bool bPicture = !picture.empty();
      if (bPicture) {
        ++nPictures;
        EXPECT_EQ(out, "");
      } else {
        ++nFallbacks;
        EXPECT_EQ(out, "Image file couldn't be loaded: " + path + "\n");
      }
      // An intact file gives its picture; a file cut short gives the same
      // picture (only bytes after the pixels were lost) or none.
      if (damage.szName == "intact") {
        EXPECT_TRUE(bPicture);
        intact = picture;
      } else if (bPicture && damage.bytes.size() < bytes.size()) {
        EXPECT_EQ(picture, intact);
      }
      EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
  }
  signal(SIGALRM, SIG_DFL);
  RecordProperty("pictures", nPictures);
  RecordProperty("fallbacks", nFallbacks);
}
