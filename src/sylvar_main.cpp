// The demo's entry point and main source file: the global state, the
// built-in choreography, the scene composition, the frame loop with its
// clock, the input commands and menu, the resource loaders, the shader
// start-up, the music and the start-up sequence.
#include "sylvar_main.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "assertion.h"
#include "ms3d_ascii.h"
#include "shadermanager.h"
#include "shaders.h"
#include "shadowscene.h"
#include "sound_system.hpp"
#include "texture.h"
#include "wgl_platform.h"

// ---------------------------------------------------------------------------
// Global objects, constructed in this order before main.
// ---------------------------------------------------------------------------
TexObject2D noiseTexture(false);
// Constructed before main and so before any OpenGL context; its GL resources are made later, by
// the Init call in main.
ShadowScene shadowScene;
// InitTracks fills the three tracks once; each frame Display evaluates them into the pose next to
// each track, and the drawing code reads only the poses.
KeyframeTrack modelTrack;
Keyframe modelPose;
KeyframeTrack cameraTrack;
Keyframe cameraPose;
KeyframeTrack doorTrack;
// A keyframe reused as four door openings: m_fX, m_fY, m_fZ and m_fRotX drive stations 0, 1, 2 and
// 3, where 0 is shut and 1 fully open.
Keyframe doorPose;
// stationModels and doorModels run in parallel: DrawStation takes index i from both, with i from 0
// to 3, so LoadModels must add four of each.
std::vector<Ms3dModel*> stationModels;
std::vector<Ms3dModel*> doorModels;

// ---------------------------------------------------------------------------
// Plain globals.
// ---------------------------------------------------------------------------
int nWindowWidth = 1024;
int nWindowHeight = 769;
const char* szWindowTitle = "Halvorin";

// The choreography clock, in key-table units rather than seconds: AdvanceClock adds half a unit
// per second. The digit keys overwrite it.
float fTime = 0.0f;
// Counter value of the previous frame. Zero means that no frame has been drawn yet, and
// AdvanceClock then adds no time.
LONGLONG nLastCounter = 0;
// Counter ticks per second, the divisor in AdvanceClock; main fills it before the main loop
// starts.
LONGLONG nPerfFrequency = 0;
// One flag per key code, flipped on each press, so a key acts as an on/off switch. The index is an
// unsigned char, which keeps it within the 256 entries. Display reads 'p', 'c' and 'C'.
bool bKeyToggled[256] = {};
// Mouse-drag angles in degrees. Display applies them between the camera pose's translation and its
// rotation.
float fRotX = 0.0f, fRotY = 0.0f;
float vPosition[3] = {0.0f, 0.0f, 0.0f};
// These start values are what InitShaders sends to the shaders. From the first frame on Display
// rewrites the array, with x swinging between -400 and 400 once every 360 / 50 = 7.2 clock units,
// which is 14.4 seconds.
float vLightPosition[4] = {-100.0f, 50.0f, 100.0f, 1.0f};
// This weight and the next stay within [0, 1] through StepWeight; Keyboard turns the pair into the
// three coefficients in vCoeff.
float fPaperTextureAlpha = 0.24f;
float fTexturedModelAlpha = 0.59f;
float vCoeff[3] = {0.0f, 0.0f, 0.0f};
float fGamma = 0.0f;
// Indexed by menu value / 3, so it must match the gamma in the menu texts and in the table in
// CreateContrastTextures.
const float fMenuGamma[2] = {2.5f, 3.5f};
bool bDragging = false;
int nLastX = 0, nLastY = 0;
float fBumpHeight = 3.0f;
float fParallaxScale = 0.03f;

GLuint nPanoCubeTexId = 0;
GLuint nBrdfDTexId = 0, nBrdfHTexId = 0;
GLuint nColorTexId = 0, nNormalTexId = 0, nHeightTexId = 0;
GLuint nPaperTexId = 0;
// Indexed by menu value: three densities at gamma 2.5, then the same three at 3.5.
GLuint nContrastTexIds[6] = {0, 0, 0, 0, 0, 0};
GLuint nCurrentContrastTexId = 0;

// The manager and the shader pointers stay null until InitShaders fills them. Display, Keyboard,
// SpecialKeys and MenuCallback use them without a test, so none of these may run earlier.
ShaderManager* pShaderMng = nullptr;
VpCharcoalShader* pVpCharcoalShader = nullptr;
FpCharcoalShader* pFpCharcoalShader = nullptr;
VpSkyboxShader* pVpSkyboxShader = nullptr;
FpSkyboxShader* pFpSkyboxShader = nullptr;
VpBrdfShader* pVpBrdfShader = nullptr;
FpBrdfShader* pFpBrdfShader = nullptr;
VpMirrorShader* pVpMirrorShader = nullptr;
FpMirrorShader* pFpMirrorShader = nullptr;
VpParallaxShader* pVpParallaxShader = nullptr;
FpParallaxBumpShader* pFpParallaxBumpShader = nullptr;
VpShadowShader* pVpShadowShader = nullptr;
FpShadowShader* pFpShadowShader = nullptr;

Ms3dModel* pGliderModel = nullptr;
Ms3dModel* pVenusModel = nullptr;

// Clock time for each digit key, taken from the key table by InitTracks: 0, 9, 36, 44, 56, 63, 81,
// 89, 104 and 111.
float fJumpTime[10] = {};
// Phase limits on the clock, also taken from the key table: mirror from 9, charcoal from 40, BRDF
// from 60, and the shadow scene between 85 and 109.
float fMirrorStart = 0.0f, fCharcoalStart = 0.0f, fBrdfStart = 0.0f;
float fShadowStart = 0.0f, fShadowEnd = 0.0f;

FMOD::System* pFmodSystem = nullptr;
FMOD::Sound* pMusic = nullptr;
FMOD::Channel* pChannel = nullptr;

