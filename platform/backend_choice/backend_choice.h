#pragma once
// Start-up choice of the backend: COMPRESSOR_DEMO_BACKEND=sdl|headless, sdl
// when unset. Returns false with a message for the user in *error (unknown
// name, no display found, ...). Also installs the SDL audio output and
// refuses an unknown COMPRESSOR_DEMO_AUDIO=sdl|null|capture:PATH.

#include <string>

namespace platform {

bool startBackendFromEnvironment(std::string* error);

}  // namespace platform
