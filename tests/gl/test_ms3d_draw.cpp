// Models on the real GL driver: colour maps loaded from the model's folder,
// display lists, material state, the vertex inputs as a vertex program sees
// them, and pixels of drawn models.
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "ms3d_ascii.h"

namespace {

// Loads model fixtures, draws them in a flat 320 x 240 view and compares pixels and GL state with
// expected values. ModelGl resets the GL state before each test and checks for GL errors after it,
// so a test can set a sentinel, draw, and see what the model changed. Pixel and ExpectPixel read
// the frame back, and InputProbe turns a vertex input into a colour so that it can be checked in
// the same way. The tests need a current GL context.
const char* const FIXTURES = "tests/fixtures/ms3d/";

// The path is relative, so the tests must run from the directory that contains tests/.
std::string Fixture(const char* name) { return std::string(FIXTURES) + name; }

struct Rgb {
  int r, g, b;
};

Rgb Pixel(int x, int y) {
  unsigned char p[3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// The tolerance absorbs rounding in the driver: a channel of 0.5 is 127.5 of 255 and may read back
// as 127 or 128.
void ExpectPixel(int x, int y, Rgb expected, int tolerance = 2) {
  const Rgb p = Pixel(x, y);
  EXPECT_NEAR(p.r, expected.r, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p.g, expected.g, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p.b, expected.b, tolerance) << "at " << x << "," << y;
}

// The query takes GL_FRONT or GL_BACK but not both at once, so callers that care about both faces
// ask twice. Returning an array lets EXPECT_EQ compare all four components.
std::array<float, 4> Material(GLenum face, GLenum pname) {
  std::array<float, 4> v{};
  glGetMaterialfv(face, pname, v.data());
  return v;
}

// Leaves the texture bound to the target, which the glGetTexImage calls after it rely on.
GLint TextureWidth(GLenum target, GLuint texture) {
  GLint width = 0;
  glBindTexture(target, texture);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

class ModelGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // DevIL's base library comes first because ILU and ILUT build on it; the OpenGL renderer is
    // chosen once ILUT is ready.
    ilInit();
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
  }
  void SetUp() override {
    // A flat view of the square [-1, 1]^2, nothing lit, textures replacing
    // the colour: the pixels show what the model binds.
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A coordinate c lands at pixel (c + 1) * 160 across and (c + 1) * 120 up, so (0.5, 0.5) is
    // pixel (240, 180) and the origin is (160, 120).
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3f(1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Discards errors raised earlier, so that what TearDown reports comes from the test itself.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }
};

}  // namespace

// --- colour maps ------------------------------------------------------------------

TEST_F(ModelGl, ColourMapLoadsFromTheModelsFolder) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("textured.txt").c_str()));
  ASSERT_EQ(model.num_materials, 1);
  Ms3dMaterial& m = model.materials[0];
  EXPECT_STREQ(m.color_map, "checker.ppm");
  ASSERT_NE(m.texture, 0u);
  EXPECT_EQ(m.target, (GLenum)GL_TEXTURE_2D);
  EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, m.texture), 8);
  // The four colours of the checker picture.
  unsigned char texels[8 * 8 * 3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  // The set reduces 64 texels to their distinct colours, so the check does not depend on the
  // picture's orientation or on the order of its squares.
  std::set<std::array<int, 3>> colours;
  for (int i = 0; i < 64; ++i) colours.insert({texels[3 * i], texels[3 * i + 1], texels[3 * i + 2]});
  EXPECT_EQ(colours, (std::set<std::array<int, 3>>{{255, 255, 128}, {0, 255, 128}, {255, 0, 128}, {0, 0, 128}}));

  // LoadTextures makes a new texture for every colour map.
  const GLuint first = m.texture;
  model.LoadTextures();
  EXPECT_NE(m.texture, first);
  EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, m.texture), 8);
}

// Files written on Windows name a map in a subfolder with a backslash: the
// subfolder's 4 x 2 picture is found (a file not found gives one texel).
TEST_F(ModelGl, ColourMapInASubfolderNamedWithABackslash) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("subfolder_map.txt").c_str()));
  ASSERT_EQ(model.num_materials, 1);
  const Ms3dMaterial& m = model.materials[0];
  // The stored name keeps its single backslash, written here as an escape; finding the file must
  // not rewrite color_map.
  EXPECT_STREQ(m.color_map, "maps\\stripes.ppm");
  ASSERT_NE(m.texture, 0u);
  EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, m.texture), 4);
  unsigned char texels[4 * 2 * 3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  // One row of four RGB texels: red, green, blue, white. The comparison covers these 12 bytes and
  // not the second row.
  const unsigned char firstRow[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(texels, firstRow, sizeof firstRow), 0);
}

