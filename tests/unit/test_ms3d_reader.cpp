// The MilkShape ASCII reader on small fixture files (none names a colour map
// that exists, so no GL context is needed), its own line scanners against the
// format's patterns, the bounds on its counts, the compact text form and the
// tangent-space builder.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ms3d_ascii.h"
#include "ms3d_reference.h"

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name + std::to_string(getpid()); }

std::string Fixture(const std::string& name) {
  return std::string(HALVORIN_SOURCE_DIR) + "/tests/fixtures/ms3d/" + name;
}

// What a model holds, in one line: each mesh with its material index and its
// vertex, normal and triangle counts, then each material's name.
std::string Summary(const Ms3dModel& model) {
  std::ostringstream s;
  s << "meshes:";
  for (int i = 0; i < model.num_meshes; ++i) {
    const Ms3dMesh& m = model.meshes[i];
    s << "[m" << model.material_indices[i] << " v" << m.num_vertices << " n" << m.num_normals << " t" << m.num_triangles
      << "]";
  }
  s << " materials:";
  for (int i = 0; i < model.num_materials; ++i) s << "[" << model.materials[i].name << "]";
  return s.str();
}

// The invariants that drawing and the tangent builder rely on.
void ExpectIndicesInside(const Ms3dModel& model) {
  for (int i = 0; i < model.num_meshes; ++i) {
    const Ms3dMesh& m = model.meshes[i];
    EXPECT_LT(model.material_indices[i], model.num_materials) << "mesh " << i;
    for (int j = 0; j < m.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(m.triangles[j].v[k], 0);
        EXPECT_LT(m.triangles[j].v[k], m.num_vertices);
        EXPECT_GE(m.triangles[j].n[k], 0);
        EXPECT_LT(m.triangles[j].n[k], m.num_normals);
      }
  }
}

struct ReaderCase {
  const char* file;
  const char* summary;
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

}  // namespace

// Every file opens, so Load returns true; a format error stops the reading
// and keeps what came before it.
TEST_P(ReaderTable, ReadsWhatTheFileHolds) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture(GetParam().file).c_str()));
  EXPECT_EQ(Summary(model), GetParam().summary);
  EXPECT_EQ(model.filename, Fixture(GetParam().file));
  ExpectIndicesInside(model);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderTable,
    ::testing::Values(
        ReaderCase{"only_comments.txt", "meshes: materials:"},
        ReaderCase{"vertex_flip.txt", "meshes:[m-1 v1 n0 t0] materials:"},
        // Six fields on a vertex line: the mesh stops there, nothing after it is read.
        ReaderCase{"six_field_vertex.txt", "meshes:[m-1 v2 n0 t0] materials:"},
        ReaderCase{"comment_in_block.txt", "meshes:[m-1 v2 n0 t0] materials:"},
        ReaderCase{"comment_between_blocks.txt", "meshes:[m0 v4 n1 t2] materials:[stone]"},
        ReaderCase{"material_index_minus1.txt", "meshes:[m-1 v4 n1 t2] materials:"},
        // An empty material name stops the reading: the second material and the
        // meshes after it are never read.
        ReaderCase{"empty_material_name.txt", "meshes: materials:[][]"},
        ReaderCase{"empty_maps.txt", "meshes: materials:[stone]"},
        // Not a section header: the mesh's lines are passed over at the top level.
        ReaderCase{"blanks_before_meshes.txt", "meshes: materials:[stone]"},
        ReaderCase{"count_zero.txt", "meshes: materials:[stone]"},
        // Seven numbers on a triangle line: only the triangles before it are kept.
        ReaderCase{"triangle_7_numbers.txt", "meshes:[m-1 v4 n1 t1] materials:"},
        ReaderCase{"triangle_9_numbers.txt", "meshes:[m0 v4 n1 t2] materials:[stone]"},
        ReaderCase{"header_without_index.txt", "meshes:[m-1 v4 n1 t2][m-1 v0 n0 t0] materials:"},
        ReaderCase{"modeller_crlf.txt", "meshes:[m0 v4 n1 t2][m1 v4 n1 t2] materials:[Material01][Material02]"},
        // Corners outside the mesh are a format error like the others.
        ReaderCase{"vertex_index_too_big.txt", "meshes:[m-1 v4 n1 t1] materials:"},
        ReaderCase{"vertex_index_negative.txt", "meshes:[m-1 v4 n1 t1] materials:"},
        ReaderCase{"normal_index_too_big.txt", "meshes:[m-1 v4 n1 t1] materials:"},
        ReaderCase{"normal_index_negative.txt", "meshes:[m-1 v4 n1 t1] materials:"},
        // A material the file does not have ends the meshes at that mesh, with
        // the materials block after the meshes or before them. (Above, where
        // the reading stopped before the materials, the meshes read draw
        // without one.)
        ReaderCase{"material_index_too_big.txt", "meshes:[m0 v4 n1 t2][m-1 v0 n0 t0][m-1 v0 n0 t0] materials:[stone]"},
        ReaderCase{"material_index_too_big_materials_first.txt",
                   "meshes:[m0 v4 n1 t2][m-1 v0 n0 t0] materials:[stone]"},
        // Negative counts, and counts the rest of the file cannot hold.
        ReaderCase{"negative_mesh_count.txt", "meshes: materials:"},
        ReaderCase{"negative_vertex_count.txt", "meshes:[m-1 v0 n0 t0] materials:"},
        ReaderCase{"negative_material_count.txt", "meshes: materials:"},
        ReaderCase{"count_beyond_file.txt", "meshes:[m-1 v0 n0 t0] materials:"},
        ReaderCase{"mesh_count_beyond_file.txt", "meshes: materials:"},
        // A second meshes block takes the place of the first.
        ReaderCase{"second_meshes_block.txt", "meshes:[m-1 v4 n1 t2] materials:"}));

