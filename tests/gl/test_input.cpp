// The input callbacks: toggles, weights, offsets, the drag and the menu.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "sylvar_main.h"

namespace {

// Calls the window library's callbacks directly, without an event loop, and checks the globals
// they change and the status lines they print. Press sends a key one or more times and returns the
// output of all the presses together. InputTest resets toggles, weights, offsets, rotation, clock
// and drag before each test, but not the light position, the contrast texture names, the gamma or
// vCoeff, so tests that depend on those set them or have a callback do it first.
std::string Press(unsigned char key, int times = 1) {
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < times; ++i) Keyboard(key, 0, 0);
  return ::testing::internal::GetCapturedStdout();
}

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartTheProgramOnce(); }
  void SetUp() override {
    // With all toggles off, an odd number of presses leaves a key on and an even number leaves it
    // off.
    for (bool& b : bKeyToggled) b = false;
    fPaperTextureAlpha = 0.24f;
    fTexturedModelAlpha = 0.59f;
    vPosition[0] = vPosition[1] = vPosition[2] = 0.0f;
    fRotX = fRotY = 0.0f;
    fTime = 0.0f;
    bDragging = false;
  }
};

}  // namespace

TEST_F(InputTest, LowerPPausesAndRaisesThePaperWeight) {
  EXPECT_EQ(Press('p'),
            "PaperTextureAlpha: 0.25, TexturedModelAlpha: 0.59\n"
            "Position x: 0.0, y 0.0 z 0.0\n");
  EXPECT_TRUE(bKeyToggled[(unsigned char)'p']);
  EXPECT_EQ(Press('p'),
            "PaperTextureAlpha: 0.26, TexturedModelAlpha: 0.59\n"
            "Position x: 0.0, y 0.0 z 0.0\n");
  // The second press turns the pause off again but raises the weight a second time. Toggles are
  // kept per character code, so 'P' is not affected by 'p'.
  EXPECT_FALSE(bKeyToggled[(unsigned char)'p']);
  EXPECT_FALSE(bKeyToggled[(unsigned char)'P']);
}

TEST_F(InputTest, WeightsStayWithinZeroAndOne) {
  // 30 steps of 0.01 from 0.24 would end at -0.06. The exact comparison with 0 needs the limit
  // itself to be stored, since repeated float steps would rarely land on it.
  Press('P', 30);
  EXPECT_EQ(fPaperTextureAlpha, 0.0f);
  // With no paper weight the other two coefficients share the whole: 1 - 0.59 = 0.41 and 0.59.
  EXPECT_NEAR(vCoeff[0], 1.0f - 0.59f, 1e-6f);
  EXPECT_NEAR(vCoeff[1], 0.59f, 1e-6f);
  EXPECT_EQ(vCoeff[2], 0.0f);
  Press('p', 120);  // 60 of them also toggle the pause
  EXPECT_EQ(fPaperTextureAlpha, 1.0f);
  EXPECT_EQ(vCoeff[0], 0.0f);
  EXPECT_EQ(vCoeff[1], 0.0f);
  EXPECT_EQ(vCoeff[2], 1.0f);
  Press('T', 100);
  EXPECT_EQ(fTexturedModelAlpha, 0.0f);
  Press('t', 150);
  EXPECT_EQ(fTexturedModelAlpha, 1.0f);
}

TEST_F(InputTest, StartWeightsGiveTheStartCoefficients) {
  // Any key would do; 'h' is used because it changes no weight. SetUp writes only the weights, and
  // the key press brings vCoeff up to date with them.
  Press('h');
  // The paper takes its 0.24 first and the model's weight divides the rest: 0.76 * 0.41 = 0.3116
  // and 0.76 * 0.59 = 0.4484. The three add up to 1.
  EXPECT_NEAR(vCoeff[0], 0.3116f, 1e-6f);
  EXPECT_NEAR(vCoeff[1], 0.4484f, 1e-6f);
  EXPECT_NEAR(vCoeff[2], 0.24f, 1e-6f);
}

