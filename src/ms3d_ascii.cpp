// The MilkShape 3D ASCII reader, the tangent-space builder and the model
// renderer.
#include "ms3d_ascii.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shadermanager.h"
#include "sylvar_main.h"
#include "texobjects.h"
#include "vecmath.h"

namespace {

// ---------------------------------------------------------------------------
// The smallest records
// ---------------------------------------------------------------------------

// The fewest bytes that a record of each kind takes in the file, its newline
// included: a number is one digit, and each further number on the line needs
// one more character before its digit (a blank or a sign); a quoted name is a
// quote and one character. A count whose records need more bytes than the
// rest of the file holds cannot be right, so no array is made larger than a
// small multiple of the file.
const int VERTEX_BYTES = 14;    // "0-0-0-0-0-0-0"
const int NORMAL_BYTES = 6;     // "0-0-0"
const int TRIANGLE_BYTES = 16;  // "0-0-0-0-0-0-0-0"
const int MESH_BYTES = 13;      // "\"a\"0-0", then the three counts
const int MATERIAL_BYTES = 40;  // "\"a", four "0-0-0-0", "0", "0", two lines
// In the compact form, read free-format, a record needs only the separator
// before its first number.
const int TEXT_VERTEX_BYTES = 10;   // "-0-0-0-0-0"
const int TEXT_TRIANGLE_BYTES = 6;  // "-0-0-0"

// Not negative, and n records of nBytes each fit in nBytesLeft; the last
// record may be the file's last line, without its newline.
bool CountFits(int nCount, int nBytes, long long nBytesLeft) {
  return nCount >= 0 && (long long)nCount * nBytes <= nBytesLeft + 1;
}

// ---------------------------------------------------------------------------
// The lines of the file
// ---------------------------------------------------------------------------

// A line as fgets reads it into the reader's 256 characters: up to and with
// the next newline, or 255 characters of a longer line, or the rest of the
// file. Each source hands out a line that a newline or a NUL ends, so that a
// scanner can stop at either.
const size_t LINE_CHARS = 255;

long long BytesLeftIn(FILE* fp, long long nPosition) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || nPosition < 0) return LLONG_MAX;
  return (long long)st.st_size - nPosition;
}

// Through the C library, line by line.
class StreamLines {
 public:
  explicit StreamLines(FILE* fp) : m_fp(fp) {}
  const char* Next() { return std::fgets(m_szLine, sizeof m_szLine, m_fp); }
  long long BytesLeft() const { return BytesLeftIn(m_fp, std::ftell(m_fp)); }

 private:
  FILE* m_fp;
  char m_szLine[LINE_CHARS + 1];
};

// The file read in large blocks; the lines are handed out where they lie in
// the block. The stream must be positioned at its start and is read to its
// end.
class BlockLines {
 public:
  explicit BlockLines(FILE* fp)
      : m_fp(fp),
        m_pBlock(new char[BLOCK_BYTES + 1]),
        m_pNext(m_pBlock),
        m_pEnd(m_pBlock),
        m_nBlockOffset(0),
        m_bEnd(false),
        m_nFileBytes(BytesLeftIn(fp, 0)) {
    *m_pEnd = '\0';
  }
  ~BlockLines() { delete[] m_pBlock; }
  BlockLines(const BlockLines&) = delete;
  BlockLines& operator=(const BlockLines&) = delete;

  const char* Next() {
    if ((size_t)(m_pEnd - m_pNext) <= LINE_CHARS && !m_bEnd) Refill();
    const char* const szLine = m_pNext;
    const size_t nLeft = m_pEnd - szLine;
    if (nLeft == 0) return nullptr;
    const void* pNewline = std::memchr(szLine, '\n', std::min(nLeft, LINE_CHARS));
    if (pNewline != nullptr) {
      m_pNext = (const char*)pNewline + 1;
      return szLine;
    }
    if (nLeft <= LINE_CHARS) {
      // The file's last line, without a newline: the NUL after the block
      // ends it.
      m_pNext = m_pEnd;
      return szLine;
    }
    // 255 characters of a longer line.
    std::memcpy(m_szLong, szLine, LINE_CHARS);
    m_szLong[LINE_CHARS] = '\0';
    m_pNext = szLine + LINE_CHARS;
    return m_szLong;
  }

  long long BytesLeft() const {
    return m_nFileBytes == LLONG_MAX ? LLONG_MAX : m_nFileBytes - (m_nBlockOffset + (m_pNext - m_pBlock));
  }

 private:
  static const size_t BLOCK_BYTES = 64 * 1024;

  // Keeps the rest of the block, then reads until a whole line fits or the
  // file ends.
  void Refill() {
    const size_t nKeep = m_pEnd - m_pNext;
    std::memmove(m_pBlock, m_pNext, nKeep);
    m_nBlockOffset += m_pNext - m_pBlock;
    m_pNext = m_pBlock;
    m_pEnd = m_pBlock + nKeep;
    while (!m_bEnd && (size_t)(m_pEnd - m_pNext) <= LINE_CHARS) {
      const size_t nRead = std::fread(m_pEnd, 1, BLOCK_BYTES - (m_pEnd - m_pBlock), m_fp);
      if (nRead == 0) m_bEnd = true;
      m_pEnd += nRead;
    }
    *m_pEnd = '\0';
  }

  FILE* m_fp;
  char* m_pBlock;
  const char* m_pNext;
  char* m_pEnd;
  long long m_nBlockOffset;  // of the block's first byte in the file
  bool m_bEnd;
  const long long m_nFileBytes;
  char m_szLong[LINE_CHARS + 1];
};

// ---------------------------------------------------------------------------
// The reader's own scanners
// ---------------------------------------------------------------------------

// What the C library's formatted scanner gives for "%d" and "%f" on such a
// line, in the C locale, without going through it: white space before a
// number is skipped (the newline, the line's last character, ends the line
// like the end of the string); a conversion that finds no number ends the
// line's conversions; the value is what strtol (cut to int) or strtof gives
// for the characters that the scanner takes.

enum Conversion { CONVERTED, NO_NUMBER, LINE_END };

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline bool IsLineEnd(char c) { return c == '\n' || c == '\0'; }

inline unsigned Digit(char c) { return (unsigned)(unsigned char)c - '0'; }

// The blanks before a number; false where the line ends before one.
inline bool SkipBlanks(const char*& s) {
  while (IsBlank(*s)) ++s;
  return !IsLineEnd(*s);
}