TEST(Ms3dReader, MissingFileLeavesTheModelEmpty) {
  Ms3dModel model;
  EXPECT_FALSE(model.Load(Fixture("no_such_model.txt").c_str()));
  EXPECT_EQ(model.num_meshes, 0);
  EXPECT_EQ(model.num_materials, 0);
  EXPECT_EQ(model.meshes, nullptr);
  EXPECT_TRUE(model.filename.empty());
}

TEST(Ms3dReader, VertexLineKeepsPositionAndFlipsV) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("vertex_flip.txt").c_str()));
  const Ms3dVertex& p = model.meshes[0].vertices[0];
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.z, 3.0f);
  EXPECT_EQ(p.u, 0.25f);
  EXPECT_EQ(p.v, 0.25f);
}

// The modeller's files: CR LF line ends, frames, bones, comments.
TEST(Ms3dReader, ModellerFileWithCrLfReadsMaterialsInFull) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("modeller_crlf.txt").c_str()));
  ASSERT_EQ(model.num_materials, 2);
  const Ms3dMaterial& m = model.materials[1];
  EXPECT_STREQ(m.name, "Material02");
  EXPECT_EQ(m.model, &model);
  const float expected[4][4] = {
      {0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.7f, 0.6f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0, 0, 0, 1}};
  const float* colours[4] = {m.ambient, m.diffuse, m.specular, m.emissive};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(colours[c][k], expected[c][k]) << c << "," << k;
  EXPECT_EQ(m.shininess, 32.0f);
  EXPECT_EQ(m.transparency, 1.0f);
  EXPECT_STREQ(m.color_map, "");
  EXPECT_STREQ(m.alpha_map, "");
  EXPECT_EQ(m.texture, 0u);
  EXPECT_EQ(m.vertex_shader, nullptr);
  EXPECT_EQ(m.fragment_shader, nullptr);
  const Ms3dTriangle& t = model.meshes[1].triangles[1];
  EXPECT_EQ(t.v[0], 0);
  EXPECT_EQ(t.v[1], 2);
  EXPECT_EQ(t.v[2], 3);
  EXPECT_EQ(model.meshes[1].normals[0].normal[2], 1.0f);
}

// Quoted texts longer than their 31-character fields are cut, and the rest
// of the line is still read.
TEST(Ms3dReader, LongQuotedTextsAreCutToTheirFields) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("long_names.txt").c_str()));
  ASSERT_EQ(model.num_meshes, 1);
  EXPECT_EQ(model.material_indices[0], 0);
  EXPECT_EQ(model.meshes[0].num_triangles, 2);
  ASSERT_EQ(model.num_materials, 1);
  EXPECT_STREQ(model.materials[0].name, "a_material_name_longer_than_thi");
  EXPECT_STREQ(model.materials[0].alpha_map, "an_alpha_map_name_longer_than_i");
  EXPECT_EQ(model.materials[0].shininess, 32.0f);
}

