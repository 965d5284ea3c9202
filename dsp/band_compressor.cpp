#include "dsp/band_compressor.h"

#include "dsp/compressor_stage_kernel.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

struct StageTimes {
    float attackMs;
    float releaseMs;
};

constexpr StageTimes kClassicA = {6.0f, 30.0f};
constexpr StageTimes kComplexA = {10.0f, 100.0f};
constexpr float kComplexWeightB = 0.8f;
constexpr float kClassicWeightB = 0.5f;  // stage B does not run in Classic mode

}  // namespace

CBandCompressor::CBandCompressor(float sampleRate, int channels)
    : m_stageA(channels, sampleRate, 10.0f, 1500.0f, 60, 0.8f),
      m_stageB(channels, sampleRate, 2.0f, 25.0f, 30, 0.0f) {
    std::fill(std::begin(m_table), std::end(m_table), 1.0f);
    setMode(kClassic);
}

void CBandCompressor::setMode(std::int16_t mode) {
    const StageTimes& a = mode != 0 ? kComplexA : kClassicA;
    m_stageA.setAttack(a.attackMs);
    m_stageA.setRelease(a.releaseMs);
    m_stageB.setWeight(mode != 0 ? kComplexWeightB : kClassicWeightB);
    m_mode = mode;
    setCurve(m_table);
}

void CBandCompressor::setCurve(const float* table) {
    if (table != m_table) {
        std::copy_n(table, kTableSize, m_table);
    }
    if (m_mode == kClassic) {
        m_stageA.setTable(m_table);
        m_stageB.setTable(m_table);
        return;
    }
    // Two stages in series, each with half the gain change in dB.
    float root[kTableSize];
    for (int j = 0; j < kTableSize; ++j) {
        root[j] = std::sqrt(m_table[j]);
    }
    m_stageA.setTable(root);
    m_stageB.setTable(root);
}

namespace {

// Complex mode in one pass: stage B takes each frame straight from stage A.
// The frames are the same as running A over the block and then B, and the
// two stages' dependency chains overlap in the processor.
template <int Channels>
void processInSeries(CCompressorStage& first, CCompressorStage& second, float* const* band,
                     int frames) {
    CCompressorStage::Kernel<Channels> a(first);
    CCompressorStage::Kernel<Channels> b(second);
    for (int i = 0; i < frames; ++i) {
        float x[Channels];
        for (int c = 0; c < Channels; ++c) {
            x[c] = band[c][i];
        }
        a.step(x, x);
        b.step(x, x);
        for (int c = 0; c < Channels; ++c) {
            band[c][i] = x[c];
        }
    }
    a.store();
    b.store();
}

}  // namespace

void CBandCompressor::process(float* const* band, int frames) {
    if (m_mode == kClassic) {
        m_stageA.process(band, band, frames);
        return;
    }
    switch (m_stageA.channels() == m_stageB.channels() ? m_stageA.channels() : 0) {
    case 1:
        processInSeries<1>(m_stageA, m_stageB, band, frames);
        break;
    case 2:
        processInSeries<2>(m_stageA, m_stageB, band, frames);
        break;
    default:
        m_stageA.process(band, band, frames);
        m_stageB.process(band, band, frames);
        break;
    }
}

void CBandCompressor::processReference(float* const* band, int frames) {
    m_stageA.processReference(band, band, frames);
    if (m_mode != kClassic) {
        m_stageB.processReference(band, band, frames);
    }
}

int CBandCompressor::latency() const { return m_stageA.latency() + m_stageB.latency(); }

int CBandCompressor::currentLatency() const {
    return m_mode == kClassic ? m_stageA.latency() : m_stageA.latency() + m_stageB.latency();
}

void CBandCompressor::reset() {
    m_stageA.reset();
    m_stageB.reset();
}

}  // namespace dsp
