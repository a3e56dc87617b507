// The resource loaders and LoadTextureFile on the real driver, with the
// sample data and with small image files written for the cases.
#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "image_fixtures.h"
#include "sylvar_main.h"

using fixtures::Bytes;

namespace {

const GLenum kSideOfFace[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
};

// A w x h RGB image of one colour whose first row is black, so that a
// flipped upload shows.
Bytes MarkedImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bytes pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool bMark = y == 0;
      pixels.push_back(bMark ? 0 : r);
      pixels.push_back(bMark ? 0 : g);
      pixels.push_back(bMark ? 0 : b);
    }
  }
  return pixels;
}

// The pixels of an image file as DevIL decodes them, rows in its own order.
Bytes Decoded(const std::string& path) {
  ILuint name;
  ilGenImages(1, &name);
  ilBindImage(name);
  Bytes out;
  if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
    const ILubyte* p = ilGetData();
    out.assign(p, p + (size_t)ilGetInteger(IL_IMAGE_WIDTH) * ilGetInteger(IL_IMAGE_HEIGHT) * 3);
  }
  ilDeleteImages(1, &name);
  return out;
}

using fixtures::Stdout;

class LoaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::InitImageLibrary();
    SetImageLibraryTextureLimits();
  }
  void SetUp() override {
    m_szDir = fixtures::MakeTempDir();
    ASSERT_FALSE(m_szDir.empty());
    // GL's default; the loaders must not depend on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    std::system(("rm -rf '" + m_szDir + "'").c_str());
  }
  std::string Path(const std::string& name) const { return m_szDir + "/" + name; }

  std::string m_szDir;
};

GLint UnpackAlignment() {
  GLint n = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &n);
  return n;
}

}  // namespace

TEST_F(LoaderTest, CubeMapFaceIndexPicksTheSideByTheTable) {
  const std::uint8_t colours[6][3] = {{200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                      {200, 200, 0}, {0, 200, 200}, {200, 0, 200}};
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(fixtures::WriteImage(Path("face_" + std::to_string(i) + ".png"), 8, 8, IL_RGB,
                                     MarkedImage(8, 8, colours[i][0], colours[i][1], colours[i][2])));
  const GLuint id = LoadCubeMap(Path("face_"), "png");

  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ((GLuint)bound, id);
  for (int i = 0; i < 6; ++i) {
    const Bytes expected = MarkedImage(8, 8, colours[i][0], colours[i][1], colours[i][2]);
    EXPECT_EQ(fixtures::ReadTexture(kSideOfFace[i], GL_RGB), expected) << "face " << i;
    // Each face's mipmap chain is built down to 1 x 1.
    EXPECT_EQ(fixtures::LevelWidth(kSideOfFace[i], 3), 1) << "face " << i;
  }
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP), GL_TRUE);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R), GL_REPEAT);
}

TEST_F(LoaderTest, PanoramaFacesHoldTheirFilesAsDecoded) {
  const GLuint id = LoadCubeMap("data/textures/pano_cube_", "jpg");
  EXPECT_NE(id, 0u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(fixtures::LevelWidth(kSideOfFace[i], 0), 512);
    EXPECT_EQ(fixtures::ReadTexture(kSideOfFace[i], GL_RGB),
              Decoded("data/textures/pano_cube_" + std::to_string(i) + ".jpg"))
        << "face " << i;
  }
}

TEST_F(LoaderTest, CubeMapWithAnUnreadableFaceStaysCompleteWithABlackFace) {
  for (int i = 0; i < 6; ++i) {
    if (i == 1) continue;  // +X missing
    ASSERT_TRUE(
        fixtures::WriteImage(Path("f" + std::to_string(i) + ".png"), 16, 16, IL_RGB, MarkedImage(16, 16, 90, 90, 90)));
  }
  // Face 3 is a file that stops inside its header.
  std::FILE* f = std::fopen(Path("f3.png").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ftruncate(fileno(f), 20), 0);
  std::fclose(f);

  std::string out;
  out = Stdout([&] { LoadCubeMap(Path("f"), "png"); });
  EXPECT_EQ(out, "Image file couldn't be loaded: " + Path("f1.png") +
                     "\nImage file couldn't be loaded: " + Path("f3.png") + "\n");
  for (int i = 0; i < 6; ++i) {
    const Bytes expected = (i == 1 || i == 3) ? Bytes(16 * 16 * 3, 0) : MarkedImage(16, 16, 90, 90, 90);
    EXPECT_EQ(fixtures::ReadTexture(kSideOfFace[i], GL_RGB), expected) << "face " << i;
  }
}