// A folder longer than any fixed buffer, and a colour-map name cut to its 31
// characters: the map is found under the cut name in that folder.
TEST_F(ModelGl, LongFolderAndLongColourMapName) {
  // The process id keeps test runs that share a temporary directory apart.
  std::string folder = ::testing::TempDir() + "halvorin_ms3d_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string top = folder;
  for (int i = 0; i < 6; ++i) {
    // mkdir makes one level at a time, so each pass extends the path and creates it at once. Six
    // passes add 6 * 41 = 246 characters, counting the slashes, to a prefix that is already longer
    // than 14.
    folder += "/a_folder_name_of_forty_characters_long__";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  ASSERT_GT(folder.size(), 250u);
  const std::string longName = "a_colour_map_with_a_very_long_name.ppm";
  // The cut leaves "a_colour_map_with_a_very_long_n": the .ppm extension is lost too, so the
  // picture must load without it.
  const std::string cutName = longName.substr(0, 31);
  {
    // The inner block closes the picture's streams at its end, so the copy is flushed to disk
    // before Load reads it.
    std::ifstream in(Fixture("checker.ppm"), std::ios::binary);
    std::ofstream out(folder + "/" + cutName, std::ios::binary);
    out << in.rdbuf();
    std::ifstream model(Fixture("textured.txt"));
    std::string text((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());
    // The model file gets the full name, while the picture on disk has the cut one; the load
    // succeeds just when the name is cut to the same 31 characters.
    text.replace(text.find("checker.ppm"), 11, longName);
    std::ofstream(folder + "/model.txt") << text;
  }
  Ms3dModel model;
  ASSERT_TRUE(model.Load((folder + "/model.txt").c_str()));
  ASSERT_EQ(model.num_materials, 1);
  EXPECT_EQ(model.materials[0].color_map, cutName);
  EXPECT_EQ(TextureWidth(GL_TEXTURE_2D, model.materials[0].texture), 8);
  std::system(("rm -rf '" + top + "'").c_str());
}

// --- drawing --------------------------------------------------------------------------

TEST_F(ModelGl, FirstDrawCompilesOneListPerMeshAndLaterDrawsCallIt) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("modeller_crlf.txt").c_str()));  // two unit squares, no textures
  ASSERT_EQ(model.num_meshes, 2);
  model.Draw(true);
  // The list names are kept so that the second draw can be shown to reuse them.
  const GLuint list0 = model.meshes[0].display_list, list1 = model.meshes[1].display_list;
  EXPECT_NE(list0, 0u);
  EXPECT_NE(list1, 0u);
  EXPECT_NE(list0, list1);
  EXPECT_TRUE(glIsList(list0));
  EXPECT_TRUE(glIsList(list1));
  // The square [0, 1]^2 fills the upper right quarter.
  ExpectPixel(240, 180, {255, 255, 255});
  ExpectPixel(80, 60, {0, 0, 0});

  // Geometry changed after the first draw does not show: the list is reused.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < model.meshes[i].num_vertices; ++j) model.meshes[i].vertices[j].x -= 1.0f;
  glClear(GL_COLOR_BUFFER_BIT);
  model.Draw(true);
  EXPECT_EQ(model.meshes[0].display_list, list0);
  EXPECT_EQ(model.meshes[1].display_list, list1);
  ExpectPixel(240, 180, {255, 255, 255});
  ExpectPixel(80, 180, {0, 0, 0});
}

TEST_F(ModelGl, TexturedModelShowsItsColourMapWhereItIsDrawn) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("solid_quad.txt").c_str()));
  // Halving the scale leaves a black border: pixel (100, 70) is near (-0.37, -0.41), inside the
  // shrunken quad, and (20, 20) is near (-0.87, -0.83), outside it.
  glScalef(0.5f, 0.5f, 1.0f);
  model.Draw(true);
  ExpectPixel(160, 120, {200, 40, 30});
  ExpectPixel(100, 70, {200, 40, 30});
  ExpectPixel(20, 20, {0, 0, 0});
  ExpectPixel(300, 220, {0, 0, 0});
  // Deactivate leaves the texture bound and its target disabled.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, model.materials[0].texture);
}

