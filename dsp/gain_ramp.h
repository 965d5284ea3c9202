// gain_ramp.h: CGainRamp, the shape every change of a gain or of a mix
// follows within one block.
//
// A raised cosine from 0 to 1 over the block, w[i] = (1 - cos(pi (i + 1) / n)) / 2:
// it leaves the old value and reaches the new one with zero slope, so a
// gain that moves block after block traces a smooth curve instead of a
// staircase of steps or a chain of kinks, and the last sample of the block
// already has the new value (w[n - 1] = 1).
//
// The table for the longest block is made at construction; a shorter block
// gets its own table in room taken at construction too, so weights()
// allocates nothing.
#pragma once

#include <vector>

namespace dsp {

class CGainRamp {
public:
    explicit CGainRamp(int maxFrames);

    // The weights of a block of frames (1 .. maxFrames) samples.
    const float* weights(int frames);

    // gains[i] = from + (to - from) * w[i].
    static void fill(float* gains, float from, float to, const float* w, int frames);
    // From a to b over the block: a[i] = a[i] + (b[i] - a[i]) * w[i].
    static void mix(float* a, const float* b, const float* w, int frames);

    int maxFrames() const { return static_cast<int>(m_full.size()); }

private:
    static void shape(float* w, int frames);

    std::vector<float> m_full;
    std::vector<float> m_other;
    int m_otherFrames = 0;
};

}  // namespace dsp
