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
#include "shader_files.h"

// How gtest shows a program in its messages.
void PrintTo(const ShaderFile& f, std::ostream* os) { *os << f.szFile; }

namespace {

// "vp_charcoal" of "data/cg/vp_charcoal.cg": the golden file's name and the
// test's.
std::string NameOf(const ShaderFile& f) {
  std::string s = f.szFile;
  s = s.substr(s.rfind('/') + 1);
  return s.substr(0, s.rfind('.'));
}

class DemoGlsl : public ::testing::TestWithParam<ShaderFile> {};

TEST_P(DemoGlsl, IsByteIdenticalToItsGoldenFile) {
  const ShaderFile& f = GetParam();
  const std::string sName = NameOf(f);
  cg::CompileRequest request;
  request.sPath = std::string(HALVORIN_SOURCE_DIR) + "/" + f.szFile;
  if (f.szEntry != nullptr) request.sEntry = f.szEntry;
  request.stage = f.eProfile == SHADER_ARBVP1 ? cg::Stage::VERTEX : cg::Stage::FRAGMENT;
  cg::DiskReader reader;
  cg::CompiledProgram out;
  std::string sListing;
  ASSERT_EQ(cg::Compile(request, reader, out, sListing), cg::CompileStatus::OK) << sListing;
  EXPECT_EQ(sListing, "");

  std::string sGolden = std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/cg_glsl/" + sName + ".glsl";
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
  ADD_FAILURE() << sName << ": the GLSL differs from " << sGolden << " from line " << iLine << ":\n  got:  " << a
                << "\n  want: " << b;
}

INSTANTIATE_TEST_SUITE_P(TwelvePrograms, DemoGlsl, ::testing::ValuesIn(kShaderFiles),
                         [](const ::testing::TestParamInfo<ShaderFile>& info) { return NameOf(info.param); });

}  // namespace
