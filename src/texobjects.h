// Texture objects: an OpenGL texture name with its target, made on the first
// Bind (or by loading an image file), deleted with the object only when the
// object manages it. And LoadTextureFile, an image file into a new mipmapped,
// repeating 2D texture, with the helpers the image-file loaders share. Every
// member is inline.
#pragma once

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline GLuint LoadImageTexture(const char* path);

class TexObject {
 public:
  // No GL call: objects may be constructed before any context exists.
  TexObject(GLenum target, bool managed) : m_eTarget(target), m_bValid(false), m_bManaged(managed), m_nTexId(0) {}
  virtual ~TexObject() {
    if (m_bManaged) Delete();
  }

  void Create() {
    assert(m_bValid == false);
    glGenTextures(1, &m_nTexId);
    m_bValid = true;
  }

  void Bind() {
    if (!m_bValid) Create();
    glBindTexture(m_eTarget, m_nTexId);
  }

  // Acts on the texture bound to the target: Bind first.
  void SetParameter(GLenum pname, GLint value) { glTexParameteri(m_eTarget, pname, value); }

  void Enable() { glEnable(m_eTarget); }

  // The name, whether or not the object holds one now (0 before the first).
  GLuint GetId() { return m_nTexId; }

  // Deletes the name if the object holds one; the number stays readable.
  void Delete() {
    if (m_bValid) glDeleteTextures(1, &m_nTexId);
    m_bValid = false;
  }

 protected:
  GLenum m_eTarget;
  bool m_bValid;
  bool m_bManaged;
  GLuint m_nTexId;  // meaningful while m_bValid
};

class TexObject2D : public TexObject {
 public:
  explicit TexObject2D(bool managed) : TexObject(GL_TEXTURE_2D, managed) {}
  ~TexObject2D() override {}

  // Loads an image file into a new texture name; a file that cannot be loaded
  // stops the process.
  bool Load(const char* file) {
    assert(m_bValid == false);
    m_nTexId = LoadImageTexture(file);
    m_bValid = (m_nTexId != 0);
    assert(m_bValid);
    return m_bValid;
  }
};

class TexObject3D : public TexObject {
 public:
  explicit TexObject3D(bool managed) : TexObject(GL_TEXTURE_3D, managed) {}
  ~TexObject3D() override {}
};

