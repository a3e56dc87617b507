// Mode strings from outside: any text makes a pbuffer declaration whose two
// attribute lists are well formed and whose component count stays in range,
// and the caller's text is left as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pbuffer.h"

namespace {

void Check(bool bCondition) {
  if (!bCondition) __builtin_trap();
}

// Attribute/value pairs with non-zero attributes, then exactly one 0.
void CheckList(const std::vector<int>& list, const std::vector<int>& head) {
  Check(list.size() % 2 == 1 && list.back() == 0);
  Check(list.size() >= head.size() + 1 && std::equal(head.begin(), head.end(), list.begin()));
  for (size_t i = 0; i + 1 < list.size(); i += 2) Check(list[i] != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The declaration's announcement and the parser's messages would flood the
  // run's log. libFuzzer keeps its own handle on the error stream and the
  // sanitizers write to the descriptor, so only the program's text goes.
  std::freopen("/dev/null", "w", stdout);
  stderr = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string mode(reinterpret_cast<const char*>(data), size);
  const std::string before = mode;
  PBuffer pbuffer(mode.c_str(), true);
  Check(pbuffer.m_strMode == mode.c_str() && mode == before);
  CheckList(pbuffer.m_pfAttribList, {WGL_DRAW_TO_PBUFFER_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1});
  CheckList(pbuffer.m_pbAttribList, {WGL_PBUFFER_LARGEST_ARB, 1});
  Check(pbuffer.m_iNComponents >= 0 && pbuffer.m_iNComponents <= 4);
  Check(pbuffer.m_hPBuffer == nullptr && !pbuffer.m_bIsTexture);
  return 0;
}
