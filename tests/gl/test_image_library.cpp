// The image library's OpenGL layer as the start-up sets it up: selected
// before the window exists, when it finds neither the driver's largest
// texture nor its support for textures whose sides are not powers of two,
// then given the window's context. Textures then keep their files' sizes
// and pixels, and one larger than the layer's limit is refused (the layer's
// scaler would read past the image).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image_fixtures.h"
#include "no_context.h"
#include "scratch_dir.h"
#include "sylvar_main.h"

using fixtures::Bytes;

namespace {

using fixtures::Stdout;

class ImageLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(RunWithoutContext([] {
      ilInit();
      iluInit();
      ilutInit();
      ilutRenderer(ILUT_OPENGL);
    }));
    SetImageLibraryTextureLimits();
  }
  ScratchDir m_scratch{"halvorin_image_library"};
};

}  // namespace

TEST_F(ImageLibrary, TexturesKeepTheirFilesSizeAndPixelsUpToTheLimit) {
  Bytes rgb;  // rows from the bottom
  for (int i = 0; i < 21 * 3; ++i) {
    rgb.push_back((std::uint8_t)(i * 4));
    rgb.push_back((std::uint8_t)(255 - i));
    rgb.push_back((std::uint8_t)(i % 3 * 100));
  }
  const std::string path = m_scratch.Path() + "/sides_not_powers_of_two.tga";
  ASSERT_TRUE(fixtures::WriteTga(path, 21, 3, rgb));
  GLuint id = 0;
  std::string out = Stdout([&] { id = LoadImageTexture(path.c_str()); });
  ASSERT_NE(id, 0u) << out;
  glBindTexture(GL_TEXTURE_2D, id);
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 21);
  EXPECT_EQ(fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGB), rgb);

  ilutSetInteger(ILUT_MAXTEX_WIDTH, 16);
  out = Stdout([&] { id = LoadImageTexture(path.c_str()); });
  SetImageLibraryTextureLimits();
  EXPECT_EQ(id, 0u);
  EXPECT_NE(out.find("Image file couldn't be loaded: " + path), std::string::npos) << out;
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
