/*
 * Converts from a table row alone, computing on each call the inverse range and step count that
 * CParamTable::define stores.
 */
#include "effect/param_info.h"

#include "effect/param_table.h"

float normalize(const ParamInfo& info, float value) {
    return normalizeValue(value, info.min, inverseRange(info.min, info.max));
}

float denormalize(const ParamInfo& info, dsp::Normalized normalized) {
    return denormalizeValue(normalized.value, info.min, info.max, info.step,
                            stepCount(info.min, info.max, info.step));
}
