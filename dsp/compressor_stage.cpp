#include "dsp/compressor_stage.h"
#include "dsp/compressor_stage_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dsp {

namespace {

// Look-ahead (and hold) length: 2.1 ms, with 0.0021 held as a float, so
// 92 samples at 44100 Hz and 100 at 48000 Hz. At least one sample.
int delayLengthFor(float sampleRate) {
    const float length = std::floor(0.0021f * sampleRate);
    if (!(length >= 1.0f)) {
        return 1;
    }
    return static_cast<int>(std::min(length, 1.0e6f));
}

// One-pole coefficient for a time constant in milliseconds.
float coefficientFor(float sampleRate, float ms) {
    return static_cast<float>(std::exp(-1000.0 / (static_cast<double>(sampleRate) * ms)));
}

constexpr float kPeakFloor = 1e-6f;       // peak magnitude floor: power >= 1e-12
constexpr float kPowerTimeMs = 0.8f;      // detector smoothing
constexpr float kResetPower = 1e-6f;      // detector state after reset
constexpr float kEvaluatedMaximum = 1e-12f;  // power maximum after an evaluation

}  // namespace

CCompressorStage::CCompressorStage(int channels, float sampleRate, float attackMs, float releaseMs,
                                   int interval, float weight)
    : m_channels(std::max(channels, 0)),
      m_sampleRate(sampleRate),
      m_interval(interval),
      m_delayLength(delayLengthFor(sampleRate)),
      m_weight(weight) {
    setAttack(attackMs);
    setRelease(releaseMs);
    m_powerCoefficient = coefficientFor(m_sampleRate, kPowerTimeMs);
    const std::size_t lineSamples =
        static_cast<std::size_t>(m_channels) * static_cast<std::size_t>(m_delayLength);
    m_lines.reset(new (std::nothrow) float[lineSamples == 0 ? 1 : lineSamples]());
    if (!m_lines) {
        m_channels = 0;  // without delay lines the stage processes nothing
    }
    reset();
}

void CCompressorStage::setAttack(float ms) { m_attackCoefficient = coefficientFor(m_sampleRate, ms); }

void CCompressorStage::setRelease(float ms) {
    m_releaseCoefficient = coefficientFor(m_sampleRate, ms);
}

void CCompressorStage::setWeight(float w) { m_weight = w; }

void CCompressorStage::setTable(const float* table) {
    std::memcpy(m_table, table, sizeof(m_table));
    // The lowest entry stands for -120 dB, where a 0 point coordinate would
    // give a meaningless gain; silence looks up entry 0 and gets entry 1.
    m_table[0] = m_table[1];
}

void CCompressorStage::reset() {
    m_gain = 1.0f;
    m_targetGain = 1.0f;
    m_powerMaximum = kResetPower;
    m_smoothedPower = kResetPower;
    m_level = 0.0f;
    m_counter = 0;
    m_writeIndex = 0;
    m_holdCounter = 0;
    if (m_lines) {
        std::fill_n(m_lines.get(), static_cast<std::size_t>(m_channels) * m_delayLength, 0.0f);
    }
}

float CCompressorStage::lookUp(float lvl) const {
    // Also catches a NaN level: treated as above full scale.
    if (!(lvl <= 1.0f)) {
        return m_table[kTableSize - 1];
    }
    // Position 254 * lvl (not 255 *), rounded to nearest with ties to even;
    // below the rounded entry the segment j .. j + 1 is extended downwards.
    const float x = 254.0f * lvl;
    const float rounded = std::nearbyint(x);
    const int j = static_cast<int>(rounded);
    return m_table[j] + (m_table[j + 1] - m_table[j]) * (x - rounded);
}

void CCompressorStage::processReference(const float* const* in, float* const* out, int frames) {
    const int n = m_delayLength;
    for (int i = 0; i < frames; ++i) {
        float peak = kPeakFloor;
        for (int c = 0; c < m_channels; ++c) {
            peak = std::max(peak, std::fabs(in[c][i]));
        }
        const float p = peak * peak;

        m_smoothedPower = (1.0f - m_powerCoefficient) * p + m_powerCoefficient * m_smoothedPower;
        if (m_smoothedPower > m_powerMaximum) {
            m_powerMaximum = m_smoothedPower;
        }

        if (m_counter >= m_interval) {
            const float lvl =
                std::sqrt(m_weight * m_smoothedPower + (1.0f - m_weight) * m_powerMaximum);
            m_level = lvl * m_gain;
            m_targetGain = lookUp(lvl);
            m_powerMaximum = kEvaluatedMaximum;
            m_counter = 0;
        }
        ++m_counter;

        if (m_gain > m_targetGain) {
            m_gain = (1.0f - m_attackCoefficient) * m_targetGain + m_attackCoefficient * m_gain;
            m_holdCounter = 0;
        } else if (m_holdCounter >= n) {
            m_gain = (1.0f - m_releaseCoefficient) * m_targetGain + m_releaseCoefficient * m_gain;
        } else {
            ++m_holdCounter;
        }

        const int r = (m_writeIndex + 1) % n;
        for (int c = 0; c < m_channels; ++c) {
            float* line = m_lines.get() + static_cast<std::size_t>(c) * n;
            line[m_writeIndex] = in[c][i];
            out[c][i] = line[r] * m_gain;
        }
        m_writeIndex = r;
    }
}

// The fast form: the kernel holds the state in locals and handles the
// channels side by side; the samples equal the reference's.
template <int Channels>
void CCompressorStage::processFixed(const float* const* in, float* const* out, int frames) {
    Kernel<Channels> kernel(*this);
    for (int i = 0; i < frames; ++i) {
        float x[Channels];
        float y[Channels];
        for (int c = 0; c < Channels; ++c) {
            x[c] = in[c][i];
        }
        kernel.step(x, y);
        for (int c = 0; c < Channels; ++c) {
            out[c][i] = y[c];
        }
    }
    kernel.store();
}

void CCompressorStage::process(const float* const* in, float* const* out, int frames) {
    switch (m_channels) {
    case 1:
        processFixed<1>(in, out, frames);
        break;
    case 2:
        processFixed<2>(in, out, frames);
        break;
    default:
        processReference(in, out, frames);
        break;
    }
}

}  // namespace dsp