// --- the reader's own scanners and the format's patterns ------------------------

namespace {

// Lines that the formatted scanner takes in its own ways: special values,
// Windows' "-1.#IND00", hexadecimal numbers, cut exponents, a second point,
// numbers beyond float or int, midpoints between floats, every kind of
// blank, headers with and without their blank.
const char* const TRICKY_LINES[] = {
    "nan -NaN +nAn(12)",
    "inf -Infinity INFINIT",
    "infx -1.#IND00 1.#QNAN0",
    "0x1p3 -0X1.8P-2 0x",
    "0x. 0xg 0x1e5",
    "1e 1e+ 1e-x",
    ".5 5. .",
    "-. + -",
    "+-5 1.5.3 1e5.3",
    "1e99 -1e-50 1e-40",
    "3.40282347e+38 3.4028236e38 1e39",
    "0.1000000000000000055511151231257827 1.00000005960464477539062 1.000000059604644775390625",
    "1.0000000596046448 1.0000000596046447 7.00000047683715820312",
    "3.619287848472595 34.18405342102051 1.878235399723053",
    "16777217 33554435 9007199254740993",
    "123456789012345678901234567890 0000000000000000000000001.5",
    "2147483647 2147483648 -2147483649",
    "4294967297 9223372036854775808 -9223372036854775809",
    "99999999999999999999 -99999999999999999999 007",
    "-0 +0 -0.0e-5",
    "0e99999 1e-99999 1e99999",
    "0\t1\v2\f3\r4  5 6 7 8",
    "0 -7.000000 3.500000 0.400000 0.250000 0.500000 -1",
    "0 0 1 2 0 0 0 1",
    "Meshes: 3",
    "Meshes:3",
    "Meshes:",
    "Mesh",
    " Meshes: 3",
    "Materials:\t-1",
    "\"quoted\" 1 2",
    "\"no closing quote",
    "\"\"",
    "\" \" 7",
    "",
    " ",
    "x"};

using ms3d_reference::LINE_KINDS;
using ms3d_reference::UntouchedFields;

}  // namespace

// Each line with and without its newline (a file's last line has none), as
// every kind of line: the same conversions and the same bits.
TEST(Ms3dScanners, EveryLineConvertsAsThePatternsConvertIt) {
  for (const char* szText : TRICKY_LINES)
    for (const std::string& line : {std::string(szText), std::string(szText) + "\n", std::string(szText) + "\r\n"})
      for (Ms3dLine eKind : LINE_KINDS) {
        Ms3dLineFields own = UntouchedFields(), patterns = UntouchedFields();
        const int nOwn = ScanMs3dLine(eKind, line.c_str(), Ms3dScanner::OWN, &own);
        const int nPatterns = ScanMs3dLine(eKind, line.c_str(), Ms3dScanner::PATTERNS, &patterns);
        EXPECT_EQ(nOwn, nPatterns) << "kind " << (int)eKind << ": " << line;
        EXPECT_EQ(std::memcmp(&own, &patterns, sizeof own), 0) << "kind " << (int)eKind << ": " << line;
      }
}

// The points halfway between two floats that need at most 19 digits (floats
// from 2^8 to 2^24, where half a float's step has few binary places), and
// numbers just beside them: the double nearest to such a number may lie on
// the other side of the midpoint, so these are where a conversion through
// double would round wrongly.
TEST(Ms3dScanners, MidpointsBetweenFloatsConvertAsThePatternsConvertThem) {
  int nLines = 0;
  for (int nExponent = 8; nExponent <= 23; ++nExponent)
    for (int i : {0, 1, 2, 3, 5, 8, 13, 1000, 99999}) {
      const float f = std::ldexp(1.0f, nExponent) + i * std::ldexp(1.0f, nExponent - 23);
      const double midpoint = (double)f + std::ldexp(1.0, nExponent - 24);  // exact in double
      char szMidpoint[64];
      std::snprintf(szMidpoint, sizeof szMidpoint, "%.*f", 24 - nExponent, midpoint);  // exact in decimal
      const std::string tie = szMidpoint, below = tie.substr(0, tie.size() - 1) + "49", above = tie + "1";
      for (const std::string& number : {tie, below, above, "-" + tie}) {
        if (number.size() > 20) continue;  // more than 19 digits: strtof in any case
        const std::string line = number + "\n";
        Ms3dLineFields own = UntouchedFields(), patterns = UntouchedFields();
        ASSERT_EQ(ScanMs3dLine(Ms3dLine::SCALAR, line.c_str(), Ms3dScanner::OWN, &own), 1) << line;
        ASSERT_EQ(ScanMs3dLine(Ms3dLine::SCALAR, line.c_str(), Ms3dScanner::PATTERNS, &patterns), 1) << line;
        EXPECT_EQ(std::memcmp(&own.floats[0], &patterns.floats[0], sizeof(float)), 0)
            << line << own.floats[0] << " against " << patterns.floats[0];
        ++nLines;
      }
    }
  EXPECT_GT(nLines, 300);
}

