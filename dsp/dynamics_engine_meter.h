// dynamics_engine_meter.h: the two small objects that shape the engine's
// meter value before it is published.
//
//   CLevelDelay   returns the value pushed four updates earlier, so the meter
//                 lines up with the delayed audio
//   CSlewLimiter  lets the value rise by at most `rise` and fall by at most
//                 `fall` per update
#pragma once

namespace dsp {

class CLevelDelay {
public:
    static constexpr int kSlots = 4;

    // Stores v and returns the value pushed kSlots calls earlier (0.0 for the
    // first kSlots calls): the oldest slot is read before it is overwritten.
    float push(float v) {
        const float oldest = m_slots[m_index];
        m_slots[m_index] = v;
        m_index = (m_index + 1) % kSlots;
        return oldest;
    }

private:
    float m_slots[kSlots] = {};
    int m_index = 0;
};

class CSlewLimiter {
public:
    // A fall of exactly kFallLikeRise means: fall as fast as it rises.
    static constexpr float kFallLikeRise = -9999999.0f;

    CSlewLimiter(float rise, float fall)
        : m_rise(rise), m_fall(fall == kFallLikeRise ? rise : fall) {}
    virtual ~CSlewLimiter() = default;

    float step(float x) {
        if (m_value - x > m_fall) {
            m_value -= m_fall;
        } else if (m_value - x < -m_rise) {
            m_value += m_rise;
        } else {
            m_value = x;
        }
        return m_value;
    }

    float value() const { return m_value; }
    float rise() const { return m_rise; }
    float fall() const { return m_fall; }

private:
    float m_rise;
    float m_fall;
    float m_value = 0.0f;
};

}  // namespace dsp
