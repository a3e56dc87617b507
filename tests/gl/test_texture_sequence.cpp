// The generated textures draw from the never-seeded generator in a fixed
// order: the six contrast textures, then the noise texture. Every test runs
// in a process of its own, so the generator starts from its first state.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "image_fixtures.h"
#include "sylvar_main.h"
#include "texture.h"
#include "win32_platform.h"

namespace {

constexpr int kContrastDraws = 1572864;  // 512 * (256 + 512 + 768) * 2
constexpr int kNoiseSize = 1024;

// The noise bytes made after skipping `skip` numbers of the sequence that
// starts at state 1.
fixtures::Bytes ExpectedNoise(int skip) {
  win32::srand(1);
  for (int i = 0; i < skip; ++i) win32::rand();
  const float f = 1.0f / 32767.0f;
  fixtures::Bytes bytes((size_t)kNoiseSize * kNoiseSize);
  for (auto& b : bytes) b = (std::uint8_t)(int)((double)((float)win32::rand() * f) * 255.0);
  return bytes;
}

fixtures::Bytes NoiseTexture() {
  noiseTexture.Bind();
  return fixtures::ReadTexture(GL_TEXTURE_2D, GL_RED);
}

fixtures::Bytes FirstContrastTexture() {
  glBindTexture(GL_TEXTURE_2D, nContrastTexIds[0]);
  return fixtures::ReadTexture(GL_TEXTURE_2D, GL_RED);
}

void CreateTexturesQuietly() {
  ::testing::internal::CaptureStdout();
  CreateTextures();
  ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(TextureSequence, NoiseDrawsAfterTheContrastTexturesAndRepeatsEveryRun) {
  fixtures::InitImageLibrary();
  CreateTexturesQuietly();  // nothing seeds the generator before
  const fixtures::Bytes noise = NoiseTexture();
  const fixtures::Bytes contrast = FirstContrastTexture();
  ASSERT_EQ(noise.size(), (size_t)kNoiseSize * kNoiseSize);
  EXPECT_TRUE(noise == ExpectedNoise(kContrastDraws));
  EXPECT_FALSE(noise == ExpectedNoise(0));

  // The first contrast texture takes the first numbers of the sequence.
  win32::srand(1);
  Texture reference(512, 512);
  reference.Generate(2.5f, 0.5f);
  EXPECT_TRUE(contrast == fixtures::Bytes(reference.Data(), reference.Data() + 512 * 512));

  // A second run from the start state makes the same bytes.
  win32::srand(1);
  noiseTexture.Delete();
  CreateTexturesQuietly();
  EXPECT_TRUE(NoiseTexture() == noise);
  EXPECT_TRUE(FirstContrastTexture() == contrast);
}
