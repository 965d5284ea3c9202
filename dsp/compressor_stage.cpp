// CCompressorStage
//
//   set-up        construction, coefficients, table, reset
//   reference     lookUp, processReference: the plain per-sample form
//   fast form     GainComputer (the serial recurrences), detectPeaks and
//                 applyGains (the per-channel passes), process, processInSeries
// The lanes form for several stages lives in compressor_stage_lanes.cpp.
#include "dsp/compressor_stage.h"

#include "dsp/compressor_stage_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dsp {

using compressorpasses::kEvaluatedMaximum;
using compressorpasses::kPeakFloor;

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

constexpr float kPowerTimeMs = 0.8f;  // detector smoothing
constexpr float kResetPower = 1e-6f;  // detector state after reset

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

void CCompressorStage::setAttack(float ms) {
    m_attackCoefficient = coefficientFor(m_sampleRate, ms);
}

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

// ---------------------------------------------------------------------------
// The fast form.
//
// A block is taken in chunks of up to kChunk frames. Per chunk:
//   1. detectPeaks: the peak power of every frame over all channels
//      (vectorisable, channel by channel);
//   2. GainComputer::step per frame: the detector and gain recurrences, the
//      only truly serial work, with the state in locals;
//   3. applyGains: the look-ahead lines and the gain, channel by channel, in
//      runs that do not wrap around the ring (vectorisable).
// Every arithmetic operation is the reference's, in the same order, so the
// samples are identical.
// ---------------------------------------------------------------------------

class CCompressorStage::GainComputer {
public:
    explicit GainComputer(CCompressorStage& stage)
        : m_stage(stage),
          m_table(stage.m_table),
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
          m_level(stage.m_level),
          m_gain(stage.m_gain),
          m_target(stage.m_targetGain),
          m_counter(stage.m_counter),
          m_hold(stage.m_holdCounter) {}

    // One frame of peak power p in, the frame's gain out.
    [[gnu::always_inline]] inline float step(float p) {
        compressorpasses::smoothPower(p, m_powerShare, m_powerCoefficient, m_smoothed, m_maximum);
        if (m_counter >= m_interval) {
            const Evaluation e =
                evaluateLevel(m_table, m_weight, m_maximumWeight, m_smoothed, m_maximum, m_gain);
            m_level = e.level;
            m_target = e.target;
            m_maximum = kEvaluatedMaximum;
            m_counter = 0;
        }
        ++m_counter;
        compressorpasses::moveGain(m_target, m_n, m_attackShare, m_attackCoefficient,
                                   m_releaseShare, m_releaseCoefficient, m_gain, m_hold);
        return m_gain;
    }

    void store() {
        m_stage.m_smoothedPower = m_smoothed;
        m_stage.m_powerMaximum = m_maximum;
        m_stage.m_level = m_level;
        m_stage.m_gain = m_gain;
        m_stage.m_targetGain = m_target;
        m_stage.m_counter = m_counter;
        m_stage.m_holdCounter = m_hold;
    }

private:
    CCompressorStage& m_stage;
    const float* m_table;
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
    float m_level;
    float m_gain;
    float m_target;
    int m_counter;
    int m_hold;
};

void CCompressorStage::process(const float* const* in, float* const* out, int frames) {
    float power[kChunk];
    float gains[kChunk];
    for (int offset = 0; offset < frames; offset += kChunk) {
        const int m = std::min(kChunk, frames - offset);
        detectPeaks(in, offset, m, power);
        GainComputer computer(*this);
        for (int k = 0; k < m; ++k) {
            gains[k] = computer.step(power[k]);
        }
        computer.store();
        applyGains(in, out, offset, m, gains);
    }
}

void CCompressorStage::processInSeries(CCompressorStage& first, CCompressorStage& second,
                                       float* const* band, int frames) {
    float powerA[kChunk], gainsA[kChunk];
    float powerB[kChunk], gainsB[kChunk];
    int previousOffset = 0;
    int previousFrames = 0;  // chunk waiting for the second stage
    for (int offset = 0; offset < frames; offset += kChunk) {
        const int m = std::min(kChunk, frames - offset);
        first.detectPeaks(band, offset, m, powerA);
        {
            // The first stage on this chunk, the second on the previous one
            // (every chunk but the last is full, so previousFrames >= m).
            GainComputer a(first);
            GainComputer b(second);
            const int both = std::min(m, previousFrames);
            for (int k = 0; k < both; ++k) {
                gainsA[k] = a.step(powerA[k]);
                gainsB[k] = b.step(powerB[k]);
            }
            for (int k = both; k < m; ++k) {
                gainsA[k] = a.step(powerA[k]);
            }
            for (int k = both; k < previousFrames; ++k) {
                gainsB[k] = b.step(powerB[k]);
            }
            a.store();
            b.store();
        }
        first.applyGains(band, band, offset, m, gainsA);
        if (previousFrames > 0) {
            second.applyGains(band, band, previousOffset, previousFrames, gainsB);
        }
        // The first stage's output of this chunk feeds the second's detector.
        second.detectPeaks(band, offset, m, powerB);
        previousOffset = offset;
        previousFrames = m;
    }
    if (previousFrames > 0) {
        GainComputer b(second);
        for (int k = 0; k < previousFrames; ++k) {
            gainsB[k] = b.step(powerB[k]);
        }
        b.store();
        second.applyGains(band, band, previousOffset, previousFrames, gainsB);
    }
}

}  // namespace dsp
