/*
 * Scales each band by its gain and then compresses it, as the filter bank's per-band step. A gain
 * change only sets a target; applyBandGain moves the band there within the next block and records
 * where it ended. The fast and reference forms share that gain step and differ in how they run the
 * compressors.
 */
#include "dsp/band_splitter.h"

#include <cmath>
#include <cstdint>

namespace dsp {

CBandSplitter::CBandSplitter(int sampleRate, int channels, int blockSize, int bandCount,
                             int maxOrder)
    : CFilterBank(sampleRate, channels, blockSize, bandCount, maxOrder) {
    // this-> is needed because the parameters hide the base class's getters of the same names.
    const int n = this->bandCount();
    for (int b = 0; b < n; ++b) {
        m_compressors.push_back(
            std::make_unique<CBandCompressor>(static_cast<float>(sampleRate), this->channels()));
    }
    for (auto& c : m_compressors) m_compressorPtrs.push_back(c.get());
    m_gains.assign(static_cast<std::size_t>(n), 1.0f);
    m_targets.assign(static_cast<std::size_t>(n), 1.0f);
    // applyBandGain writes one entry per frame here while a gain moves, so such a block must not
    // exceed blockSize().
    m_rampGains.assign(static_cast<std::size_t>(this->blockSize()), 1.0f);
    for (int b = 0; b < n; ++b) setBandGain(Decibels{0.0f}, b);
}

CBandSplitter::~CBandSplitter() = default;

void CBandSplitter::reset() {
    CFilterBank::reset();
    for (auto& c : m_compressors) c->reset();
}

void CBandSplitter::setBandGain(Decibels gain, int band, bool ramp) {
    if (band < 0 || band >= bandCount()) return;
    const std::size_t b = static_cast<std::size_t>(band);
    m_targets[b] = linearGain(gain);
    // Making both values equal leaves nothing to ramp. With ramp, going from 0 dB to +6 dB keeps
    // m_gains at 1.0 and sets the target to about 2.0.
    if (!ramp) m_gains[b] = m_targets[b];
}

void CBandSplitter::applyBandGain(float* const* band, int b, int frames) {
    const std::size_t bb = static_cast<std::size_t>(b);
    const float g = m_gains[bb];
    const float target = m_targets[bb];
    const int ch = channels();
    // Exact comparison works because m_gains is assigned from the target, never accumulated
    // towards it.
    if (g == target) {
        if (g == 1.0f) return;
        for (int c = 0; c < ch; ++c) {
            float* x = band[c];
            for (int i = 0; i < frames; ++i) x[i] = x[i] * g;
        }
        return;
    }
    float* gains = m_rampGains.data();
    // The ramp is computed once and applied to every channel, so the channels stay in step.
    CGainRamp::fill(gains, g, target, rampWeights(frames), frames);
    for (int c = 0; c < ch; ++c) {
        float* x = band[c];
        for (int i = 0; i < frames; ++i) x[i] = x[i] * gains[i];
    }
    m_gains[bb] = target;
}

void CBandSplitter::setBandCurve(const float* table, int band) {
    if (band < 0 || band >= bandCount() || table == nullptr) return;
    m_compressors[static_cast<std::size_t>(band)]->setCurve(table);
}

void CBandSplitter::setMode(float mode) {
    // Truncated toward zero; anything outside the 16-bit range (or NaN)
    // counts as Complex, as any non-zero mode does.
    std::int16_t m = 1;
    // The range test comes first because converting an out-of-range float is undefined. 0.9
    // becomes 0 (Classic), 1.5 becomes 1, and 40000 keeps the preset 1.
    if (mode > -32768.0f && mode < 32768.0f) m = static_cast<std::int16_t>(mode);
    for (auto& c : m_compressors) c->setMode(m);
}

float CBandSplitter::bandLevel(int band) const {
    if (band < 0 || band >= bandCount()) return 0.0f;
    return m_compressors[static_cast<std::size_t>(band)]->level();
}

int CBandSplitter::maxLatency() const {
    // Band 0 can speak for all bands: they share one sample rate, and setMode changes them
    // together.
    return m_compressors[0]->latency() + CFilterBank::maxLatency();
}

int CBandSplitter::currentLatency() const {
    return m_compressors[0]->currentLatency() + CFilterBank::currentLatency();
}

void CBandSplitter::processBands(float* const* const* bands, int frames) {
    // Bands are independent: all gains first, then the compressors of all
    // bands side by side.
    for (int b = 0; b < bandCount(); ++b) applyBandGain(bands[b], b, frames);
    CBandCompressor::processBands(m_compressorPtrs.data(), bands, bandCount(), frames);
}

void CBandSplitter::processBandsReference(float* const* const* bands, int frames) {
    for (int b = 0; b < bandCount(); ++b) {
        float* const* band = bands[b];
        applyBandGain(band, b, frames);
        m_compressors[static_cast<std::size_t>(b)]->processReference(band, frames);
    }
}

}  // namespace dsp