// "%d": an optional sign and decimal digits. strtol holds a magnitude beyond
// its range at LONG_MAX or LONG_MIN, and the scanner stores the long cut to
// int.
inline Conversion ScanInt(const char*& p, int* pValue) {
  const char* s = p;
  if (!SkipBlanks(s)) return LINE_END;
  const bool bNegative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  unsigned d = Digit(*s);
  if (d > 9) return NO_NUMBER;
  uint64_t nMagnitude = 0;
  bool bHuge = false;
  do {
    if (nMagnitude > (UINT64_MAX - 9) / 10)
      bHuge = true;
    else
      nMagnitude = 10 * nMagnitude + d;
    d = Digit(*++s);
  } while (d <= 9);
  const uint64_t nLimit = bNegative ? (uint64_t)1 << 63 : ((uint64_t)1 << 63) - 1;
  if (bHuge || nMagnitude > nLimit) nMagnitude = nLimit;
  const uint64_t nLong = bNegative ? 0 - nMagnitude : nMagnitude;  // two's complement
  *pValue = (int)(uint32_t)nLong;
  p = s;
  return CONVERTED;
}

// The characters that the scanner's "%f" takes, from s (after the blanks)
// into szOut, NUL-terminated: an optional sign, then "nan", "inf" or
// "infinity" (any case), or a hexadecimal number after "0x", or decimal
// digits with at most one point and, after a digit, an exponent letter with
// an optional sign straight after it, then digits. Returns the end of what
// was taken, or null where the scanner reports no number.
const char* TakeFloatCharacters(const char* s, char* szOut) {
  char* b = szOut;
  bool bSign = false;
  if (*s == '-' || *s == '+') {
    *b++ = *s++;
    bSign = true;
    if (*s == '\0') return nullptr;
  }
  auto lower = [](char c) { return (char)(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
  auto take = [&](const char* szWord) {
    for (const char* w = szWord; *w != '\0'; ++w, ++s) {
      if (lower(*s) != *w) return false;
      *b++ = *s;
    }
    return true;
  };
  if (lower(*s) == 'n') {
    if (!take("nan")) return nullptr;
  } else if (lower(*s) == 'i') {
    if (!take("inf")) return nullptr;
    if (lower(*s) == 'i' && !take("inity")) return nullptr;
  } else {
    bool bHex = false, bDigit = false, bPoint = false, bExponent = false;
    char cExponent = 'e';
    if (*s == '0') {
      *b++ = *s++;
      if (lower(*s) == 'x') {
        *b++ = *s++;
        bHex = true;
        cExponent = 'p';
      } else {
        bDigit = true;
      }
    }
    for (;; ++s) {
      const char c = *s;
      if (Digit(c) <= 9 || (bHex && !bExponent && std::isxdigit((unsigned char)c))) {
        *b++ = c;
        bDigit = true;
      } else if (bExponent && b[-1] == cExponent && (c == '-' || c == '+')) {
        *b++ = c;
      } else if (bDigit && !bExponent && lower(c) == cExponent) {
        *b++ = cExponent;
        bExponent = bPoint = true;
      } else if (!bPoint && c == '.') {
        *b++ = c;
        bPoint = true;
      } else {
        break;
      }
    }
    if (b - szOut == (bSign ? 1 : 0) || (bHex && b - szOut == (bSign ? 3 : 2))) return nullptr;
  }
  *b = '\0';
  return s;
}

// "%f" the long way: the scanner's characters, converted by strtof.
Conversion ScanFloatByStrtof(const char*& p, float* pValue) {
  char szNumber[LINE_CHARS + 1];
  const char* pEnd = TakeFloatCharacters(p, szNumber);
  if (pEnd == nullptr) return NO_NUMBER;
  char* pConverted;
  const float f = std::strtof(szNumber, &pConverted);
  if (pConverted == szNumber) return NO_NUMBER;
  *pValue = f;
  p = pEnd;
  return CONVERTED;
}

// 10^e for e from -22 to 22, each the double nearest to it (10^e itself from
// 10^0 up).
const double POWERS_OF_TEN[45] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
                                  1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
                                  1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

// "%f". Decimal numbers of up to 19 digits whose value is m * 10^e with
// m <= 2^53 and |e| <= 22 are converted here, by one multiplication in
// double: m is exact, 10^e is exact from 10^0 up and within half a unit of
// the double's last place below, so the product lies within a little more
// than two units of the last place of the exact value (in the same binade;
// the values lie between 10^-22 and 2^53 10^22, inside float's normal range).
// Rounding the product to float gives the correctly rounded float, what
// strtof gives, unless the exact value may lie on the other side of a point
// halfway between two floats: the double's 29 low bits within four units of
// that point. That case and everything else (more digits, larger exponents,
// "nan", "inf", hexadecimal numbers) go through strtof.
inline Conversion ScanFloat(const char*& p, float* pValue) {
  const char* s = p;
  if (!SkipBlanks(s)) return LINE_END;
  const char* const pNumber = s;
  const bool bNegative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  const char* const pDigits = s;
  uint64_t m = 0;
  unsigned d;
  while ((d = Digit(*s)) <= 9) {
    m = 10 * m + d;
    ++s;
  }
  if (s == pDigits + 1 && *pDigits == '0' && (*s == 'x' || *s == 'X')) return ScanFloatByStrtof(p = pNumber, pValue);
  int nDigits = (int)(s - pDigits), nFraction = 0;
  if (*s == '.') {
    const char* const pFraction = ++s;
    while ((d = Digit(*s)) <= 9) {
      m = 10 * m + d;
      ++s;
    }
    nFraction = (int)(s - pFraction);
    nDigits += nFraction;
  }
  if (nDigits == 0) {
    if (*pDigits == 'n' || *pDigits == 'N' || *pDigits == 'i' || *pDigits == 'I')
      return ScanFloatByStrtof(p = pNumber, pValue);
    return NO_NUMBER;
  }
  int nExponent = 0;
  if (*s == 'e' || *s == 'E') {
    ++s;
    const bool bNegativeExponent = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    while ((d = Digit(*s)) <= 9) {
      if (nExponent < 100000) nExponent = 10 * nExponent + d;
      ++s;
    }
    if (bNegativeExponent) nExponent = -nExponent;
  }
  if (m == 0 && nDigits <= 19) {
    *pValue = bNegative ? -0.0f : 0.0f;
    p = s;
    return CONVERTED;
  }
  const int e = nExponent - nFraction;
  if (nDigits > 19 || m > ((uint64_t)1 << 53) || e < -22 || e > 22) return ScanFloatByStrtof(p = pNumber, pValue);
  const double v = (double)m * POWERS_OF_TEN[e + 22];
  uint64_t nBits;
  std::memcpy(&nBits, &v, sizeof nBits);
  const uint32_t HALFWAY = 0x10000000;
  if ((uint32_t)((nBits & 0x1FFFFFFF) - (HALFWAY - 4)) <= 8) return ScanFloatByStrtof(p = pNumber, pValue);
  const float f = (float)v;
  *pValue = bNegative ? -f : f;
  p = s;
  return CONVERTED;
}

inline Conversion Scan(const char*& p, int* pValue) { return ScanInt(p, pValue); }
inline Conversion Scan(const char*& p, float* pValue) { return ScanFloat(p, pValue); }

// A pattern of numbers separated by blanks: the conversions in order, up to
// the first that fails; EOF when the line ends before the first.
template <class... T>
inline int ScanNumbers(const char* p, T*... pValues) {
  int n = 0;
  Conversion c = CONVERTED;
  ((c == CONVERTED && (c = Scan(p, pValues)) == CONVERTED && ++n), ...);
  return c == LINE_END && n == 0 ? EOF : n;
}

// Literal text that must begin the line, as in "Meshes: %d": EOF where the
// line ends inside it, 0 where it differs, else the conversion of the count.
inline int ScanHeader(const char* szLine, const char* szText, int* pCount) {
  const char* p = szLine;
  for (const char* t = szText; *t != '\0'; ++t, ++p) {
    if (*p == '\0') return EOF;
    if (*p != *t) return 0;
  }
  return ScanNumbers(p, pCount);
}

// The quoted text at the start of szLine, read as "\"%[^\"]\"" reads it: the
// line begins with a quote, and the text, everything up to the next quote or
// the end of the line (its newline included), has at least one character. Of
// a longer text only the first nSize - 1 characters are kept. Returns the
// number of conversions, 1 or 0 (szOut is then untouched). *ppRest, when
// asked for, points past the closing quote, or is null when the line has
// none.
int ReadQuoted(const char* szLine, char* szOut, size_t nSize, const char** ppRest) {
  if (szLine[0] != '"') return 0;
  const char* const szText = szLine + 1;
  const char* s = szText;
  while (*s != '"' && *s != '\0' && *s != '\n') ++s;
  // Where the line ends first, what follows its newline is the next line.
  const bool bClosed = *s == '"';
  if (*s == '\n') ++s;
  const size_t nLength = s - szText;
  if (nLength == 0) return 0;
  const size_t nKeep = std::min(nLength, nSize - 1);
  std::memcpy(szOut, szText, nKeep);
  szOut[nKeep] = '\0';
  if (ppRest != nullptr) *ppRest = bClosed ? s + 1 : nullptr;
  return 1;
}

// The conversions of each kind of line, as the format's patterns give them.
struct OwnScanner {
  static int Meshes(const char* szLine, int* pCount) { return ScanHeader(szLine, "Meshes:", pCount); }
  static int Materials(const char* szLine, int* pCount) { return ScanHeader(szLine, "Materials:", pCount); }
  static int Count(const char* szLine, int* pCount) { return ScanNumbers(szLine, pCount); }
  static int Quoted(const char* szLine, char* szOut, size_t nSize) { return ReadQuoted(szLine, szOut, nSize, nullptr); }
  static int MeshHeader(const char* szLine, char* szName, size_t nSize, int* pFlags, int* pIndex) {
    const char* szRest = nullptr;
    int nConverted = ReadQuoted(szLine, szName, nSize, &szRest);
    if (nConverted == 1 && szRest != nullptr) {
      const int n = ScanNumbers(szRest, pFlags, pIndex);
      if (n > 0) nConverted += n;
    }
    return nConverted;
  }
  static int Vertex(const char* szLine, int* pFlags, Ms3dVertex& p, int* pBone) {
    return ScanNumbers(szLine, pFlags, &p.x, &p.y, &p.z, &p.u, &p.v, pBone);
  }
  static int Normal(const char* szLine, float* n) { return ScanNumbers(szLine, &n[0], &n[1], &n[2]); }
  static int Triangle(const char* szLine, int* pFlags, Ms3dTriangle& t, int* pGroup) {
    return ScanNumbers(szLine, pFlags, &t.v[0], &t.v[1], &t.v[2], &t.n[0], &t.n[1], &t.n[2], pGroup);
  }
  static int Colour(const char* szLine, float* c) { return ScanNumbers(szLine, &c[0], &c[1], &c[2], &c[3]); }
  static int Scalar(const char* szLine, float* f) { return ScanNumbers(szLine, f); }
};

// ---------------------------------------------------------------------------
// The format's patterns
// ---------------------------------------------------------------------------

// The quoted text as the patterns' reading takes it from a line that fgets
// has ended with a NUL.
int ReadQuotedByPattern(const char* szLine, char* szOut, size_t nSize, const char** ppRest) {
  if (szLine[0] != '"') return 0;
  const char* szText = szLine + 1;
  const char* szEnd = std::strchr(szText, '"');
  const size_t nLength = szEnd != nullptr ? (size_t)(szEnd - szText) : std::strlen(szText);
  if (nLength == 0) return 0;
  const size_t nKeep = std::min(nLength, nSize - 1);
  std::memcpy(szOut, szText, nKeep);
  szOut[nKeep] = '\0';
  if (ppRest != nullptr) *ppRest = szEnd != nullptr ? szEnd + 1 : nullptr;
  return 1;
}

struct PatternScanner {
  static int Meshes(const char* szLine, int* pCount) { return std::sscanf(szLine, "Meshes: %d", pCount); }
  static int Materials(const char* szLine, int* pCount) { return std::sscanf(szLine, "Materials: %d", pCount); }
  static int Count(const char* szLine, int* pCount) { return std::sscanf(szLine, "%d", pCount); }
  static int Quoted(const char* szLine, char* szOut, size_t nSize) {
    return ReadQuotedByPattern(szLine, szOut, nSize, nullptr);
  }
  static int MeshHeader(const char* szLine, char* szName, size_t nSize, int* pFlags, int* pIndex) {
    const char* szRest = nullptr;
    int nConverted = ReadQuotedByPattern(szLine, szName, nSize, &szRest);
    if (nConverted == 1 && szRest != nullptr) {
      const int n = std::sscanf(szRest, " %d %d", pFlags, pIndex);
      if (n > 0) nConverted += n;
    }
    return nConverted;
  }
  static int Vertex(const char* szLine, int* pFlags, Ms3dVertex& p, int* pBone) {
    return std::sscanf(szLine, "%d %f %f %f %f %f %d", pFlags, &p.x, &p.y, &p.z, &p.u, &p.v, pBone);
  }
  static int Normal(const char* szLine, float* n) { return std::sscanf(szLine, "%f %f %f", &n[0], &n[1], &n[2]); }
  static int Triangle(const char* szLine, int* pFlags, Ms3dTriangle& t, int* pGroup) {
    return std::sscanf(szLine, "%d %d %d %d %d %d %d %d", pFlags, &t.v[0], &t.v[1], &t.v[2], &t.n[0], &t.n[1], &t.n[2],
                       pGroup);
  }
  static int Colour(const char* szLine, float* c) {
    return std::sscanf(szLine, "%f %f %f %f", &c[0], &c[1], &c[2], &c[3]);
  }
  static int Scalar(const char* szLine, float* f) { return std::sscanf(szLine, "%f", f); }
};

// ---------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------

// Reads a count line ("%d") for records of nBytes each.
template <class Scanner, class Lines>
bool ReadCount(Lines& lines, int nBytes, int* pCount) {
  const char* szLine = lines.Next();
  int nCount;
  if (szLine == nullptr || Scanner::Count(szLine, &nCount) != 1) return false;
  if (!CountFits(nCount, nBytes, lines.BytesLeft())) return false;
  *pCount = nCount;
  return true;
}

bool CornersValid(const Ms3dTriangle& t, int nVertices, int nNormals) {
  for (int k = 0; k < 3; ++k) {
    if (t.v[k] < 0 || t.v[k] >= nVertices) return false;
    if (t.n[k] < 0 || t.n[k] >= nNormals) return false;
  }
  return true;
}

// A record array made anew for a count just read: what the mesh held before
// goes, and the records start at zero. A count of 0 makes no array, so that a
// file of empty meshes takes no more than the meshes themselves.
template <class T>
T* NewRecords(T* pOld, int& nCountField, int nCount) {
  delete[] pOld;
  nCountField = nCount;
  return nCount > 0 ? new T[nCount]() : nullptr;
}

// The mesh's lines after its header line.
template <class Scanner, class Lines>
bool ReadMesh(Lines& lines, Ms3dMesh& mesh) {
  int nCount;
  if (!ReadCount<Scanner>(lines, VERTEX_BYTES, &nCount)) return false;
  mesh.vertices = NewRecords(mesh.vertices, mesh.num_vertices, nCount);
  for (int j = 0; j < nCount; ++j) {
    Ms3dVertex& p = mesh.vertices[j];
    int nFlags, nBone;
    const char* szLine = lines.Next();
    if (szLine == nullptr || Scanner::Vertex(szLine, &nFlags, p, &nBone) != 7) return false;
    p.v = 1.0f - p.v;
  }

  if (!ReadCount<Scanner>(lines, NORMAL_BYTES, &nCount)) return false;
  mesh.normals = NewRecords(mesh.normals, mesh.num_normals, nCount);
  for (int j = 0; j < nCount; ++j) {
    const char* szLine = lines.Next();
    if (szLine == nullptr || Scanner::Normal(szLine, mesh.normals[j].normal) != 3) return false;
  }

  if (!ReadCount<Scanner>(lines, TRIANGLE_BYTES, &nCount)) return false;
  mesh.triangles = NewRecords(mesh.triangles, mesh.num_triangles, nCount);
  for (int j = 0; j < nCount; ++j) {
    Ms3dTriangle& t = mesh.triangles[j];
    int nFlags, nGroup;
    // Only the triangles read in full and with all their corners inside the
    // mesh are kept.
    const char* szLine = lines.Next();
    if (szLine == nullptr || Scanner::Triangle(szLine, &nFlags, t, &nGroup) != 8 ||
        !CornersValid(t, mesh.num_vertices, mesh.num_normals)) {
      mesh.num_triangles = j;
      return false;
    }
  }
  return true;
}

// The material's nine lines; then its colour map is loaded.
template <class Scanner, class Lines>
bool ReadMaterial(Lines& lines, Ms3dMaterial& m) {
  const char* szLine = lines.Next();
  if (szLine == nullptr || Scanner::Quoted(szLine, m.name, sizeof m.name) != 1) return false;

  float* colours[4] = {m.ambient, m.diffuse, m.specular, m.emissive};
  for (float* c : colours) {
    szLine = lines.Next();
    if (szLine == nullptr || Scanner::Colour(szLine, c) != 4) return false;
  }
  szLine = lines.Next();
  if (szLine == nullptr || Scanner::Scalar(szLine, &m.shininess) != 1) return false;
  szLine = lines.Next();
  if (szLine == nullptr || Scanner::Scalar(szLine, &m.transparency) != 1) return false;

  // The two map lines: "" leaves the name empty.
  m.color_map[0] = '\0';
  if ((szLine = lines.Next()) == nullptr) return false;
  Scanner::Quoted(szLine, m.color_map, sizeof m.color_map);
  m.alpha_map[0] = '\0';
  if ((szLine = lines.Next()) == nullptr) return false;
  Scanner::Quoted(szLine, m.alpha_map, sizeof m.alpha_map);

  m.LoadTexture();
  return true;
}

void EmptyMesh(Ms3dMesh& mesh) {
  delete[] mesh.vertices;
  delete[] mesh.triangles;
  delete[] mesh.normals;
  mesh.vertices = nullptr;
  mesh.triangles = nullptr;
  mesh.normals = nullptr;
  mesh.num_vertices = mesh.num_triangles = mesh.num_normals = 0;
}

// The whole file: the sections at the top level, the two blocks, then the
// check of the meshes' material indices.
template <class Scanner, class Lines>
void ReadModel(Lines& lines, Ms3dModel& model) {
  bool bError = false;
  bool bMaterialsRead = false;
  const char* szLine;
  while ((szLine = lines.Next()) != nullptr && !bError) {
    int nCount;
    if (szLine[0] == '/' && szLine[1] == '/') continue;

    if (Scanner::Meshes(szLine, &nCount) == 1) {
      if (!CountFits(nCount, MESH_BYTES, lines.BytesLeft())) {
        bError = true;
        continue;
      }
      // A later meshes block takes the place of an earlier one.
      delete[] model.meshes;
      delete[] model.material_indices;
      model.num_meshes = nCount;
      model.meshes = new Ms3dMesh[nCount];
      model.material_indices = new int[nCount];
      std::fill(model.material_indices, model.material_indices + nCount, -1);
      for (int i = 0; i < nCount && !bError; ++i) {
        char szName[32];
        int nFlags = 0, nIndex = 0;  // set by a header read in full
        if ((szLine = lines.Next()) == nullptr ||
            Scanner::MeshHeader(szLine, szName, sizeof szName, &nFlags, &nIndex) != 3) {
          bError = true;
          break;
        }
        model.material_indices[i] = nIndex;
        if (!ReadMesh<Scanner>(lines, model.meshes[i])) bError = true;
      }
    } else if (Scanner::Materials(szLine, &nCount) == 1) {
      if (!CountFits(nCount, MATERIAL_BYTES, lines.BytesLeft())) {
        bError = true;
        continue;
      }
      delete[] model.materials;
      bMaterialsRead = true;
      model.num_materials = nCount;
      model.materials = new Ms3dMaterial[nCount];
      for (int i = 0; i < nCount && !bError; ++i) {
        model.materials[i].model = &model;
        if (!ReadMaterial<Scanner>(lines, model.materials[i])) bError = true;
      }
    }
  }

  // The materials block may follow the meshes, so the material indices are
  // checked once the file is read. Where the file has its materials, a mesh
  // that names one it does not have ends the meshes there, as if the reading
  // had stopped at that mesh's header line. Where the reading never came to
  // the materials, the meshes read keep their records and draw without one.
  for (int i = 0; i < model.num_meshes; ++i) {
    if (model.material_indices[i] < model.num_materials) continue;
    if (!bMaterialsRead) {
      model.material_indices[i] = -1;
      continue;
    }
    for (int j = i; j < model.num_meshes; ++j) {
      EmptyMesh(model.meshes[j]);
      model.material_indices[j] = -1;
    }
    break;
  }
}

template <class Scanner>
int ScanLine(Ms3dLine eKind, const char* szLine, Ms3dLineFields* f) {
  switch (eKind) {
    case Ms3dLine::MESHES: return Scanner::Meshes(szLine, &f->ints[0]);
    case Ms3dLine::MATERIALS: return Scanner::Materials(szLine, &f->ints[0]);
    case Ms3dLine::MESH_HEADER: return Scanner::MeshHeader(szLine, f->text, sizeof f->text, &f->ints[0], &f->ints[1]);
    case Ms3dLine::COUNT: return Scanner::Count(szLine, &f->ints[0]);
    case Ms3dLine::VERTEX: {
      Ms3dVertex p{f->floats[0], f->floats[1], f->floats[2], f->floats[3], f->floats[4]};
      const int n = Scanner::Vertex(szLine, &f->ints[0], p, &f->ints[1]);
      const float values[5] = {p.x, p.y, p.z, p.u, p.v};
      std::memcpy(f->floats, values, sizeof values);
      return n;
    }
    case Ms3dLine::NORMAL: return Scanner::Normal(szLine, f->floats);
    case Ms3dLine::TRIANGLE: {
      Ms3dTriangle t{{f->ints[1], f->ints[2], f->ints[3]}, {f->ints[4], f->ints[5], f->ints[6]}};
      const int n = Scanner::Triangle(szLine, &f->ints[0], t, &f->ints[7]);
      std::memcpy(&f->ints[1], t.v, sizeof t.v);
      std::memcpy(&f->ints[4], t.n, sizeof t.n);
      return n;
    }
    case Ms3dLine::COLOUR: return Scanner::Colour(szLine, f->floats);
    case Ms3dLine::SCALAR: return Scanner::Scalar(szLine, f->floats);
    case Ms3dLine::QUOTED: return Scanner::Quoted(szLine, f->text, sizeof f->text);
  }
  return 0;
}

}  // namespace

bool ReadMs3dModel(Ms3dModel& model, const char* path, Ms3dScanner eScanner) {
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return false;
  model.filename = path;
  if (eScanner == Ms3dScanner::OWN) {
    BlockLines lines(fp);
    ReadModel<OwnScanner>(lines, model);
  } else {
    StreamLines lines(fp);
    ReadModel<PatternScanner>(lines, model);
  }
  std::fclose(fp);
  return true;
}

int ScanMs3dLine(Ms3dLine eKind, const char* szLine, Ms3dScanner eScanner, Ms3dLineFields* pFields) {
  return eScanner == Ms3dScanner::OWN ? ScanLine<OwnScanner>(eKind, szLine, pFields)
                                      : ScanLine<PatternScanner>(eKind, szLine, pFields);
}

// ---------------------------------------------------------------------------
// Ms3dMesh
// ---------------------------------------------------------------------------
Ms3dMesh::Ms3dMesh()
    : num_vertices(0),
      vertices(nullptr),
      num_triangles(0),
      triangles(nullptr),
      num_normals(0),
      normals(nullptr),
      display_list(0) {}

Ms3dMesh::~Ms3dMesh() {
  if (vertices != nullptr) delete[] vertices;
  if (triangles != nullptr) delete[] triangles;
  if (normals != nullptr) delete[] normals;
}

bool Ms3dMesh::Load(FILE* fp) {
  StreamLines lines(fp);
  return ReadMesh<OwnScanner>(lines, *this);
}

bool Ms3dMesh::SaveText(const char* path) {
  FILE* fp = std::fopen(path, "w");
  if (fp == nullptr) return false;
  std::fprintf(fp, "%d\n", num_vertices);
  for (int j = 0; j < num_vertices; ++j) {
    const Ms3dVertex& p = vertices[j];
    std::fprintf(fp, "%f %f %f %f %f\n", p.x, p.y, p.z, p.u, p.v);
  }
  std::fprintf(fp, "%d\n", num_triangles);
  for (int j = 0; j < num_triangles; ++j) {
    const Ms3dTriangle& t = triangles[j];
    std::fprintf(fp, "%d %d %d\n", t.v[0], t.v[1], t.v[2]);
  }
  std::fclose(fp);
  return true;
}

bool Ms3dMesh::LoadText(const char* path) {
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return false;
  delete[] vertices;
  delete[] triangles;
  vertices = nullptr;
  triangles = nullptr;
  num_vertices = num_triangles = 0;

  int nCount;
  if (std::fscanf(fp, "%d\n", &nCount) == 1 && CountFits(nCount, TEXT_VERTEX_BYTES, BytesLeftIn(fp, std::ftell(fp)))) {
    num_vertices = nCount;
    vertices = new Ms3dVertex[num_vertices]();
    for (int j = 0; j < num_vertices; ++j) {
      Ms3dVertex& p = vertices[j];
      std::fscanf(fp, "%f %f %f %f %f\n", &p.x, &p.y, &p.z, &p.u, &p.v);
    }
    if (std::fscanf(fp, "%d\n", &nCount) == 1 &&
        CountFits(nCount, TEXT_TRIANGLE_BYTES, BytesLeftIn(fp, std::ftell(fp)))) {
      num_triangles = nCount;
      triangles = new Ms3dTriangle[num_triangles]();
      for (int j = 0; j < nCount; ++j) {
        int* v = triangles[j].v;
        if (std::fscanf(fp, "%d %d %d\n", &v[0], &v[1], &v[2]) != 3 || v[0] < 0 || v[0] >= num_vertices || v[1] < 0 ||
            v[1] >= num_vertices || v[2] < 0 || v[2] >= num_vertices) {
          num_triangles = j;
          break;
        }
      }
    }
  }
  std::fclose(fp);
  return true;
}

void Ms3dMesh::DrawImmediate() {
  glBegin(GL_TRIANGLES);
  for (int j = 0; j < num_triangles; ++j) {
    const Ms3dTriangle& t = triangles[j];
    for (int k = 0; k < 3; ++k) {
      // A mesh read from the compact form has no normal records.
      if (t.n[k] >= 0 && t.n[k] < num_normals) glNormal3fv(normals[t.n[k]].normal);
      const Ms3dVertex& p = vertices[t.v[k]];
      glTexCoord2f(p.u, p.v);
      glVertex3f(p.x, p.y, p.z);
    }
  }
  glEnd();
}

// ---------------------------------------------------------------------------
// Ms3dMaterial
// ---------------------------------------------------------------------------
Ms3dMaterial::Ms3dMaterial()
    : model(nullptr),
      vertex_shader(nullptr),
      fragment_shader(nullptr),
      texture(0),
      target(GL_TEXTURE_2D),
      name(),
      ambient{0.2f, 0.2f, 0.2f, 1.0f},
      diffuse{0.8f, 0.8f, 0.8f, 1.0f},
      specular{0.0f, 0.0f, 0.0f, 1.0f},
      emissive{0.0f, 0.0f, 0.0f, 1.0f},
      shininess(0.0f),
      transparency(1.0f),
      color_map(),
      alpha_map() {}

Ms3dMaterial::~Ms3dMaterial() {}

bool Ms3dMaterial::Load(FILE* fp) {
  StreamLines lines(fp);
  return ReadMaterial<OwnScanner>(lines, *this);
}

void Ms3dMaterial::LoadTexture() {
  if (color_map[0] == '\0') {
    texture = 0;
    return;
  }
  // The model file's drive (a letter with its colon) and folder, up to and
  // including the last slash or backslash.
  const std::string file = model != nullptr ? model->filename : std::string();
  std::string drive, path;
  size_t nFolder = 0;
  if (file.size() >= 2 && std::isalpha((unsigned char)file[0]) && file[1] == ':') {
    drive = file.substr(0, 2);
    nFolder = 2;
  }
  const size_t nSlash = file.find_last_of("/\\");
  if (nSlash != std::string::npos && nSlash >= nFolder) path = file.substr(nFolder, nSlash + 1 - nFolder);

  // Files written on Windows name maps in subfolders with backslashes.
  std::string map = color_map;
  std::replace(map.begin(), map.end(), '\\', '/');
  const std::string tp = drive + path + map;
  LoadTextureFile(&texture, tp);
  target = GL_TEXTURE_2D;
}

void Ms3dMaterial::Activate() {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);

  if (texture != 0) {
    glBindTexture(target, texture);
    glEnable(target);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  if (pShaderMng == nullptr || (vertex_shader == nullptr && fragment_shader == nullptr)) return;
  pShaderMng->EnableProfiles();
  if (vertex_shader != nullptr) {
    vertex_shader->SetParameters();
    vertex_shader->Bind();
  }
  if (fragment_shader != nullptr) {
    fragment_shader->SetParameters();
    fragment_shader->Bind();
  }
}

void Ms3dMaterial::Deactivate() {
  if (texture != 0) glDisable(target);
  if (pShaderMng != nullptr && (vertex_shader != nullptr || fragment_shader != nullptr)) pShaderMng->DisableProfiles();
}

// ---------------------------------------------------------------------------
// Ms3dModel
// ---------------------------------------------------------------------------
Ms3dModel::Ms3dModel()
    : num_materials(0), materials(nullptr), num_meshes(0), meshes(nullptr), material_indices(nullptr) {}

Ms3dModel::~Ms3dModel() {
  if (meshes != nullptr) {
    delete[] meshes;
    meshes = nullptr;
  }
  if (materials != nullptr) {
    delete[] materials;
    materials = nullptr;
  }
  if (material_indices != nullptr) {
    delete[] material_indices;
    material_indices = nullptr;
  }
}

bool Ms3dModel::Load(const char* path) {
  if (!ReadMs3dModel(*this, path, Ms3dScanner::OWN)) return false;
  ComputeTangentSpace();
  return true;
}

void Ms3dModel::LoadTextures() {
  for (int i = 0; i < num_materials; ++i) materials[i].LoadTexture();
}

void Ms3dModel::Draw(bool bUseMaterials) {
  if (bUseMaterials) glDisable(GL_COLOR_MATERIAL);

  for (int i = 0; i < num_meshes; ++i) {
    const int m = material_indices[i];
    if (m < 0)
      glDisable(GL_TEXTURE_2D);
    else if (bUseMaterials)
      materials[m].Activate();

    Ms3dMesh& mesh = meshes[i];
    if (mesh.display_list == 0) {
      // Without the multitexture entry point the tangents cannot be sent.
      const bool bTangents = glMultiTexCoord3fARB != nullptr;
      mesh.display_list = glGenLists(1);
      glNewList(mesh.display_list, GL_COMPILE);
      glBegin(GL_TRIANGLES);
      for (int j = 0; j < mesh.num_triangles; ++j) {
        const Ms3dTriangle& t = mesh.triangles[j];
        for (int k = 0; k < 3; ++k) {
          const Ms3dNormal& r = mesh.normals[t.n[k]];
          const Ms3dVertex& p = mesh.vertices[t.v[k]];
          glNormal3f(r.normal[0], r.normal[1], r.normal[2]);
          glTexCoord2f(p.u, p.v);
          if (bTangents) glMultiTexCoord3fARB(GL_TEXTURE4_ARB, r.tangent[0], r.tangent[1], r.tangent[2]);
          glVertex3f(p.x, p.y, p.z);
        }
      }
      glEnd();
      glEndList();
    }
    glCallList(mesh.display_list);

    if (m >= 0 && bUseMaterials) materials[m].Deactivate();
  }
}

// ---------------------------------------------------------------------------
// Tangent space
// ---------------------------------------------------------------------------
namespace {

// What passes 1 and 2 leave in a record's binormal for pass 3, which then
// writes it: how many corners name the record, and the triangle of the last.
struct CornerTally {
  uint64_t count;
  int32_t triangle;
};
static_assert(sizeof(uint64_t) + sizeof(int32_t) == sizeof(Ms3dNormal::binormal), "the tally fills the binormal");

inline CornerTally TallyOf(const Ms3dNormal& r) {
  CornerTally tally;
  std::memcpy(&tally.count, &r.binormal[0], sizeof tally.count);
  std::memcpy(&tally.triangle, &r.binormal[2], sizeof tally.triangle);
  return tally;
}

inline void SetTallyCount(Ms3dNormal& r, uint64_t nCount) { std::memcpy(&r.binormal[0], &nCount, sizeof nCount); }

inline void SetTally(Ms3dNormal& r, const CornerTally& tally) {
  SetTallyCount(r, tally.count);
  std::memcpy(&r.binormal[2], &tally.triangle, sizeof tally.triangle);
}

// Records whose corners have all been passed, waiting for their steps.
class RecordBatch {
 public:
  static const int SIZE = 8;

  bool Add(Ms3dNormal* r, uint64_t nSteps) {
    m_records[m_nRecords] = r;
    m_nSteps[m_nRecords] = nSteps;
    return ++m_nRecords == SIZE;
  }

  // Takes each record's steps, then writes its tangent and binormal.
  void Run();

 private:
  Ms3dNormal* m_records[SIZE];
  uint64_t m_nSteps[SIZE];
  int m_nRecords = 0;
};

#if defined(__SSE2__)

// Four records side by side, one in each lane of x, y and z. Every lane
// computes what Vec3 computes: the same single float operations, and the
// same sums of products in double precision rounded to float once.
struct Lanes {
  __m128 x, y, z;
};

inline __m128 Upper(__m128 a) { return _mm_movehl_ps(a, a); }

// (a1 b1 + a2 b2) + a3 b3
inline __m128 SumOfProducts(__m128 a1, __m128 b1, __m128 a2, __m128 b2, __m128 a3, __m128 b3) {
  auto two = [](__m128 a1, __m128 b1, __m128 a2, __m128 b2, __m128 a3, __m128 b3) {
    const __m128d p1 = _mm_mul_pd(_mm_cvtps_pd(a1), _mm_cvtps_pd(b1));
    const __m128d p2 = _mm_mul_pd(_mm_cvtps_pd(a2), _mm_cvtps_pd(b2));
    const __m128d p3 = _mm_mul_pd(_mm_cvtps_pd(a3), _mm_cvtps_pd(b3));
    return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(p1, p2), p3));
  };
  return _mm_movelh_ps(two(a1, b1, a2, b2, a3, b3),
                       two(Upper(a1), Upper(b1), Upper(a2), Upper(b2), Upper(a3), Upper(b3)));
}

