/*
 * Condenses the compressors' state into one input level and one total gain per band and passes it
 * on through sequence-counted atomics. The splitter overload only builds a Reading; the other
 * publish does the storing. read gathers a local copy and hands it out only if the count did not
 * move meanwhile.
 */
#include "dsp/band_meter_publisher.h"

#include <algorithm>

#include "dsp/band_splitter.h"

namespace dsp {

void CBandMeterPublisher::publish(const CBandSplitter& splitter, int bandCount) {
    Reading r;
    r.bands = std::clamp(bandCount, 0, kMaxBands);
    for (int b = 0; b < r.bands; ++b) {
        const CBandCompressor& c = splitter.compressor(b);
        const CCompressorStage& a = c.stageA();
        // The stage's level is after its gain: divided back, what came in.
        const float ga = a.gain();
        r.level[b] = ga > 1e-9f ? a.level() / ga : 0.0f;
        // In series the gains multiply: 0.5 in both stages makes 0.25. Stage B does not run in
        // Classic mode, so its gain is left out.
        r.gain[b] = c.mode() == CBandCompressor::kClassic ? ga : ga * c.stageB().gain();
    }
    publish(r);
}

void CBandMeterPublisher::publish(const Reading& r) {
    const uint32_t s = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(s + 1, std::memory_order_relaxed);
    // Keeps the value stores below from becoming visible ahead of the odd count.
    std::atomic_thread_fence(std::memory_order_release);
    m_bands.store(r.bands, std::memory_order_relaxed);
    for (int b = 0; b < kMaxBands; ++b) {
        m_level[b].store(r.level[b], std::memory_order_relaxed);
        m_gain[b].store(r.gain[b], std::memory_order_relaxed);
    }
    m_sequence.store(s + 2, std::memory_order_release);
}

bool CBandMeterPublisher::read(Reading& out) const {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const uint32_t before = m_sequence.load(std::memory_order_acquire);
        if (before == 0) return false;
        if (before & 1u) continue;
        Reading r;
        r.bands = m_bands.load(std::memory_order_relaxed);
        for (int b = 0; b < kMaxBands; ++b) {
            r.level[b] = m_level[b].load(std::memory_order_relaxed);
            r.gain[b] = m_gain[b].load(std::memory_order_relaxed);
        }
        // Keeps the value loads above ahead of the second count load; otherwise a mixed copy could
        // pass the check.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_sequence.load(std::memory_order_relaxed) != before) continue;
        // Each publication adds 2, so a count of 6 is the third.
        r.sequence = before / 2;
        out = r;
        return true;
    }
    return false;
}

}  // namespace dsp
