// CSoftClip: the last element of the engine's chain. Bends every sample
// through a fixed saturation curve that keeps the output within +-1.0
// without a hard edge: linear (slope 0.85142, -1.40 dB) up to |x| = 0.5985,
// then a cubic bend; from |x| = 1.4962 (+3.5 dB) on the output stays at
// 0.99873. Odd-symmetric; silence stays silence.
#pragma once

#include "dsp/value_scale.h"

namespace dsp {

class CSoftClip {
public:
    // The input ceiling, 10^(3.5/20), and the output factor 1/0.785.
    static constexpr float kInputCeiling = 1.4961899518966675f;
    static constexpr float kOutputFactor = 1.2738853693008423f;
    // Where the cubic bend starts, on the normalised (0..1) input.
    static constexpr float kKnee = 0.4f;

    explicit CSoftClip(int channels);
    virtual ~CSoftClip() = default;

    int channels() const { return m_channels; }

    // in and out may be the same arrays (the engine runs it in place).
    void process(const float* const* in, float* const* out, int frames) const;

    // Plain per-sample version, kept as the reference for process().
    void processReference(const float* const* in, float* const* out, int frames) const;

    // The curve for a positive magnitude (reference form, through the scale).
    float shape(float magnitude) const;

private:
    int m_channels;
    CValueScale m_inputScale;  // 0 .. kInputCeiling -> 0 .. 1
};

}  // namespace dsp
