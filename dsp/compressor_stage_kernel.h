// CCompressorStage::Kernel: one stage's per-sample work with its state taken
// into locals (registers, once inlined) for the length of a block.
//
// Its arithmetic is CCompressorStage::processReference's, operation for
// operation, so the samples are bit for bit the same. Only the ring index
// wraps by a compare instead of a modulo, and the channel count is fixed at
// compile time. Two kernels can be stepped in lock-step over one block (the
// band compressor's Complex mode), which lets the processor overlap the two
// stages' dependency chains.
//
// Usage: Kernel k(stage); for each frame k.step(in, out); k.store();
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dsp/compressor_stage.h"

namespace dsp {

template <int Channels>
class CCompressorStage::Kernel {
public:
    explicit Kernel(CCompressorStage& stage)
        : m_stage(stage),
          m_n(stage.m_delayLength),
          m_interval(stage.m_interval),
          m_powerCoefficient(stage.m_powerCoefficient),
          m_powerShare(1.0f - stage.m_powerCoefficient),
          m_weight(stage.m_weight),
          m_maximumWeight(1.0f - stage.m_weight),
          m_attackCoefficient(stage.m_attackCoefficient),
          m_attackShare(1.0f - stage.m_attackCoefficient),
          m_releaseCoefficient(stage.m_releaseCoefficient),
          m_releaseShare(1.0f - stage.m_releaseCoefficient),
          m_smoothed(stage.m_smoothedPower),
          m_maximum(stage.m_powerMaximum),
          m_gain(stage.m_gain),
          m_target(stage.m_targetGain),
          m_counter(stage.m_counter),
          m_hold(stage.m_holdCounter),
          m_write(stage.m_writeIndex) {
        for (int c = 0; c < Channels; ++c) {
            m_lines[c] = stage.m_lines.get() + static_cast<std::size_t>(c) * static_cast<std::size_t>(m_n);
        }
    }

    // One frame: x[c] in, y[c] out; y may be x. Always inlined: only then do
    // the state members live in registers (the stores into the delay lines
    // could otherwise alias them).
    [[gnu::always_inline]] inline void step(const float* x, float* y) {
        float in[Channels];
        float peak = 1e-6f;
        for (int c = 0; c < Channels; ++c) {
            in[c] = x[c];
            peak = std::max(peak, std::fabs(in[c]));
        }
        const float p = peak * peak;

        m_smoothed = m_powerShare * p + m_powerCoefficient * m_smoothed;
        if (m_smoothed > m_maximum) {
            m_maximum = m_smoothed;
        }

        if (m_counter >= m_interval) {
            const float lvl = std::sqrt(m_weight * m_smoothed + m_maximumWeight * m_maximum);
            m_stage.m_level = lvl * m_gain;
            m_target = lookUp(lvl);
            m_maximum = 1e-12f;
            m_counter = 0;
        }
        ++m_counter;

        if (m_gain > m_target) {
            m_gain = m_attackShare * m_target + m_attackCoefficient * m_gain;
            m_hold = 0;
        } else if (m_hold >= m_n) {
            m_gain = m_releaseShare * m_target + m_releaseCoefficient * m_gain;
        } else {
            ++m_hold;
        }

        int r = m_write + 1;
        if (r == m_n) {
            r = 0;
        }
        for (int c = 0; c < Channels; ++c) {
            m_lines[c][m_write] = in[c];
            y[c] = m_lines[c][r] * m_gain;
        }
        m_write = r;
    }

    // Writes the state back into the stage.
    void store() {
        m_stage.m_smoothedPower = m_smoothed;
        m_stage.m_powerMaximum = m_maximum;
        m_stage.m_gain = m_gain;
        m_stage.m_targetGain = m_target;
        m_stage.m_counter = m_counter;
        m_stage.m_holdCounter = m_hold;
        m_stage.m_writeIndex = m_write;
    }

private:
    // As CCompressorStage::lookUp, here to be inlined.
    [[gnu::always_inline]] inline float lookUp(float lvl) const {
        const float* table = m_stage.m_table;
        if (!(lvl <= 1.0f)) {
            return table[kTableSize - 1];
        }
        const float x = 254.0f * lvl;
        // Round to nearest, ties to even, for 0 <= x < 2^23: adding and
        // taking away 2^23 leaves no fraction bits. Same result as
        // std::nearbyint, but no library call (which would make the
        // compiler keep the whole state in memory around it).
        const float shifted = x + 8388608.0f;
        const float rounded = shifted - 8388608.0f;
        const int j = static_cast<int>(rounded);
        return table[j] + (table[j + 1] - table[j]) * (x - rounded);
    }

    CCompressorStage& m_stage;
    const int m_n;
    const int m_interval;
    const float m_powerCoefficient;
    const float m_powerShare;
    const float m_weight;
    const float m_maximumWeight;
    const float m_attackCoefficient;
    const float m_attackShare;
    const float m_releaseCoefficient;
    const float m_releaseShare;
    float m_smoothed;
    float m_maximum;
    float m_gain;
    float m_target;
    int m_counter;
    int m_hold;
    int m_write;
    float* m_lines[Channels];
};

}  // namespace dsp
