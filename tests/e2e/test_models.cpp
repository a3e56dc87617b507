// The start-up's ten model loads in a working folder whose data lacks the
// door model: the first door load reports it, the three later ones do not,
// and the demo goes on. The folder is made at SCRATCH_ROOT, with links to
// the repository's data.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "demo_process.h"

namespace {

// Links every entry of `from` into `to`, but `skip`.
void LinkEntries(const std::string& from, const std::string& to, const std::string& skip) {
  mkdir(to.c_str(), 0755);
  DIR* dir = opendir(from.c_str());
  ASSERT_NE(dir, nullptr) << from;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name == skip) continue;
    const std::string target = from + "/" + name, link = to + "/" + name;
    unlink(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  }
  closedir(dir);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(ModelLoads, MissingDoorFileIsReportedOnceAndStartUpGoesOn) {
  const std::string root = SCRATCH_ROOT, data = std::string(HALVORIN_SOURCE_DIR) + "/data";
  std::system(("rm -rf '" + root + "'").c_str());
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  LinkEntries(data, root + "/data", "models");
  LinkEntries(data + "/models", root + "/data/models", "door.txt");

  e2e::DemoProcess demo({}, {}, HALVORIN_EXE, root);
  ASSERT_TRUE(demo.WaitForOutput("drag mouse to rotate model\n", e2e::Millis(20000))) << demo.Output();
  const std::string out = demo.Output();
  EXPECT_EQ(Count(out, "Error loading door\n"), 1u) << out;
  EXPECT_EQ(Count(out, "Error loading"), 1u) << out;
  // Still running: the statue's first draw and the frames go on.
  EXPECT_FALSE(demo.WaitForExit(e2e::Millis(1500)).has_value()) << demo.Output();
}
