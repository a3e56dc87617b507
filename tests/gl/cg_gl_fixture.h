// Shared by the GL tests of the Cg runtime: Cg sources written to files,
// compiled through the runtime, drawn over the whole window and read back.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cg_gl.h"
#include "cg_runtime.h"

namespace cgtest {

using Rgba = std::array<float, 4>;

// The errors that reached the runtime's callback, with the listing that the
// context held at that moment.
struct ReportedError {
  CGerror error;
  std::string sListing;
};

std::vector<ReportedError>& Reported();
CGcontext Context();

// Writes text to a file of its own in a scratch folder; returns its path.
std::string WriteSource(const std::string& sName, const std::string& sText);

// Compiles and loads; adds a test failure with the listing when that fails.
CGprogram Load(const std::string& sText, CGprofile profile, const char* entry = "main", const std::string& sName = "");

// A pass-through vertex program: position, colour and texture coordinate 0.
CGprogram PassThroughVertexProgram();

// Draws the quad (-1,-1)..(1,1) with texture coordinates (0,0)..(1,1),
// colour (col), normal (0,0,1), under the enabled profiles; with identity
// matrices unless bKeepMatrices.
void DrawQuad(const Rgba& col = {1, 1, 1, 1}, bool bKeepMatrices = false);
// Binds both programs, enables both profiles, draws, disables them.
void DrawWith(CGprogram vertex, CGprogram fragment, const Rgba& col = {1, 1, 1, 1});

Rgba ReadPixel(int x, int y);
Rgba ReadCenter();

// A fragment program that returns texture coordinate 0 as it comes, for the
// values that vertex programs compute.
CGprogram TexcoordFragmentProgram();
// Draws as DrawWith into a 320 x 240 float render target and reads the
// centre's value back, unclamped and exact.
Rgba DrawAndReadFloat(CGprogram vertex, CGprogram fragment);

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, float tolerance = 2.0f / 255.0f);

}  // namespace cgtest
