// The sound system's version: the major version in the upper 16 bits, then the
// minor version and the patch level in 8 bits each.
#pragma once

namespace sound {

unsigned int LibraryVersion();

}  // namespace sound
