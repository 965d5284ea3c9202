// create_effect.cpp: the compressor's factory, exported with C linkage so a
// host can find it by name.
#include "effect/compressor_effect.h"
#include "effect/effect_descriptor.h"

extern "C" EffectDescriptor* createEffect(HostCallback host) {
    // A host that answers version 0 does not want effects. Without a callback
    // there is nobody to ask; the effect then runs with the defaults.
    if (host && host(nullptr, HOST_OPCODE_VERSION, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    CCompressorEffect* effect = nullptr;
    try {
        effect = new CCompressorEffect(host);
        effect->initialize();
    } catch (...) {
        delete effect;
        return nullptr;
    }
    return effect->descriptor();
}