TEST(Ms3dScanners, TheFormattedScannersWays) {
  const struct {
    Ms3dLine eKind;
    const char* szLine;
    int nConversions;
    float values[3];  // floats[0..2], or ints[0..2] as floats
  } cases[] = {
      // A conversion that finds no number ends the line's conversions.
      {Ms3dLine::NORMAL, "-1.#IND00 0 0\n", 1, {-1.0f}},
      {Ms3dLine::NORMAL, "1.5.3 1e\n", 3, {1.5f, 0.3f, 1.0f}},
      {Ms3dLine::NORMAL, "0x1p3 -inf 1e-50\n", 3, {8.0f, -INFINITY, 0.0f}},
      {Ms3dLine::NORMAL, "1.000000059604644775390625 16777217 3.4028236e38\n", 3, {1.0f, 16777216.0f, INFINITY}},
      // Just beside the midpoint between two floats, with a double just on it.
      {Ms3dLine::NORMAL, "1.0000000596046448 -1.0000000596046448\n", 2, {1.00000012f, -1.00000012f}},
      {Ms3dLine::NORMAL,
       "3.619287848472595 34.18405342102051 1.878235399723053\n",
       3,
       {3.61928773f, 34.1840553f, 1.87823546f}},
      {Ms3dLine::NORMAL, "infinit 0 0\n", 0, {}},
      {Ms3dLine::SCALAR, "0x.\n", 1, {0.0f}},
      {Ms3dLine::SCALAR, "0x\n", 0, {}},
      {Ms3dLine::SCALAR, "\r\n", EOF, {}},
      // strtol's bounds, then the cut to int.
      {Ms3dLine::TRIANGLE, "2147483648 4294967297 99999999999999999999\n", 3, {(float)INT_MIN, 1.0f, -1.0f}},
      {Ms3dLine::MESHES, "Meshes:5\n", 1, {5.0f}},
      {Ms3dLine::MESHES, " Meshes: 5\n", 0, {}},
      {Ms3dLine::MESHES, "Mesh", EOF, {}},
      {Ms3dLine::VERTEX, "0 1 2 3 0.25 0.75\n", 6, {}},
  };
  for (const auto& c : cases) {
    Ms3dLineFields f = UntouchedFields();
    EXPECT_EQ(ScanMs3dLine(c.eKind, c.szLine, Ms3dScanner::OWN, &f), c.nConversions) << c.szLine;
    const bool bInts = c.eKind == Ms3dLine::TRIANGLE || c.eKind == Ms3dLine::MESHES;
    for (int k = 0; k < std::min(c.nConversions, 3) && c.eKind != Ms3dLine::VERTEX; ++k)
      EXPECT_EQ(bInts ? (float)f.ints[k] : f.floats[k], c.values[k]) << c.szLine << " field " << k;
  }
  Ms3dLineFields f = UntouchedFields();
  ASSERT_EQ(ScanMs3dLine(Ms3dLine::NORMAL, "nan -NaN 0\n", Ms3dScanner::OWN, &f), 3);
  EXPECT_TRUE(std::isnan(f.floats[0]) && !std::signbit(f.floats[0]));
  EXPECT_TRUE(std::isnan(f.floats[1]) && std::signbit(f.floats[1]));
}