TEST_F(InputTest, HelpTextThenStatus) {
  EXPECT_EQ(Press('h'),
            "Sylvar Demo info:\n"
            "  x/X ... move object in x direction\n"
            "  y/Y ... move object in y direction\n"
            "  z/Z ... move object in z direction\n"
            "  p   ... pause animation\n"
            "  r   ... reset default camera view\n"
            "  0-9 ... different positions within the demo\n"
            "  drag mouse to rotate the scene\n"
            "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\n"
            "Position x: 0.0, y 0.0 z 0.0\n");
}

TEST_F(InputTest, OffsetKeysAndReset) {
  Press('x', 3);
  Press('Y');
  Press('z', 2);
  Press('Z', 6);
  // Each press moves by 0.25, which a float holds exactly, so equality is fair: three up give
  // 0.75, and two up with six down give -1.
  EXPECT_EQ(vPosition[0], 0.75f);
  EXPECT_EQ(vPosition[1], -0.25f);
  EXPECT_EQ(vPosition[2], -1.0f);
  // Set by hand, without a drag, to show that 'r' clears the rotation along with the offsets.
  fRotX = 12.0f;
  EXPECT_EQ(Press('r'),
            "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\n"
            "Position x: 0.0, y 0.0 z 0.0\n");
  EXPECT_EQ(vPosition[0], 0.0f);
  EXPECT_EQ(fRotX, 0.0f);
}

TEST_F(InputTest, KeysWithoutACommandStillPrintTheStatus) {
  for (unsigned char key : {' ', 'c', 'C', 'q'}) {
    EXPECT_EQ(Press(key),
              "PaperTextureAlpha: 0.24, TexturedModelAlpha: 0.59\n"
              "Position x: 0.0, y 0.0 z 0.0\n")
        << key;
    // The toggle flips even for a key that has no command; 'c' and 'C' act only through it, when a
    // frame is drawn.
    EXPECT_TRUE(bKeyToggled[key]);
  }
}

TEST_F(InputTest, DigitsJumpAndAPausedClockStaysThere) {
  for (int d = 0; d < 10; ++d) {
    Press((unsigned char)('0' + d));
    EXPECT_EQ(fTime, fJumpTime[d]);
  }
  Press('p');  // pause
  Press('7');
  EXPECT_EQ(fTime, 89.0f);
  // Not 0, because a zero counter stands for a clock that has not started, and the time would then
  // stand still even without the pause.
  LONGLONG nLast = 1;
  // The counter advances by 10000000000 at 1000000000 a second, so a running clock would gain 10
  // seconds here.
  fTime = AdvanceClock(fTime, 1 + 10000000000LL, nLast, 1000000000LL, bKeyToggled[(unsigned char)'p'], 120.0f);
  EXPECT_EQ(fTime, 89.0f);
}

