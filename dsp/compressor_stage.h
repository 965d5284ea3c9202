// CCompressorStage: one look-ahead gain stage of a band compressor.
//
// Per sample: the peak power over all channels is smoothed (0.8 ms); every
// `interval` samples a level is taken from a mix of the smoothed power
// (weight w) and its maximum since the last evaluation (1 - w), and the
// target gain is looked up in a 256-entry gain table (position 254 * level).
// The gain falls towards the target with the attack time constant, holds for
// n samples after its last fall, then rises with the release time constant.
// It is applied to the signal delayed by n - 1 samples, so the gain is down
// when the peak arrives. n = floor(0.0021 * sample rate): 92 at 44.1 kHz.
//
// process() is the fast form: it works in chunks of up to 256 frames, with the
// per-channel work (peak detection, look-ahead lines, applying the gain)
// done in vectorisable loops and only the detector and gain recurrences
// frame by frame. It gives the same samples, bit for bit, as
// processReference(), the plain per-sample form.
// No allocation after construction.
#pragma once

#include <memory>

namespace dsp {

class CCompressorStage {
public:
    static constexpr int kTableSize = 256;

    CCompressorStage(int channels, float sampleRate, float attackMs, float releaseMs, int interval,
                     float weight);
    virtual ~CCompressorStage() = default;

    CCompressorStage(const CCompressorStage&) = delete;
    CCompressorStage& operator=(const CCompressorStage&) = delete;

    void setAttack(float ms);
    void setRelease(float ms);
    void setWeight(float w);
    // Copies the 256 gains; entry 0 is then overwritten by entry 1.
    void setTable(const float* table);

    // in and out may be the same arrays (the band compressor runs in place).
    void process(const float* const* in, float* const* out, int frames);
    void processReference(const float* const* in, float* const* out, int frames);

    // Look-ahead delay in samples: n - 1.
    int latency() const { return m_delayLength - 1; }
    // Level x gain at the last evaluation: the meter value.
    float level() const { return m_level; }
    // Unity gain, empty delay lines, fresh detector.
    void reset();

    int channels() const { return m_channels; }
    float sampleRate() const { return m_sampleRate; }
    int interval() const { return m_interval; }
    int delayLength() const { return m_delayLength; }
    float weight() const { return m_weight; }
    float attackCoefficient() const { return m_attackCoefficient; }
    float releaseCoefficient() const { return m_releaseCoefficient; }
    float gain() const { return m_gain; }
    float targetGain() const { return m_targetGain; }
    const float* table() const { return m_table; }

    // Two stages in series over one block, in place, as first.process then
    // second.process would give; the second stage runs one chunk behind the
    // first in the same loop, so the processor overlaps their recurrences.
    // Both stages must have the same channel count.
    static void processInSeries(CCompressorStage& first, CCompressorStage& second,
                                float* const* band, int frames);

    // Up to laneCount() stages, each in place on its own band (bands[i]
    // belongs to stages[i]), with the same samples as each one's process. The
    // stages' detector and gain recurrences, bound by the latency of each
    // frame's multiply-add, run side by side in the lanes of one vector: four
    // stages take about twice the time of one. count above laneCount() is
    // taken in groups.
    static constexpr int kLanes = 4;     // baseline instruction set
    static constexpr int kMaxLanes = 8;  // with AVX2
    static int laneCount();
    static void processLanes(CCompressorStage* const* stages, float* const* const* bands, int count,
                             int frames);
    // processInSeries for up to laneCount() bands at once: first[i] then
    // second[i] on bands[i], with the same samples. The second stages run
    // one chunk behind the first in the same lane loop.
    static void processLanesInSeries(CCompressorStage* const* first,
                                     CCompressorStage* const* second, float* const* const* bands,
                                     int count, int frames);

private:
    static constexpr int kChunk = 256;
    class GainComputer;
    class LaneKernel;

    float lookUp(float lvl) const;
    // lookUp on a table, inlined: the rounding avoids a library call, which
    // would force the fast loops' state out of registers around it. Round to
    // nearest, ties to even, for 0 <= x < 2^23: adding and taking away 2^23
    // leaves no fraction bits (the same as std::nearbyint).
    static float lookUpInline(const float* table, float lvl) {
        if (!(lvl <= 1.0f)) {
            return table[kTableSize - 1];
        }
        const float x = 254.0f * lvl;
        const float shifted = x + 8388608.0f;
        const float rounded = shifted - 8388608.0f;
        const int j = static_cast<int>(rounded);
        return table[j] + (table[j + 1] - table[j]) * (x - rounded);
    }
    struct Evaluation {
        float level;
        float target;
    };
    // maximumWeight is 1 - weight.
    static Evaluation evaluateLevel(const float* table, float weight, float maximumWeight,
                                    float smoothed, float maximum, float gain);
    void detectPeaks(const float* const* in, int offset, int frames, float* power) const;
    // applyGains in place on two channels, and the peak powers of what it
    // leaves (detectPeaks of the result) for the stage that follows: one pass.
    void applyGainsAndDetect(float* const* band, int offset, int frames, const float* gains,
                             float* power);
    void applyGains(const float* const* in, float* const* out, int offset, int frames,
                    const float* gains);

    int m_channels;
    float m_sampleRate;
    int m_interval;
    int m_delayLength;
    float m_attackCoefficient = 0.0f;
    float m_releaseCoefficient = 0.0f;
    float m_powerCoefficient = 0.0f;
    float m_weight;
    float m_table[kTableSize] = {};

    float m_powerMaximum = 1e-6f;
    float m_smoothedPower = 1e-6f;
    float m_level = 0.0f;
    float m_targetGain = 1.0f;
    float m_gain = 1.0f;
    int m_counter = 0;
    int m_writeIndex = 0;
    int m_holdCounter = 0;
    // Channel c's look-ahead line is m_lines[c * n .. c * n + n).
    std::unique_ptr<float[]> m_lines;
};

}  // namespace dsp
