#pragma once
// CPlayedEffect: what the player needs of the effect it plays through, given
// by its host (the demo's plug window). The player reaches the effect's
// dispatcher and latency through the descriptor, and its processing and
// suspend/resume through the host, as the host wants them called.
//
// Threads: process() is called on the player's audio thread, everything else
// on the GUI thread.

#include <cstdint>

#include "effect/effect_descriptor.h"

namespace audio {

class CPlayedEffect {
public:
    virtual ~CPlayedEffect() = default;
    // Null while no effect is loaded; the player then plays nothing.
    virtual EffectDescriptor* effectDescriptor() const = 0;
    // inputs[0..1] -> outputs[0..1], frames frames (the replacing entry).
    virtual int process(float** inputs, float** outputs, std::int32_t frames) = 0;
    virtual void resume() = 0;
    virtual void suspend() = 0;
};

}  // namespace audio
