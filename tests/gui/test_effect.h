// A minimal effect for editor tests: it counts the host's idle requests.
#pragma once

#include "effect/effect_base.h"
#include "effect/effect_descriptor.h"

namespace testeffect {

inline int gIdleRequests = 0;

inline int32_t countingHost(EffectDescriptor*, int32_t opcode, int32_t, int32_t, void*, float) {
    if (opcode == HOST_OPCODE_IDLE) ++gIdleRequests;
    return 0;
}

class TestEffect : public CEffect {
public:
    TestEffect() : CEffect(&countingHost, 1, 1) {}
    void processAccumulate(float**, float**, int32_t) override {}
};

}  // namespace testeffect
