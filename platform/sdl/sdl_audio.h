#pragma once
// The "sdl" audio output: the first output device through SDL2 (whatever it
// runs on: PipeWire, PulseAudio, ALSA, JACK), in callback mode.

#include <memory>
#include <string>

#include "platform/audio_output.h"

namespace platform::sdl {

// The opener installSdlAudioOpener takes. Fails with SDL's reason when no
// audio driver or device can be opened.
std::unique_ptr<AudioOutput> openSdlAudio(const AudioOpenRequest& request, std::string* error);

}  // namespace platform::sdl
