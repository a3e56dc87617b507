// The model fuzz targets' input as a file: models are read through their
// paths, and the colour maps they name are looked up in the same folder, a
// folder of the fuzzer's own that goes when it ends. DevIL is initialised for
// those maps (without a GL context the uploads do nothing).
#pragma once

#include <IL/il.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../scratch_dir.h"

inline const std::string& ModelFolder() {
  static const ScratchDir folder("halvorin_fuzz_ms3d");
  return folder.Path();
}

inline void MakeModelFolder() {
  if (ModelFolder().empty()) std::abort();
  ilInit();
}

// The input written as the folder's model.txt; returns its path.
inline std::string WriteModelFile(const uint8_t* data, size_t size) {
  const std::string path = ModelFolder() + "/model.txt";
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) std::abort();
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  return path;
}
