// The contrast-texture generator without GL: the dots, the draws they take
// from the generator, and the box blur's bands. And the loaders' ToString.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "sylvar_main.h"
#include "texture.h"
#include "win32_platform.h"

namespace {

int At(Texture& t, int width, int row, int column) { return t.Data()[row * width + column]; }

// The n-th number (from 1) of the sequence that starts at state 1.
int NthDraw(int n) {
  win32::srand(1);
  int r = 0;
  for (int i = 0; i < n; ++i) r = win32::rand();
  return r;
}

}  // namespace

TEST(Texture, FirstPassWithGamma25PutsItsDotsAtTheDrawnRows) {
  // One pass: (int)(512 * (1 / 512)) = 1. Its draws 41, 18467, 6334, 26500
  // give the rows 0, 121, 8 and 300 of the columns 0 to 3.
  const int nNext = NthDraw(513);
  win32::srand(1);
  Texture t(512, 512);
  t.Generate(2.5f, 1.0f / 512.0f);
  EXPECT_EQ(win32::rand(), nNext) << "one pass draws exactly one number per column";

  // Each of these dots is alone in its 3 x 3 window: (8 * 225 + 25) / 9.
  EXPECT_EQ(At(t, 512, 121, 1), 202);
  EXPECT_EQ(At(t, 512, 8, 2), 202);
  EXPECT_EQ(At(t, 512, 300, 3), 202);
  EXPECT_EQ(At(t, 512, 122, 1), 202);
  EXPECT_EQ(At(t, 512, 123, 1), 225);
  // The dot of column 0 at row 0 falls into the first band's six-byte window.
  EXPECT_EQ(At(t, 512, 0, 1), 191);
}

TEST(Texture, NoPassesLeavesThePlainBackground) {
  win32::srand(1);
  Texture t(512, 512);
  t.Generate(2.5f, 0.001f);  // (int)(512 * 0.001) = 0 passes
  EXPECT_EQ(win32::rand(), 41) << "no number drawn";
  for (int i = 0; i < 512 * 512; ++i) ASSERT_EQ(t.Data()[i], 225) << "byte " << i;
}

TEST(Texture, EachGenerateStartsFromTheBackground) {
  Texture t(64, 64);
  win32::srand(7);
  t.Generate(2.5f, 1.5f);
  const std::vector<unsigned char> first(t.Data(), t.Data() + 64 * 64);

  t.Generate(3.5f, 1.0f);
  t.Generate(3.5f, 0.0f);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(t.Data()[i], 225) << "dots of earlier images at byte " << i;

  win32::srand(7);
  t.Generate(2.5f, 1.5f);
  EXPECT_EQ(std::vector<unsigned char>(t.Data(), t.Data() + 64 * 64), first);
}

TEST(Texture, DensityTimesHeightGivesThePassCount) {
  // 512 * 0.5, 512 * 1.0 and 512 * 1.5 passes of 512 draws; the six
  // textures of the menu draw 1,572,864 numbers in all.
  Texture t(512, 512);
  const struct {
    float fDensity;
    int nDraws;
  } cases[] = {{0.5f, 256 * 512}, {1.0f, 512 * 512}, {1.5f, 768 * 512}};
  for (const auto& c : cases) {
    const int nNext = NthDraw(c.nDraws + 1);
    win32::srand(1);
    t.Generate(2.5f, c.fDensity);
    EXPECT_EQ(win32::rand(), nNext) << "density " << c.fDensity;
  }
}

// A lone dot on the background, blurred: 202 wherever a full 3 x 3 window
// holds it, 191 in the first and last bands, whose windows have six bytes.
TEST(Texture, BlurOfALoneDot) {
  constexpr int W = 8, H = 6, N = W * H;
  struct Case {
    const char* szWhere;
    int nDot;                       // linear position of the dot
    std::vector<int> inner, outer;  // positions expected at 202 and at 191
  };
  const Case cases[] = {
      {"middle",
       2 * W + 3,
       {W + 2, W + 3, W + 4, 2 * W + 2, 2 * W + 3, 2 * W + 4, 3 * W + 2, 3 * W + 3, 3 * W + 4},
       {}},
      {"first row", 4, {W + 3, W + 4, W + 5}, {3, 4, 5}},
      {"last row", N - W + 4, {N - 2 * W + 3, N - 2 * W + 4, N - 2 * W + 5}, {N - W + 3, N - W + 4, N - W + 5}},
      // The window runs on in memory order: the last pixel of row 2 sees the
      // first pixel of row 3.
      {"row start", 3 * W, {2 * W - 1, 2 * W, 2 * W + 1, 3 * W - 1, 3 * W, 3 * W + 1, 4 * W - 1, 4 * W, 4 * W + 1}, {}},
  };
  Texture t(W, H);
  for (const Case& c : cases) {
    t.Fill();
    t.Data()[c.nDot] = 25;
    t.Blur();
    for (int p = 1; p <= N - 2; ++p) {
      int expected = 225;
      for (int q : c.inner) expected = (q == p) ? 202 : expected;
      for (int q : c.outer) expected = (q == p) ? 191 : expected;
      EXPECT_EQ(t.Data()[p], expected) << c.szWhere << ", position " << p;
    }
  }
}

TEST(Texture, BlurTruncatesItsIntegerMeansBandByBand) {
  // 4 x 3 bytes of i * i. The first band is positions 1 to 4 (row 0 without
  // its first pixel, and the first pixel of row 1), the middle band 5 and 6,
  // the last band 7 to 10.
  constexpr int W = 4, H = 3;
  Texture t(W, H);
  for (int i = 0; i < W * H; ++i) t.Data()[i] = (unsigned char)(i * i);
  t.Blur();
  const struct {
    int nPosition, nValue;
  } cases[] = {
      {1, 82 / 6},    // (0 + 1 + 4) + (16 + 25 + 36)
      {4, 244 / 6},   // (9 + 16 + 25) + (49 + 64 + 81)
      {5, 327 / 9},   // (0 + 1 + 4) + (16 + 25 + 36) + (64 + 81 + 100)
      {6, 426 / 9},   // (1 + 4 + 9) + (25 + 36 + 49) + (81 + 100 + 121)
      {7, 178 / 6},   // (4 + 9 + 16) + (36 + 49 + 64)
      {10, 412 / 6},  // (25 + 36 + 49) + (81 + 100 + 121)
      // No window is centred on the first and the last byte: they keep theirs.
      {0, 0},
      {11, 121},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Data()[c.nPosition], c.nValue) << "position " << c.nPosition;
}

TEST(Loaders, ToStringWritesTheDecimalText) {
  const struct {
    int nValue;
    const char* szText;
  } cases[] = {{0, "0"}, {5, "5"}, {12, "12"}, {-3, "-3"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(ToString(c.nValue), c.szText);
}