namespace {

// Every model file of the fixtures and the sample models. Their colour maps
// are decoded (the uploads do nothing without a GL context).
std::vector<std::string> ModelFiles() {
  static const bool bImages = (ilInit(), true);
  (void)bImages;
  std::vector<std::string> files;
  for (const char* szFolder : {"/tests/fixtures/ms3d", "/data/models"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(HALVORIN_SOURCE_DIR) + szFolder))
      if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  return files;
}

}  // namespace

TEST(Ms3dReader, OwnScannersReadEveryFileAsThePatternsDo) {
  const std::vector<std::string> files = ModelFiles();
  ASSERT_GT(files.size(), 30u);
  for (const std::string& file : files) {
    Ms3dModel own, patterns;
    ASSERT_TRUE(ReadMs3dModel(own, file.c_str(), Ms3dScanner::OWN)) << file;
    ASSERT_TRUE(ReadMs3dModel(patterns, file.c_str(), Ms3dScanner::PATTERNS)) << file;
    EXPECT_EQ(ms3d_reference::Difference(own, patterns, false), "") << file;
  }
}

// A mesh and a material read from an open file take their lines and no more.
TEST(Ms3dReader, MeshAndMaterialReadFromAnOpenFile) {
  const std::string path = TempPath("open_file");
  std::ofstream(path, std::ios::binary)
      << "2\n0 1 2 3 0.25 0.75 -1\n0 4 5 6 0.5 0.5 -1\n1\n0 0 1\n1\n0 0 1 1 0 0 0 1\n"
         "\"stone\"\n0.2 0.2 0.2 1\n0.8 0.8 0.8 1\n0 0 0 1\n0 0 0 1\n32\n1\n\"\"\n\"\"\n"
         "the next line\n";
  FILE* fp = std::fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  Ms3dMesh mesh;
  EXPECT_TRUE(mesh.Load(fp));
  EXPECT_EQ(mesh.num_vertices, 2);
  EXPECT_EQ(mesh.vertices[1].x, 4.0f);
  EXPECT_EQ(mesh.vertices[0].v, 0.25f);
  EXPECT_EQ(mesh.num_triangles, 1);
  EXPECT_EQ(mesh.triangles[0].v[2], 1);
  Ms3dMaterial material;
  EXPECT_TRUE(material.Load(fp));
  EXPECT_STREQ(material.name, "stone");
  EXPECT_EQ(material.shininess, 32.0f);
  char szLine[64];
  ASSERT_NE(std::fgets(szLine, sizeof szLine, fp), nullptr);
  EXPECT_STREQ(szLine, "the next line\n");
  std::fclose(fp);
  std::remove(path.c_str());
}

// --- counts bounded by the file ----------------------------------------------------

namespace {

std::string Summarise(const std::string& text) {
  const std::string path = TempPath("bounded_counts");
  std::ofstream(path, std::ios::binary) << text;
  Ms3dModel model;
  EXPECT_TRUE(model.Load(path.c_str()));
  std::remove(path.c_str());
  return Summary(model);
}

}  // namespace

