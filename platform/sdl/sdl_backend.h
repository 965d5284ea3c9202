#pragma once
// The desktop backend on SDL2 (X11 or Wayland). startSdl fails with a clear
// message when no display can be reached instead of running invisibly.

#include <string>

namespace platform::sdl {

bool startSdl(std::string* error);

}  // namespace platform::sdl