TEST_F(InputTest, ArrowKeysNudgeTheLight) {
  vLightPosition[0] = 10.0f;
  vLightPosition[1] = 200.0f;
  vLightPosition[2] = 200.0f;
  ::testing::internal::CaptureStdout();
  SpecialKeys(GLUT_KEY_LEFT, 0, 0);
  SpecialKeys(GLUT_KEY_UP, 0, 0);
  SpecialKeys(GLUT_KEY_UP, 0, 0);
  SpecialKeys(GLUT_KEY_F1, 0, 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Steps of 0.25 are printed with one decimal, and exact ties go to the even digit: 9.75 shows as
  // 9.8 but 200.25 as 200.2. F1 moves nothing and still prints the line.
  EXPECT_EQ(out,
            "LightPosition x: 9.8, y 200.0 z 200.0\n"
            "LightPosition x: 9.8, y 200.2 z 200.0\n"
            "LightPosition x: 9.8, y 200.5 z 200.0\n"
            "LightPosition x: 9.8, y 200.5 z 200.0\n");
  EXPECT_EQ(vLightPosition[0], 9.75f);
  SpecialKeys(GLUT_KEY_RIGHT, 0, 0);
  SpecialKeys(GLUT_KEY_DOWN, 0, 0);
  EXPECT_EQ(vLightPosition[0], 10.0f);
  EXPECT_EQ(vLightPosition[1], 200.25f);
}

TEST_F(InputTest, OnlyTheWindowLibrarysSpecialKeysSendTheLight) {
  vLightPosition[0] = -100.0f;
  vLightPosition[1] = 50.0f;
  vLightPosition[2] = 100.0f;
  // freeglut reports these through the special-key callback too.
  for (int key :
       {GLUT_KEY_SHIFT_L, GLUT_KEY_SHIFT_R, GLUT_KEY_CTRL_L, GLUT_KEY_CTRL_R, GLUT_KEY_ALT_L, GLUT_KEY_ALT_R,
        GLUT_KEY_SUPER_L, GLUT_KEY_SUPER_R, GLUT_KEY_NUM_LOCK, GLUT_KEY_BEGIN, GLUT_KEY_DELETE, 0, 13, 99, 0x78}) {
    ::testing::internal::CaptureStdout();
    // Modifier keys and unknown codes must neither print nor move the light. Capturing each key
    // separately lets a failure name the key.
    SpecialKeys(key, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << key;
  }
  EXPECT_EQ(vLightPosition[0], -100.0f);
  EXPECT_EQ(vLightPosition[1], 50.0f);

  // These keys do print, but the line stays the same for each of them because only the arrows move
  // the light.
  const std::string line = "LightPosition x: -100.0, y 50.0 z 100.0\n";
  for (int key : {GLUT_KEY_F1, GLUT_KEY_F12, GLUT_KEY_PAGE_UP, GLUT_KEY_PAGE_DOWN, GLUT_KEY_HOME, GLUT_KEY_END,
                  GLUT_KEY_INSERT}) {
    ::testing::internal::CaptureStdout();
    SpecialKeys(key, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line) << key;
  }
}

TEST_F(InputTest, DragTurnsByHalfThePixelsRoundedDown) {
  Mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
  EXPECT_TRUE(bDragging);
  struct Step {
    int x, y;
    float fRotY, fRotX;
  } steps[] = {{99, 100, -1, 0}, {100, 101, -1, 0}, {97, 104, -3, 1}, {100, 101, -2, -1}};
  // Each move counts from the previous one, not from where the button went down, and is halved and
  // rounded down by itself. Moving 1 left gives -1, and 1 back right gives 0, so the angle stays
  // at -1. Then -3 gives -2, for -3 in all, and +3 gives 1, for -2.
  for (const Step& s : steps) {
    Motion(s.x, s.y);
    EXPECT_EQ(fRotY, s.fRotY);
    EXPECT_EQ(fRotX, s.fRotX);
  }
  Mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  EXPECT_FALSE(bDragging);
  // With the button up, motion must not turn the scene, however far the pointer is from the last
  // drag position.
  Motion(500, 500);
  EXPECT_EQ(fRotY, -2.0f);
  Mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 5);
  EXPECT_FALSE(bDragging);
}

TEST_F(InputTest, MenuPicksContrastTextureAndGamma) {
  // The names only have to differ from each other, since the callback is checked for which entry
  // it picks and nothing is drawn with them.
  for (int k = 0; k < 6; ++k) nContrastTexIds[k] = 100 + k;
  MenuCallback(4);
  EXPECT_EQ(nCurrentContrastTexId, 104u);
  // Both entries tried here fit 1.5 + 0.5 * entry: 4 gives 3.5 and 2 gives 2.5.
  EXPECT_EQ(fGamma, 3.5f);
  // The valid entries are 0 to 5. One past the end and a negative one must leave both texture and
  // gamma as entry 4 set them.
  MenuCallback(6);
  MenuCallback(-1);
  EXPECT_EQ(nCurrentContrastTexId, 104u);
  EXPECT_EQ(fGamma, 3.5f);
  MenuCallback(2);
  EXPECT_EQ(nCurrentContrastTexId, 102u);
  EXPECT_EQ(fGamma, 2.5f);
}