// Images that are not 8-bit RGB, or whose rows do not fill whole 4-byte
// units, arrive as the RGB the file shows; the unpack alignment in force is
// left as it was.
TEST_F(LoaderTest, LoadTextureFileConvertsToRgbAndPacksTheRows) {
  // 5 x 3 grey: 5-byte rows.
  const Bytes grey = {0, 40, 80, 120, 160, 10, 50, 90, 130, 170, 20, 60, 100, 140, 180};
  Bytes greyRgb;
  for (std::uint8_t g : grey) greyRgb.insert(greyRgb.end(), {g, g, g});
  // 3 x 2 with alpha.
  const Bytes rgba = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60};
  Bytes rgbaRgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgbaRgb.insert(rgbaRgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  // 5 x 3 RGB: 15-byte rows.
  Bytes odd;
  for (int i = 0; i < 45; ++i) odd.push_back((std::uint8_t)(i * 5));

  ASSERT_TRUE(fixtures::WriteImage(Path("grey.png"), 5, 3, IL_LUMINANCE, grey));
  ASSERT_TRUE(fixtures::WriteImage(Path("alpha.png"), 3, 2, IL_RGBA, rgba));
  ASSERT_TRUE(fixtures::WriteImage(Path("odd.png"), 5, 3, IL_RGB, odd));
  // DevIL hands a TGA over as BGR.
  ASSERT_TRUE(fixtures::WriteTga(Path("odd.tga"), 5, 3, odd));

  const struct {
    const char* szFile;
    int nWidth;
    const Bytes& expected;
  } cases[] = {{"grey.png", 5, greyRgb}, {"alpha.png", 3, rgbaRgb}, {"odd.png", 5, odd}, {"odd.tga", 5, odd}};
  for (const auto& c : cases) {
    GLuint id = 0;
    LoadTextureFile(&id, Path(c.szFile));
    EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), c.nWidth) << c.szFile;
    EXPECT_EQ(fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB), c.expected) << c.szFile;
    EXPECT_EQ(UnpackAlignment(), 4) << c.szFile;
  }
}

TEST_F(LoaderTest, CubeMapFacesAreConvertedToo) {
  // 5 x 5 grey faces: 15-byte rows once converted.
  Bytes grey, rgb;
  for (int i = 0; i < 25; ++i) {
    grey.push_back((std::uint8_t)(i * 10));
    rgb.insert(rgb.end(), 3, (std::uint8_t)(i * 10));
  }
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(fixtures::WriteImage(Path("g" + std::to_string(i) + ".png"), 5, 5, IL_LUMINANCE, grey));
  LoadCubeMap(Path("g"), "png");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fixtures::ReadTexture(kSideOfFace[i], GL_RGB), rgb) << "face " << i;
  EXPECT_EQ(UnpackAlignment(), 4);
}

TEST_F(LoaderTest, LoadTextureFileGivesAMipmappedRepeatingTextureAndLeavesItBound) {
  GLuint id = 0;
  LoadTextureFile(&id, "data/textures/lightmap.png");
  ASSERT_NE(id, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, id);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_GENERATE_MIPMAP), GL_TRUE);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
  GLint internalFormat = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  EXPECT_EQ(internalFormat, GL_RGB);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 256);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 1), 128);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 8), 1);
  // Rows as DevIL hands them over, without a change of origin.
  EXPECT_EQ(fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB), Decoded("data/textures/lightmap.png"));
}

