// Runs a function while no OpenGL context is current on the thread, as code
// that runs before the program's window exists; the context that was current
// is current again afterwards. False when the switches fail.
#pragma once

bool RunWithoutContext(void (*pFunction)());
