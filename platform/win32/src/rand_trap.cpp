// With --wrap=rand,srand, every call of the C library's generator from the
// program's own objects lands here. The program draws from win32::rand only;
// reaching the C library's generator would silently change every generated
// texture, so it stops the program instead.
#include <cstdio>
#include <cstdlib>

extern "C" int __wrap_rand() {
  std::fputs("internal error: the C library's rand was called; use win32::rand\n", stderr);
  std::abort();
}

extern "C" void __wrap_srand(unsigned int) {
  std::fputs("internal error: the C library's srand was called; use win32::srand\n", stderr);
  std::abort();
}