// A count is taken when the rest of the file can hold that many records of
// their smallest form (the last one without its newline), and only then.
TEST(Ms3dReader, CountsAreBoundedByTheSmallestRecords) {
  const std::string mesh = "Meshes: 1\n\"a\"0-1\n";
  const std::string vertex = "0 0 0 0 0 0 0\n", normal = "0 0 1\n", triangle = "0 0 0 0 0 0 0 0\n";
  const std::string material = "\"\n0-0-0-1\n0-0-0-1\n0-0-0-1\n0-0-0-1\n0\n1\n\n\n";
  auto lastLineCut = [](std::string s) { return s.substr(0, s.size() - 1); };
  const struct {
    std::string text, summary;
  } cases[] = {
      {mesh + "3\n" + vertex + vertex + lastLineCut(vertex), "meshes:[m-1 v3 n0 t0] materials:"},
      {mesh + "4\n" + vertex + vertex + lastLineCut(vertex), "meshes:[m-1 v0 n0 t0] materials:"},
      {mesh + "1\n" + vertex + "2\n" + normal + lastLineCut(normal), "meshes:[m-1 v1 n2 t0] materials:"},
      {mesh + "1\n" + vertex + "3\n" + normal + lastLineCut(normal), "meshes:[m-1 v1 n0 t0] materials:"},
      {mesh + "1\n" + vertex + "1\n" + normal + "2\n" + triangle + lastLineCut(triangle),
       "meshes:[m-1 v1 n1 t2] materials:"},
      {mesh + "1\n" + vertex + "1\n" + normal + "3\n" + triangle + lastLineCut(triangle),
       "meshes:[m-1 v1 n1 t0] materials:"},
      {"Materials: 2\n" + material + lastLineCut(material) + "x", "meshes: materials:[\n][\n]"},
      {"Materials: 3\n" + material + lastLineCut(material) + "x", "meshes: materials:"},
      {"Meshes: 2\n\"a\"0-1\n0\n0\n0\n\"a\"0-1\n0\n0\n0", "meshes:[m-1 v0 n0 t0][m-1 v0 n0 t0] materials:"},
      {"Meshes: 3\n\"a\"0-1\n0\n0\n0\n\"a\"0-1\n0\n0\n0", "meshes: materials:"},
  };
  for (const auto& c : cases) EXPECT_EQ(Summarise(c.text), c.summary) << c.text;
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Ms3dMeshText, SingleVertexIsWrittenWithSixDecimals) {
  Ms3dMesh mesh;
  mesh.num_vertices = 1;
  mesh.vertices = new Ms3dVertex[1]{{1.0f, 2.0f, 3.0f, 0.5f, 0.25f}};
  const std::string path = TempPath("single_vertex");
  ASSERT_TRUE(mesh.SaveText(path.c_str()));
  EXPECT_EQ(ReadAll(path), "1\n1.000000 2.000000 3.000000 0.500000 0.250000\n0\n");
  std::remove(path.c_str());
}

TEST(Ms3dMeshText, RoundTripKeepsCountsPositionsAndIndices) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("comment_between_blocks.txt").c_str()));
  Ms3dMesh& original = model.meshes[0];
  original.vertices[1].x = 1.0000004f;  // rounded away by the six decimals
  const std::string path = TempPath("round_trip");
  ASSERT_TRUE(original.SaveText(path.c_str()));

  Ms3dMesh copy;
  ASSERT_TRUE(copy.LoadText(path.c_str()));
  ASSERT_EQ(copy.num_vertices, original.num_vertices);
  ASSERT_EQ(copy.num_triangles, original.num_triangles);
  for (int j = 0; j < copy.num_vertices; ++j) {
    const Ms3dVertex &a = original.vertices[j], &b = copy.vertices[j];
    EXPECT_NEAR(a.x, b.x, 5e-7);
    EXPECT_NEAR(a.y, b.y, 5e-7);
    EXPECT_NEAR(a.z, b.z, 5e-7);
    EXPECT_NEAR(a.u, b.u, 5e-7);
    EXPECT_EQ(a.v, b.v) << "the stored v, not flipped back";
  }
  EXPECT_EQ(copy.vertices[1].x, 1.0f);
  for (int j = 0; j < copy.num_triangles; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(copy.triangles[j].v[k], original.triangles[j].v[k]);
  EXPECT_EQ(copy.num_normals, 0);
  std::remove(path.c_str());
}

TEST(Ms3dMeshText, BadFilesLoseNothingAndKeepIndicesInside) {
  EXPECT_FALSE(Ms3dMesh().LoadText("/nonexistent/mesh.txt"));
  EXPECT_FALSE(Ms3dMesh().SaveText("/nonexistent/mesh.txt"));
  const struct {
    const char* text;
    int vertices, triangles;
  } cases[] = {
      {"-4\n", 0, 0},
      {"2000000000\n0 0 0 0 0\n", 0, 0},
      {"2\n0 0 0 0 0\n1 1 1 1 1\n3\n0 1 1\n1 0 2\n0 0 0\n", 2, 1},  // index 2 is outside
      {"1\n0 0 0 0 0\n-1\n", 1, 0},
  };
  const std::string path = TempPath("bad_text");
  for (const auto& c : cases) {
    std::ofstream(path) << c.text;
    Ms3dMesh mesh;
    EXPECT_TRUE(mesh.LoadText(path.c_str())) << c.text;
    EXPECT_EQ(mesh.num_vertices, c.vertices) << c.text;
    EXPECT_EQ(mesh.num_triangles, c.triangles) << c.text;
  }
  std::remove(path.c_str());
}

// --- tangent space -------------------------------------------------------------

