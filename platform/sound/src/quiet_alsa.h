// ALSA's library writes its own complaints on standard error, for instance on
// a machine without a sound card while SDL looks for a device. The sound
// system keeps the console to its caller: this turns them off.
#pragma once

namespace sound {

void QuietAlsa();

}  // namespace sound
