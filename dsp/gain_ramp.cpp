/*
 * Builds raised-cosine weight tables and applies them to move a gain or a mix from one value to
 * another within a block.
 */
#include "dsp/gain_ramp.h"

#include <algorithm>
#include <cmath>

namespace dsp {

CGainRamp::CGainRamp(int maxFrames)
    : m_full(static_cast<std::size_t>(std::max(maxFrames, 1))), m_other(m_full.size()) {
    shape(m_full.data(), static_cast<int>(m_full.size()));
}

void CGainRamp::shape(float* w, int frames) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i)
        w[i] = static_cast<float>(0.5 - 0.5 * std::cos(pi * (i + 1) / frames));
    // Ends on an exact 1, whatever the rounding of the cosine.
    w[frames - 1] = 1.0f;
}

// Only one shorter length is kept, so asking for another overwrites the table returned before.
const float* CGainRamp::weights(int frames) {
    frames = std::clamp(frames, 1, maxFrames());
    if (frames == maxFrames()) return m_full.data();
    if (frames != m_otherFrames) {
        shape(m_other.data(), frames);
        m_otherFrames = frames;
    }
    return m_other.data();
}

void CGainRamp::fill(float* gains, float from, float to, const float* w, int frames) {
    const float step = to - from;
    for (int i = 0; i < frames; ++i) gains[i] = from + step * w[i];
}

void CGainRamp::mix(float* a, const float* b, const float* w, int frames) {
    for (int i = 0; i < frames; ++i) a[i] = a[i] + (b[i] - a[i]) * w[i];
}

}  // namespace dsp
