// Writes the demo's sample textures into the data folder given as the only
// argument. The same bytes on every run: every value comes from fixed
// formulas and a hash, nothing from the clock or a random device.
#include <IL/il.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "generators.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  const std::string dataDir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dataDir + "/textures", error);
  std::filesystem::create_directories(dataDir + "/brdf", error);
  ilInit();
  const bool ok = datagen::MakePanorama(dataDir) && datagen::MakeRockwall(dataDir) && datagen::MakeLightmap(dataDir) &&
                  datagen::MakeGoldReflectance(dataDir) && datagen::MakePaper(dataDir);
  if (!ok) {
    std::fprintf(stderr, "could not write the data into %s (do its textures/ and brdf/ folders exist?)\n",
                 dataDir.c_str());
    return 1;
  }
  return 0;
}
