// The model fuzz targets' input as a file: models are read through their
// paths, and the colour maps they name are looked up in the same folder, a
// folder of the fuzzer's own that goes when it ends. DevIL is initialised for
// those maps (without a GL context the uploads do nothing).
#pragma once

#include <stdlib.h>

#include <IL/il.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string& ModelFolder() {
  static std::string folder;
  return folder;
}

inline void MakeModelFolder() {
  std::string pattern = "/tmp/halvorin_fuzz_ms3d_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  ModelFolder() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ModelFolder(), ignored);
  });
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