// a1 b1 - a2 b2
inline __m128 DifferenceOfProducts(__m128 a1, __m128 b1, __m128 a2, __m128 b2) {
  auto two = [](__m128 a1, __m128 b1, __m128 a2, __m128 b2) {
    const __m128d p1 = _mm_mul_pd(_mm_cvtps_pd(a1), _mm_cvtps_pd(b1));
    const __m128d p2 = _mm_mul_pd(_mm_cvtps_pd(a2), _mm_cvtps_pd(b2));
    return _mm_cvtpd_ps(_mm_sub_pd(p1, p2));
  };
  return _mm_movelh_ps(two(a1, b1, a2, b2), two(Upper(a1), Upper(b1), Upper(a2), Upper(b2)));
}

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

inline Lanes Select(__m128 mask, const Lanes& a, const Lanes& b) {
  return Lanes{Select(mask, a.x, b.x), Select(mask, a.y, b.y), Select(mask, a.z, b.z)};
}

// Vec3::Normalize: a lane of length 0 stays as it is.
inline Lanes Normalize(const Lanes& v) {
  const __m128 len = _mm_sqrt_ps(SumOfProducts(v.x, v.x, v.y, v.y, v.z, v.z));
  const __m128 zero = _mm_cmpeq_ps(len, _mm_setzero_ps());
  return Select(zero, v, Lanes{_mm_div_ps(v.x, len), _mm_div_ps(v.y, len), _mm_div_ps(v.z, len)});
}

