// The shadow phase of the flight on the screen, and a start-up without the
// spot-light texture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "demo_process.h"

using e2e::DataWithout;
using e2e::DemoProcess;
using e2e::Millis;

namespace {

const Millis kStartTimeout(20000);

// Pixels in the spot light's pale cream: bright in all three channels.
int SpotLitPixels(const std::string& rgb) {
  int n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = (std::uint8_t)rgb[i], g = (std::uint8_t)rgb[i + 1], b = (std::uint8_t)rgb[i + 2];
    n += r > 150 && g > 150 && b > 120 && r - b < 60;
  }
  return n;
}

}  // namespace

TEST(ShadowPhase, TheSpotLightCirclesOverStationThreeWhileTheClockIsHeld) {
  DemoProcess demo;
  const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
  ASSERT_TRUE(window.has_value()) << demo.Output();
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", kStartTimeout)) << demo.Output();
  const size_t nStart = demo.Output().size();
  // Paused, then at the first jump time inside the shadow window (89).
  e2e::TypeKeys(*window, "p 7");
  std::this_thread::sleep_for(Millis(1500));
  const std::string first = e2e::CaptureRgb("shadow_first");
  std::this_thread::sleep_for(Millis(1500));
  const std::string second = e2e::CaptureRgb("shadow_second");
  ASSERT_FALSE(first.empty());

  // The statue and station 3's floor (its box draws with the shadow
  // programs) show the spot-light pattern. The light goes on circling with
  // every frame, so the held picture changes.
  EXPECT_GT(SpotLitPixels(first), 1500);

  EXPECT_GT(e2e::DifferentPixels(first, second), 1000);
  // Only the keys' status lines: no framebuffer message, no GL error.
  const std::string out = demo.Output().substr(nStart);
  EXPECT_EQ(out.find("FBO"), std::string::npos) << out;
  EXPECT_EQ(out.find("invalid"), std::string::npos) << out;
  EXPECT_FALSE(demo.WaitForExit(Millis(0)).has_value());
}

TEST(ShadowPhase, AMissingSpotLightTextureStopsTheStartUp) {
  DataWithout data("textures/lightmap.png");
  DemoProcess demo({}, {}, HALVORIN_EXE, data.Dir());
  const auto status = demo.WaitForExit(Millis(30000));
  ASSERT_TRUE(status.has_value()) << demo.Output();
  // The texture object's assertion, after the shaders were set up.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT) << demo.Output();
  const std::string out = demo.Output();
  EXPECT_NE(out.find("m_bValid"), std::string::npos) << out;
  EXPECT_LT(out.find("drag mouse to rotate model\n"), out.find("m_bValid")) << out;
}
