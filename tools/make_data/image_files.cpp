/*
 * Turns Image arrays into picture files by two routes. PNG and JPEG go through DevIL, while TGA
 * and DDS are assembled byte by byte in memory and written in one call. Both hand-written formats
 * share the little-endian helpers and store colour as blue, green, red. The writers take one
 * channel as grey and treat any other count as RGB, so images must have 1 or 3 channels.
 */
#include "image_files.h"

#include <IL/il.h>

#include <cmath>
#include <cstdio>

namespace datagen {

std::uint8_t ToByte(double v) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(v > 0.0)) return 0;
  if (v >= 1.0) return 255;
  // Halves round up: 0.5 gives 127.5 and is stored as 128.
  return (std::uint8_t)std::lround(v * 255.0);
}

namespace {

// Relies on ilInit having run. A failed step skips the later ones through ok, but the image name
// is still deleted.
bool SaveWithDevil(const Image& image, const std::string& path, ILenum type) {
  ILuint name;
  ilGenImages(1, &name);
  ilBindImage(name);
  const ILenum format = image.channels == 1 ? IL_LUMINANCE : IL_RGB;
  bool ok = ilTexImage(image.width, image.height, 1, (ILubyte)image.channels, format, IL_UNSIGNED_BYTE,
                       const_cast<std::uint8_t*>(image.pixels.data()));
  // Our row 0 is the top row of the file.
  if (ok) ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  // Without this DevIL refuses to save over an existing file, and a second run into the same
  // folder would fail.
  ilEnable(IL_FILE_OVERWRITE);
  if (ok) ok = ilSave(type, path.c_str());
  ilDeleteImages(1, &name);
  return ok;
}

// Low byte first: 512 becomes 00 02. Bits above the sixteenth are lost, so a TGA side must not
// exceed 65535.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back((std::uint8_t)(v & 0xFF));
  out.push_back((std::uint8_t)(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((std::uint8_t)(v >> (8 * i)));
}

bool WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first so that it runs even after a short write; its result counts too, since
  // buffered bytes may only reach the disk there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path) { return SaveWithDevil(image, path, IL_PNG); }

bool WriteJpeg(const Image& image, const std::string& path, int quality) {
  // The quality is DevIL state, not part of the image, and must be set before the save that uses
  // it.
  ilSetInteger(IL_JPG_QUALITY, quality);
  return SaveWithDevil(image, path, IL_JPG);
}

bool WriteTga(const Image& image, const std::string& path) {
  std::vector<std::uint8_t> out;
  out.push_back(0);                              // no image id
  out.push_back(0);                              // no colour map
  out.push_back(image.channels == 1 ? 3 : 2);    // uncompressed grey or true colour
  for (int i = 0; i < 5; ++i) out.push_back(0);  // no colour map fields
  Put16(out, 0);                                 // x origin
  Put16(out, 0);                                 // y origin
  Put16(out, (unsigned)image.width);
  Put16(out, (unsigned)image.height);
  out.push_back((std::uint8_t)(8 * image.channels));
  out.push_back(0);  // descriptor: lower-left origin, no alpha bits
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Widening y to size_t first keeps the whole index product out of int arithmetic.
      const std::uint8_t* p = &image.pixels[((size_t)y * image.width + x) * image.channels];
      if (image.channels == 1) {
        out.push_back(p[0]);
      } else {
        out.push_back(p[2]);  // stored as BGR
        out.push_back(p[1]);
        out.push_back(p[0]);
      }
    }
  }
  return WriteBytes(out, path);
}

bool WriteDds(const Image& image, const std::string& path) {
  const bool bGrey = image.channels == 1;
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  // The size counts the header without the four magic bytes, so pixels begin at byte 128. Fields
  // are positional: adding or dropping one shifts all that follow.
  Put32(out, 124);                             // header size
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(out, (std::uint32_t)image.height);
  Put32(out, (std::uint32_t)image.width);
  // Rows are packed without padding, matching the loop below: 100 RGB texels take 300 bytes.
  Put32(out, (std::uint32_t)(image.width * image.channels));  // pitch
  Put32(out, 0);                                              // depth
  Put32(out, 0);                                              // mipmap count
  for (int i = 0; i < 11; ++i) Put32(out, 0);                 // reserved
  Put32(out, 32);                                             // pixel format size
  Put32(out, bGrey ? 0x20000 : 0x40);                         // luminance or RGB
  Put32(out, 0);                                              // no four-cc
  Put32(out, bGrey ? 8 : 24);
  // The masks apply to the pixel read as a little-endian number, so red at 0xFF0000 is the third
  // byte in the file.
  Put32(out, bGrey ? 0xFF : 0xFF0000);  // red (luminance) mask
  Put32(out, bGrey ? 0 : 0x00FF00);
  Put32(out, bGrey ? 0 : 0x0000FF);
  Put32(out, 0);                              // no alpha
  Put32(out, 0x1000);                         // caps: texture
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // caps2..4, reserved
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[((size_t)y * image.width + x) * image.channels];
      if (bGrey) {
        out.push_back(p[0]);
      } else {
        out.push_back(p[2]);  // little-endian 0xRRGGBB
        out.push_back(p[1]);
        out.push_back(p[0]);
      }
    }
  }
  return WriteBytes(out, path);
}

}  // namespace datagen