// Uploads level 0 of an image of unsigned bytes whose rows follow each other
// without padding, whatever unpack alignment is in force: the alignment is 1
// for the upload and restored afterwards, so GL never reads past the rows.
inline void TexImage2DPacked(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                             const void* data) {
  GLint nAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &nAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(target, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  glPixelStorei(GL_UNPACK_ALIGNMENT, nAlignment);
}

namespace image_file {

// Larger files are refused unread.
constexpr size_t MAX_BYTES = size_t(1) << 30;

// The largest block the image library may take (its allocator from the
// first load on): an 8192 x 8192 image of four bytes a pixel. A damaged
// header can ask for gigabytes.
constexpr size_t MAX_BLOCK_BYTES = size_t(256) << 20;

// Blocks are zeroed: a reader that stops short of the pixels it claims to
// have read leaves zeros behind, never what the memory held before.
inline void* ILAPIENTRY Allocate(const ILsizei nBytes) {
  return (size_t)nBytes <= MAX_BLOCK_BYTES ? std::calloc(1, (size_t)nBytes) : nullptr;
}
// The library's own blocks come from the C library too.
inline void ILAPIENTRY Free(const void* pBlock) { std::free(const_cast<void*>(pBlock)); }

// At most this much of a read beyond the end is zeroed: the reads whose
// stale bytes would matter are small, and a header may ask for gigabytes.
constexpr size_t MAX_ZEROED_BYTES = size_t(1) << 20;

// An image file held whole in memory, which the image library reads through
// the callbacks below instead of from the file. The library's readers trust
// their reads: one hands on a short read's stale buffer as data (its PNG
// reader then loops forever), another frees the image it is filling and goes
// on using it (its PNM reader). So a read never hands over stale bytes: what
// lies beyond the end reads as zeros, the first such read counts as whole,
// and any of them marks the file as cut short. Only JPEG's reader asks for
// blocks ahead of what it needs, so for it only a read that finds nothing is
// one past the end; that read gives an end-of-image marker, as libjpeg's own
// sources do (the library's own answer to an empty read can leave it
// skipping a marker's length for ever).
struct Source {
  std::vector<unsigned char> bytes;
  size_t nPos = 0;
  bool bReadsAhead = false;
  bool bPadded = false;
  bool bPastEnd = false;
};

inline Source& SourceOf(ILHANDLE handle) { return *static_cast<Source*>(handle); }

inline ILHANDLE ILAPIENTRY Open(ILconst_string) { return nullptr; }  // only the file in memory is read
inline void ILAPIENTRY Close(ILHANDLE) {}
inline ILboolean ILAPIENTRY Eof(ILHANDLE handle) {
  return SourceOf(handle).nPos >= SourceOf(handle).bytes.size() ? IL_TRUE : IL_FALSE;
}

// At the end a read of one byte still moves on: a reader that steps back
// after it (the PNM header reader does) then finds the end again, where it
// would otherwise read the last byte once more, and again, without end.
inline ILint ILAPIENTRY Getc(ILHANDLE handle) {
  Source& s = SourceOf(handle);
  if (s.nPos >= s.bytes.size()) {
    if (s.nPos < INT_MAX) ++s.nPos;
    return IL_EOF;
  }
  return s.bytes[s.nPos++];
}

inline ILint ILAPIENTRY Read(void* pBuffer, ILuint nSize, ILuint nCount, ILHANDLE handle) {
  Source& s = SourceOf(handle);
  const size_t nWanted = (size_t)nSize * nCount;
  const size_t nHave = s.nPos < s.bytes.size() ? std::min(nWanted, s.bytes.size() - s.nPos) : 0;
  if (nHave > 0) std::memcpy(pBuffer, s.bytes.data() + s.nPos, nHave);
  s.nPos += nHave;
  if (nHave == nWanted) return (ILint)nCount;
  std::memset(static_cast<unsigned char*>(pBuffer) + nHave, 0, std::min(nWanted - nHave, MAX_ZEROED_BYTES));
  if (s.bReadsAhead) {
    if (nHave > 0) return (ILint)(nHave / nSize);
    s.bPastEnd = true;
    if (nSize != 1 || nWanted < 2) return 0;
    static_cast<unsigned char*>(pBuffer)[0] = 0xFF;
    static_cast<unsigned char*>(pBuffer)[1] = 0xD9;
    return 2;
  }
  s.bPastEnd = true;
  if (s.bPadded) return (ILint)(nHave / nSize);
  s.bPadded = true;
  s.nPos += nWanted - nHave;
  return (ILint)nCount;
}

inline ILint ILAPIENTRY Seek(ILHANDLE handle, ILint nOffset, ILint nMode) {
  Source& s = SourceOf(handle);
  long long nBase = 0;
  if (nMode == IL_SEEK_CUR)
    nBase = (long long)s.nPos;
  else if (nMode == IL_SEEK_END)
    nBase = (long long)s.bytes.size();
  else if (nMode != IL_SEEK_SET)
    return -1;
  const long long nTo = nBase + nOffset;
  if (nTo < 0 || nTo > INT_MAX) return -1;
  s.nPos = (size_t)nTo;
  return 0;
}

inline ILint ILAPIENTRY Tell(ILHANDLE handle) { return (ILint)std::min<size_t>(SourceOf(handle).nPos, INT_MAX); }

// The whole file, if it can be read and is not larger than MAX_BYTES.
inline bool ReadWhole(const std::string& path, std::vector<unsigned char>* pBytes) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0 && pBytes->size() + n <= MAX_BYTES)
    pBytes->insert(pBytes->end(), chunk, chunk + n);
  const bool bOk = n == 0 && !std::ferror(fp);
  std::fclose(fp);
  return bOk;
}

