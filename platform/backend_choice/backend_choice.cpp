#include "platform/backend_choice/backend_choice.h"

#include <cstdlib>
#include <cstring>

#include "platform/audio_output.h"
#include "platform/display_scale.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {

bool startBackendFromEnvironment(std::string* error) {
    // The audio output is opened later, per playback; a wrong name is refused now.
    if (!checkAudioChoice(std::getenv("COMPRESSOR_DEMO_AUDIO"), error)) return false;
    installSdlAudioOpener(&sdl::openSdlAudio);
    const char* chosen = std::getenv("COMPRESSOR_DEMO_BACKEND");
    if (!chosen || !*chosen || std::strcmp(chosen, "sdl") == 0) return sdl::startSdl(error);
    if (std::strcmp(chosen, "headless") == 0) {
        headless::startHeadless();
        setDisplayScale(chooseDisplayScale(std::nullopt));  // no display, no DPI
        return true;
    }
    if (error)
        *error = std::string("COMPRESSOR_DEMO_BACKEND=") + chosen +
                 " is not known (use sdl or headless)";
    return false;
}

}  // namespace platform