inline Lanes Orthonormalise(const Lanes& vn, const Lanes& tangent) {
  const Lanes tv = Normalize(tangent);
  const __m128 d = SumOfProducts(tv.x, vn.x, tv.y, vn.y, tv.z, vn.z);
  return Normalize(Lanes{_mm_sub_ps(tv.x, _mm_mul_ps(d, vn.x)), _mm_sub_ps(tv.y, _mm_mul_ps(d, vn.y)),
                         _mm_sub_ps(tv.z, _mm_mul_ps(d, vn.z))});
}

inline Lanes Cross(const Lanes& a, const Lanes& b) {
  return Lanes{DifferenceOfProducts(a.y, b.z, a.z, b.y), DifferenceOfProducts(a.z, b.x, a.x, b.z),
               DifferenceOfProducts(a.x, b.y, a.y, b.x)};
}

// The records in two groups of four lanes, whose steps run side by side;
// the lanes of a record with fewer steps, and the empty ones, keep their
// values.
void RecordBatch::Run() {
  if (m_nRecords == 0) return;
  const int GROUPS = SIZE / 4;
  alignas(16) float values[GROUPS][6][4];
  alignas(16) int32_t steps[GROUPS][4];  // what is left of a record's steps, up to 2^31 at a time
  uint64_t nMost = 0;
  for (int l = 0; l < SIZE; ++l) {
    const Ms3dNormal& r = *m_records[l < m_nRecords ? l : 0];
    for (int c = 0; c < 3; ++c) {
      values[l / 4][c][l % 4] = r.normal[c];
      values[l / 4][3 + c][l % 4] = r.tangent[c];
    }
    if (l < m_nRecords) nMost = std::max(nMost, m_nSteps[l]);
  }
  Lanes vn[GROUPS], tv[GROUPS];
  for (int g = 0; g < GROUPS; ++g) {
    vn[g] = Lanes{_mm_load_ps(values[g][0]), _mm_load_ps(values[g][1]), _mm_load_ps(values[g][2])};
    tv[g] = Lanes{_mm_load_ps(values[g][3]), _mm_load_ps(values[g][4]), _mm_load_ps(values[g][5])};
  }
  for (uint64_t nDone = 0; nDone < nMost;) {
    const int32_t nNow = (int32_t)std::min<uint64_t>(nMost - nDone, INT32_MAX);
    for (int l = 0; l < SIZE; ++l)
      steps[l / 4][l % 4] =
          l < m_nRecords && m_nSteps[l] > nDone ? (int32_t)std::min<uint64_t>(m_nSteps[l] - nDone, nNow) : 0;
    __m128i left[GROUPS];
    for (int g = 0; g < GROUPS; ++g) left[g] = _mm_load_si128((const __m128i*)steps[g]);
    for (int32_t s = 0; s < nNow; ++s) {
      const __m128i step = _mm_set1_epi32(s);
      for (int g = 0; g < GROUPS; ++g) {
        const __m128 live = _mm_castsi128_ps(_mm_cmpgt_epi32(left[g], step));
        tv[g] = Select(live, Orthonormalise(vn[g], tv[g]), tv[g]);
      }
    }
    nDone += nNow;
  }
  for (int g = 0; g < GROUPS; ++g) {
    const Lanes bv = Cross(vn[g], tv[g]);
    const __m128 out[6] = {tv[g].x, tv[g].y, tv[g].z, bv.x, bv.y, bv.z};
    for (int c = 0; c < 6; ++c) _mm_store_ps(values[g][c], out[c]);
  }
  for (int l = 0; l < m_nRecords; ++l) {
    Ms3dNormal& r = *m_records[l];
    for (int c = 0; c < 3; ++c) {
      r.tangent[c] = values[l / 4][c][l % 4];
      r.binormal[c] = values[l / 4][3 + c][l % 4];
    }
  }
  m_nRecords = 0;
}

