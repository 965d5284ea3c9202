// engine_param_adapter.h: the dynamics engine's view of the parameter set.
// The engine (dsp/) knows only dsp::CEngineParams; this forwards it to the
// effect's CParamSet.
#pragma once

#include "dsp/dynamics_engine_params.h"
#include "effect/param_set.h"

class CEngineParamAdapter final : public dsp::CEngineParams {
public:
    explicit CEngineParamAdapter(CParamSet& set) : set_(set) {}

    bool anyChanged() const override { return set_.anyChanged(); }
    bool isChanged(int index) const override {
        return set_.isChanged(static_cast<uint32_t>(index)) != 0;
    }
    float takeValue(int index) override { return set_.takeValue(static_cast<uint32_t>(index)); }
    // The set's snapshot storage never hands out a torn copy, so this succeeds
    // whenever the request fits the parameter.
    bool takeData(int index, void* target, int size) override {
        return set_.takeData(static_cast<uint32_t>(index), target, size, 0);
    }
    // Only the meter is written this way; it is untracked, so no change bit.
    void setValue(int index, float value) override {
        set_.setValue(static_cast<uint32_t>(index), value);
    }
    void markAllChanged() override { set_.markAllChanged(); }
    void raiseSuspend() override { set_.raiseSuspend(); }
    void lowerSuspend() override { set_.lowerSuspend(); }

private:
    CParamSet& set_;
};
