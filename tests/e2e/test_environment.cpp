// The program started in a hostile environment: a standard stream closed,
// an image file of the data damaged.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "demo_process.h"

using e2e::DemoProcess;
using e2e::Millis;
namespace fs = std::filesystem;

namespace {

const Millis kStartTimeout(20000);
const char kLoopReached[] = "drag mouse to rotate model\n";

// Types Escape into the program's window: the event loop must take it and
// end the process with status 0.
void EndWithEscape(DemoProcess& demo) {
  const auto window = e2e::FindWindow("^Halvorin$", kStartTimeout);
  ASSERT_TRUE(window.has_value()) << demo.Output();
  e2e::TypeKeys(*window, "Escape");
  const auto status = demo.WaitForExit(Millis(20000));
  ASSERT_TRUE(status.has_value()) << "Escape was not taken: " << demo.Output();
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal: " << WTERMSIG(*status) << "\n" << demo.Output();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << demo.Output();
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// With standard output closed the X connection would take its number, and
// the console lines would go into the X protocol stream.
TEST(Environment, AClosedStandardStreamDoesNotStopTheProgram) {
  for (int fd : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
    DemoProcess demo({}, {}, HALVORIN_EXE, HALVORIN_SOURCE_DIR, {fd});
    if (fd != 1) {
      EXPECT_TRUE(demo.WaitForOutput(kLoopReached, kStartTimeout)) << demo.Output();
    }
    EndWithEscape(demo);
    // Standard output went nowhere, standard error still to the console.
    if (fd == 1) {
      EXPECT_EQ(demo.Output().find("Declare a Pbuffer"), std::string::npos) << demo.Output();
      EXPECT_NE(demo.Output().find("Error - required extensions"), std::string::npos) << demo.Output();
    }
  }
}

// Image files cut short, where the image library's readers used to spin
// forever (a reflectance face inside its text chunks) or free an image twice
// (a colour map inside its pixels, and a PPM header cut after a line): each
// gives its fallback and the demo runs on.
TEST(Environment, DamagedImageFilesGiveTheirFallbackAndTheDemoRuns) {
  const struct {
    const char* szFile;
    size_t nLength;
  } cases[] = {{"brdf/anisogold-cube_D_face_0.png", 100},
               {"models/door.ppm", 1000},
               {"models/venus.ppm", 3},
               {"textures/pano_cube_2.jpg", 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szFile);
    const std::string bytes = FileBytes(fs::path(HALVORIN_SOURCE_DIR) / "data" / c.szFile);
    ASSERT_GT(bytes.size(), c.nLength);
    e2e::DataWithout data(c.szFile, bytes.substr(0, c.nLength));
    DemoProcess demo({}, {}, HALVORIN_EXE, data.Dir());
    ASSERT_TRUE(demo.WaitForOutput(kLoopReached, kStartTimeout)) << demo.Output();
    EXPECT_NE(demo.Output().find(std::string("Image file couldn't be loaded: data/") + c.szFile + "\n"),
              std::string::npos)
        << demo.Output();
    EndWithEscape(demo);
  }
}
