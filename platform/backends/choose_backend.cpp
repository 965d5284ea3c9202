/*
 * Maps COMPRESSOR_DEMO_BACKEND to a start call: unset, empty or "sdl" returns whatever the SDL
 * start reports, "headless" returns true once started, and another name returns false, with a
 * message if error is non-null.
 */
#include "platform/backends/choose_backend.h"

#include <cstdlib>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

bool startBackendFromEnvironment(std::string* error) {
    const char* chosen = std::getenv("COMPRESSOR_DEMO_BACKEND");
    if (!chosen || !*chosen || std::strcmp(chosen, "sdl") == 0) return sdl::startSdl(error);
    if (std::strcmp(chosen, "headless") == 0) {
        headless::startHeadless();
        return true;
    }
    if (error)
        *error = std::string("COMPRESSOR_DEMO_BACKEND=") + chosen +
                 " is not known (use sdl or headless)";
    return false;
}

}  // namespace platform
