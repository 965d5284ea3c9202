/*
 * Keeps values in atomic records and pending changes as one bit per parameter in changeMask_. A
 * write stores the value and then sets the bit; a take clears the bit and then loads, so the two
 * can overlap without a lock. Normalised calls wrap the plain ones, converting with figures that
 * define precomputed.
 */
#include "effect/param_table.h"

#include <cmath>
#include <cstring>

namespace {

void copyField(char (&field)[16], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, sizeof field - 1);
}

}  // namespace

float inverseRange(float min, float max) {
    const float range = max - min;
    return range == 1.0f ? 1.0f : 1.0f / range;
}

float stepCount(float min, float max, float step) {
    return step > 0.0f ? (max - min) / step : 0.0f;
}

float normalizeValue(float value, float min, float invRange) { return (value - min) * invRange; }

// Float arithmetic on purpose: 0.75 of the gain range must give exactly
// 6.0 dB, which double intermediate results would miss by one ulp.
float denormalizeValue(float normalized, float min, float max, float step, float steps) {
    if (steps > 0.0f) {
        // Adding 0.5 before floor rounds to the nearest step. For Gain, 0.33 * 240 + 0.5 = 79.7
        // gives step 79, about -4.1 dB.
        const float stepIndex = std::floor(normalized * steps + 0.5f);
        return stepIndex * step + min;
    }
    return min + (max - min) * normalized;
}

// records_ is initialised before count_, so the limit of 32 is applied to the argument twice
// rather than read from count_.
CParamTable::CParamTable(uint32_t count)
    : records_(new ParamRecord[count > 32 ? 32 : count]), count_(count > 32 ? 32 : count) {}

CParamTable::~CParamTable() { delete[] records_; }

void CParamTable::markChanged(uint32_t index) {
    // index must be below 32 here, since a larger shift is undefined; the callers check it against
    // count_. An untracked parameter gets no bit.
    const uint32_t bit = 1u << index;
    if (trackMask_ & bit) changeMask_.fetch_or(bit, std::memory_order_acq_rel);
}

void CParamTable::clearChanged(uint32_t index) {
    changeMask_.fetch_and(~(1u << index), std::memory_order_acq_rel);
}

void CParamTable::lowerCounter(std::atomic<int16_t>& counter) {
    int16_t seen = counter.load(std::memory_order_acquire);
    // A failed exchange reloads seen, so the test against 0 runs again: of two threads lowering a
    // count of 1, the second stops at 0.
    while (seen > 0 && !counter.compare_exchange_weak(seen, static_cast<int16_t>(seen - 1),
                                                      std::memory_order_acq_rel)) {
    }
}

void CParamTable::setValue(uint32_t index, float value) {
    if (index >= count_) return;
    // Relaxed is enough for a tracked value: the OR in markChanged releases it to a reader that
    // acquires the bit.
    records_[index].value.store(value, std::memory_order_relaxed);
    markChanged(index);
}

float CParamTable::takeValue(uint32_t index) {
    if (index >= count_) return 0.0f;
    clearChanged(index);  // first, so a concurrent write re-marks it
    return records_[index].value.load(std::memory_order_relaxed);
}

float CParamTable::getValue(uint32_t index) const {
    if (index >= count_) return 0.0f;
    return records_[index].value.load(std::memory_order_relaxed);
}

void CParamTable::setNormalized(uint32_t index, float normalized) {
    if (index >= count_) return;
    // Nothing is clamped: 1.5 on Gain stores 24 dB.
    setValue(index, denormalize(index, normalized));
}

float CParamTable::getNormalized(uint32_t index) const {
    if (index >= count_) return 0.0f;
    return normalize(index, getValue(index));
}

void CParamTable::setData(uint32_t index, const void*, int32_t, int32_t) {
    if (index >= count_) return;
    markChanged(index);
}

bool CParamTable::takeData(uint32_t index, void* target, int32_t size, int32_t offset) {
    if (index >= count_) return false;
    clearChanged(index);
    return getData(index, target, size, offset);
}

bool CParamTable::getData(uint32_t, void*, int32_t, int32_t) const { return false; }

void CParamTable::define(uint32_t index, float value, float min, float max, float step,
                         const char* label, const char* name, bool tracked, int32_t size) {
    if (index >= count_) return;
    ParamRecord& r = records_[index];
    r.value.store(value, std::memory_order_relaxed);
    r.defaultValue = value;
    r.min = min;
    r.max = max;
    r.step = step;
    r.size = size;
    r.invRange = inverseRange(min, max);
    r.steps = stepCount(min, max, step);
    if (tracked) {
        // trackMask_ is a plain integer, so defining must finish before other threads use the
        // table. The initial mark makes the defaults count as changes.
        trackMask_ |= 1u << index;
        changeMask_.fetch_or(1u << index, std::memory_order_acq_rel);
    }
    copyField(r.label, label);
    copyField(r.name, name);
}

uint32_t CParamTable::isChanged(uint32_t index) const {
    if (index >= count_) return 0;
    // Returns the bit itself, not 1: parameter 4 gives 16.
    return changeMask_.load(std::memory_order_acquire) & (1u << index);
}

float CParamTable::normalize(uint32_t index, float value) const {
    const ParamRecord& r = records_[index];
    return normalizeValue(value, r.min, r.invRange);
}

float CParamTable::denormalize(uint32_t index, float normalized) const {
    const ParamRecord& r = records_[index];
    return denormalizeValue(normalized, r.min, r.max, r.step, r.steps);
}
