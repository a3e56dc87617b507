#include "quiet_alsa.h"

#include <dlfcn.h>

namespace sound {

namespace {

// ALSA's error handler: file, line, function, error number, then a printf
// format with its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsa() {
  // The library SDL loads, when it is there at all; it stays loaded, so the
  // handler stays in place.
  void* pLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (pLibrary == nullptr) return;
  const auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(pLibrary, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

}  // namespace sound
