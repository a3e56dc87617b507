// The sample textures, each written under the data folder given.
#pragma once

#include <string>

namespace datagen {

bool MakePanorama(const std::string& dataDir);
bool MakeRockwall(const std::string& dataDir);
bool MakeLightmap(const std::string& dataDir);
bool MakeGoldReflectance(const std::string& dataDir);
bool MakePaper(const std::string& dataDir);

}  // namespace datagen
