// The GLSL that the compiler makes of the demo's twelve programs, byte for
// byte as in tests/fixtures/cg_glsl: a change of the compiler that is meant
// to leave its output alone must keep these. After a deliberate change of the
// output, HALVORIN_UPDATE_GOLDEN=1 writes the files anew, to be reviewed
// with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler.h"

namespace {

struct DemoProgram {
  const char* name;  // data/cg/<name>.cg, tests/fixtures/cg_glsl/<name>.glsl
  const char* entry;
  cg::Stage stage;
};

std::ostream& operator<<(std::ostream& os, const DemoProgram& p) { return os << p.name; }

// The entries as the shader manager asks for them; "main" for a null entry.
const DemoProgram PROGRAMS[] = {
    {"vp_charcoal", "vp_varying", cg::Stage::VERTEX}, {"fp_charcoal", "fp_texture", cg::Stage::FRAGMENT},
    {"vp_skybox", "vp_skybox", cg::Stage::VERTEX},    {"fp_skybox", "fp_skybox", cg::Stage::FRAGMENT},
    {"vp_brdf", "vp_brdf", cg::Stage::VERTEX},        {"fp_brdf", "fp_brdf", cg::Stage::FRAGMENT},
    {"vp_mirror", "vp_mirror", cg::Stage::VERTEX},    {"fp_mirror", "fp_mirror", cg::Stage::FRAGMENT},
    {"vp_parallax", "main", cg::Stage::VERTEX},       {"fp_parallax_bump", "main", cg::Stage::FRAGMENT},
    {"vp_shadow", "vp_shadow", cg::Stage::VERTEX},    {"fp_shadow", "fp_shadow", cg::Stage::FRAGMENT},
};

class DemoGlsl : public ::testing::TestWithParam<DemoProgram> {};

TEST_P(DemoGlsl, IsByteIdenticalToItsGoldenFile) {
  const DemoProgram& p = GetParam();
  cg::CompileRequest request;
  request.sPath = std::string(HALVORIN_SOURCE_DIR) + "/data/cg/" + p.name + ".cg";
  request.sEntry = p.entry;
  request.stage = p.stage;
  cg::DiskReader reader;
  cg::CompiledProgram out;
  std::string sListing;
  ASSERT_EQ(cg::Compile(request, reader, out, sListing), cg::CompileStatus::OK) << sListing;
  EXPECT_EQ(sListing, "");

  std::string sGolden = std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/cg_glsl/" + p.name + ".glsl";
  const char* update = std::getenv("HALVORIN_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(sGolden, std::ios::binary) << out.sGlsl;
    GTEST_SKIP() << "wrote " << sGolden;
  }
  std::ifstream in(sGolden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << sGolden;
  std::ostringstream want;
  want << in.rdbuf();
  if (out.sGlsl == want.str()) return;
  // The first line that differs, for the failure message.
  std::istringstream got(out.sGlsl), wanted(want.str());
  std::string a, b;
  int iLine = 1;
  while (std::getline(got, a) && std::getline(wanted, b) && a == b) ++iLine;
  ADD_FAILURE() << p.name << ": the GLSL differs from " << sGolden << " from line " << iLine << ":\n  got:  " << a
                << "\n  want: " << b;
}

INSTANTIATE_TEST_SUITE_P(TwelvePrograms, DemoGlsl, ::testing::ValuesIn(PROGRAMS),
                         [](const ::testing::TestParamInfo<DemoProgram>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