// The library's DDS reader takes the header's sizes on trust and decodes past
// its buffers where they disagree with the image's dimensions. So only a
// header whose sizes agree reaches it: a plain 2D image (no cube map, no
// volume) of DXT1 to DXT5 blocks or of 8, 16, 24 or 32-bit pixels, every
// level of it in the file.
inline bool DdsHeaderAgrees(const std::vector<unsigned char>& b) {
  if (b.size() < 128 || std::memcmp(b.data(), "DDS ", 4) != 0) return false;
  auto word = [&](size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
  };
  const uint32_t nFlags = word(8), nHeight = word(12), nWidth = word(16), nLinearSize = word(20);
  const uint32_t nDepth = word(24), nMipmaps = word(28), nFormatFlags = word(80), nFourCC = word(84);
  const uint32_t nBits = word(88), nCaps2 = word(112);
  const uint32_t PITCH = 0x8, MIPMAPCOUNT = 0x20000, LINEARSIZE = 0x80000, FOURCC = 0x4;
  const uint32_t CUBEMAP = 0x200, VOLUME = 0x200000;
  if (word(4) != 124 || word(76) != 32 || nWidth == 0 || nHeight == 0 || nWidth > 16384 || nHeight > 16384 ||
      nDepth > 1 || (nCaps2 & (CUBEMAP | VOLUME)) != 0)
    return false;
  size_t nBlockBytes = 0;  // 0: not compressed
  if (nFormatFlags & FOURCC) {
    if (nFourCC == 0x31545844)  // "DXT1"
      nBlockBytes = 8;
    else if (nFourCC >= 0x32545844 && nFourCC <= 0x35545844)  // "DXT2" to "DXT5"
      nBlockBytes = 16;
    else
      return false;
  } else if (nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32) {
    return false;
  }
  auto levelBytes = [&](size_t w, size_t h) {
    return nBlockBytes != 0 ? ((w + 3) / 4) * ((h + 3) / 4) * nBlockBytes : w * h * (nBits / 8);
  };
  // What the reader takes for the first level: the linear size when the
  // header gives one, else rows of the pitch's length.
  size_t nFirst = levelBytes(nWidth, nHeight);
  if ((nFlags & LINEARSIZE) != 0 && nLinearSize != 0) {
    nFirst = nLinearSize;
  } else if ((nFlags & PITCH) != 0 && nLinearSize != 0) {
    if (nBlockBytes != 0) return false;
    nFirst = (size_t)(nWidth * nBits / 8) * nHeight;
  }
  if (nFirst != levelBytes(nWidth, nHeight)) return false;
  size_t nLevels = (nFlags & MIPMAPCOUNT) != 0 && nMipmaps != 0 ? nMipmaps : 1, nMaxLevels = 1;
  for (uint32_t n = std::max(nWidth, nHeight); n > 1; n /= 2) ++nMaxLevels;
  if (nLevels > nMaxLevels) return false;
  size_t nBytes = 128, w = nWidth, h = nHeight;
  for (size_t i = 0; i < nLevels; ++i, w = std::max<size_t>(1, w / 2), h = std::max<size_t>(1, h / 2))
    nBytes += levelBytes(w, h);
  return nBytes <= b.size();
}

// The library's TGA reader takes the header's size on trust: it allocates the
// image the header describes, and some of its paths report an image whose
// pixels the file never held. So only a TGA that can hold its pixels reaches
// it: the header, the identification field, the colour map of a
// colour-mapped image and then the pixels themselves, or, run-length
// encoded, at least one packet of two bytes for every 128 pixels.
inline bool TgaSizesAgree(const std::vector<unsigned char>& b) {
  if (b.size() < 18) return false;
  const size_t nIdBytes = b[0], eImageType = b[2];
  const size_t nMapEntries = b[5] | b[6] << 8, nMapEntryBits = b[7];
  const size_t nWidth = b[12] | b[13] << 8, nHeight = b[14] | b[15] << 8, nPixelBits = b[16];
  const size_t nPixels = nWidth * nHeight;
  const bool bColourMapped = eImageType == 1 || eImageType == 9;
  const size_t nMapBytes = bColourMapped ? nMapEntries * ((nMapEntryBits + 7) / 8) : 0;
  size_t nPixelBytes = nPixels * ((nPixelBits + 7) / 8);
  if (eImageType >= 9) nPixelBytes = (nPixels + 127) / 128 * 2;
  return 18 + nIdBytes + nMapBytes + nPixelBytes <= b.size();
}

// CRC-32 as PNG uses it (polynomial 0xEDB88320).
inline uint32_t Crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// The library's PNG reader loses memory when libpng stops inside the pixels
// of a damaged file, and hands stale bytes on where the file ends. So a PNG
// reaches it only whole: the signature, then chunks each within the file and
// with its own checksum right, up to the end chunk.
inline bool PngChunksWhole(const std::vector<unsigned char>& b) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
  for (size_t at = 8; b.size() - at >= 12;) {
    const uint32_t nLength = (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
    if (nLength > b.size() - at - 12) return false;
    const unsigned char* pType = &b[at + 4];
    const unsigned char* pCrc = pType + 4 + nLength;
    const uint32_t nCrc = (uint32_t)pCrc[0] << 24 | (uint32_t)pCrc[1] << 16 | (uint32_t)pCrc[2] << 8 | pCrc[3];
    if (Crc32(pType, 4 + (size_t)nLength) != nCrc) return false;
    if (std::memcmp(pType, "IEND", 4) == 0) return true;
    at += 12 + (size_t)nLength;
  }
  return false;
}

