// The frame loop on the real driver: projection, camera, light and error
// report of one frame, and the reshape callback.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "program_fixture.h"
#include "sound_system.hpp"
#include "sylvar_main.h"

namespace {

// Runs whole frames through Display() on the live GL context, then reads back the matrices, light
// state and program globals the frame left behind. FrameTest puts those globals in a known state
// before each of its tests, with the clock held so that a test picks the moment by writing fTime.
// Expected matrices are not worked out by hand: Build issues the same GL calls on a pushed matrix,
// and ExpectMatrixNear compares the two. The tests at the end need no frame; they check Reshape
// and the order in which a Keyframe multiplies its transformations.
struct Matrix {
  // Column-major as GL returns it: row r of column k is m[4 * k + r], so a translation stands in
  // m[12], m[13] and m[14].
  GLfloat m[16];
};

Matrix Get(GLenum which) {
  Matrix r;
  glGetFloatv(which, r.m);
  return r;
}

// The same transformations on a clean modelview stack, read back.
template <typename F>
Matrix Build(F f) {
  glMatrixMode(GL_MODELVIEW);
  // The push keeps the view matrix of the last frame. Tests may therefore read GL_MODELVIEW_MATRIX
  // after Build as well as before it.
  glPushMatrix();
  glLoadIdentity();
  f();
  const Matrix r = Get(GL_MODELVIEW_MATRIX);
  glPopMatrix();
  return r;
}

void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Runs one frame with the clock held and returns what it printed.
std::string Frame() {
  ::testing::internal::CaptureStdout();
  Display();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

class FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartTheProgramOnce(); }
  void SetUp() override {
    // GL can hold more than one error flag, so this loops until none is left. An error from an
    // earlier test would otherwise appear in this test's frame output.
    while (glGetError() != GL_NO_ERROR) {
    }
    bKeyToggled[(unsigned char)'p'] = true;  // clock held
    bKeyToggled[(unsigned char)'c'] = false;
    bKeyToggled[(unsigned char)'C'] = false;
    fTime = 0.0f;
    fRotX = fRotY = 0.0f;
    vPosition[0] = vPosition[1] = vPosition[2] = 0.0f;
    nWindowWidth = 1024;
    nWindowHeight = 769;
  }
};

}  // namespace

TEST_F(FrameTest, ProjectionFollowsTheWindowAspect) {
  nWindowWidth = 1280;
  nWindowHeight = 720;
  EXPECT_EQ(Frame(), "");
  const Matrix p = Get(GL_PROJECTION_MATRIX);
  // gluPerspective(90, aspect, 0.3, 150): m[5] = 1, m[0] = 1 / aspect.
  EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
  // The cotangent of half of 90 degrees is 1, which leaves only the aspect: 720 / 1280 = 0.5625.
  EXPECT_NEAR(p.m[0], 720.0f / 1280.0f, 1e-6f);
  EXPECT_NEAR(p.m[10], -(150.0f + 0.3f) / (150.0f - 0.3f), 1e-5f);
  EXPECT_NEAR(p.m[14], -2.0f * 150.0f * 0.3f / (150.0f - 0.3f), 1e-5f);
}

TEST_F(FrameTest, CameraFollowsTheTracksAtTheClockPlusOne) {
  fTime = 89.0f;
  fRotX = 10.0f;
  fRotY = -20.0f;
  vPosition[0] = 0.5f;
  Frame();
  const Matrix view = Get(GL_MODELVIEW_MATRIX);
  // The poses belong to fTime + 1, so a clock of 89 is compared with the tracks at 90.
  const Keyframe camera = cameraTrack.EvaluateAtTime(90.0f);
  const Keyframe glider = modelTrack.EvaluateAtTime(90.0f);
  EXPECT_NEAR(modelPose.m_fY, -100.0f, 1e-3f);
  // GL multiplies each call on the right, so the order below is part of the expectation. The mouse
  // rotation stands between the camera's translation and its rotation, and the glider's inverse
  // translation comes after both, which makes the glider the centre of the turn.
  const Matrix expected = Build([&] {
    gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0);
    camera.Translate();
    glRotatef(10.0f, 1, 0, 0);
    glRotatef(-20.0f, 0, 1, 0);
    camera.Rotate();
    glider.TranslateInverse();
    glTranslatef(0.5f, 0, 0);
    // Inside the shadow window the frame ends on the shadow scene's camera:
    // the flight's camera with the scene's placement.
    glTranslatef(0, -120, -30);
    glScalef(6, 6, 6);
  });
  ExpectMatrixNear(view, expected, 1e-4f);
}

// The clock is set to 50 although the expected matrix has no track in it: with 'c' on, neither the
// camera's nor the glider's pose may enter the view.
TEST_F(FrameTest, FreeCameraAppliesOnlyTheMouseAndOffset) {
  fTime = 50.0f;
  fRotY = 30.0f;
  vPosition[2] = -2.0f;
  bKeyToggled[(unsigned char)'c'] = true;
  Frame();
  const Matrix expected = Build([] {
    gluLookAt(0, 0, 1, 0, 0, 0, 0, 1, 0);
    glRotatef(0.0f, 1, 0, 0);
    glRotatef(30.0f, 0, 1, 0);
    glTranslatef(0, 0, -2.0f);
  });
  ExpectMatrixNear(Get(GL_MODELVIEW_MATRIX), expected, 1e-5f);
}

TEST_F(FrameTest, HeldCameraKeepsItsLastPose) {
  fTime = 20.0f;
  Frame();
  // Copied before 'C' goes on, so this is the pose of clock 20. The second frame must leave it
  // untouched, hence the exact comparisons, while the glider moves on to its pose at 71.
  const Keyframe held = cameraPose;
  bKeyToggled[(unsigned char)'C'] = true;
  fTime = 70.0f;
  Frame();
  EXPECT_EQ(cameraPose.m_fRotY, held.m_fRotY);
  EXPECT_EQ(cameraPose.m_fX, held.m_fX);
  EXPECT_NEAR(modelPose.m_fX, modelTrack.EvaluateAtTime(71.0f).m_fX, 1e-4f);
}