namespace {

struct Corner {
  float x, y, z, u;
};

// One mesh of triangles whose corners all name normal record `record`
// (-1: the triangle's own record, one per triangle), each record with the
// given normal.
void Build(Ms3dModel& model, const std::vector<std::array<Corner, 3>>& triangles, int nRecords,
           std::array<float, 3> normal, int record) {
  model.num_meshes = 1;
  model.meshes = new Ms3dMesh[1];
  model.material_indices = new int[1]{-1};
  Ms3dMesh& mesh = model.meshes[0];
  mesh.num_vertices = (int)triangles.size() * 3;
  mesh.vertices = new Ms3dVertex[mesh.num_vertices];
  mesh.num_triangles = (int)triangles.size();
  mesh.triangles = new Ms3dTriangle[mesh.num_triangles];
  mesh.num_normals = nRecords;
  mesh.normals = new Ms3dNormal[nRecords];
  for (int r = 0; r < nRecords; ++r)
    for (int k = 0; k < 3; ++k) {
      mesh.normals[r].normal[k] = normal[k];
      mesh.normals[r].tangent[k] = 9.0f;
      mesh.normals[r].binormal[k] = 9.0f;
    }
  for (int j = 0; j < mesh.num_triangles; ++j)
    for (int k = 0; k < 3; ++k) {
      const Corner& c = triangles[j][k];
      mesh.vertices[3 * j + k] = {c.x, c.y, c.z, c.u, 0.0f};
      mesh.triangles[j].v[k] = 3 * j + k;
      mesh.triangles[j].n[k] = record >= 0 ? record : j;
    }
}

void ExpectVec(const float* v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v[0], x);
  EXPECT_FLOAT_EQ(v[1], y);
  EXPECT_FLOAT_EQ(v[2], z);
}

struct TangentCase {
  const char* name;
  std::array<Corner, 3> corners;
  std::array<float, 3> normal;
  std::array<float, 3> tangent, binormal;
};

// Test listings name a case by its name rather than by its bytes.
void PrintTo(const TangentCase& c, std::ostream* os) { *os << c.name; }

class TangentTable : public ::testing::TestWithParam<TangentCase> {};

const float H = 0.70710677f;

}  // namespace

