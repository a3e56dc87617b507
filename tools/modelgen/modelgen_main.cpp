// Writes the sample models and their colour maps: modelgen <folder>, which
// is data/models for the demo.
#include <cstdio>

#include "sample_models.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  if (!modelgen::WriteSampleModels(argv[1])) {
    std::fprintf(stderr, "could not write the models into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
