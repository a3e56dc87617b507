// The main source file's global state and functions: the entry point, the
// window callbacks, the clock, the choreography and the input commands.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "keyframe.h"
#include "texobjects.h"
#include "win32_platform.h"

class Ms3dModel;
class ShaderManager;
class VpCharcoalShader;
class FpCharcoalShader;
class VpSkyboxShader;
class FpSkyboxShader;
class VpBrdfShader;
class FpBrdfShader;
class VpMirrorShader;
class FpMirrorShader;
class VpParallaxShader;
class FpParallaxBumpShader;
class VpShadowShader;
class FpShadowShader;
class ShadowScene;
namespace FMOD {
class System;
class Sound;
class Channel;
enum FMOD_RESULT : int;
}  // namespace FMOD

// --- window -----------------------------------------------------------------
extern int nWindowWidth;
extern int nWindowHeight;
extern const char* szWindowTitle;

// --- clock and input state ----------------------------------------------------
extern float fTime;
extern LONGLONG nLastCounter;
extern LONGLONG nPerfFrequency;
extern bool bKeyToggled[256];
extern float fRotX, fRotY;
extern float vPosition[3];
extern float vLightPosition[4];
extern float fPaperTextureAlpha;
extern float fTexturedModelAlpha;
extern float vCoeff[3];
extern float fGamma;
extern const float fMenuGamma[2];
extern bool bDragging;
extern int nLastX, nLastY;
extern float fBumpHeight;
extern float fParallaxScale;

// --- textures -------------------------------------------------------------------
extern GLuint nPanoCubeTexId;
extern GLuint nBrdfDTexId, nBrdfHTexId;
extern GLuint nColorTexId, nNormalTexId, nHeightTexId;
extern GLuint nPaperTexId;
extern GLuint nContrastTexIds[6];
extern GLuint nCurrentContrastTexId;
extern TexObject2D noiseTexture;

// --- shadow scene ----------------------------------------------------------------
extern ShadowScene shadowScene;

// --- shaders --------------------------------------------------------------------
extern ShaderManager* pShaderMng;
extern VpCharcoalShader* pVpCharcoalShader;
extern FpCharcoalShader* pFpCharcoalShader;
extern VpSkyboxShader* pVpSkyboxShader;
extern FpSkyboxShader* pFpSkyboxShader;
extern VpBrdfShader* pVpBrdfShader;
extern FpBrdfShader* pFpBrdfShader;
extern VpMirrorShader* pVpMirrorShader;
extern FpMirrorShader* pFpMirrorShader;
extern VpParallaxShader* pVpParallaxShader;
extern FpParallaxBumpShader* pFpParallaxBumpShader;
extern VpShadowShader* pVpShadowShader;
extern FpShadowShader* pFpShadowShader;

// --- models ---------------------------------------------------------------------
extern Ms3dModel* pGliderModel;
extern Ms3dModel* pVenusModel;
extern std::vector<Ms3dModel*> stationModels;
extern std::vector<Ms3dModel*> doorModels;

// --- choreography ---------------------------------------------------------------
extern KeyframeTrack modelTrack;
extern Keyframe modelPose;
extern KeyframeTrack cameraTrack;
extern Keyframe cameraPose;
extern KeyframeTrack doorTrack;
extern Keyframe doorPose;
extern float fJumpTime[10];
extern float fMirrorStart, fCharcoalStart, fBrdfStart;
extern float fShadowStart, fShadowEnd;

// --- music ----------------------------------------------------------------------
extern FMOD::System* pFmodSystem;
extern FMOD::Sound* pMusic;
extern FMOD::Channel* pChannel;

// --- start-up -------------------------------------------------------------------
void InitGL();
// Creates the shader manager and its twelve shaders and fetches them into
// their globals.
void InitShaders();
// Gives the shaders the values that no frame sets; ends with menu entry 0 and
// the help text.
void InitShaderParameters();
// Loads the glider, the four doors and station bodies and the statue.
void LoadModels();
// Writes the shaders and textures into the loaded models' materials.
void WireMaterials();
void CheckExtensions();
// Fills the three tracks, the jump times and the phase marks; prints the
// running time.
void InitTracks();
// Sets up the sound system and opens the music as a looping stream; a failed
// call ends the program through CheckFmodError.
void InitSound();
void CheckFmodError(FMOD::FMOD_RESULT result);

// --- resource loaders -------------------------------------------------------
// Gives ILUT the driver's largest texture size; needs the GL context.
void SetImageLibraryTextureLimits();
// The decimal text of the value, "ERROR" if the stream fails.
std::string ToString(const int& nValue);
// A new cube map from the six files prefix + i + "." + extension, face i on
// the side +Z, +X, -Z, -X, +Y, -Y for i = 0 to 5; mipmapped, clamped; stays
// bound. Faces are converted to 8-bit RGB; an unreadable face is black.
GLuint LoadCubeMap(std::string szPrefix, std::string szExtension);
// The rock-wall colour, normal and height maps; ends the program (status 0)
// when any of them cannot be loaded.
void LoadRockwallTextures();
// The paper texture (or the end of the program, status 0), then the contrast
// and noise textures.
void CreateTextures();
// The six contrast textures of the menu, from one generator.
void CreateContrastTextures(int nWidth, int nHeight);
// Random grey bytes, one win32::rand draw a texel in row order.
void CreateNoiseTexture(TexObject2D& texture, int nWidth, int nHeight);

// --- frame loop -----------------------------------------------------------------
void Display();
void Idle();
void Reshape(int w, int h);
// One step of the demo clock (0.5 unit per second of counter time): unless
// paused, and once a previous counter value exists, fClock advances by the time
// since nLast and wraps to exactly 0 at fPeriod. nLast always takes nNow.
float AdvanceClock(float fClock, LONGLONG nNow, LONGLONG& nLast, LONGLONG nFrequency, bool bPaused, float fPeriod);

// --- scene composition ------------------------------------------------------------
// The mirror's ripples and colour blend, d units into the mirror phase.
void MirrorRamps(float d, float& fRipples, float& fColorblend);
// The glider's material for the phase of the clock value t.
void UpdateMainModelMaterial(float t);
void DrawMainModel();
// The model matrices as they stand, to the four vertex programs that track them.
void UpdateShaderMatrices();
void DrawStations();
void DrawStation(int i, float fOpening);
void DrawAxes();

// --- input ----------------------------------------------------------------------
void Keyboard(unsigned char key, int x, int y);
void SpecialKeys(int key, int x, int y);
void Mouse(int button, int state, int x, int y);
void Motion(int x, int y);
void InitMenu();
void MenuCallback(int value);