// The library's PNM readers take what they find: its text reader (P1, P2,
// P3) stores every value of a line without looking at the room left in its
// image, so a line with more values than that writes past the image, and its
// header reader skips what it does not understand, so bytes in front of the
// magic number still give an image. So a PNM file reaches it only rewritten
// here: a header of ours, then the pixels in binary form (P4, P5, P6),
// converted value by value from a text file and copied from a binary one.
// False when the file does not hold a whole image: no magic number at its
// start, a header without its width, height or largest value, a value out of
// range, a character that belongs to no value, fewer values or bytes than the
// image has. What follows the image is left out.
inline bool PnmRewritten(const std::vector<unsigned char>& in, std::vector<unsigned char>* pOut) {
  if (in.size() < 2 || in[0] != 'P' || in[1] < '1' || in[1] > '6') return false;
  const int nKind = (in[1] - '1') % 3 + 1;  // 1 bitmap, 2 grey, 3 colour
  const bool bText = in[1] <= '3';
  size_t at = 2;
  auto isSpace = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  // Skips white space and comments; false at the end of the file.
  auto skip = [&]() {
    while (at < in.size()) {
      if (in[at] == '#') {
        while (at < in.size() && in[at] != '\n') ++at;
      } else if (isSpace(in[at])) {
        ++at;
      } else {
        return true;
      }
    }
    return false;
  };
  // A decimal number of at most nMax, ended by white space, a comment or the
  // end; a text bitmap's pixels are single digits.
  auto number = [&](unsigned long nMax, bool bOneDigit, unsigned long* pValue) {
    if (!skip() || in[at] < '0' || in[at] > '9') return false;
    unsigned long n = 0;
    do {
      n = n * 10 + (in[at++] - '0');
      if (n > nMax) return false;
    } while (!bOneDigit && at < in.size() && in[at] >= '0' && in[at] <= '9');
    *pValue = n;
    return at >= in.size() || bOneDigit || isSpace(in[at]) || in[at] == '#';
  };
  unsigned long nWidth = 0, nHeight = 0, nMaxValue = 1;
  if (!number(65535, false, &nWidth) || !number(65535, false, &nHeight) || nWidth == 0 || nHeight == 0) return false;
  if (nKind != 1 && (!number(65535, false, &nMaxValue) || nMaxValue == 0)) return false;
  const size_t nChannels = nKind == 3 ? 3 : 1, nValueBytes = nMaxValue > 255 ? 2 : 1;
  const size_t nRowBytes = nKind == 1 ? (nWidth + 7) / 8 : nWidth * nChannels * nValueBytes;
  const size_t nBytes = nRowBytes * nHeight;
  if (nBytes > MAX_BLOCK_BYTES) return false;
  const std::string header = "P" + std::to_string(nKind + 3) + "\n" + std::to_string(nWidth) + " " +
                             std::to_string(nHeight) + "\n" +
                             (nKind == 1 ? std::string() : std::to_string(nMaxValue) + "\n");
  pOut->assign(header.begin(), header.end());
  if (!bText) {
    // One white-space character, then the pixels.
    if (at >= in.size() || !isSpace(in[at]) || in.size() - at - 1 < nBytes) return false;
    pOut->insert(pOut->end(), in.begin() + at + 1, in.begin() + at + 1 + nBytes);
    return true;
  }
  if (nKind == 1) {
    // Rows of bits, each row to a whole byte.
    pOut->resize(header.size() + nBytes, 0);
    for (size_t y = 0; y < nHeight; ++y)
      for (size_t x = 0; x < nWidth; ++x) {
        unsigned long nBit = 0;
        if (!number(1, true, &nBit)) return false;
        if (nBit) (*pOut)[header.size() + y * nRowBytes + x / 8] |= (unsigned char)(0x80 >> (x % 8));
      }
    return true;
  }
  pOut->reserve(header.size() + nBytes);
  for (size_t i = 0; i < nBytes / nValueBytes; ++i) {
    unsigned long nValue = 0;
    if (!number(nMaxValue, false, &nValue)) return false;
    if (nValueBytes == 2) pOut->push_back((unsigned char)(nValue >> 8));
    pOut->push_back((unsigned char)nValue);
  }
  return true;
}

}  // namespace image_file

