// engine_param_adapter.h: the dynamics engine's view of the parameter set.
// The engine (dsp/) asks for values by meaning (dsp::EngineValue); this maps
// each to the parameter of that name (effect/param_info.h) and forwards to
// the effect's CParamSet.
#pragma once

#include "dsp/dynamics_engine_params.h"
#include "effect/engine_value_param.h"
#include "effect/param_set.h"

class CEngineParamAdapter final : public dsp::CEngineParams {
public:
    explicit CEngineParamAdapter(CParamSet& set) : set_(set) {}

    bool anyChanged() const override { return set_.anyChanged(); }
    bool isChanged(dsp::EngineValue what, int slot) const override {
        return set_.isChanged(index(what, slot)) != 0;
    }
    float takeValue(dsp::EngineValue what, int slot) override {
        return set_.takeValue(index(what, slot));
    }
    // The set's snapshot storage never hands out a torn copy, so this succeeds
    // whenever the request fits the parameter.
    bool takeData(dsp::EngineValue what, void* target, int size) override {
        return set_.takeData(index(what, 0), target, size, 0);
    }
    // Only the meter is written this way; it is untracked, so no change bit.
    void setValue(dsp::EngineValue what, float value) override {
        set_.setValue(index(what, 0), value);
    }
    void markAllChanged() override { set_.markAllChanged(); }
    void raiseSuspend() override { set_.raiseSuspend(); }
    void lowerSuspend() override { set_.lowerSuspend(); }

private:
    // Out of range maps past the set's count, where every operation does nothing.
    static uint32_t index(dsp::EngineValue what, int slot) {
        const int i = engineValueParam(what, slot);
        return i < 0 ? static_cast<uint32_t>(kCompressorParamCount) : static_cast<uint32_t>(i);
    }

    CParamSet& set_;
};
