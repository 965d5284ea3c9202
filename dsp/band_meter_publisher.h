// band_meter_publisher.h: CBandMeterPublisher, every band's input level and
// gain reduction, handed from the audio thread to a reader without locks.
//
// One writer (the audio thread, inside the engine's block guard) publishes
// whole readings; any number of readers take consistent copies. The hand-over
// is a sequence count around the values, all of them atomics:
//   writer: count to odd, values, count to even (release);
//   reader: count (acquire), values, count again; equal and even: whole.
// A reader that meets a write in progress tries again a few times and
// otherwise reports nothing this time; the writer never waits. Nothing is
// allocated.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/band_curve_record.h"

namespace dsp {

class CBandSplitter;

class CBandMeterPublisher {
public:
    static constexpr int kMaxBands = dsp::kMaxBands;
    static constexpr int kReadAttempts = 4;

    struct Reading {
        int bands = 0;
        float level[kMaxBands] = {};  // input amplitude the band's compressor sees
        float gain[kMaxBands] = {};   // the gain it applies (1: no reduction)
        uint32_t sequence = 0;        // grows with every publication
    };

    // Audio thread: the splitter's compressors, bands 0 .. bandCount - 1.
    void publish(const CBandSplitter& splitter, int bandCount);
    // Any thread writing alone: the given values.
    void publish(const Reading& reading);
    // Any thread: false while nothing was published yet or a write kept
    // getting in the way.
    bool read(Reading& out) const;

private:
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<int> m_bands{0};
    std::atomic<float> m_level[kMaxBands] = {};
    std::atomic<float> m_gain[kMaxBands] = {};
};

}  // namespace dsp
