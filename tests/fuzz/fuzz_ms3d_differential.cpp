// The model reader's two readings of the same bytes: its own scanners over
// the file read in blocks, and the format's patterns through the C library's
// formatted scanner over the file read line by line. Both must give the same
// model, field by field and bit for bit, and each line, taken as every kind of
// line the reader knows, the same conversions with the same values. Then the
// tangent builder must give what its steps give taken corner by corner.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../ms3d_reference.h"
#include "model_file.h"
#include "ms3d_ascii.h"

namespace {

void Check(bool condition, const char* szWhat, const std::string& detail = "") {
  if (condition) return;
  std::fprintf(stderr, "differs: %s %s\n", szWhat, detail.c_str());
  __builtin_trap();
}

// Every line as fgets reads it into 256 characters, converted as every kind.
void CompareLines(const uint8_t* data, size_t size) {
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && end - start < 255 && data[end++] != '\n') {
    }
    char szLine[256];
    std::memcpy(szLine, data + start, end - start);
    szLine[end - start] = '\0';
    start = end;
    for (Ms3dLine eKind : ms3d_reference::LINE_KINDS) {
      Ms3dLineFields own = ms3d_reference::UntouchedFields(), patterns = ms3d_reference::UntouchedFields();
      const int nOwn = ScanMs3dLine(eKind, szLine, Ms3dScanner::OWN, &own);
      const int nPatterns = ScanMs3dLine(eKind, szLine, Ms3dScanner::PATTERNS, &patterns);
      Check(nOwn == nPatterns, "conversion count", std::to_string((int)eKind) + " " + szLine);
      Check(std::memcmp(&own, &patterns, sizeof own) == 0, "fields", std::to_string((int)eKind) + " " + szLine);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeModelFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteModelFile(data, size);

  CompareLines(data, size);

  Ms3dModel own, patterns;
  Check(ReadMs3dModel(own, path.c_str(), Ms3dScanner::OWN), "open");
  Check(ReadMs3dModel(patterns, path.c_str(), Ms3dScanner::PATTERNS), "open");
  Check(ms3d_reference::Difference(own, patterns, false).empty(), "model",
        ms3d_reference::Difference(own, patterns, false));
  own.ComputeTangentSpace();
  ms3d_reference::TangentSpace(patterns);
  Check(ms3d_reference::Difference(own, patterns, true).empty(), "tangents",
        ms3d_reference::Difference(own, patterns, true));
  return 0;
}
