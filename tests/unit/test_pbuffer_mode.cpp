// The pbuffer's mode-string grammar: the attribute lists, the component count,
// the bits per component and the messages that a mode string gives.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pbuffer.h"

namespace {

// Every pixel-format list opens so, every pbuffer list with the largest rule.
#define PF_HEAD WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1
#define PB_HEAD WGL_PBUFFER_LARGEST_ARB, 1
// Expands to one attribute and its value, two ints of the list. In the cases it follows PF_HEAD
// whenever the mode holds a word, even an unknown one as in "RGB"; a null or empty mode has no
// such pair, and "ati_float" spells out a pixel type of its own instead.
#define RGBA_TYPE WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB
// R, G, B and A each expand to two list elements, so R(8), G(8) stands for four ints. The expected
// lists carry them in red, green, blue, alpha order whatever the order of the words: "alpha rgb"
// still ends in R(8), G(8), B(8), A(8).
#define R(b) WGL_RED_BITS_ARB, b
#define G(b) WGL_GREEN_BITS_ARB, b
#define B(b) WGL_BLUE_BITS_ARB, b
#define A(b) WGL_ALPHA_BITS_ARB, b

// A snapshot of one parsed mode string. The lists are held by value, so they can be compared after
// the PBuffer they came from is gone.
struct Declared {
  std::vector<int> pf, pb;
  int nComponents, nBits;
  // The two streams are kept apart because the announcement of the mode goes to stdout and the
  // complaints about its words go to stderr.
  std::string out, err;
};

// Builds a PBuffer from the mode and reads back its public fields. The constructor alone does the
// parsing and prints the messages, so nothing else is called on the object and both captures have
// to be running before it is built.
Declared Declare(const char* szMode) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  PBuffer pbuffer(szMode, false);
  Declared d;
  d.pf = pbuffer.m_pfAttribList;
  d.pb = pbuffer.m_pbAttribList;
  d.nComponents = pbuffer.m_iNComponents;
  d.nBits = pbuffer.m_iBitsPerComponent;
  // Taking the text also ends the capture. GoogleTest allows one capture per stream at a time, so
  // without these two calls the next Declare would abort the run.
  d.out = ::testing::internal::GetCapturedStdout();
  d.err = ::testing::internal::GetCapturedStderr();
  return d;
}

// One mode string with the state it must leave behind. Both lists are written out with their
// closing 0, szMode may be null, and an empty szErr demands that nothing reaches stderr.
struct Case {
  const char* szMode;
  std::vector<int> pf, pb;
  // With a count of 0 no colour pairs are expected, as for "depth"; nBits is then still 8, the
  // value in every case without a float word.
  int nComponents, nBits;
  const char* szErr;
};

