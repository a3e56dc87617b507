// The demo's sample models and their colour maps, and a large model for the
// reader's benchmark.
#pragma once

#include <string>

#include "model_builder.h"

namespace modelgen {

// A glider with its nose along -z: fuselage, long wings, T-tail; material 0
// is the body, material 1 the canopy.
Model Glider();
// One half of a station's sliding door: the lower half of the doorway,
// 14 x 7 units, below y = 0 and in front of z = 0.
Model Door();
// A station's body: a box 42 units wide, its inside 40 units wide around the
// origin (floor at y = -20) with a doorway of 12 x 12 units in the front
// wall, whose outer face lies at z = 20. Material 0 the outside, material 1
// the inside.
Model Box();
// A statue on a plinth, 38 units tall, standing on y = 0 and facing +z.
Model Venus();

Image GliderMap();
Image DoorMap();
Image BoxOuterMap();
Image BoxInnerMap();
Image VenusMap();

// A rolling terrain of nx x nz quads (2 nx nz triangles) with no colour map.
Model Terrain(int nx, int nz);

// Writes the four models and their colour maps into the folder.
bool WriteSampleModels(const std::string& folder);

}  // namespace modelgen
