// The program's texture loading at start-up, run in a folder whose data lack
// one of the textures that it cannot do without.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "demo_process.h"

using e2e::DemoProcess;
using e2e::Millis;
namespace fs = std::filesystem;

namespace {

const char kExitMessage[] = "Texture couln't be loaded. Exiting...\n";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A fresh folder whose data/ links to everything of the repository's data/
// but the file `omitted` (a path below data/).
class DataWithout {
 public:
  explicit DataWithout(const fs::path& omitted) {
    char szTemplate[] = "/tmp/halvorin-e2e-XXXXXX";
    m_dir = mkdtemp(szTemplate);
    Mirror(fs::path(HALVORIN_SOURCE_DIR) / "data", m_dir / "data", omitted);
  }
  ~DataWithout() {
    std::error_code error;
    fs::remove_all(m_dir, error);
  }
  std::string Dir() const { return m_dir.string(); }

 private:
  static void Mirror(const fs::path& from, const fs::path& to, const fs::path& omitted) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
      const fs::path name = entry.path().filename();
      if (name == *omitted.begin()) {
        // The omitted file itself, or the folder that holds it.
        if (std::distance(omitted.begin(), omitted.end()) > 1)
          Mirror(entry.path(), to / name, omitted.lexically_relative(name));
        continue;
      }
      fs::create_symlink(entry.path(), to / name);
    }
  }

  fs::path m_dir;
};

struct Outcome {
  int nStatus;
  std::string szOutput;
};

Outcome StartWithout(const fs::path& omitted) {
  DataWithout data(omitted);
  DemoProcess demo({}, {}, HALVORIN_EXE, data.Dir());
  const auto status = demo.WaitForExit(Millis(30000));
  EXPECT_TRUE(status.has_value()) << demo.Output();
  return {status.value_or(-1), demo.Output()};
}

}  // namespace

TEST(TextureStartup, MissingFirstRockWallMapEndsTheProgramWithStatusZeroAndOneMessage) {
  const Outcome run = StartWithout("textures/rockwall.tga");
  ASSERT_TRUE(WIFEXITED(run.nStatus)) << run.szOutput;
  EXPECT_EQ(WEXITSTATUS(run.nStatus), 0);
  EXPECT_EQ(Count(run.szOutput, kExitMessage), 1) << run.szOutput;
  EXPECT_LT(run.szOutput.find("Total time:"), run.szOutput.find(kExitMessage));
  EXPECT_EQ(run.szOutput.find("Creating textures...\n"), std::string::npos) << run.szOutput;
}

TEST(TextureStartup, MissingPaperEndsTheProgramBeforeCreatingTextures) {
  const Outcome run = StartWithout("paper.dds");
  ASSERT_TRUE(WIFEXITED(run.nStatus)) << run.szOutput;
  EXPECT_EQ(WEXITSTATUS(run.nStatus), 0);
  EXPECT_EQ(Count(run.szOutput, kExitMessage), 1) << run.szOutput;
  EXPECT_EQ(run.szOutput.find("Creating textures...\n"), std::string::npos) << run.szOutput;
  EXPECT_EQ(run.szOutput.find("drag mouse to rotate model\n"), std::string::npos) << run.szOutput;
}