// The table that spells out the grammar. Colour pairs follow the component count, not the letters:
// in "r r rg" the two r words count to 2 and give red and green, then rg would make 4 and is
// refused, leaving the count at 2. They are added after the last word, which is why "rgb depth=24"
// lists depth before red. Values have their own rules too: a bare "depth" or "depth=" gives 1,
// "depth=abc" gives 0, and "stencil=4" asks for 8 bits.
const std::vector<Case>& Cases() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // for the whole loop over it.
  static const std::vector<Case> cases = {
      {"rgb depth=24", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 24, R(8), G(8), B(8), 0}, {PB_HEAD, 0}, 3, 8, ""},
      {"float=16 rgba texture mipmap",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV, 1, R(16), G(16),
        B(16), A(16), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_RGBA_NV,
        WGL_MIPMAP_TEXTURE_ARB, 1, 0},
       4,
       16,
       ""},
      {nullptr, {PF_HEAD, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"", {PF_HEAD, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"rgb   depth=24", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 24, R(8), G(8), B(8), 0}, {PB_HEAD, 0}, 3, 8, ""},
      {"  rgb depth=24 ", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 24, R(8), G(8), B(8), 0}, {PB_HEAD, 0}, 3, 8, ""},
      // Only the space separates words; comparisons are case-sensitive.
      {"rgb\tdepth=24", {PF_HEAD, RGBA_TYPE, 0}, {PB_HEAD, 0}, 0, 8, "unknown pbuffer attribute: rgb\tdepth=24\n"},
      {"RGB", {PF_HEAD, RGBA_TYPE, 0}, {PB_HEAD, 0}, 0, 8, "unknown pbuffer attribute: RGB\n"},
      {"alpha rgb", {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), A(8), 0}, {PB_HEAD, 0}, 4, 8, ""},
      {"rgba alpha",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), A(8), 0},
       {PB_HEAD, 0},
       4,
       8,
       "warning : mistake in components definition (alpha + 4)\nunknown pbuffer attribute: alpha\n"},
      {"r r rg",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), 0},
       {PB_HEAD, 0},
       2,
       8,
       "warning : mistake in components definition (rg + 2)\nunknown pbuffer attribute: rg\n"},
      {"rgb r",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), 0},
       {PB_HEAD, 0},
       3,
       8,
       "warning : mistake in components definition (r + 3)\nunknown pbuffer attribute: r\n"},
      {"rgb rgb",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), 0},
       {PB_HEAD, 0},
       3,
       8,
       "warning : mistake in components definition (rgb + 3)\nunknown pbuffer attribute: rgb\n"},
      {"r rgba",
       {PF_HEAD, RGBA_TYPE, R(8), 0},
       {PB_HEAD, 0},
       1,
       8,
       "warning : mistake in components definition (rgba + 1)\nunknown pbuffer attribute: rgba\n"},
      {"depth", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 1, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"depth=", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 1, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"depth=abc", {PF_HEAD, RGBA_TYPE, WGL_DEPTH_BITS_ARB, 0, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"stencil=4", {PF_HEAD, RGBA_TYPE, WGL_STENCIL_BITS_ARB, 8, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"samples", {PF_HEAD, RGBA_TYPE, WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, 1, 0}, {PB_HEAD, 0}, 0, 8, ""},
      {"samples=4 aux=2 double",
       {PF_HEAD, RGBA_TYPE, WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, 4, WGL_AUX_BUFFERS_ARB, 2,
        WGL_DOUBLE_BUFFER_ARB, 1, 0},
       {PB_HEAD, 0},
       0,
       8,
       ""},
      // A bare "float" is 1 bit; the assumed rgba pairs come once at the
      // texture word and once at the end.
      {"float texture",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, R(1), G(1), B(1), A(1),
        WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV, 1, R(1), G(1), B(1), A(1), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_RGBA_NV,
        0},
       4,
       1,
       "components not specified. assuming rgba...\n"},
      {"ati_float=32 texture",
       {PF_HEAD, WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_FLOAT_ATI, R(32), G(32), B(32), A(32), WGL_BIND_TO_TEXTURE_RGBA_ARB,
        1, R(32), G(32), B(32), A(32), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, 0},
       4,
       32,
       "components not specified. assuming rgba...\n"},
      {"float=32 r texture",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_R_NV, 1, R(32), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_R_NV, 0},
       1,
       32,
       ""},
      {"float=16 rg texture",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RG_NV, 1, R(16), G(16), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_RG_NV, 0},
       2,
       16,
       ""},
      // The texture format goes by the components counted before the word.
      {"texture rgb",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB, 0},
       3,
       8,
       "Bad number of components (r=1,rg=2,rgb=3,rgba=4): 0\n"},
      {"rgb texture=depth mipmap",
       {PF_HEAD, RGBA_TYPE, WGL_BIND_TO_TEXTURE_RGB_ARB, 1, WGL_BIND_TO_TEXTURE_DEPTH_NV, 1, R(8), G(8), B(8), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGB_ARB,
        WGL_DEPTH_TEXTURE_FORMAT_NV, WGL_TEXTURE_DEPTH_COMPONENT_NV, WGL_MIPMAP_TEXTURE_ARB, 1, 0},
       3,
       8,
       ""},
      {"rgb mipmap",
       {PF_HEAD, RGBA_TYPE, R(8), G(8), B(8), 0},
       {PB_HEAD, 0},
       3,
       8,
       "unknown pbuffer attribute: mipmap\n"},
      {"mipmap rgb texture",
       {PF_HEAD, RGBA_TYPE, WGL_BIND_TO_TEXTURE_RGB_ARB, 1, R(8), G(8), B(8), 0},
       {PB_HEAD, WGL_MIPMAP_TEXTURE_ARB, 1, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB, WGL_TEXTURE_FORMAT_ARB,
        WGL_TEXTURE_RGB_ARB, 0},
       3,
       8,
       ""},
      {"rgba textureCUBE",
       {PF_HEAD, RGBA_TYPE, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, R(8), G(8), B(8), A(8), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_CUBE_MAP_ARB, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, 0},
       4,
       8,
       ""},
      {"rgba texturecube",
       {PF_HEAD, RGBA_TYPE, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, R(8), G(8), B(8), A(8), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, 0},
       4,
       8,
       ""},
      {"rgba textureRECT",
       {PF_HEAD, RGBA_TYPE, WGL_BIND_TO_TEXTURE_RGBA_ARB, 1, R(8), G(8), B(8), A(8), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB, 0},
       4,
       8,
       ""},
      // With the float flag every texture word is a rectangle.
      {"float=32 rgba textureCUBE",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV, 1, R(32), G(32),
        B(32), A(32), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_RGBA_NV,
        0},
       4,
       32,
       ""},
      {"float=32 rgba texturecube",
       {PF_HEAD, RGBA_TYPE, WGL_FLOAT_COMPONENTS_NV, 1, WGL_BIND_TO_TEXTURE_RECTANGLE_FLOAT_RGBA_NV, 1, R(32), G(32),
        B(32), A(32), 0},
       {PB_HEAD, WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_RECTANGLE_NV, WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_FLOAT_RGBA_NV,
        0},
       4,
       32,
       ""},
  };
  return cases;
}

