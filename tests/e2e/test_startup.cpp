// The program from its start to the Escape key, on the X display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <thread>

#include "demo_process.h"

using e2e::DemoProcess;
using e2e::Millis;

namespace {

const Millis kStartTimeout(20000);

std::string Window(DemoProcess& demo) {
  const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
  EXPECT_TRUE(window.has_value()) << demo.Output();
  return window.value_or("");
}

}  // namespace

TEST(Startup, ConsoleOpensWithThePbufferTheRunningTimeAndTheExtensionReport) {
  DemoProcess demo;
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout)) << demo.Output();
  const std::string out = demo.Output();
  // The global pbuffer announces itself before main runs. The extension
  // report has no line break of its own: the next line of standard output
  // continues it.
  const std::regex expected(
      "Declare a Pbuffer with \"rgb depth=24\" parameters\n"
      "Total time:238\\.000000 s\n"
      "Error - required extensions were not supported: (GL_[A-Za-z0-9_]+ )+"
      "Creating textures\\.\\.\\.\n"
      "Sylvar Demo info:\n"
      "  x/X \\.\\.\\. move object in x direction\n"
      "  y/Y \\.\\.\\. move object in y direction\n"
      "  z/Z \\.\\.\\. move object in z direction\n"
      "  p   \\.\\.\\. pause animation\n"
      "  r   \\.\\.\\. reset default camera view\n"
      "  0-9 \\.\\.\\. different positions within the demo\n"
      "  drag mouse to rotate the scene\n"
      "PaperTextureAlpha: 0\\.24, TexturedModelAlpha: 0\\.59\n"
      "Position x: 0\\.0, y 0\\.0 z 0\\.0\n"
      "drag mouse to rotate model\n");
  EXPECT_TRUE(std::regex_match(out, expected)) << out;
  // The WGL layer serves the pbuffer names; Mesa has no NV programs.
  for (const char* name : {"WGL_ARB_pbuffer", "WGL_ARB_pixel_format", "WGL_ARB_render_texture"})
    EXPECT_EQ(out.find(name), std::string::npos) << name;
  for (const char* name : {"GL_NV_vertex_program ", "GL_NV_fragment_program "})
    EXPECT_NE(out.find(name), std::string::npos) << name;
}

TEST(Startup, FullScreenWindowKeepsDrawingAndTakesKeys) {
  DemoProcess demo;
  const std::string window = Window(demo);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout));

  // Requested at 1024 x 769, then made full screen: on a screen as wide as
  // the request the width alone does not tell.
  const e2e::Geometry screen = e2e::ScreenGeometry();
  e2e::Geometry g;
  for (int i = 0; i < 50; ++i) {
    g = e2e::WindowGeometry(window);
    if (g.width == screen.width && g.height == screen.height) break;
    std::this_thread::sleep_for(Millis(100));
  }
  EXPECT_EQ(g.width, screen.width);
  EXPECT_EQ(g.height, screen.height);

  // The idle callback asks for frame after frame: the process keeps working.
  const long before = demo.CpuTicks();
  std::this_thread::sleep_for(Millis(1000));
  EXPECT_GT(demo.CpuTicks() - before, 5);

  e2e::TypeKeys(window, "x x");
  EXPECT_TRUE(demo.WaitForOutput("Position x: 0.5, y 0.0 z 0.0\n", Millis(5000))) << demo.Output();

  // A smaller window: the program goes on drawing and taking keys.
  e2e::Run("xdotool windowsize " + window + " 800 600");
  e2e::TypeKeys(window, "X");
  EXPECT_TRUE(demo.WaitForOutput("Position x: 0.2, y 0.0 z 0.0\n", Millis(5000))) << demo.Output();
  EXPECT_FALSE(demo.WaitForExit(Millis(0)).has_value());
}

TEST(Startup, EscapeEndsTheProcessWithStatusZeroAndPrintsNothing) {
  DemoProcess demo;
  const std::string window = Window(demo);
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout));
  const size_t before = demo.Output().size();
  e2e::TypeKeys(window, "Escape");
  const auto status = demo.WaitForExit(Millis(10000));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(demo.Output().size(), before) << demo.Output().substr(before);
}

TEST(Startup, WithoutADisplayTheWindowLibraryReportsAndEnds) {
  DemoProcess demo(std::map<std::string, std::string>{{"DISPLAY", ""}});
  const auto status = demo.WaitForExit(Millis(10000));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status)) << "ended by a signal: " << WTERMSIG(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_NE(demo.Output().find("failed to open display"), std::string::npos) << demo.Output();
}