TEST_F(LoaderTest, UnreadableColourMapGivesOneWhiteTexel) {
  // The bound image before the call holds something else.
  ILuint other;
  ilGenImages(1, &other);
  ilBindImage(other);
  ASSERT_TRUE(ilLoadImage("data/textures/lightmap.png"));

  ASSERT_TRUE(fixtures::WriteImage(Path("cut.jpg"), 64, 64, IL_RGB, MarkedImage(64, 64, 10, 200, 30)));
  ASSERT_EQ(truncate(Path("cut.jpg").c_str(), 700), 0);
  for (const std::string& file : {Path("missing.png"), Path("cut.jpg")}) {
    GLuint id = 0;
    const std::string out = Stdout([&] { LoadTextureFile(&id, file); });
    EXPECT_EQ(out, "Image file couldn't be loaded: " + file + "\n");
    EXPECT_TRUE(glIsTexture(id)) << file;
    EXPECT_EQ(fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB), Bytes({255, 255, 255})) << file;
  }
  ilDeleteImages(1, &other);
}

TEST_F(LoaderTest, RockWallTexturesLoadInFullSizeWithTheirParameters) {
  // As after choosing ILUT's renderer without a context: a small, arbitrary
  // limit, which the start-up replaces by the driver's.
  ilutSetInteger(ILUT_MAXTEX_WIDTH, 64);
  ilutSetInteger(ILUT_MAXTEX_HEIGHT, 64);
  SetImageLibraryTextureLimits();

  nColorTexId = nNormalTexId = nHeightTexId = 0;
  EXPECT_EQ(Stdout([] { LoadRockwallTextures(); }), "");
  const GLuint ids[3] = {nColorTexId, nNormalTexId, nHeightTexId};
  for (GLuint id : ids) {
    ASSERT_TRUE(glIsTexture(id));
    glBindTexture(GL_TEXTURE_2D, id);
    EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 512) << id;
    EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
  }
  EXPECT_NE(nColorTexId, nNormalTexId);
  EXPECT_NE(nNormalTexId, nHeightTexId);
}

TEST_F(LoaderTest, WithEveryFilePresentTheLoadersPrintOnlyCreatingTextures) {
  const std::string out = Stdout([] {
    nPanoCubeTexId = LoadCubeMap("data/textures/pano_cube_", "jpg");
    LoadRockwallTextures();
    nBrdfDTexId = LoadCubeMap("data/brdf/anisogold-cube_D_face_", "png");
    nBrdfHTexId = LoadCubeMap("data/brdf/anisogold-cube_H_face_", "png");
    CreateTextures();
  });
  EXPECT_EQ(out, "Creating textures...\n");
  for (GLuint id : {nPanoCubeTexId, nBrdfDTexId, nBrdfHTexId, nPaperTexId}) EXPECT_TRUE(glIsTexture(id));
  for (GLuint id : nContrastTexIds) EXPECT_TRUE(glIsTexture(id));
  glBindTexture(GL_TEXTURE_2D, nPaperTexId);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 512);

  noiseTexture.Bind();
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 1024);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 1), 0) << "no mipmaps";
  GLint internalFormat = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  EXPECT_EQ(internalFormat, GL_RGBA);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_REPEAT);
}

