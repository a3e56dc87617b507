// Entry point of the GL test programs: one freeglut window with a
// compatibility-profile context, current for every test.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A death test runs in a fresh process of its own (with its own window and
  // context), never in a fork of one that holds a GL context.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Test discovery lists the tests without needing a display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "GL tests need an X display (scripts/test starts Xvfb)\n");
    return 1;
  }
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(320, 240);
  glutCreateWindow("GL test");
  if (glewInit() != GLEW_OK) {
    std::fprintf(stderr, "glewInit failed\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