TEST_F(ModelGl, MeshWithoutMaterialDisablesTexture2DAndSetsNoMaterial) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("material_index_minus1.txt").c_str()));
  // Values unlikely to come from a model, so finding them after the draw shows that no ambient
  // colour was set.
  const GLfloat sentinel[4] = {0.3f, 0.1f, 0.2f, 1.0f};
  for (bool bUseMaterials : {false, true}) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, sentinel);
    // Enabled again on each pass, because the draw before it has turned the target off.
    glEnable(GL_TEXTURE_2D);
    model.Draw(bUseMaterials);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << bUseMaterials;
    EXPECT_EQ(Material(GL_FRONT, GL_AMBIENT), (std::array<float, 4>{0.3f, 0.1f, 0.2f, 1.0f})) << bUseMaterials;
  }
}

TEST_F(ModelGl, DrawWithoutMaterialsTouchesNoMaterialState) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("solid_quad.txt").c_str()));
  GLuint other;
  glGenTextures(1, &other);
  // A different texture is bound before the draw, so the query afterwards would reveal the model
  // binding its own.
  glBindTexture(GL_TEXTURE_2D, other);
  const GLfloat sentinel[4] = {0.3f, 0.1f, 0.2f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, sentinel);
  glEnable(GL_COLOR_MATERIAL);
  model.Draw(false);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, other);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  glDisable(GL_COLOR_MATERIAL);
  EXPECT_EQ(Material(GL_BACK, GL_DIFFUSE), (std::array<float, 4>{0.3f, 0.1f, 0.2f, 1.0f}));
  // Drawn untextured, in the current colour.
  ExpectPixel(160, 120, {255, 255, 255});
  glDeleteTextures(1, &other);
}

TEST_F(ModelGl, ActivateSetsBothFacesAndATexturelessMaterialDisablesOnly2D) {
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("modeller_crlf.txt").c_str()));
  glEnable(GL_TEXTURE_2D);
  // Both targets start enabled, so the checks can tell a disabled 2D target from an untouched cube
  // map target.
  glEnable(GL_TEXTURE_CUBE_MAP);
  Ms3dMaterial& m = model.materials[1];
  m.Activate();
  EXPECT_EQ(Material(GL_FRONT, GL_DIFFUSE), (std::array<float, 4>{0.8f, 0.7f, 0.6f, 1.0f}));
  EXPECT_EQ(Material(GL_BACK, GL_DIFFUSE), (std::array<float, 4>{0.8f, 0.7f, 0.6f, 1.0f}));
  EXPECT_EQ(Material(GL_BACK, GL_SPECULAR), (std::array<float, 4>{0.1f, 0.1f, 0.1f, 1.0f}));
  GLfloat shininess = 0;
  glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 32.0f);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  m.Deactivate();
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
}

TEST_F(ModelGl, CubeMapMaterialBindsAndEnablesItsTargetThenDisablesIt) {
  GLuint cube;
  glGenTextures(1, &cube);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  const unsigned char texel[3] = {30, 200, 90};
  // The six faces share one colour, so the pixel does not depend on which face the texture
  // coordinates select.
  for (int face = 0; face < 6; ++face)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Unbinding here means that the binding found after the draw was made by the material.
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("solid_quad.txt").c_str()));
  // Swaps the loaded 2D texture for the cube map; name and target must change together, since a
  // texture belongs to the target it was first bound to.
  model.materials[0].texture = cube;
  model.materials[0].target = GL_TEXTURE_CUBE_MAP;
  model.Draw(true);
  ExpectPixel(200, 150, {30, 200, 90});
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ((GLuint)bound, cube);
  glDeleteTextures(1, &cube);
}

TEST_F(ModelGl, ModelWithoutMeshesOnlyDisablesColourMaterial) {
  Ms3dModel model;
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  // The untextured draw goes first because the draw with materials switches GL_COLOR_MATERIAL off,
  // and nothing turns it on again.
  model.Draw(false);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  model.Draw(true);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  ExpectPixel(160, 120, {0, 0, 0});
}