TEST_P(TangentTable, OneTriangleOneRecord) {
  const TangentCase& c = GetParam();
  Ms3dModel model;
  Build(model, {c.corners}, 1, c.normal, 0);
  model.ComputeTangentSpace();
  const Ms3dNormal& r = model.meshes[0].normals[0];
  ExpectVec(r.tangent, c.tangent[0], c.tangent[1], c.tangent[2]);
  ExpectVec(r.binormal, c.binormal[0], c.binormal[1], c.binormal[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, TangentTable,
    ::testing::Values(
        TangentCase{"AlongU", {{{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        TangentCase{"NoU", {{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}},
        // The normal is used as stored: the binormal takes its length.
        TangentCase{"LongNormal", {{{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}}, {0, 0, 2}, {1, 0, 0}, {0, 2, 0}},
        // u grows along both edges: the face tangent has a share of v's direction.
        TangentCase{"Diagonal", {{{0, 0, 0, 0}, {2, 0, 0, 1}, {0, 2, 0, 1}}}, {0, 0, 1}, {H, H, 0}, {-H, H, 0}},
        // A face tangent out of the normal's plane is corrected into it.
        TangentCase{"OutOfPlane", {{{0, 0, 0, 0}, {1, 0, 1, 1}, {0, 1, 0, 0}}}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TangentSpace, SharedRecordSumsUnitFaceTangentsUnweighted) {
  // Face tangents (1, 0, 0) and (0, 1, 0), the second triangle four times as
  // large; record 2 is named by one corner of each.
  Ms3dModel model;
  Build(model, {{{{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}}, {{{0, 0, 0, 0}, {-2, 0, 0, 0}, {0, 2, 0, 1}}}}, 3,
        {0, 0, 1}, -1);
  Ms3dMesh& mesh = model.meshes[0];
  mesh.triangles[0].n[2] = 2;
  mesh.triangles[1].n[2] = 2;
  model.ComputeTangentSpace();
  ExpectVec(mesh.normals[2].tangent, H, H, 0);
  ExpectVec(mesh.normals[0].tangent, 1, 0, 0);
  ExpectVec(mesh.normals[1].tangent, 0, 1, 0);
}

TEST(TangentSpace, RecordThatNoCornerNamesIsUntouched) {
  Ms3dModel model;
  Build(model, {{{{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}}}, 2, {0, 0, 1}, 0);
  model.ComputeTangentSpace();
  ExpectVec(model.meshes[0].normals[1].tangent, 9, 9, 9);
  ExpectVec(model.meshes[0].normals[1].binormal, 9, 9, 9);
}

TEST(TangentSpace, ModelWithoutMeshes) {
  Ms3dModel model;
  model.ComputeTangentSpace();
  EXPECT_EQ(model.num_meshes, 0);
}

namespace {

// Triangles over vertices around the origin, each corner naming the normal
// record its list gives. Record 0's normal is twice a unit vector, so that
// every step it takes changes its tangent again; record 5's is not a number;
// every fourth vertex has u 0.
void BuildMesh(Ms3dModel& model, const std::vector<std::array<int, 3>>& records) {
  model.num_meshes = 1;
  model.meshes = new Ms3dMesh[1];
  model.material_indices = new int[1]{-1};
  Ms3dMesh& mesh = model.meshes[0];
  mesh.num_triangles = (int)records.size();
  mesh.num_vertices = mesh.num_triangles + 2;
  mesh.num_normals = 1;
  for (const auto& t : records)
    for (int n : t) mesh.num_normals = std::max(mesh.num_normals, n + 1);
  mesh.vertices = new Ms3dVertex[mesh.num_vertices];
  mesh.vertices[0] = {0, 0, 0, 0, 0};
  for (int i = 1; i < mesh.num_vertices; ++i) {
    const float a = 0.37f * i;
    mesh.vertices[i] = {std::cos(a), std::sin(a), 0.1f * (i % 3), (i % 4 == 0) ? 0.0f : 0.3f * i, 0.5f};
  }
  mesh.normals = new Ms3dNormal[mesh.num_normals]();
  for (int i = 0; i < mesh.num_normals; ++i) {
    const float n[3] = {0.01f * i, i == 5 ? NAN : -0.02f * i, i == 0 ? 2.0f : 1.0f};
    std::memcpy(mesh.normals[i].normal, n, sizeof n);
  }
  mesh.triangles = new Ms3dTriangle[mesh.num_triangles];
  for (int j = 0; j < mesh.num_triangles; ++j)
    mesh.triangles[j] = {{0, j + 1, j + 2}, {records[j][0], records[j][1], records[j][2]}};
}

// A fan around record 0, with triangles naming one record twice.
std::vector<std::array<int, 3>> Fan(int nTriangles) {
  std::vector<std::array<int, 3>> records;
  for (int j = 0; j < nTriangles; ++j) records.push_back({0, j % 5 == 1 ? 0 : j + 1, j % 7 == 3 ? 0 : j + 2});
  return records;
}

// Triangles of records of their own, then one that names record 0 at two
// corners: whatever the number of records before it.
std::vector<std::array<int, 3>> AfterOthers(int nTriangles) {
  std::vector<std::array<int, 3>> records;
  for (int j = 0; j < nTriangles; ++j) records.push_back({3 * j + 1, 3 * j + 2, 3 * j + 3});
  records.push_back({0, 0, 3 * nTriangles + 1});
  return records;
}

}  // namespace

// The builder gives what its steps give taken corner by corner, bit for bit.
TEST(TangentSpace, GivesTheStepsCornerByCorner) {
  for (int n = 1; n <= 40; ++n)
    for (const auto& records : {Fan(n), AfterOthers(n % 10)}) {
      Ms3dModel built, reference;
      BuildMesh(built, records);
      BuildMesh(reference, records);
      built.ComputeTangentSpace();
      ms3d_reference::TangentSpace(reference);
      EXPECT_EQ(ms3d_reference::Difference(built, reference, true), "") << records.size() << " triangles";
    }
  for (const std::string& file : ModelFiles()) {
    Ms3dModel built, reference;
    ASSERT_TRUE(built.Load(file.c_str()));
    ASSERT_TRUE(ReadMs3dModel(reference, file.c_str(), Ms3dScanner::PATTERNS));
    ms3d_reference::TangentSpace(reference);
    EXPECT_EQ(ms3d_reference::Difference(built, reference, true), "") << file;
  }
}
