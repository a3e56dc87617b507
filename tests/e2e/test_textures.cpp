// The program's texture loading at start-up, run in a folder whose data lack
// one of the textures that it cannot do without.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "demo_process.h"

using e2e::DataWithout;
using e2e::DemoProcess;
using e2e::Millis;
namespace fs = std::filesystem;

namespace {

// A std::string is built from this for each Count call, while find takes it as it stands; both
// compare the newline too.
const char kExitMessage[] = "Texture couln't be loaded. Exiting...\n";

// Overlapping matches count too, since the search resumes one character after the start of the
// last match: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Outcome {
  int nStatus;
  std::string szOutput;
};

// A run still going after 30 seconds fails the expectation and yields -1, which WIFEXITED does not
// take for a normal exit, so the callers' ASSERT_TRUE ends the test there.
Outcome StartWithout(const fs::path& omitted) {
  DataWithout data(omitted);
  DemoProcess demo({}, {}, HALVORIN_EXE, data.Dir());
  const auto status = demo.WaitForExit(Millis(30000));
  EXPECT_TRUE(status.has_value()) << demo.Output();
  return {status.value_or(-1), demo.Output()};
}

}  // namespace

TEST(TextureStartup, MissingFirstRockWallMapEndsTheProgramWithStatusOneAndOneMessage) {
  const Outcome run = StartWithout("textures/rockwall.tga");
  ASSERT_TRUE(WIFEXITED(run.nStatus)) << run.szOutput;
  EXPECT_EQ(WEXITSTATUS(run.nStatus), 1);
  EXPECT_EQ(Count(run.szOutput, kExitMessage), 1) << run.szOutput;
  // A missing "Total time:" gives npos, the largest size_t, so this fails for an absent line as
  // well as for a late one.
  EXPECT_LT(run.szOutput.find("Total time:"), run.szOutput.find(kExitMessage));
  EXPECT_EQ(run.szOutput.find("Creating textures...\n"), std::string::npos) << run.szOutput;
}

TEST(TextureStartup, MissingPaperEndsTheProgramWithStatusOneBeforeCreatingTextures) {
  const Outcome run = StartWithout("paper.dds");
  ASSERT_TRUE(WIFEXITED(run.nStatus)) << run.szOutput;
  EXPECT_EQ(WEXITSTATUS(run.nStatus), 1);
  EXPECT_EQ(Count(run.szOutput, kExitMessage), 1) << run.szOutput;
  EXPECT_EQ(run.szOutput.find("Creating textures...\n"), std::string::npos) << run.szOutput;
  EXPECT_EQ(run.szOutput.find("drag mouse to rotate model\n"), std::string::npos) << run.szOutput;
}
