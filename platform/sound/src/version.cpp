// The version number that the sound system reports. It stays alone in this
// file: a build for testing the caller's version check links another value.
#include "version.h"

#ifndef HALVORIN_SOUND_VERSION
#define HALVORIN_SOUND_VERSION 0x00040700
#endif

namespace sound {

unsigned int LibraryVersion() { return HALVORIN_SOUND_VERSION; }

}  // namespace sound