namespace {

// A vertex program that shows one of the model's vertex inputs as colour.
class InputProbe {
 public:
  InputProbe() {
    // Normals and tangents run from -1 to 1 and are mapped to 0 to 1 to fit a colour; texture
    // coordinates are shown as they are. With no fragment shader, fixed function passes the colour
    // through while texturing is off.
    static const char* source =
        "#version 120\n"
        "uniform int which;\n"
        "void main() {\n"
        "  vec3 c = which == 0 ? gl_Normal * 0.5 + 0.5\n"
        "         : which == 1 ? vec3(gl_MultiTexCoord0.xy, 0.0)\n"
        "         : gl_MultiTexCoord4.xyz * 0.5 + 0.5;\n"
        "  gl_FrontColor = vec4(c, 1.0);\n"
        "  gl_Position = ftransform();\n"
        "}\n";
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    m_nProgram = glCreateProgram();
    glAttachShader(m_nProgram, shader);
    glLinkProgram(m_nProgram);
    // The shader is still attached, so GL just marks it for deletion and frees it along with the
    // program.
    glDeleteShader(shader);
    GLint linked = 0;
    glGetProgramiv(m_nProgram, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
  }
  ~InputProbe() {
    // A program in use is not deleted until it is no longer current, so it is released first.
    glUseProgram(0);
    glDeleteProgram(m_nProgram);
  }
  void Show(int which) {
    // glUniform1i writes to the current program, so the program must be in use before the uniform
    // is set.
    glUseProgram(m_nProgram);
    glUniform1i(glGetUniformLocation(m_nProgram, "which"), which);
  }

 private:
  GLuint m_nProgram;
};

}  // namespace

TEST_F(ModelGl, VertexProgramReceivesNormalTexCoordAndTangentOnUnit4) {
  InputProbe probe;
  Ms3dModel alongU, constantUv;
  ASSERT_TRUE(alongU.Load(Fixture("modeller_crlf.txt").c_str()));  // u grows with x
  ASSERT_TRUE(constantUv.Load(Fixture("constant_uv.txt").c_str()));
  // Centres the unit squares on the origin, so that pixel (160, 120) falls inside them.
  glTranslatef(-0.5f, -0.5f, 0.0f);

  probe.Show(0);
  alongU.Draw(false);
  // A normal of (0, 0, 1) becomes (0.5, 0.5, 1) in the probe, read back as 128, 128, 255.
  ExpectPixel(160, 120, {128, 128, 255});
  // The squares' one normal record carries the tangent that the builder made.
  const float* t = alongU.meshes[0].normals[0].tangent;
  // With u growing along x the tangent must point mostly towards +x; this also rules out a zero
  // tangent, which would make the pixel check below meaningless.
  ASSERT_GT(t[0], 0.5f);
  // Repeats the probe's mapping and rounds to a byte: 0 gives 128, 1 gives 255 and -1 gives 0.
  auto channel = [](float c) { return (int)((c * 0.5f + 0.5f) * 255.0f + 0.5f); };
  probe.Show(2);
  alongU.Draw(false);
  ExpectPixel(160, 120, {channel(t[0]), channel(t[1]), channel(t[2])});
  // The file's v of 0.25 arrives as 0.75.
  probe.Show(1);
  // Drops the translation used for the unit squares before the other model is drawn.
  glLoadIdentity();
  constantUv.Draw(false);
  // A u of 0.2 reads as 51, and a v of 0.75 is 191.25 of 255, read as 191.
  ExpectPixel(160, 120, {51, 191, 0});
}

TEST_F(ModelGl, WithoutTheMultitextureEntryPointTheListHoldsNoTangent) {
  const PFNGLMULTITEXCOORD3FARBPROC saved = glMultiTexCoord3fARB;
  // GLEW keeps this entry point in a variable, so clearing it imitates a driver without the
  // function. It must be null during the first draw, when the list is compiled.
  glMultiTexCoord3fARB = nullptr;
  Ms3dModel model;
  ASSERT_TRUE(model.Load(Fixture("solid_quad.txt").c_str()));
  model.Draw(true);
  // Put back before the checks, since the variable is global and later tests need it.
  glMultiTexCoord3fARB = saved;
  EXPECT_NE(model.meshes[0].display_list, 0u);
  ExpectPixel(160, 120, {200, 40, 30});
}