namespace {

std::string szExitDir;

// Reports, when the process exits, which rock-wall textures were loaded, and
// removes the folder of the run.
void ReportRockwallNames() {
  std::fprintf(stderr, "color=%u normal=%u height=%u\n", nColorTexId, nNormalTexId, nHeightTexId);
  std::system(("rm -rf '" + szExitDir + "'").c_str());
}

// Runs the loader with standard output unbuffered and sent to standard
// error, where the death test reads it.
void RockwallInFolder(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) std::abort();
  szExitDir = dir;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  dup2(2, 1);
  std::atexit(ReportRockwallNames);
  LoadRockwallTextures();
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(LoaderTest, MissingFirstRockWallFileStillLoadsTheOthersThenExitsOnce) {
  // The folder has the normal and height maps but no colour map.
  ASSERT_EQ(std::system(("mkdir -p '" + m_szDir +
                         "/data/textures' && cp data/textures/rockwall_normal.tga "
                         "data/textures/rockwall_height.tga '" +
                         m_szDir + "/data/textures/'")
                            .c_str()),
            0);
  const std::string dir = m_szDir;
  EXPECT_EXIT(RockwallInFolder(dir), ::testing::ExitedWithCode(1), ::testing::Truly([](const std::string& err) {
                return Count(err, "Texture couln't be loaded. Exiting...\n") == 1 &&
                       std::regex_search(err, std::regex("color=0 normal=[1-9][0-9]* height=[1-9][0-9]*\n"));
              }));
}

// PNM files, text (bitmap, grey, colour) and binary, give their pixels
// whatever their lines hold; one without all its values, or with anything in
// front of its magic number, is refused.
TEST_F(LoaderTest, PnmFilesGiveTheirPixelsOrAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    Bytes rgb;  // empty: refused
  };
  const Case cases[] = {
      {"colour", "P3\n# two pixels\n2 1\n255\n255 0 0\n0 0 255\n", {255, 0, 0, 0, 0, 255}},
      {"colour, values past the image on its last line",
       "P3\n2 1\n255\n255 0 0 0 0 255 9 9 9 9 9 9 9 9 9 9 9\n",
       {255, 0, 0, 0, 0, 255}},
      {"grey, one line", "P2 3 1 255 0 128 255", {0, 0, 0, 128, 128, 128, 255, 255, 255}},
      // The library reads a bitmap's 1 as white, in text and binary alike.
      {"bitmap, digits without blanks", "P1\n3 1\n101\n", {255, 255, 255, 0, 0, 0, 255, 255, 255}},
      {"binary colour", std::string("P6\n2 1\n255\n\xFF\x00\x00\x00\x00\xFF", 17), {255, 0, 0, 0, 0, 255}},
      {"binary grey with a comment", std::string("P5 # grey\n2 1 255\n\x10\x20", 21), {16, 16, 16, 32, 32, 32}},
      {"colour, a value short", "P3\n2 1\n255\n255 0 0 0 0\n", {}},
      {"colour, a value above the largest", "P3\n1 1\n100\n101 0 0\n", {}},
      {"colour, a letter among the values", "P3\n1 1\n255\n1 x 2 3\n", {}},
      {"no height", "P2\n3\n", {}},
      {"a byte before the magic number", "\xB2P2\n1 1\n255\n7\n", {}},
      {"binary colour, a byte short", std::string("P6\n2 1\n255\n\xFF\x00\x00\x00\x00", 16), {}},
  };
  for (const Case& c : cases) {
    const std::string path = Path("image.ppm");
    std::ofstream(path, std::ios::binary) << c.bytes;
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool bLoaded = false;
    const std::string out = Stdout([&] { bLoaded = LoadImageRgb8(path); });
    if (c.rgb.empty()) {
      EXPECT_FALSE(bLoaded) << c.name;
      EXPECT_NE(out.find("Image file couldn't be loaded"), std::string::npos) << c.name;
    } else {
      ASSERT_TRUE(bLoaded) << c.name << out;
      EXPECT_EQ(Bytes(ilGetData(), ilGetData() + ilGetInteger(IL_IMAGE_SIZE_OF_DATA)), c.rgb) << c.name;
    }
    ilDeleteImages(1, &image);
  }
}

// A TGA whose header claims more pixels than the file holds is refused, also
// with a colour map of 16-bit entries, where the image library reports such
// an image as read.
TEST_F(LoaderTest, TgaFilesWithoutTheirPixelsAreRefused) {
  // Colour-mapped, 8192 x 8192 indices of 8 bits, two entries, no pixels.
  for (std::uint8_t nEntryBits : {16, 24}) {
    Bytes tga = {0, 1, 1, 0, 0, 2, 0, nEntryBits, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 8, 0};
    tga.resize(tga.size() + 2 * (nEntryBits / 8), 0x7C);
    const std::string path = Path("no_pixels.tga");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), tga.size());
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool bLoaded = true;
    const std::string out = Stdout([&] { bLoaded = LoadImageRgb8(path); });
    ilDeleteImages(1, &image);
    EXPECT_FALSE(bLoaded) << (int)nEntryBits;
    EXPECT_NE(out.find("Image file couldn't be loaded"), std::string::npos) << out;
    GLuint id = 1;
    Stdout([&] { id = LoadImageTexture(path.c_str()); });
    EXPECT_EQ(id, 0u) << (int)nEntryBits;
  }
}