#else

// One Gram-Schmidt step of a record's tangent against its normal, which is
// used as stored (not normalised).
inline Vec3 Orthonormalise(const Vec3& vn, const Vec3& tangent) {
  Vec3 tv = tangent;
  tv.Normalize();
  const float d = Dot(tv, vn);
  Vec3 tvc = tv - vn * d;
  tvc.Normalize();
  return tvc;
}

void RecordBatch::Run() {
  for (int l = 0; l < m_nRecords; ++l) {
    Ms3dNormal& r = *m_records[l];
    const Vec3 vn(r.normal[0], r.normal[1], r.normal[2]);
    Vec3 tvc(r.tangent[0], r.tangent[1], r.tangent[2]);
    for (uint64_t n = 0; n < m_nSteps[l]; ++n) tvc = Orthonormalise(vn, tvc);
    const Vec3 bv = Cross(vn, tvc);
    r.tangent[0] = tvc.x;
    r.tangent[1] = tvc.y;
    r.tangent[2] = tvc.z;
    r.binormal[0] = bv.x;
    r.binormal[1] = bv.y;
    r.binormal[2] = bv.z;
  }
  m_nRecords = 0;
}

#endif

}  // namespace

// Pass 3 as the builder defines it works corner by corner: a record named by
// m corners takes its Gram-Schmidt step m times, each from the tangent that
// the step before left. Only the record's own corners touch it, so its m
// steps are taken together once its last corner has been passed, beside the
// steps of other records (four in a vector, where the processor has them).
void Ms3dModel::ComputeTangentSpace() {
  // Pass 1: clear the tangent of every record that a corner names.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j)
      for (int k = 0; k < 3; ++k) {
        Ms3dNormal& r = mesh.normals[mesh.triangles[j].n[k]];
        r.tangent[0] = r.tangent[1] = r.tangent[2] = 0.0f;
        SetTallyCount(r, 0);
      }
  }

  // Pass 2: every corner adds the unit face tangent of its triangle, built
  // from the edges from corner 0 weighted by their differences in u.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    for (int j = 0; j < mesh.num_triangles; ++j) {
      const Ms3dTriangle& t = mesh.triangles[j];
      const Ms3dVertex* vec[3] = {&mesh.vertices[t.v[0]], &mesh.vertices[t.v[1]], &mesh.vertices[t.v[2]]};
      const Vec3 v0(vec[0]->x, vec[0]->y, vec[0]->z);
      const Vec3 dv1 = Vec3(vec[1]->x, vec[1]->y, vec[1]->z) - v0;
      const Vec3 dv2 = Vec3(vec[2]->x, vec[2]->y, vec[2]->z) - v0;
      const float dtu1 = vec[1]->u - vec[0]->u;
      const float dtu2 = vec[2]->u - vec[0]->u;
      Vec3 tv = dv1 * dtu1 + dv2 * dtu2;
      tv.Normalize();
      for (int k = 0; k < 3; ++k) {
        Ms3dNormal& r = mesh.normals[t.n[k]];
        r.tangent[0] += tv.x;
        r.tangent[1] += tv.y;
        r.tangent[2] += tv.z;
        SetTally(r, CornerTally{TallyOf(r).count + 1, j});
      }
    }
  }

  // Pass 3: per corner, one Gram-Schmidt step against the record's normal,
  // and the binormal as normal x tangent.
  for (int i = 0; i < num_meshes; ++i) {
    Ms3dMesh& mesh = meshes[i];
    RecordBatch batch;
    for (int j = 0; j < mesh.num_triangles; ++j) {
      const int* n = mesh.triangles[j].n;
      for (int k = 0; k < 3; ++k) {
        Ms3dNormal& r = mesh.normals[n[k]];
        const CornerTally tally = TallyOf(r);
        // The record's last corner: the last in its last triangle.
        if (tally.triangle != j || (k < 1 && n[1] == n[k]) || (k < 2 && n[2] == n[k])) continue;
        if (batch.Add(&r, tally.count)) batch.Run();
      }
    }
    batch.Run();
  }
}