TEST(PBufferMode, EachModeStringGivesItsListsAndMessages) {
  for (const Case& c : Cases()) {
    // A std::string cannot be built from a null pointer. The substitute text is also what the
    // announcement on stdout must show for a null mode, so changing it here changes the
    // expectation below.
    const std::string mode = c.szMode != nullptr ? c.szMode : "(null)";
    // All modes run inside one test, so this names the mode in a failure message; it lapses at the
    // end of each pass.
    SCOPED_TRACE("mode \"" + mode + "\"");
    const Declared d = Declare(c.szMode);
    // Vector equality covers order, length and the closing 0, so a pair that is moved or repeated
    // fails as surely as a missing one.
    EXPECT_EQ(d.pf, c.pf);
    EXPECT_EQ(d.pb, c.pb);
    EXPECT_EQ(d.nComponents, c.nComponents);
    EXPECT_EQ(d.nBits, c.nBits);
    // An exact match: a complaint printed to stdout rather than stderr would fail here as well.
    EXPECT_EQ(d.out, "Declare a Pbuffer with \"" + mode + "\" parameters\n");
    EXPECT_EQ(d.err, c.szErr);
  }
}

// Reads the program-wide object without building one, so it holds only while nothing earlier in
// the same process has created that pbuffer or given it a size.
TEST(PBufferMode, TheGlobalPbufferHoldsTheWorkedExampleAndWasNeverCreated) {
  // The enumerants' values as the platform knows them.
  const std::vector<int> pf = {0x202D, 1, 0x2010, 1, 0x2013, 0x202B, 0x2022, 24, 0x2015, 8, 0x2017, 8, 0x2019, 8, 0};
  // The same list as the first entry of Cases(), but in plain numbers. The table uses the header's
  // macros on the expected side, so a wrong value in the header could go unnoticed there and shows
  // up here.
  EXPECT_EQ(pixelBuffer.m_pfAttribList, pf);
  EXPECT_EQ(pixelBuffer.m_pbAttribList, (std::vector<int>{0x2033, 1, 0}));
  EXPECT_STREQ(pixelBuffer.m_strMode, "rgb depth=24");
  EXPECT_EQ(pixelBuffer.m_iNComponents, 3);
  EXPECT_EQ(pixelBuffer.m_iBitsPerComponent, 8);
  EXPECT_FALSE(pixelBuffer.m_bManaged);
  // Null handles and a zero size show that parsing the mode string acquires nothing from the
  // window system.
  EXPECT_EQ(pixelBuffer.m_hPBuffer, nullptr);
  EXPECT_EQ(pixelBuffer.m_hDC, nullptr);
  EXPECT_EQ(pixelBuffer.m_hGLRC, nullptr);
  EXPECT_EQ(pixelBuffer.m_iWidth, 0);
  EXPECT_EQ(pixelBuffer.m_iHeight, 0);
}

TEST(PBufferMode, KeepsTheCallersStringUnchangedAndUncopied) {
  // A writable array, so that a parser cutting words in place could really change it. The double
  // space and the equals sign are the places where such cutting would leave its marks.
  char szMode[] = "rgba  texture=depth mipmap";
  const std::string before = szMode;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  PBuffer pbuffer(szMode, true);
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  // Both sides are character pointers, so this compares addresses and not text. The object refers
  // to the caller's buffer, which therefore has to outlive it.
  EXPECT_EQ(pbuffer.m_strMode, szMode);
  // Compared as text up to the first zero byte: a separator overwritten with zero would shorten
  // the string to "rgba" and fail.
  EXPECT_EQ(std::string(szMode), before);
}

// With no equals sign, or nothing after it, the integer is 1 and the text is empty. Otherwise the
// number is read as far as it goes: "+8x" gives 8, a leading tab is skipped, and "a=b=3" gives 0
// because its text "b=3" does not start with a digit.
TEST(PBufferMode, ValueHelpersReadTheTextAfterTheFirstEquals) {
  ::testing::internal::CaptureStdout();
  // The helpers are members, so they need an object, but the results depend on the token passed
  // in; a null mode supplies one without any words, and the capture keeps its announcement out of
  // the test output.
  PBuffer pbuffer(nullptr, false);
  ::testing::internal::GetCapturedStdout();
  const struct {
    const char* szToken;
    int nValue;
    const char* szText;
  } cases[] = {
      {"depth", 1, ""},
      {"depth=", 1, ""},
      {"depth=24", 24, "24"},
      {"depth=abc", 0, "abc"},
      {"depth=-7", -7, "-7"},
      {"depth=+8x", 8, "+8x"},
      {"depth=\t 9", 9, "\t 9"},
      {"a=b=3", 0, "b=3"},
      {"=5", 5, "5"},
      {"depth=2147483647", INT_MAX, "2147483647"},
      {"depth=-2147483648", INT_MIN, "-2147483648"},
      // Past the int range the value is held at the limits.
      {"depth=99999999999999999999", INT_MAX, "99999999999999999999"},
      {"depth=-99999999999999999999", INT_MIN, "-99999999999999999999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pbuffer.GetIntegerValue(c.szToken), c.nValue) << c.szToken;
    // The text comes back untrimmed and unconverted, so it still shows the tab, the sign or the
    // surplus digits that the integer has lost.
    EXPECT_EQ(pbuffer.GetStringValue(c.szToken), c.szText) << c.szToken;
  }
}

}  // namespace
