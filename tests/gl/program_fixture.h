// The program's start-up in a GL test, without its window (the test program
// has one) and without the event loop: the choreography, the extensions, the
// textures, the models, the GL set-up with the shaders, the shadow scene and
// the material wiring, from the repository's data. Runs once per test
// program; what it prints is swallowed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ms3d_ascii.h"
#include "shadowscene.h"
#include "sound_system.hpp"
#include "sylvar_main.h"

inline void StartTheProgramOnce() {
  static bool bStarted = false;
  if (bStarted) return;
  bStarted = true;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  InitTracks();
  cameraPose = Keyframe(1.0f, 1.0f, 1.0f);
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  CheckExtensions();
  SetImageLibraryTextureLimits();
  nPanoCubeTexId = LoadCubeMap("data/textures/pano_cube_", "jpg");
  LoadRockwallTextures();
  nBrdfDTexId = LoadCubeMap("data/brdf/anisogold-cube_D_face_", "png");
  nBrdfHTexId = LoadCubeMap("data/brdf/anisogold-cube_H_face_", "png");
  LoadModels();
  InitGL();
  shadowScene.Init(1024, 1024);
  WireMaterials();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  nPerfFrequency = frequency.QuadPart;
  // Every frame updates the sound system; the music itself is not needed.
  FMOD::System_Create(&pFmodSystem);
  ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
}
