// engine_value_param.h: which parameter stands behind each value the
// dynamics engine asks for (dsp::EngineValue). The engine's adapter uses it,
// and so do the engine's tests, which stand in for the effect.
#pragma once

#include "dsp/dynamics_engine_params.h"
#include "effect/param_info.h"

// The parameter behind an engine value: slot is the band (0 to 4) of
// kBandGain, the border (1 to 4) of kBorder. -1 for a slot out of range.
constexpr int engineValueParam(dsp::EngineValue what, int slot = 0) {
    switch (what) {
        case dsp::EngineValue::kOutputGain: return kParamGain;
        case dsp::EngineValue::kSolo: return kParamSolo;
        case dsp::EngineValue::kBandGain:
            return slot >= 0 && slot < kBandCount ? bandGainParam(slot) : -1;
        case dsp::EngineValue::kActiveBand: return kParamActBand;
        case dsp::EngineValue::kBandCount: return kParamBands;
        case dsp::EngineValue::kBorder:
            return slot >= 1 && slot <= kBorderCount ? borderParam(slot) : -1;
        case dsp::EngineValue::kMode: return kParamType;
        case dsp::EngineValue::kSoftClip: return kParamLimiter;
        case dsp::EngineValue::kCurves: return kParamCurves;
        case dsp::EngineValue::kMeter: return kParamPeak;
    }
    return -1;
}

static_assert(engineValueParam(dsp::EngineValue::kBorder, 4) == kParamBorder4);
static_assert(engineValueParam(dsp::EngineValue::kBandGain, 4) == kParamBandGain5);
static_assert(kParamInfo[kParamCurves].size == dsp::kCurveBlobSize);

static_assert(kParamInfo[kParamCurves].size == dsp::kCurveBlobSize);
