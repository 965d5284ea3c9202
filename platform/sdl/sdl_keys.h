#pragma once
// SDL key codes -> the platform's virtual keys (0 for keys it has none for).

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

std::uint32_t virtualKey(SDL_Keycode key);

}  // namespace platform::sdl