TEST_F(FrameTest, LightOrbitsAndStandsInWorldCoordinates) {
  struct Case {
    float fTime;
    // The values follow a sine of amplitude 400 and period 7.2. For example 0.9 is an eighth of a
    // turn, 45 degrees, and 400 * 0.7071 = 282.84.
    float fX;
  } cases[] = {{0.0f, 0.0f}, {7.2f, 0.0f}, {1.8f, 400.0f}, {5.4f, -400.0f}, {0.9f, 282.842712f}};
  for (const Case& c : cases) {
    fTime = c.fTime;
    Frame();
    EXPECT_NEAR(vLightPosition[0], c.fX, 2e-3f) << c.fTime;
    EXPECT_EQ(vLightPosition[1], 200.0f);
    EXPECT_EQ(vLightPosition[2], 200.0f);
    EXPECT_EQ(vLightPosition[3], 1.0f);
    // GL keeps the light in eye coordinates: the camera times the world position.
    const Matrix view = Get(GL_MODELVIEW_MATRIX);
    // GL transforms the position by the modelview matrix in force when the light is set. The
    // comparison relies on the frame ending with that same matrix, which holds at these early
    // times but not inside the shadow window.
    GLfloat eye[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, eye);
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += (double)view.m[4 * k + r] * vLightPosition[k];
      EXPECT_NEAR(eye[r], sum, 1e-2) << c.fTime << " row " << r;
    }
  }
}

TEST_F(FrameTest, LightAndMaterialState) {
  Frame();
  GLfloat v[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  EXPECT_EQ(v[0], 0.5f);
  EXPECT_EQ(v[3], 1.0f);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
  EXPECT_EQ(v[1], 0.5f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  // The models' materials took over from the colour material and left it off.
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));  // switched off again after the scene
}

TEST_F(FrameTest, PrintsAtMostOneGlErrorPerFrame) {
  glEnable(GL_TEXTURE_BINDING_2D);  // GL_INVALID_ENUM
  // Selects the stack for the pop below. Only one matrix is on it between frames, so the pop
  // underflows and leaves the matrix as it was.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();  // GL_STACK_UNDERFLOW, not recorded while the first is pending
  const std::string first = Frame();
  EXPECT_EQ(first, "invalid enumerant\n");
  // The empty second report shows that the first frame also cleared the error it printed.
  EXPECT_EQ(Frame(), "");
}

TEST_F(FrameTest, TheFirstFrameOnlyStartsTheClock) {
  ::testing::internal::CaptureStdout();
  fTime = 0.0f;
  nLastCounter = 0;
  // With the pause off, only the zero nLastCounter can keep fTime at 0. A held clock would pass
  // this check for the wrong reason.
  bKeyToggled[(unsigned char)'p'] = false;
  Display();
  EXPECT_EQ(fTime, 0.0f);
  EXPECT_GT(nLastCounter, 0);
  bKeyToggled[(unsigned char)'p'] = true;
  ::testing::internal::GetCapturedStdout();
}

TEST(ReshapeTest, SetsViewportAndProjectionAndIgnoresZeroHeight) {
  Reshape(800, 600);
  EXPECT_EQ(nWindowWidth, 800);
  EXPECT_EQ(nWindowHeight, 600);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Code that runs after a resize multiplies onto the current matrix, so the projection must not
  // stay selected.
  EXPECT_EQ(mode, GL_MODELVIEW);
  const Matrix p = Get(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(p.m[0], 600.0f / 800.0f, 1e-6f);
  // Reshape uses its own planes, 0.2 and 4096, not the 0.3 and 150 of a frame: -1638.4 / 4095.8 is
  // about -0.4.
  EXPECT_NEAR(p.m[14], -2.0f * 4096.0f * 0.2f / (4096.0f - 0.2f), 1e-4f);

  // A zero height has no aspect ratio. The call must leave both the stored height and the viewport
  // of the previous call.
  Reshape(800, 0);
  EXPECT_EQ(nWindowHeight, 600);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[3], 600);
}

TEST(KeyframeTransforms, MultiplyInTheirOrder) {
  // Three different angles, and signs that differ, make a swapped axis or a wrong order show up in
  // the matrix.
  const Keyframe key(1.0f, -2.0f, 3.0f, 30.0f, 45.0f, 60.0f, 0.0f);
  ExpectMatrixNear(Build([&] { key.Rotate(); }), Build([] {
                     glRotatef(30, 1, 0, 0);
                     glRotatef(45, 0, 1, 0);
                     glRotatef(60, 0, 0, 1);
                   }),
                   1e-6f);
  ExpectMatrixNear(Build([&] { key.RotateReverse(); }), Build([] {
                     glRotatef(60, 0, 0, 1);
                     glRotatef(45, 0, 1, 0);
                     glRotatef(30, 1, 0, 0);
                   }),
                   1e-6f);
  // Translation first, then rotation: the object turns about its own origin and is then moved to
  // its place.
  ExpectMatrixNear(Build([&] { key.Apply(); }), Build([&] {
                     glTranslatef(1, -2, 3);
                     key.Rotate();
                   }),
                   1e-6f);
  const Matrix inverse = Build([&] { key.TranslateInverse(); });
  EXPECT_EQ(inverse.m[12], -1.0f);
  EXPECT_EQ(inverse.m[13], 2.0f);
  EXPECT_EQ(inverse.m[14], -3.0f);
}