// True when the bound DevIL image is whole and agrees with itself: its
// pixel data is as large as its size says (the library computes the size in
// 32 bits, and a header's huge dimensions wrap it round to a small buffer),
// its pixels are as wide as its format and type say (its PPM reader calls
// 16-bit pixels that it read as 8-bit ones 16-bit), and indexed pixels have a
// palette that holds every index. The library's conversions and scaling
// follow all of it unchecked.
inline bool HoldsWholeImage() {
  const ILint w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT), d = ilGetInteger(IL_IMAGE_DEPTH);
  const ILint nPixelBytes = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
  const ILubyte* pData = ilGetData();
  const size_t nBytes = (size_t)(ILuint)ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
  if (w <= 0 || h <= 0 || d <= 0 || nPixelBytes <= 0 || pData == nullptr ||
      (unsigned long long)w * h * d * nPixelBytes != nBytes)
    return false;
  // The conversions to 8-bit RGB or RGBA get their blocks: the library does
  // not check every allocation it makes.
  if ((unsigned long long)w * h * d * std::max(nPixelBytes, 4) > image_file::MAX_BLOCK_BYTES) return false;
  int nChannels = 0, nChannelBytes = 0;
  switch (ilGetInteger(IL_IMAGE_FORMAT)) {
    case IL_COLOUR_INDEX:
    case IL_LUMINANCE:
    case IL_ALPHA: nChannels = 1; break;
    case IL_LUMINANCE_ALPHA: nChannels = 2; break;
    case IL_RGB:
    case IL_BGR: nChannels = 3; break;
    case IL_RGBA:
    case IL_BGRA: nChannels = 4; break;
    default: return false;
  }
  switch (ilGetInteger(IL_IMAGE_TYPE)) {
    case IL_BYTE:
    case IL_UNSIGNED_BYTE: nChannelBytes = 1; break;
    case IL_SHORT:
    case IL_UNSIGNED_SHORT:
    case IL_HALF: nChannelBytes = 2; break;
    case IL_INT:
    case IL_UNSIGNED_INT:
    case IL_FLOAT: nChannelBytes = 4; break;
    case IL_DOUBLE: nChannelBytes = 8; break;
    default: return false;
  }
  if (ilGetInteger(IL_IMAGE_CHANNELS) != nChannels || ilGetInteger(IL_IMAGE_BPC) != nChannelBytes ||
      nPixelBytes != nChannels * nChannelBytes)
    return false;
  if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX) return true;
  const ILint ePalette = ilGetInteger(IL_PALETTE_TYPE), nColours = ilGetInteger(IL_PALETTE_NUM_COLS);
  if (nPixelBytes != 1 || ePalette < IL_PAL_RGB24 || ePalette > IL_PAL_BGRA32 || nColours <= 0) return false;
  return *std::max_element(pData, pData + nBytes) < nColours;
}

// Decodes an image file into the bound DevIL image, the format chosen by the
// file name's extension (else by the content), as the library's own loader
// does, but from the whole file in memory (see image_file::Source). False
// when the file cannot be read, does not decode, is cut short or decodes to
// an image that is not whole (HoldsWholeImage); the image then stays with
// the library, to be released by the caller.
inline bool LoadImageFile(const std::string& path) {
  image_file::Source source;
  if (!image_file::ReadWhole(path, &source.bytes)) return false;
  ILenum eType = ilTypeFromExt(path.c_str());
  if (eType == IL_TYPE_UNKNOWN) eType = ilDetermineTypeL(source.bytes.data(), (ILuint)source.bytes.size());
  if (eType == IL_DDS && !image_file::DdsHeaderAgrees(source.bytes)) return false;
  if (eType == IL_PNG && !image_file::PngChunksWhole(source.bytes)) return false;
  if (eType == IL_TGA && !image_file::TgaSizesAgree(source.bytes)) return false;
  if (eType == IL_PNM) {
    std::vector<unsigned char> rewritten;
    if (!image_file::PnmRewritten(source.bytes, &rewritten)) return false;
    source.bytes.swap(rewritten);
  }
  source.bReadsAhead = eType == IL_JPG;
  // No read-ahead cache: the library would fill it past the end of a whole
  // file.
  ilSetMemory(image_file::Allocate, image_file::Free);
  const ILint nSpeedHint = ilGetInteger(IL_MEM_SPEED_HINT);
  ilHint(IL_MEM_SPEED_HINT, IL_LESS_MEM);
  ilSetRead(image_file::Open, image_file::Close, image_file::Eof, image_file::Getc, image_file::Read, image_file::Seek,
            image_file::Tell);
  const bool bDecoded = eType != IL_TYPE_UNKNOWN && ilLoadF(eType, &source) == IL_TRUE;
  ilResetRead();
  ilHint(IL_MEM_SPEED_HINT, nSpeedHint == IL_LESS_MEM ? IL_LESS_MEM : IL_FASTEST);
  return bDecoded && !source.bPastEnd && HoldsWholeImage();
}

