// Images as byte arrays and the file formats the demo reads. Rows are written
// in array order: row 0 is the first row in the file, except for TGA, whose
// files are stored bottom-up, so row 0 is the bottom row of the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 3 RGB
  std::vector<std::uint8_t> pixels;

  Image(int w, int h, int c) : width(w), height(h), channels(c), pixels((size_t)w * h * c, 0) {}
  std::uint8_t* At(int x, int y) { return &pixels[((size_t)y * width + x) * channels]; }
};

// A value in [0, 1] as a byte, rounded to nearest.
std::uint8_t ToByte(double v);

// PNG and JPEG through DevIL (ilInit must have run); TGA and DDS written here.
bool WritePng(const Image& image, const std::string& path);
bool WriteJpeg(const Image& image, const std::string& path, int quality);
bool WriteTga(const Image& image, const std::string& path);
// Uncompressed DDS: 8-bit luminance for one channel, 24-bit RGB for three.
bool WriteDds(const Image& image, const std::string& path);

}  // namespace datagen
