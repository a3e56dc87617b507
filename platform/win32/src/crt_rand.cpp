#include "win32_platform.h"

namespace win32 {
namespace {
// One generator for the whole process, single-threaded like the program.
std::uint32_t g_state = 1;
}  // namespace

int rand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void srand(unsigned int seed) { g_state = seed; }

}  // namespace win32
