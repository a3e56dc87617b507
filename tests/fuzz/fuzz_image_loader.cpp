// The image loaders on arbitrary bytes: the first byte picks the file's
// extension (JPEG, PNG, TGA, PPM or DDS, the formats of the data), the rest
// is the file. It goes through the loaders that the program reads its images
// with, DevIL's decoders and ILUT's conversions included (with no GL context
// the GL calls do nothing). A file gives a whole image or a refusal; a hang
// shows as the run's per-input time limit.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../scratch_dir.h"
#include "texobjects.h"

namespace {

const char* const kExtensions[] = {"jpg", "png", "tga", "ppm", "dds"};

// The folder the inputs are written into, removed when the run ends.
const std::string& Folder() {
  static const ScratchDir folder("halvorin_fuzz_image");
  return folder.Path();
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (Folder().empty()) std::abort();
  // The loaders' refusals go to standard output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  // Without a context the OpenGL layer finds no largest texture size; the
  // program gives it the driver's (SetImageLibraryTextureLimits), here the
  // one of Mesa's software renderer. Neither does it find support for
  // textures whose sides are not powers of two, so the loader refuses them.
  ilutSetInteger(ILUT_MAXTEX_WIDTH, 16384);
  ilutSetInteger(ILUT_MAXTEX_HEIGHT, 16384);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* szExtension = kExtensions[data[0] % 5];
  std::vector<unsigned char> file(data + 1, data + size);
  // The loader takes a PNG only with its chunks' checksums right, which
  // mutations break: they are set right here, so that the decoders see the
  // mutated chunks.
  if (std::strcmp(szExtension, "png") == 0) {
    for (size_t at = 8; at + 12 <= file.size();) {
      const size_t nLength =
          (size_t)file[at] << 24 | (size_t)file[at + 1] << 16 | (size_t)file[at + 2] << 8 | file[at + 3];
      if (nLength > file.size() - at - 12) break;
      const uint32_t nCrc = image_file::Crc32(&file[at + 4], 4 + nLength);
      for (int k = 0; k < 4; ++k) file[at + 8 + nLength + k] = (unsigned char)(nCrc >> (24 - 8 * k));
      at += 12 + nLength;
    }
  }
  const std::string path = Folder() + "/image." + szExtension;
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) std::abort();
  std::fwrite(file.data(), 1, file.size(), fp);
  std::fclose(fp);

  // A cube-map face: whole 8-bit RGB, as the upload reads it.
  ILuint image;
  ilGenImages(1, &image);
  ilBindImage(image);
  if (LoadImageRgb8(path)) {
    Check(ilGetInteger(IL_IMAGE_FORMAT) == IL_RGB && ilGetInteger(IL_IMAGE_TYPE) == IL_UNSIGNED_BYTE);
    Check((size_t)ilGetInteger(IL_IMAGE_SIZE_OF_DATA) ==
          (size_t)ilGetInteger(IL_IMAGE_WIDTH) * ilGetInteger(IL_IMAGE_HEIGHT) * 3);
  }
  ilDeleteImages(1, &image);

  // A texture through ILUT, as the rock wall, the paper and the spot light.
  LoadImageTexture(path.c_str());
  while (ilGetError() != IL_NO_ERROR) {
  }
  return 0;
}