// ---------------------------------------------------------------------------
// Choreography
// ---------------------------------------------------------------------------
namespace {

// One cell of the key table: a key for one track, or none.
struct KeyCell {
  // When false, InitTracks adds no key for this track at the row's time, and the values in v are
  // ignored.
  bool bPresent;
  float v[6];  // x, y, z, angle x, angle y, angle z (the doors: openings 0..3, 0, 0)
};
constexpr KeyCell NO_KEY = {false, {0, 0, 0, 0, 0, 0}};

// Separate bits, so that one row can start or end several phases at once. InitTracks tests each
// bit on its own.
enum : unsigned {
  MARK_MIRROR = 1u << 0,
  MARK_CHARCOAL = 1u << 1,
  MARK_BRDF = 1u << 2,
  MARK_SHADOW_START = 1u << 3,
  MARK_SHADOW_END = 1u << 4,
};

// One moment of the choreography. The row holds no time of its own: InitTracks derives it from the
// row's position, so inserting or removing a row moves all later keys, jump times and phase
// limits.
struct KeyRow {
  KeyCell glider;
  KeyCell camera;
  KeyCell doors;
  int nJumpDigit;  // the digit whose jump time is this row's time, or -1
  unsigned nMarks;
};

// One row per key time: 0 to 95 one unit apart, then 101 to 119. The comment
// gives the row's time.
// clang-format off
const KeyRow kKeyTable[] = {
    /*   0 */ {{true, {0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {1.0f, 1.0f, 1.0f, -90.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 0, 0},
    /*   1 */ {{true, {0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {1.0f, 1.0f, 1.0f, -90.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   2 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, -50.0f, 50.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   3 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   4 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 120.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   5 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   6 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   7 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 30.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   8 */ {{true, {1.0f, 40.0f, 0.0f, 0.0f, 0.0f, 90.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*   9 */ {{true, {1.0f, 40.0f, 10.0f, 0.0f, 0.0f, 180.0f}}, {true, {0.0f, -1.0f, -3.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, 1, MARK_MIRROR},
    /*  10 */ {{true, {0.0f, 20.0f, 20.0f, 0.0f, 0.0f, 270.0f}}, {true, {0.0f, -1.0f, -3.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  11 */ {{true, {0.0f, 10.0f, 20.0f, 0.0f, 0.0f, 360.0f}}, NO_KEY, NO_KEY, -1, 0},
    /*  12 */ {{true, {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 360.0f}}, {true, {0.0f, -1.0f, -2.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  13 */ {{true, {2.0f, 0.0f, 10.0f, 0.0f, 0.0f, 360.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  14 */ {{true, {2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 360.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 10.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  15 */ {{true, {0.0f, 0.0f, -7.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 30.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  16 */ {{true, {0.0f, 0.0f, -9.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 70.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  17 */ {{true, {0.0f, 0.0f, -11.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 70.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  18 */ {{true, {0.0f, 0.0f, -13.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 70.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  19 */ {{true, {0.0f, 0.0f, -25.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  20 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 0.0f, 360.0f}}, {true, {-1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  21 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 0.0f, 360.0f}}, {true, {0.0f, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  22 */ {NO_KEY, {true, {0.0f, 1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  23 */ {NO_KEY, {true, {0.0f, 1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  24 */ {NO_KEY, {true, {0.0f, 1.0f, -1.0f, 0.0f, 270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  25 */ {NO_KEY, {true, {0.0f, 1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  26 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 0.0f, 360.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  27 */ {NO_KEY, {true, {0.0f, -1.0f, -1.0f, 0.0f, 270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  28 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 0.0f, 90.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  29 */ {NO_KEY, {true, {0.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  30 */ {NO_KEY, {true, {0.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  31 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  32 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 90.0f, 0.0f}}, {true, {0.0f, 1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  33 */ {{true, {0.0f, 0.0f, -30.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, 1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  34 */ {{true, {0.0f, 0.0f, -11.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -2.0f, 80.0f, 0.0f, 0.0f}}, {true, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  35 */ {{true, {0.0f, 0.0f, -5.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -2.0f, 80.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  36 */ {{true, {0.0f, 0.0f, 0.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -2.0f, 50.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 2, 0},
    /*  37 */ {{true, {0.0f, 0.0f, 0.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.2f, 30.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  38 */ {{true, {0.0f, 0.0f, 0.0f, 0.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  39 */ {{true, {0.0f, 0.0f, 0.0f, 0.0f, 270.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  40 */ {{true, {20.0f, 0.0f, 0.0f, 0.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 40.0f, 0.0f}}, NO_KEY, -1, MARK_CHARCOAL},
    /*  41 */ {{true, {50.0f, 0.0f, 0.0f, 0.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  42 */ {{true, {90.0f, 0.0f, 0.0f, 0.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  43 */ {{true, {100.0f, 0.0f, 0.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 50.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  44 */ {{true, {100.0f, 0.0f, 0.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 3, 0},
    /*  45 */ {{true, {100.0f, 0.0f, 0.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  46 */ {{true, {100.0f, 0.0f, -10.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 20.0f, 0.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  47 */ {{true, {100.0f, 0.0f, -20.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 50.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  48 */ {{true, {90.0f, 0.0f, -30.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  49 */ {{true, {90.0f, -5.0f, -30.0f, 0.0f, 270.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 0.0f, 120.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  50 */ {{true, {90.0f, -5.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 160.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  51 */ {{true, {110.0f, -5.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  52 */ {{true, {110.0f, -5.0f, -20.0f, 0.0f, 180.0f, 0.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  53 */ {{true, {100.0f, -5.0f, -20.0f, 0.0f, 180.0f, 0.0f}}, {true, {-1.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  54 */ {{true, {90.0f, -5.0f, -30.0f, 0.0f, 180.0f, 0.0f}}, {true, {-0.5f, 1.0f, -1.0f, 0.0f, 430.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  55 */ {{true, {90.0f, -5.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.5f, -1.0f, -1.0f, 0.0f, 540.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  56 */ {{true, {90.0f, 0.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 540.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 4, 0},
    /*  57 */ {{true, {100.0f, 0.0f, -20.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.0f, -1.0f, -2.0f, 0.0f, 540.0f, 0.0f}}, {true, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  58 */ {{true, {100.0f, 0.0f, -10.0f, 0.0f, 180.0f, 0.0f}}, {true, {0.5f, -1.0f, -2.0f, 0.0f, 540.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  59 */ {{true, {100.0f, 0.0f, 0.0f, 0.0f, 140.0f, 0.0f}}, {true, {0.0f, -1.0f, -3.0f, 0.0f, 540.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  60 */ {{true, {100.0f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {0.5f, -1.0f, -15.0f, 0.0f, 360.0f, 0.0f}}, NO_KEY, -1, MARK_BRDF},
    /*  61 */ {{true, {0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {0.0f, -1.0f, -25.0f, 30.0f, 360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  62 */ {{true, {-90.0f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {-0.5f, -1.0f, -25.0f, 30.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  63 */ {{true, {-100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -10.0f, 0.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 5, 0},
    /*  64 */ {{true, {-100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -3.0f, 0.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  65 */ {{true, {-100.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  66 */ {{true, {-100.0f, 0.0f, -20.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  67 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 360.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  68 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 350.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  69 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 330.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  70 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  71 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  72 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 0.0f, 90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  73 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 30.0f, 0.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  74 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 70.0f, -90.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  75 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 90.0f, -180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  76 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 50.0f, -270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  77 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 20.0f, -360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  78 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, 20.0f, -360.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  79 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, -20.0f, -270.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  80 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, -60.0f, -180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  81 */ {{true, {-100.0f, 0.0f, -30.0f, 0.0f, 90.0f, 0.0f}}, {true, {0.0f, -1.0f, -1.0f, -50.0f, -180.0f, 0.0f}}, NO_KEY, 6, 0},
    /*  82 */ {{true, {-100.0f, 0.0f, -25.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, -180.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  83 */ {{true, {-100.0f, 0.0f, -15.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, -120.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  84 */ {{true, {-100.0f, 0.0f, -5.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, -90.0f, 0.0f}}, {true, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  85 */ {{true, {-100.0f, 0.0f, 0.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, MARK_SHADOW_START},
    /*  86 */ {{true, {-100.0f, 0.0f, 10.0f, 30.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  87 */ {{true, {-90.0f, -10.0f, 20.0f, 30.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  88 */ {{true, {-50.0f, -50.0f, 20.0f, 30.0f, 270.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /*  89 */ {{true, {0.0f, -100.0f, 5.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 7, 0},
    /*  90 */ {{true, {0.0f, -100.0f, 0.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /*  91 */ {{true, {0.0f, -100.0f, -10.0f, 0.0f, 360.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -90.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /*  92 */ {{true, {10.0f, -100.0f, -30.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 30.0f, -160.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /*  93 */ {{true, {0.0f, -110.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /*  94 */ {{true, {-10.0f, -110.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, -1, 0},
    /*  95 */ {{true, {-10.0f, -110.0f, -40.0f, 5.0f, 160.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, -1, 0},
    /* 101 */ {{true, {-10.0f, -110.0f, -40.0f, -5.0f, 170.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, -1, 0},
    /* 102 */ {{true, {-10.0f, -110.0f, -40.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, -1, 0},
    /* 103 */ {{true, {-10.0f, -100.0f, -35.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, -1, 0},
    /* 104 */ {{true, {-3.0f, -100.0f, -30.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 20.0f, -200.0f, 0.0f}}, NO_KEY, 8, 0},
    /* 105 */ {{true, {0.0f, -100.0f, -15.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /* 106 */ {{true, {0.0f, -100.0f, 0.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /* 107 */ {{true, {-10.0f, -100.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, -1, 0},
    /* 108 */ {{true, {-30.0f, -100.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 109 */ {{true, {-30.0f, -100.0f, 0.0f, 0.0f, 90.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 40.0f, -270.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, MARK_SHADOW_END},
    /* 110 */ {{true, {-70.0f, -100.0f, -60.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 0.0f, -270.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 111 */ {{true, {-60.0f, -100.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -1.0f, 0.0f, -270.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, 9, 0},
    /* 112 */ {{true, {-30.0f, -105.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, 1.0f, -4.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 113 */ {{true, {0.0f, -105.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -10.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 114 */ {{true, {0.0f, -105.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -10.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 115 */ {{true, {0.0f, -105.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -10.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 116 */ {{true, {0.0f, -105.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -10.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 117 */ {{true, {0.0f, -50.0f, -70.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -4.0f, 0.0f, -180.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 118 */ {{true, {0.0f, -50.0f, -30.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -4.0f, 0.0f, -90.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
    /* 119 */ {{true, {0.0f, -50.0f, 0.0f, 0.0f, 180.0f, 0.0f}}, {true, {1.0f, -4.0f, -4.0f, 0.0f, -90.0f, 0.0f}}, {true, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, -1, 0},
};
// clang-format on

Keyframe MakeKey(const KeyCell& cell, float t) {
  return Keyframe(cell.v[0], cell.v[1], cell.v[2], cell.v[3], cell.v[4], cell.v[5], t);
}

}  // namespace

// Walks the key table once, giving each row its time and spreading it over the three tracks, the
// jump times and the phase limits. It makes no GL call and must run once only, since a second run
// would add every key again.
void InitTracks() {
  doorTrack.m_fTension = 0.9f;
  float t = 0.0f;
  const int nRows = (int)(sizeof(kKeyTable) / sizeof(kKeyTable[0]));
  for (int row = 0; row < nRows; ++row) {
    const KeyRow& r = kKeyTable[row];
    if (r.glider.bPresent) modelTrack.AddKey(MakeKey(r.glider, t));
    if (r.camera.bPresent) cameraTrack.AddKey(MakeKey(r.camera, t));
    if (r.doors.bPresent) doorTrack.AddKey(MakeKey(r.doors, t));
    if (r.nJumpDigit >= 0) fJumpTime[r.nJumpDigit] = t;
    if (r.nMarks & MARK_MIRROR) fMirrorStart = t;
    if (r.nMarks & MARK_CHARCOAL) fCharcoalStart = t;
    if (r.nMarks & MARK_BRDF) fBrdfStart = t;
    if (r.nMarks & MARK_SHADOW_START) fShadowStart = t;
    if (r.nMarks & MARK_SHADOW_END) fShadowEnd = t;
    // Steps to the next row's time: one unit, except that 95 is followed by 95 + 6 = 101. The
    // equality test is exact because t only takes small whole values. The last row adds nothing,
    // so t ends at 119, the time of the last key.
    if (row + 1 < nRows) t += (t == 95.0f) ? 6.0f : 1.0f;
  }
  // Closed only after the last key is in. All three tracks have a key in the first and in the last
  // row, so they span the same time; Display wraps the clock by the model track's period alone and
  // relies on that.
  modelTrack.CloseLoop();
  cameraTrack.CloseLoop();
  doorTrack.CloseLoop();
  // The clock runs at half speed, so the length in seconds is twice the last key time: 2 * 119 =
  // 238.
  std::printf("Total time:%f s\n", 2 * t);
}

// ---------------------------------------------------------------------------
// Scene composition: the glider by phase, the four stations and the statue
// ---------------------------------------------------------------------------
namespace {

// Material k of a model, or null when the model has none such (a file that
// failed to open, or one with fewer materials).
Ms3dMaterial* MaterialOf(Ms3dModel* pModel, int k) {
  // The index test also covers a model without materials, where num_materials is 0 and even k = 0
  // is refused.
  if (pModel == nullptr || k < 0 || k >= pModel->num_materials) return nullptr;
  return &pModel->materials[k];
}

void SetShaderPair(Ms3dMaterial* pMaterial, AShader* pVertex, AShader* pFragment) {
  // Accepts the null that MaterialOf returns, so callers can chain the two calls without a test of
  // their own. SetTexture does the same.
  if (pMaterial == nullptr) return;
  pMaterial->vertex_shader = pVertex;
  pMaterial->fragment_shader = pFragment;
}

void SetTexture(Ms3dMaterial* pMaterial, GLuint nTexId, GLenum eTarget) {
  if (pMaterial == nullptr) return;
  pMaterial->texture = nTexId;
  pMaterial->target = eTarget;
}

}  // namespace

void MirrorRamps(float d, float& fRipples, float& fColorblend) {
  // The ripples grow from d = 10 to 20, then the colour blend to d = 30.
  if (d - 30 > 0) {
    fRipples = 0.2f;
    fColorblend = 0.5f;
  } else if (d - 20 > 0) {
    fRipples = 0.2f;
    fColorblend = (float)((d - 20) * 0.05);
  } else if (d - 10 > 0) {
    fRipples = (float)((d - 10) * 0.02);
    fColorblend = 0.0f;
  } else {
    fRipples = 0.0f;
    fColorblend = 0.0f;
  }
}

// Dresses the glider for the current phase. The limits are strict and nothing is reset outside
// them: up to time 9, and at an exact limit, the material keeps whatever was set last. That is the
// mirror pair from WireMaterials after start-up, and the BRDF pair after the clock has wrapped.
void UpdateMainModelMaterial(float t) {
  Ms3dMaterial* pMaterial = MaterialOf(pGliderModel, 0);
  if (fMirrorStart < t && t < fCharcoalStart) {
    SetShaderPair(pMaterial, pVpMirrorShader, pFpMirrorShader);
    SetTexture(pMaterial, nPanoCubeTexId, GL_TEXTURE_CUBE_MAP);
    float fRipples, fColorblend;
    // The mirror phase lasts from 9 to 40, so d reaches 31 and both ramps are complete one unit
    // before the charcoal phase takes over.
    MirrorRamps(t - fMirrorStart, fRipples, fColorblend);
    pFpMirrorShader->SetRipplesColorblend(fRipples, fColorblend);
  }
  // Only the shader pair changes here and in the BRDF phase; the cube-map texture set in the
  // mirror phase stays on the material.
  if (fCharcoalStart < t && t < fBrdfStart) SetShaderPair(pMaterial, pVpCharcoalShader, pFpCharcoalShader);
  if (fBrdfStart < t) SetShaderPair(pMaterial, pVpBrdfShader, pFpBrdfShader);
}

// Called after the last matrix change and before the Draw that needs it. A new transform ahead of
// a model drawn with one of these four programs needs its own call.
void UpdateShaderMatrices() {
  pVpCharcoalShader->TrackMatrices();
  pVpBrdfShader->TrackMatrices();
  pVpMirrorShader->TrackMatrices();
  pVpParallaxShader->TrackMatrices();
}

void DrawMainModel() {
  glColor3f(0.3f, 0.3f, 0.3f);
  // Translated outside the push below, so the offset is still on the matrix stack on return.
  // Display wraps the call in its own push and pop to drop it.
  modelPose.Translate();
  glPushMatrix();
  // Rotating after the translation turns the glider about its own origin instead of swinging it
  // around the world's.
  modelPose.Rotate();
  UpdateShaderMatrices();
  pGliderModel->Draw(true);
  glPopMatrix();
}

// Draws one station in the current frame of reference: two door halves at z = 20, then the box.
// fOpening is the distance each half moves, one down and one up, so the gap is twice as wide: an
// opening of 6 leaves 12 units between them.
void DrawStation(int i, float fOpening) {
  glPushMatrix();
  glTranslatef(0.0f, -fOpening, 20.0f);
  // Calls nearest the draw act on the vertices first: the door shifts by 0.01 in z, is scaled, and
  // only then moves to its place. A door vertex at z = 0 ends at 20 + 0.98 * 0.01 = 20.0098.
  glScalef(1.05f, 1.05f, 0.98f);
  glTranslatef(0.0f, 0.0f, 0.01f);
  UpdateShaderMatrices();
  doorModels[i]->Draw(true);
  glPopMatrix();

  // The second half is the same model turned over.
  glPushMatrix();
  glTranslatef(0.0f, fOpening, 20.0f);
  // Half a turn about z reverses x and y but keeps the winding of the triangles, so back-face
  // culling still removes the right side. A scale by -1 on one axis would flip the winding.
  glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
  glScalef(1.05f, 1.05f, 0.98f);
  glTranslatef(0.0f, 0.0f, 0.01f);
  UpdateShaderMatrices();
  doorModels[i]->Draw(true);
  glPopMatrix();

  glPushMatrix();
  UpdateShaderMatrices();
  stationModels[i]->Draw(true);
  glPopMatrix();
}

// Places the stations at (0, 0, -30), (100, 0, -30), (-100, 0, -30) and (0, -100, -30). The key
// table steers the glider through these same places, so moving a station means changing its keys
// too.
void DrawStations() {
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -30.0f);
  // The door keys run from 0 to 1, and the factor 6 turns that into model units. With the doors at
  // local z = 20 and the station at z = -30, this door stands at world z = -10.
  DrawStation(0, (float)(6 * doorPose.m_fX));
  glPopMatrix();

  glPushMatrix();
  glTranslatef(100.0f, 0.0f, -30.0f);
  // This inner push keeps the station's own frame for the statue, which is placed relative to it
  // further down.
  glPushMatrix();
  DrawStation(1, (float)(6 * doorPose.m_fY));
  glPopMatrix();
  // The statue stands at half size below the station's origin, drawn in
  // charcoal during the charcoal phase only.
  glTranslatef(0.0f, -20.0f, 0.0f);
  // Scaling after the translation leaves the offset at full size: the statue's origin is at (100,
  // -20, -30) and only its shape is halved.
  glScalef(0.5f, 0.5f, 0.5f);
  UpdateShaderMatrices();
  if (fCharcoalStart < fTime && fTime < fBrdfStart) {
    SetShaderPair(MaterialOf(pVenusModel, 0), pVpCharcoalShader, pFpCharcoalShader);
    pVenusModel->Draw(true);
  }
  glPopMatrix();

  glPushMatrix();
  glTranslatef(-100.0f, 0.0f, -30.0f);
  DrawStation(2, (float)(6 * doorPose.m_fZ));
  glPopMatrix();

  glPushMatrix();
  glTranslatef(0.0f, -100.0f, -30.0f);
  // The fourth opening is stored in the x angle of the door pose, as the key table lays it out.
  DrawStation(3, (float)(6 * doorPose.m_fRotX));
  glPopMatrix();
}

void DrawAxes() {
  // Draws along the local z axis and leaves the matrix moved 10 units along it, so each use needs
  // its own push and pop. Shaft and tip reach 10 + 2 = 12 units, or 1.2 after the scale by 0.1.
  auto arrow = [] {
    glutSolidCylinder(0.2, 10.0, 20, 20);
    glTranslatef(0.0f, 0.0f, 10.0f);
    glutSolidCone(0.4, 2.0, 20, 20);
  };
  glPushMatrix();
  glScalef(0.1f, 0.1f, 0.1f);
  glTranslatef(10.0f, 10.0f, 10.0f);

  glPushMatrix();
  glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
  glutSolidSphere(1.0, 20, 20);
  glPopMatrix();

  glPushMatrix();
  glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  arrow();
  glPopMatrix();

  glPushMatrix();
  glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
  // Takes the arrow's z axis to +y; the turn by 90 degrees about y further down takes it to +x.
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  arrow();
  glPopMatrix();

  glPushMatrix();
  glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  arrow();
  glPopMatrix();

  glPopMatrix();
}

// ---------------------------------------------------------------------------
// Frame loop
// ---------------------------------------------------------------------------
namespace {

const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// A mid grey, shared by the light's ambient, diffuse and specular colours and by the front diffuse
// material. Changing it alters all four.
const GLfloat whiteDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
const GLfloat white01[4] = {0.1f, 0.1f, 0.1f, 0.0f};

const double kDegreesToRadians = 3.14159265358979323846 / 180.0;

}  // namespace

// Returns the clock moved on by half the elapsed seconds. With a frequency of 1,000,000, a gap of
// 20,000 ticks is 0.02 s and adds 0.01 units. On reaching fPeriod it restarts at exactly 0 and
// drops the remainder. The caller must pass a frequency other than zero once nLast is set.
float AdvanceClock(float fClock, LONGLONG nNow, LONGLONG& nLast, LONGLONG nFrequency, bool bPaused, float fPeriod) {
  if (!bPaused && nLast > 0) {
    fClock = (float)(fClock + (double)(nNow - nLast) / (nFrequency * 1.0) * 0.5);
    if (fClock >= fPeriod) fClock = 0.0f;
  }
  // Updated while paused as well. Otherwise the whole length of the pause would be added in one
  // step when the animation resumes.
  nLast = nNow;
  return fClock;
}

// Draws one frame: clock, poses, camera, light, then the models and, in its phase, the shadow
// scene. The order matters, because the shaders and the light take the camera from the matrix
// state current at the time of the call.
void Display() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const LONGLONG timerTime = counter.QuadPart;

  // The 'p' flag stops the clock only. Poses are still evaluated and the frame is still drawn, so
  // the mouse and keys keep moving the view during a pause.
  fTime = AdvanceClock(fTime, timerTime, nLastCounter, nPerfFrequency, bKeyToggled[(unsigned char)'p'],
                       modelTrack.m_fPeriod);

  // Called every frame, paused or not, because FMOD relies on regular updates from the
  // application.
  pFmodSystem->update();

  UpdateMainModelMaterial(fTime);

  // The light orbits in the plane y = 200, z = 200.
  vLightPosition[0] = (float)(400.0 * std::sin(50.0 * fTime * kDegreesToRadians));
  vLightPosition[1] = 200.0f;
  vLightPosition[2] = 200.0f;

  // The tracks run one unit ahead of the clock.
  const float fTrackTime = fTime + 1.0f;
  // The clock stays below the period, so the tracks are asked for times up to one unit beyond it
  // just before the wrap. A jump with digit 1 sets the clock to 9 and shows the poses of time 10.
  doorPose = doorTrack.EvaluateAtTime(fTrackTime);
  modelPose = modelTrack.EvaluateAtTime(fTrackTime);
  // With the 'C' flag set the camera pose keeps its last value, while the glider and the doors go
  // on moving.
  if (!bKeyToggled[(unsigned char)'C']) cameraPose = cameraTrack.EvaluateAtTime(fTrackTime);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glShadeModel(GL_SMOOTH);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The projection is rebuilt each frame from the stored window size. The casts matter: dividing
  // the integers would turn an aspect ratio of 1.33 into 1.
  gluPerspective(90.0, (double)nWindowWidth / (double)nWindowHeight, 0.3, 150.0);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The eye stands one unit back on z, looking at the origin, so it amounts to a shift of the
  // world by -1 in z.
  gluLookAt(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
  glEnable(GL_LIGHT0);
  glShadeModel(GL_SMOOTH);

  // By default the view follows the glider; the 'c' flag switches to a camera moved by the mouse
  // and the position keys alone.
  if (!bKeyToggled[(unsigned char)'c']) {
    cameraPose.Translate();
    glRotatef(fRotX, 1.0f, 0.0f, 0.0f);
    glRotatef(fRotY, 0.0f, 1.0f, 0.0f);
    cameraPose.Rotate();
    // Read from here upward, the vertices pass through the glider's inverse translation first,
    // which puts it at the origin. The camera rotation and drag angles then turn the world about
    // the glider, and the camera's own offset comes last.
    modelPose.TranslateInverse();
    glTranslatef(vPosition[0], vPosition[1], vPosition[2]);
  } else {
    glRotatef(fRotX, 1.0f, 0.0f, 0.0f);
    glRotatef(fRotY, 0.0f, 1.0f, 0.0f);
    glTranslatef(vPosition[0], vPosition[1], vPosition[2]);
  }

  // The shadow scene's camera: the flight's world where the scene stands.
  glPushMatrix();
  // Maps a shadow-scene point p to 6p + (0, -120, -30), which puts that scene's origin 20 units
  // below the origin of station 3.
  glTranslatef(0.0f, -120.0f, -30.0f);
  glScalef(6.0f, 6.0f, 6.0f);
  // Must run inside this push and after the projection is set, since it takes both current
  // matrices. They are used later in the frame, when Render draws with them.
  shadowScene.CaptureCameraMatrices();
  glPopMatrix();

  // The shaders take the camera as their view.
  pVpBrdfShader->SetViewMatrices();
  pVpMirrorShader->SetViewMatrices();
  pVpCharcoalShader->SetViewMatrixInverse();

  // Set after the camera, so the light stands in world coordinates.
  glLightfv(GL_LIGHT0, GL_POSITION, vLightPosition);
  // The BRDF and parallax shaders get the moving light every frame. The charcoal shader is left
  // out: it keeps the position last sent by InitShaderParameters or SpecialKeys.
  pVpBrdfShader->SetLightPosition(vLightPosition);
  pVpParallaxShader->SetLightPosition(vLightPosition);

  glLightfv(GL_LIGHT0, GL_AMBIENT, whiteDiffuse);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, whiteDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, whiteDiffuse);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);

  glMaterialfv(GL_FRONT, GL_AMBIENT, white01);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, whiteDiffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, noAmbient);
  glMaterialfv(GL_FRONT, GL_EMISSION, white01);
  glMaterialf(GL_FRONT, GL_SHININESS, 50.0f);
  glMaterialfv(GL_BACK, GL_AMBIENT, noAmbient);
  glMaterialfv(GL_BACK, GL_DIFFUSE, noAmbient);
  glMaterialfv(GL_BACK, GL_SPECULAR, noAmbient);
  glMaterialfv(GL_BACK, GL_EMISSION, noAmbient);
  glMaterialf(GL_BACK, GL_SHININESS, 50.0f);

  glEnable(GL_COLOR_MATERIAL);
  // From here the front ambient and diffuse colours follow glColor, so the 0.3 grey set in
  // DrawMainModel takes the place of the two values given above.
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_LIGHTING);

  // Needed because DrawMainModel leaves its translation on the stack; without this pair the
  // stations would move with the glider.
  glPushMatrix();
  DrawMainModel();
  glPopMatrix();

  glPushMatrix();
  DrawStations();
  glPopMatrix();

  // Switched off before the shadow scene draws and switched on again above in the next frame.
  glDisable(GL_LIGHTING);

  // Drawn last, over the finished frame, and only strictly between times 85 and 109. Its camera
  // was captured above, so the matrix changes made since then do not affect it.
  if (fShadowStart < fTime && fTime < fShadowEnd) shadowScene.Render();

  glutSwapBuffers();

  // At most one error a frame.
  const GLenum nError = glGetError();
  if (nError != GL_NO_ERROR) std::printf("%s\n", (const char*)gluErrorString(nError));
}

// Asks for a new frame whenever no events are waiting, which keeps the animation running without
// input.
void Idle() { glutPostRedisplay(); }

void Reshape(int w, int h) {
  // A height of zero would divide by zero in the aspect ratio. Returning early also keeps the last
  // usable size for Display.
  if (h == 0) return;
  nWindowWidth = w;
  nWindowHeight = h;
  // The viewport is set here only, while Display replaces the projection below on its next frame,
  // using the size just stored.
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, (double)w / (double)h, 0.2, 4096.0);
  // The shadow scene builds its matrices on the modelview stack.
  glMatrixMode(GL_MODELVIEW);
  // Must follow the switch to GL_MODELVIEW above; otherwise the matrices would be built on the
  // projection stack.
  shadowScene.Reshape(w, h);
  glutPostRedisplay();
}

// ---------------------------------------------------------------------------
// Input commands and menu
// ---------------------------------------------------------------------------
namespace {

void PrintHelp() {
  std::printf("Sylvar Demo info:\n");
  std::printf("  x/X ... move object in x direction\n");
  std::printf("  y/Y ... move object in y direction\n");
  std::printf("  z/Z ... move object in z direction\n");
  std::printf("  p   ... pause animation\n");
  std::printf("  r   ... reset default camera view\n");
  std::printf("  0-9 ... different positions within the demo\n");
  std::printf("  drag mouse to rotate the scene\n");
}

// Adds a step in double precision and keeps the result within [0, 1].
float StepWeight(float fWeight, double fStep) {
  // The sum is formed in double and rounded to float once. A weight of 0.995 raised by 0.01 gives
  // 1.005, which is cut back to 1.
  fWeight = (float)(fWeight + fStep);
  if (fWeight > 1.0f) fWeight = 1.0f;
  if (fWeight < 0.0f) fWeight = 0.0f;
  return fWeight;
}

void Nudge(float& fValue, double fStep) { fValue = (float)(fValue + fStep); }

// The window library's own special keys: the function keys, the arrows, Page
// Up and Down, Home, End and Insert. freeglut also reports the modifier keys
// (Shift, Ctrl, Alt, Super), Num Lock, Begin and Delete through the same
// callback; those are not commands.
bool IsSpecialKey(int key) {
  return (GLUT_KEY_F1 <= key && key <= GLUT_KEY_F12) || (GLUT_KEY_LEFT <= key && key <= GLUT_KEY_INSERT);
}

}  // namespace

// Handles a key in three steps: flip its flag, run its command, then work out the charcoal weights
// again and send them. The last step runs for every key, which InitShaderParameters uses to send
// the first set.
void Keyboard(unsigned char key, int /*x*/, int /*y*/) {
  bKeyToggled[key] = !bKeyToggled[key];

  switch (key) {
    // std::exit does not return, so the case needs no break.
    case 27: std::exit(0);
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    // Only the clock changes. AdvanceClock adds just the time since the last frame, so nothing
    // else has to be adjusted after a jump, and the music plays on where it was.
    case '9': fTime = fJumpTime[key - '0']; break;
    case 'h': PrintHelp(); break;
    case 'p': fPaperTextureAlpha = StepWeight(fPaperTextureAlpha, 0.01); break;
    case 'P': fPaperTextureAlpha = StepWeight(fPaperTextureAlpha, -0.01); break;
    case 't': fTexturedModelAlpha = StepWeight(fTexturedModelAlpha, 0.01); break;
    case 'T': fTexturedModelAlpha = StepWeight(fTexturedModelAlpha, -0.01); break;
    case 'x': Nudge(vPosition[0], 0.25); break;
    case 'X': Nudge(vPosition[0], -0.25); break;
    case 'y': Nudge(vPosition[1], 0.25); break;
    case 'Y': Nudge(vPosition[1], -0.25); break;
    case 'z': Nudge(vPosition[2], 0.25); break;
    case 'Z': Nudge(vPosition[2], -0.25); break;
    case 'r':
      // Resets the position offset and the drag angles; the clock and the flags of 'c', 'C' and
      // 'p' stay as they are.
      vPosition[0] = vPosition[1] = vPosition[2] = 0.0f;
      fRotX = 0.0f;
      fRotY = 0.0f;
      break;
    default: break;
  }

  const double p = fPaperTextureAlpha;
  const double t = fTexturedModelAlpha;
  // The three weights always add up to 1, because the paper takes p and the other two share the
  // remaining 1 - p. With p = 0.24 and t = 0.59 they are 0.76 * 0.41 = 0.3116, 0.76 * 0.59 =
  // 0.4484 and 0.24.
  vCoeff[0] = (float)((1.0 - p) * (1.0 - t));
  vCoeff[1] = (float)((1.0 - p) * t);
  vCoeff[2] = (float)p;
  pFpCharcoalShader->SetCoeff(vCoeff);
  std::printf("PaperTextureAlpha: %1.2f, TexturedModelAlpha: %1.2f\n", fPaperTextureAlpha, fTexturedModelAlpha);
  std::printf("Position x: %2.1f, y %2.1f z %2.1f\n", vPosition[0], vPosition[1], vPosition[2]);
  glutPostRedisplay();
}

void SpecialKeys(int key, int /*x*/, int /*y*/) {
  // Modifier keys and the like return here, so pressing Shift neither sends the light position nor
  // prints a line.
  if (!IsSpecialKey(key)) return;
  switch (key) {
    case GLUT_KEY_LEFT: Nudge(vLightPosition[0], -0.25); break;
    case GLUT_KEY_RIGHT: Nudge(vLightPosition[0], 0.25); break;
    case GLUT_KEY_UP: Nudge(vLightPosition[1], 0.25); break;
    case GLUT_KEY_DOWN: Nudge(vLightPosition[1], -0.25); break;
    default: break;
  }
  // Sent for every accepted key, function keys included. Once frames are running, the value is the
  // moving light's position at that moment plus the nudge, and the charcoal shader keeps it until
  // the next such key.
  pVpCharcoalShader->SetLightPosition(vLightPosition);
  std::printf("LightPosition x: %2.1f, y %2.1f z %2.1f\n", vLightPosition[0], vLightPosition[1], vLightPosition[2]);
  glutPostRedisplay();
}

void Mouse(int button, int state, int x, int y) {
  if (button != GLUT_LEFT_BUTTON) return;
  if (state == GLUT_DOWN) {
    // Recording the start point here makes the first Motion call measure from the click and not
    // from the end of the previous drag.
    bDragging = true;
    nLastX = x;
    nLastY = y;
  } else {
    bDragging = false;
  }
}

// Horizontal movement turns about y and vertical movement about x. A move of 5 pixels adds 5 >> 1
// = 2 degrees and a move of -5 adds -3. Each call measures from the previous one, so the angles
// build up over the drag.
void Motion(int x, int y) {
  if (!bDragging) return;
  // Half the pixel distance, rounded toward minus infinity.
  fRotY = (float)(fRotY + (float)((x - nLastX) >> 1));
  fRotX = (float)(fRotX + (float)((y - nLastY) >> 1));
  nLastX = x;
  nLastY = y;
  glutPostRedisplay();
}

// Works on the current window, so the window must exist. The entry values 0 to 5 are indices into
// nContrastTexIds, and their order must match the table in CreateContrastTextures.
void InitMenu() {
  glutCreateMenu(MenuCallback);
  glutAttachMenu(GLUT_RIGHT_BUTTON);
  glutAddMenuEntry("density = 0.5, gamma = 2.5", 0);
  glutAddMenuEntry("density = 1.0, gamma = 2.5", 1);
  glutAddMenuEntry("density = 1.5, gamma = 2.5", 2);
  glutAddMenuEntry("density = 0.5, gamma = 3.5", 3);
  glutAddMenuEntry("density = 1.0, gamma = 3.5", 4);
  glutAddMenuEntry("density = 1.5, gamma = 3.5", 5);
}

void MenuCallback(int value) {
  // A value outside 0 to 5 changes nothing, and the current pair is simply sent again. Value 4
  // picks texture 4 and fMenuGamma[4 / 3] = 3.5, as its menu text says.
  if (0 <= value && value < 6) {
    nCurrentContrastTexId = nContrastTexIds[value];
    fGamma = fMenuGamma[value / 3];
  }
  // The gamma goes to the vertex program and the contrast texture to the fragment program. They
  // belong together, so both are sent on every call.
  pVpCharcoalShader->SetGamma(fGamma);
  pFpCharcoalShader->SetContrastTex(nCurrentContrastTexId);
  glutPostRedisplay();
}

// ---------------------------------------------------------------------------
// Resource loaders
// ---------------------------------------------------------------------------
namespace {

const char szTextureExit[] = "Texture couln't be loaded. Exiting...\n";

// The cube-map side of each face file, by face index.
const GLenum kCubeSides[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
};

}  // namespace

void SetImageLibraryTextureLimits() {
  // ILUT's OpenGL renderer is chosen before the window exists, when it cannot
  // ask the driver for its largest texture and keeps an undefined size, nor
  // find its support for textures whose sides are not powers of two, and it
  // would scale the images it uploads by both. Select it again on the
  // window's context, and give it the driver's largest size.
  ilutRenderer(ILUT_OPENGL);
  // Starts at 0 so that a query that writes nothing is caught by the test below and the limits
  // stay untouched.
  GLint nMaxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSize);
  if (nMaxSize <= 0) return;
  ilutSetInteger(ILUT_MAXTEX_WIDTH, nMaxSize);
  ilutSetInteger(ILUT_MAXTEX_HEIGHT, nMaxSize);
}

std::string ToString(const int& nValue) {
  std::ostringstream stream;
  stream << nValue;
  // The text ends up in a file name, so a failed conversion shows as a face file that cannot be
  // read.
  if (stream.fail()) return "ERROR";
  return stream.str();
}

// Builds a cube map from six numbered files, such as data/textures/pano_cube_0.jpg to
// pano_cube_5.jpg. The number picks the side through kCubeSides: file 0 is +Z, file 1 is +X. It
// reports no failure to the caller: with no readable file, the result is a cube of black 1 x 1
// faces.
GLuint LoadCubeMap(std::string szPrefix, std::string szExtension) {
  GLuint nTexId;
  glGenTextures(1, &nTexId);
  glBindTexture(GL_TEXTURE_CUBE_MAP, nTexId);
  // Must be set before the uploads: each upload of a base image then builds its mipmaps, which the
  // minifying filter below needs for the texture to be complete.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP, GL_TRUE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // All six faces are decoded first: their uploads then go in the order of
  // the sides' GL constants, +X first, because Mesa's llvmpipe crashes when
  // mipmap generation runs on a cube map whose +X side has no image yet.
  ILuint nImages[6];
  bool bReadable[6];
  ILint nFaceWidth = 0, nFaceHeight = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string szFile = szPrefix + ToString(i) + "." + szExtension;
    ilGenImages(1, &nImages[i]);
    // DevIL works on the bound image, so the load and the two size queries below refer to this
    // face.
    ilBindImage(nImages[i]);
    bReadable[i] = LoadImageRgb8(szFile);
    // The first readable face sets the size for the black replacements; a width of 0 means none
    // has been found yet.
    if (bReadable[i] && nFaceWidth == 0) {
      nFaceWidth = ilGetInteger(IL_IMAGE_WIDTH);
      nFaceHeight = ilGetInteger(IL_IMAGE_HEIGHT);
    }
  }

  // A face that could not be read is black, in the size of the others, so
  // that the map stays complete.
  if (nFaceWidth == 0) nFaceWidth = nFaceHeight = 1;
  // Three bytes per pixel, all zero. The cast to size_t comes first, so the product is not worked
  // out in int, where it could overflow.
  const std::vector<GLubyte> black((size_t)nFaceWidth * nFaceHeight * 3, 0);
  static const int kUploadOrder[6] = {1, 3, 4, 5, 0, 2};  // +X, -X, +Y, -Y, +Z, -Z
  for (int i : kUploadOrder) {
    if (bReadable[i]) {
      // Bound again because the decoding loop left the last image bound, and the size and data
      // calls below read the bound one.
      ilBindImage(nImages[i]);
      TexImage2DPacked(kCubeSides[i], GL_RGB, ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), GL_RGB,
                       ilGetData());
    } else {
      TexImage2DPacked(kCubeSides[i], GL_RGB, nFaceWidth, nFaceHeight, GL_RGB, black.data());
    }
  }
  // Released only now, since the uploads read the pixels straight from these images. OpenGL holds
  // its own copy after that.
  ilDeleteImages(6, nImages);
  return nTexId;
}

void LoadRockwallTextures() {
  const char* szFiles[3] = {"data/textures/rockwall.tga", "data/textures/rockwall_normal.tga",
                            "data/textures/rockwall_height.tga"};
  // Same order as the file names; each pointer names the global that receives the texture id.
  GLuint* pTexIds[3] = {&nColorTexId, &nNormalTexId, &nHeightTexId};
  for (int i = 0; i < 3; ++i) {
    *pTexIds[i] = LoadImageTexture(szFiles[i]);
    glBindTexture(GL_TEXTURE_2D, *pTexIds[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  // Checked after the loop, so one missing file is enough to end the program with status 1.
  // InitShaders asserts the same three ids, so this function has to run before it.
  if (nColorTexId == 0 || nNormalTexId == 0 || nHeightTexId == 0) {
    std::fputs(szTextureExit, stdout);
    std::exit(1);
  }
}

void CreateTextures() {
  nPaperTexId = LoadImageTexture("data/paper.dds");
  // The paper texture is required: without it the program ends here, before the slower generated
  // textures are made.
  if (nPaperTexId == 0) {
    std::fputs(szTextureExit, stdout);
    std::exit(1);
  }
  std::printf("Creating textures...\n");
  CreateContrastTextures(512, 512);
  CreateNoiseTexture(noiseTexture, 1024, 1024);
}

// Fills nContrastTexIds in menu order. One Texture object is used for all six: each pass generates
// new contents and makes a separate GL texture from them, so the object can be deleted at the end.
void CreateContrastTextures(int nWidth, int nHeight) {
  static const float fGammaDensity[6][2] = {{2.5f, 0.5f}, {2.5f, 1.0f}, {2.5f, 1.5f},
                                            {3.5f, 0.5f}, {3.5f, 1.0f}, {3.5f, 1.5f}};
  Texture* pTexture = new Texture(nWidth, nHeight);
  for (int k = 0; k < 6; ++k) {
    pTexture->Generate(fGammaDensity[k][0], fGammaDensity[k][1]);
    nContrastTexIds[k] = pTexture->CreateGLTexture(GL_LINEAR);
  }
  delete pTexture;
}

// Fills the texture with one random grey byte per pixel. The repeat wrap lets it tile over larger
// surfaces.
void CreateNoiseTexture(TexObject2D& texture, int nWidth, int nHeight) {
  texture.Bind();
  texture.SetParameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  texture.SetParameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  texture.SetParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
  texture.SetParameter(GL_TEXTURE_WRAP_T, GL_REPEAT);

  unsigned char* pData = new unsigned char[(size_t)nWidth * nHeight];
  // Scales a random number in 0 to 32767 to the range 0 to 1. For example, 16384 gives about
  // 0.50002, times 255 is 127.5, and the cast cuts that to 127. A generator with a larger range
  // would not fit in the byte.
  const float f = 1.0f / 32767.0f;
  for (int y = 0; y < nHeight; ++y) {
    for (int x = 0; x < nWidth; ++x) {
      const float r = (float)win32::rand() * f;
      pData[(size_t)y * nWidth + x] = (unsigned char)(int)((double)r * 255.0);
    }
  }
  // One byte per pixel goes in as luminance, which OpenGL spreads to red, green and blue with an
  // alpha of 1.
  TexImage2DPacked(GL_TEXTURE_2D, GL_RGBA, nWidth, nHeight, GL_LUMINANCE, pData);
  delete[] pData;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void CheckExtensions() {
  static const char szRequired[] =
      "GL_ARB_multitexture WGL_ARB_pbuffer WGL_ARB_pixel_format GL_EXT_texture3D GL_VERSION_1_2 "
      "GL_NV_vertex_program GL_NV_fragment_program WGL_ARB_render_texture GL_EXT_framebuffer_object ";
  // Needs a current GL context, so the window comes first. If it fails, every name without the
  // WGL_ prefix is listed as missing.
  const GLenum nInit = glewInit();
  std::string failed;
  const char* p = szRequired;
  // Cuts the list at each space. The trailing space leaves p on the terminating null after the
  // last name, which ends the loop.
  while (*p != '\0') {
    const char* end = std::strchr(p, ' ');
    if (end == nullptr) end = p + std::strlen(p);
    const std::string name(p, end);
    // GLEW knows no WGL here: those names go to the WGL layer's own loader.
    const bool bWgl = name.compare(0, 4, "WGL_") == 0;
    const bool bSupported =
        bWgl ? wgl::InitExtension(name.c_str()) : (nInit == GLEW_OK && glewIsSupported(name.c_str()));
    if (!name.empty() && !bSupported) failed += name + " ";
    p = (*end == ' ') ? end + 1 : end;
  }
  // A missing extension is only reported; start-up goes on.
  if (!failed.empty()) std::fprintf(stderr, "Error - required extensions were not supported: %s", failed.c_str());
}

// Creates the shaders, stores a typed pointer to each and sends their first parameters. The
// rockwall and paper textures, the noise texture and the contrast textures must already exist.
void InitShaders() {
  pShaderMng = ShaderManager::GetInstance();
  if (!pShaderMng->CreateShaders()) ASSERT(false, "could not init shaders");

  // These casts are not checked at run time: each id must belong to a shader of exactly the class
  // named in its line.
  pVpCharcoalShader = static_cast<VpCharcoalShader*>(pShaderMng->GetShader(VP_CHARCOAL));
  pFpCharcoalShader = static_cast<FpCharcoalShader*>(pShaderMng->GetShader(FP_CHARCOAL));
  pVpBrdfShader = static_cast<VpBrdfShader*>(pShaderMng->GetShader(VP_BRDF));
  pFpBrdfShader = static_cast<FpBrdfShader*>(pShaderMng->GetShader(FP_BRDF));
  pVpMirrorShader = static_cast<VpMirrorShader*>(pShaderMng->GetShader(VP_MIRROR));
  pFpMirrorShader = static_cast<FpMirrorShader*>(pShaderMng->GetShader(FP_MIRROR));
  pVpSkyboxShader = static_cast<VpSkyboxShader*>(pShaderMng->GetShader(VP_SKYBOX));
  pFpSkyboxShader = static_cast<FpSkyboxShader*>(pShaderMng->GetShader(FP_SKYBOX));
  pVpParallaxShader = static_cast<VpParallaxShader*>(pShaderMng->GetShader(VP_PARALLAX));
  pFpParallaxBumpShader = static_cast<FpParallaxBumpShader*>(pShaderMng->GetShader(FP_PARALLAX_BUMP));
  pVpShadowShader = static_cast<VpShadowShader*>(pShaderMng->GetShader(VP_SHADOW));
  pFpShadowShader = static_cast<FpShadowShader*>(pShaderMng->GetShader(FP_SHADOW));

  assert(nColorTexId != 0 && nHeightTexId != 0 && nNormalTexId != 0);
  pVpParallaxShader->SetLightPosition(vLightPosition);
  pFpParallaxBumpShader->SetBumpHeight(fBumpHeight);
  pFpParallaxBumpShader->SetParallaxScale(fParallaxScale);
  InitShaderParameters();
}

void InitShaderParameters() {
  // The charcoal light keeps this position until an arrow key moves it.
  pVpCharcoalShader->SetLightPosition(vLightPosition);
  pFpCharcoalShader->SetPaperTex(nPaperTexId);
  pFpCharcoalShader->SetNoiseTex(noiseTexture.GetId());
  // Selects the first menu entry, which sends its gamma and contrast texture. It reads
  // nContrastTexIds, so the contrast textures come first.
  MenuCallback(0);
  // Acts as a key press: prints the help, and also works out and sends the first charcoal weights,
  // since vCoeff still holds zeros. As a side effect the flag of 'h' is flipped.
  Keyboard('h', 0, 0);
}

void InitGL() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glEnable(GL_DEPTH_TEST);
  // Only counter-clockwise faces are drawn, so models and transforms have to keep that winding.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  InitMenu();
  // Must come before InitShaders, which passes the ids of the paper, noise and contrast textures
  // to the charcoal shader.
  CreateTextures();
  InitShaders();
  std::printf("drag mouse to rotate model\n");
}

// Treats every FMOD error as fatal. Exit status -1 reaches a Linux shell as 255.
void CheckFmodError(FMOD::FMOD_RESULT result) {
  if (result != FMOD::FMOD_OK) {
    std::printf("FMOD error! (%d) %s\n", (int)result, FMOD::FMOD_ErrorString(result));
    std::exit(-1);
  }
}

void InitSound() {
  unsigned int version = 0;
  FMOD::FMOD_SPEAKERMODE speakermode;

  CheckFmodError(FMOD::System_Create(&pFmodSystem));
  CheckFmodError(pFmodSystem->getVersion(&version));
  if (version < 0x00040603) {
    std::printf("Error!  You are using an old version of FMOD %08x.  This program requires %08x\n", version,
                0x00040603);
    return;
  }
  // Only the speaker mode is asked for, and the nulls skip the other results. The next call hands
  // it back to FMOD, which must happen before init opens the output.
  CheckFmodError(pFmodSystem->getDriverCaps(0, nullptr, nullptr, nullptr, &speakermode));
  CheckFmodError(pFmodSystem->setSpeakerMode(speakermode));
  CheckFmodError(pFmodSystem->init(100, FMOD::FMOD_INIT_NORMAL, nullptr));
  // A stream is decoded while it plays, so the whole track is not held in memory. Playback starts
  // later, in main.
  CheckFmodError(pFmodSystem->createStream("./data/music/Orvanthe.mp3", FMOD::FMOD_DEFAULT, nullptr, &pMusic));
  CheckFmodError(pMusic->setMode(FMOD::FMOD_LOOP_NORMAL));
}

// The ten models; each load goes through the element just stored. Only the
// first load of each file reports a failure.
void LoadModels() {
  pGliderModel = new Ms3dModel();
  if (!pGliderModel->Load("data/models/glider_3.txt")) std::printf("Error loading glider\n");
  // Every station gets its own door and box objects although the files are the same, because
  // WireMaterials changes the materials of each box separately. A failed load still leaves its
  // element in the vector, so the indices 0 to 3 stay valid.
  doorModels.push_back(new Ms3dModel());
  if (!doorModels.back()->Load("data/models/door.txt")) std::printf("Error loading door\n");
  stationModels.push_back(new Ms3dModel());
  if (!stationModels.back()->Load("data/models/box_l.txt")) std::printf("Error loading box\n");
  doorModels.push_back(new Ms3dModel());
  doorModels.back()->Load("data/models/door.txt");
  stationModels.push_back(new Ms3dModel());
  stationModels.back()->Load("data/models/box_l.txt");
  stationModels.push_back(new Ms3dModel());
  stationModels.back()->Load("data/models/box_l.txt");
  doorModels.push_back(new Ms3dModel());
  doorModels.back()->Load("data/models/door.txt");
  stationModels.push_back(new Ms3dModel());
  stationModels.back()->Load("data/models/box_l.txt");
  doorModels.push_back(new Ms3dModel());
  doorModels.back()->Load("data/models/door.txt");
  pVenusModel = new Ms3dModel();
  if (!pVenusModel->Load("data/models/venus.txt")) std::printf("Error loading venus\n");
}

// Sets the shaders and textures the models start with, so it needs both LoadModels and InitShaders
// to have run. In each box it changes material 1 and leaves the others as loaded; a missing
// material is passed over.
void WireMaterials() {
  Ms3dMaterial* pGlider = MaterialOf(pGliderModel, 0);
  SetShaderPair(pGlider, pVpMirrorShader, pFpMirrorShader);
  SetTexture(pGlider, nPanoCubeTexId, GL_TEXTURE_CUBE_MAP);

  SetShaderPair(MaterialOf(pVenusModel, 0), pVpCharcoalShader, pFpCharcoalShader);

  // Station 0 shows the panorama as a sky box.
  Ms3dMaterial* pSkybox = MaterialOf(stationModels[0], 1);
  SetShaderPair(pSkybox, pVpSkyboxShader, pFpSkyboxShader);
  SetTexture(pSkybox, nPanoCubeTexId, GL_TEXTURE_CUBE_MAP);

  // Station 1: fixed-function lighting on white paper, with the target the
  // model file gave.
  if (Ms3dMaterial* pPaper = MaterialOf(stationModels[1], 1)) {
    pPaper->texture = nPaperTexId;
    // Only the three colour components turn white; the fourth keeps the value from the model file.
    for (int c = 0; c < 3; ++c) pPaper->ambient[c] = pPaper->diffuse[c] = 1.0f;
  }

  Ms3dMaterial* pRock = MaterialOf(stationModels[2], 1);
  SetShaderPair(pRock, pVpParallaxShader, pFpParallaxBumpShader);
  SetTexture(pRock, nPanoCubeTexId, GL_TEXTURE_CUBE_MAP);

  SetShaderPair(MaterialOf(stationModels[3], 1), pVpShadowShader, pFpShadowShader);
}

namespace {

// Standard input, output and error open, onto /dev/null where the caller
// closed them: else the next descriptor opened (the X connection) would take
// the number, and the console lines would go into the X protocol stream.
void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Moves on when the descriptor is open, or when the query failed for a reason other than a
    // closed descriptor.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int nNull = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open returns the lowest free number. As the loop goes upward from 0, that is normally fd
    // itself and nothing more is needed; dup2 covers the other case.
    if (nNull >= 0 && nNull != fd) {
      dup2(nNull, fd);
      close(nNull);
    }
  }
}

}  // namespace

#ifdef HALVORIN_EMBEDDED
// Built as a library for the tests: the entry point keeps another name.
#define main HalvorinMain
#endif

// Runs the start-up in order of need: key tables, image library, window and context, extensions,
// textures and models, shaders, shadow scene, materials, clock and sound. Everything that calls
// OpenGL must stay after glutCreateWindow.
int main(int argc, char** argv) {
  // First of all, before any library can open a descriptor and before anything is printed.
  OpenStandardStreams();
  InitTracks();
  cameraPose = Keyframe(1.0f, 1.0f, 1.0f);

  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);

  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(nWindowWidth, nWindowHeight);
  glutCreateWindow(szWindowTitle);
  glutFullScreen();

  CheckExtensions();
  SetImageLibraryTextureLimits();

  nPanoCubeTexId = LoadCubeMap("data/textures/pano_cube_", "jpg");
  LoadRockwallTextures();
  nBrdfDTexId = LoadCubeMap("data/brdf/anisogold-cube_D_face_", "png");
  nBrdfHTexId = LoadCubeMap("data/brdf/anisogold-cube_H_face_", "png");

  LoadModels();

  // Registering the callbacks before the shaders exist does no harm, because they run only from
  // glutMainLoop, after InitGL has filled the pointers they use.
  glutDisplayFunc(Display);
  glutReshapeFunc(Reshape);
  glutKeyboardFunc(Keyboard);
  glutSpecialFunc(SpecialKeys);
  glutMouseFunc(Mouse);
  glutMotionFunc(Motion);
  glutIdleFunc(Idle);

  InitGL();
  shadowScene.Init(1024, 1024);

  // After InitGL, because it copies the shader pointers into the materials; earlier it would store
  // nulls.
  WireMaterials();

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  nPerfFrequency = frequency.QuadPart;

  InitSound();

  // The statue's first draw compiles its display lists before the first frame.
  pVenusModel->Draw(true);

  // Started last, so that the music and the choreography begin nearly together: the clock stays at
  // 0 until the first frame, and loading time does not count.
  pFmodSystem->playSound(FMOD::FMOD_CHANNEL_FREE, pMusic, false, &pChannel);

  glutMainLoop();
  return 0;
}
