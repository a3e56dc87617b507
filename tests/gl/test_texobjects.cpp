// Texture objects and the contrast-texture generator on the real driver.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "texobjects.h"
#include "texture.h"
#include "win32_platform.h"

namespace {

// Asks GL which texture is bound to the 2D target of the active unit; 0 means none. GL hands the
// name back as a signed integer, hence the cast before it is compared with ids.
GLuint Bound2D() {
  GLint n = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &n);
  return (GLuint)n;
}

class TexObjectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Death tests run their statement in a re-executed copy of this program,
    // which opens a window and context of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs once before the suite's first test, and again in the re-executed process of a death
    // test, so Load has the library ready there too.
    fixtures::InitImageLibrary();
  }
};

}  // namespace

TEST_F(TexObjectTest, FirstBindMakesTheNameLaterBindsReuseIt) {
  TexObject2D texture(false);
  EXPECT_EQ(texture.GetId(), 0u);
  texture.Bind();
  const GLuint id = texture.GetId();
  EXPECT_TRUE(glIsTexture(id));
  EXPECT_EQ(Bound2D(), id);

  // Without this unbind the check below would pass even if the second Bind did nothing, as the
  // name would still be bound from the first.
  glBindTexture(GL_TEXTURE_2D, 0);
  texture.Bind();
  EXPECT_EQ(texture.GetId(), id);
  EXPECT_EQ(Bound2D(), id);

  TexObject3D volume(false);
  volume.Bind();
  volume.Enable();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_3D));
  // The enable flag belongs to the context, not to the volume, so it would stay set for later
  // tests.
  glDisable(GL_TEXTURE_3D);
  GLint n = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_3D, &n);
  EXPECT_EQ((GLuint)n, volume.GetId());
}

TEST_F(TexObjectTest, DeleteThenBindMakesAFreshName) {
  TexObject2D texture(false);
  texture.Bind();
  const GLuint first = texture.GetId();
  texture.Delete();
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_EQ(texture.GetId(), first) << "the number stays readable";

  texture.Bind();
  // Not compared with the first name: GL may hand out a deleted number again, so an equal value
  // would be no error.
  const GLuint second = texture.GetId();
  EXPECT_TRUE(glIsTexture(second));
  EXPECT_EQ(Bound2D(), second);
  // The object holds the new name again: deleting it removes it.
  texture.Delete();
  EXPECT_FALSE(glIsTexture(second));
}

TEST_F(TexObjectTest, OnlyAManagedObjectDeletesItsNameWhenDestroyed) {
  // Copied out of the inner block because both objects are gone when the names are checked.
  GLuint managed = 0, unmanaged = 0;
  {
    TexObject2D a(true);
    TexObject2D b(false);
    a.Bind();
    b.Bind();
    managed = a.GetId();
    unmanaged = b.GetId();
  }
  EXPECT_FALSE(glIsTexture(managed));
  EXPECT_TRUE(glIsTexture(unmanaged));
  // Nothing owns this name once b is destroyed, so the test has to delete it.
  glDeleteTextures(1, &unmanaged);
  { TexObject2D never(true); }  // holds no name: nothing to delete
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TexObjectTest, LoadGivesTheFileAsATexture) {
  TexObject2D texture(false);
  ASSERT_TRUE(texture.Load(HALVORIN_SOURCE_DIR "/data/textures/lightmap.png"));
  EXPECT_TRUE(glIsTexture(texture.GetId()));
  glBindTexture(GL_TEXTURE_2D, texture.GetId());
  EXPECT_EQ(fixtures::LevelWidth(GL_TEXTURE_2D, 0), 256);
}

TEST_F(TexObjectTest, LoadOfAMissingFileStopsThroughItsAssertion) {
  TexObject2D texture(false);
  EXPECT_DEATH(texture.Load("no/such/file.png"), "m_bValid");
}

TEST_F(TexObjectTest, LoadOnAnObjectThatHoldsANameStops) {
  TexObject2D texture(false);
  texture.Bind();
  // The re-executed process runs the test from its start, so the Bind above happens there too and
  // the object already holds a name when Load is called.
  EXPECT_DEATH(texture.Load(HALVORIN_SOURCE_DIR "/data/textures/lightmap.png"), "m_bValid == false");
}

TEST_F(TexObjectTest, ContrastTextureHoldsTheImageAsGreyRgba) {
  win32::srand(1);
  Texture generator(64, 32);
  generator.Generate(2.5f, 1.0f);
  const GLuint first = generator.CreateGLTexture(GL_LINEAR);
  EXPECT_EQ(Bound2D(), first);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  const fixtures::Bytes rgba = fixtures::ReadTexture(GL_TEXTURE_2D, GL_RGBA);
  ASSERT_EQ(rgba.size(), 64u * 32u * 4u);
  for (int i = 0; i < 64 * 32; ++i) {
    // One grey byte stands for four in the texture: pixel 100 is compared with bytes 400 to 403,
    // the last of which is alpha.
    const unsigned char g = generator.Data()[i];
    ASSERT_EQ(rgba[i * 4 + 0], g) << i;
    ASSERT_EQ(rgba[i * 4 + 1], g) << i;
    ASSERT_EQ(rgba[i * 4 + 2], g) << i;
    ASSERT_EQ(rgba[i * 4 + 3], 255) << i;
  }

  const GLuint second = generator.CreateGLTexture(GL_NEAREST);
  EXPECT_NE(second, first);
  EXPECT_TRUE(glIsTexture(first));
  // The first texture was made with GL_LINEAR, so reading GL_NEAREST here also shows that the
  // second one is now bound.
  EXPECT_EQ(fixtures::TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

TEST_F(TexObjectTest, ContrastTextureRowsNeedNotFitTheUnpackAlignment) {
  // 7 bytes a row under GL's default alignment of four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  Texture generator(7, 5);
  win32::srand(3);
  generator.Generate(2.5f, 1.0f);
  generator.CreateGLTexture(GL_NEAREST);
  const fixtures::Bytes grey = fixtures::ReadTexture(GL_TEXTURE_2D, GL_RED);
  // The 5 rows of 7 bytes lie back to back, 35 in all. Read as single bytes at an alignment of
  // four, rows would be taken 8 bytes apart, and the second would start at byte 8 instead of 7.
  EXPECT_EQ(grey, fixtures::Bytes(generator.Data(), generator.Data() + 35));
  GLint nAlignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
  EXPECT_EQ(nAlignment, 4);
}

TEST_F(TexObjectTest, CreateGLTextureTakesOnlyNearestOrLinear) {
  Texture generator(8, 8);
  generator.Fill();
  // The expected text is a regular expression, so its parentheses and bars are escaped to match
  // literally.
  EXPECT_DEATH(generator.CreateGLTexture(GL_LINEAR_MIPMAP_LINEAR),
               "\\(interpolation == GL_NEAREST\\) \\|\\| \\(interpolation == GL_LINEAR\\)");
}