// Loads an image file into the bound DevIL image and makes its pixels 8-bit
// RGB, three bytes a pixel (grey, alpha, palette, BGR and 16-bit or float
// images are converted), rows in the file's own order. False, after a message
// on standard output, when the file cannot be read or converted; the image's
// pixels are then not to be used.
inline bool LoadImageRgb8(const std::string& path) {
  bool bOk = LoadImageFile(path);
  if (bOk && (ilGetInteger(IL_IMAGE_FORMAT) != IL_RGB || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE))
    bOk = ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
  bOk = bOk && HoldsWholeImage() && ilGetInteger(IL_IMAGE_DEPTH) == 1;
  if (!bOk) std::printf("Image file couldn't be loaded: %s\n", path.c_str());
  return bOk;
}

// True when the OpenGL layer of the image library takes the bound image as it
// is. It scales an image that is larger than its largest texture, or whose
// sides are not powers of two when it found no support for such textures,
// and its scaler reads past the last row of the image it scales. What it
// found is the current context's (the program selects the layer again once
// its window exists, see SetImageLibraryTextureLimits); without a context
// no such support is assumed.
inline bool FitsWithoutScaling() {
  const ILint w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
  if (w > ilutGetInteger(ILUT_MAXTEX_WIDTH) || h > ilutGetInteger(ILUT_MAXTEX_HEIGHT)) return false;
  if ((w & (w - 1)) == 0 && (h & (h - 1)) == 0) return true;
  const char* szExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (szExtensions == nullptr) return false;
  const char szName[] = "GL_ARB_texture_non_power_of_two";
  for (const char* p = szExtensions; (p = std::strstr(p, szName)) != nullptr; p += sizeof szName - 1)
    if ((p == szExtensions || p[-1] == ' ') && (p[sizeof szName - 1] == ' ' || p[sizeof szName - 1] == '\0'))
      return true;
  return false;
}

// An image file into a new OpenGL texture as ILUT's own file loader makes
// it (ilutGLBindTexImage: its conversions, linear filters, repeat wrapping;
// the texture stays bound), decoded by LoadImageFile. 0, after a message on
// standard output, when the file cannot be made into a texture.
inline GLuint LoadImageTexture(const char* path) {
  ILuint image;
  ilGenImages(1, &image);
  ilBindImage(image);
  const GLuint nTexId = LoadImageFile(path) && FitsWithoutScaling() ? ilutGLBindTexImage() : 0;
  ilDeleteImages(1, &image);
  if (nTexId == 0) std::printf("Image file couldn't be loaded: %s\n", path);
  return nTexId;
}

// Loads an image file with DevIL into a new mipmapped 2D texture with linear
// magnification, trilinear minification and repeat wrapping; the texture
// stays bound. The caller owns the name. A file that cannot be read gives a
// single white texel.
inline void LoadTextureFile(GLuint* texId, std::string path) {
  static const GLubyte kWhite[3] = {255, 255, 255};
  ILuint ImageName;
  ilGenImages(1, &ImageName);
  ilBindImage(ImageName);
  ILint width = 1, height = 1;
  const void* data = kWhite;
  if (LoadImageRgb8(path)) {
    width = ilGetInteger(IL_IMAGE_WIDTH);
    height = ilGetInteger(IL_IMAGE_HEIGHT);
    data = ilGetData();
  }

  GLuint texid;
  glGenTextures(1, &texid);
  glBindTexture(GL_TEXTURE_2D, texid);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  TexImage2DPacked(GL_TEXTURE_2D, GL_RGB, width, height, GL_RGB, data);
  ilDeleteImages(1, &ImageName);
  *texId = texid;
}
