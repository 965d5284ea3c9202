#include "dsp/band_compressor.h"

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

void CBandCompressor::process(float* const* band, int frames) {
    if (m_mode == kClassic) {
        m_stageA.process(band, band, frames);
        return;
    }
    CCompressorStage::processInSeries(m_stageA, m_stageB, band, frames);
}

void CBandCompressor::processReference(float* const* band, int frames) {
    m_stageA.processReference(band, band, frames);
    if (m_mode != kClassic) {
        m_stageB.processReference(band, band, frames);
    }
}

void CBandCompressor::processBands(CBandCompressor* const* compressors, float* const* const* bands,
                                   int count, int frames) {
    // In groups of up to laneCount() bands. When every band of a group is in
    // Complex mode, both stages of all of them run in one lane loop (stage B
    // a chunk behind stage A); otherwise stage A of each band in the lanes,
    // then stage B of those in Complex mode (a band's stage B sees its stage
    // A's whole output, as in process()). A band left alone runs process(),
    // which overlaps its own two stages.
    const int lanes = CCompressorStage::laneCount();
    CCompressorStage* stages[CCompressorStage::kMaxLanes];
    CCompressorStage* seconds[CCompressorStage::kMaxLanes];
    float* const* io[CCompressorStage::kMaxLanes];
    for (int first = 0; first < count; first += lanes) {
        const int batch = std::min(lanes, count - first);
        if (batch == 1) {
            compressors[first]->process(bands[first], frames);
            continue;
        }
        int complex = 0;
        for (int i = 0; i < batch; ++i) {
            stages[i] = &compressors[first + i]->m_stageA;
            io[i] = bands[first + i];
            if (compressors[first + i]->m_mode != kClassic) {
                seconds[complex++] = &compressors[first + i]->m_stageB;
            }
        }
        if (complex == batch) {
            CCompressorStage::processLanesInSeries(stages, seconds, io, batch, frames);
            continue;
        }
        CCompressorStage::processLanes(stages, io, batch, frames);
        complex = 0;
        for (int i = 0; i < batch; ++i) {
            if (compressors[first + i]->m_mode != kClassic) {
                stages[complex] = &compressors[first + i]->m_stageB;
                io[complex] = bands[first + i];
                ++complex;
            }
        }
        CCompressorStage::processLanes(stages, io, complex, frames);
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
