#include "dsp/soft_clip.h"

#include <algorithm>
#include <cmath>

namespace dsp {

CSoftClip::CSoftClip(int channels)
    : m_channels(std::max(channels, 0)), m_inputScale(0.0f, kInputCeiling, 0.0f, 1.0f, 0) {}

float CSoftClip::shape(float magnitude) const {
    const float a = std::min(std::fabs(magnitude), kInputCeiling);
    float r = m_inputScale.map(&a);
    if (r > kKnee) {
        const float d = r - kKnee;
        r = r - d * d * d;
    }
    return r * kOutputFactor;
}

void CSoftClip::processReference(const float* const* in, float* const* out, int frames) const {
    for (int c = 0; c < m_channels; ++c) {
        for (int i = 0; i < frames; ++i) {
            const float x = in[c][i];
            float y = 0.0f;
            if (x > 0.0f) {
                y = shape(x);
            } else if (x < 0.0f) {
                y = -shape(x);
            }
            out[c][i] = std::clamp(y, -1.0f, 1.0f);
        }
    }
}

void CSoftClip::process(const float* const* in, float* const* out, int frames) const {
    // Same arithmetic as shape(), with the scale's slope taken once and the
    // branches turned into selects so the loop vectorises. The scale maps
    // 0 .. ceiling onto 0 .. 1, i.e. (a - 0) * k + 0.
    const float k = m_inputScale.slope();
    for (int c = 0; c < m_channels; ++c) {
        const float* src = in[c];
        float* dst = out[c];
        for (int i = 0; i < frames; ++i) {
            const float x = src[i];
            const float magnitude = std::fabs(x);
            const float a = std::min(magnitude, kInputCeiling);
            const float r0 = a * k;
            const float d = r0 - kKnee;
            const float bent = r0 - d * d * d;
            const float r = r0 > kKnee ? bent : r0;
            const float y = std::min(r * kOutputFactor, 1.0f);
            // Zero (and a NaN, which is neither above nor below zero) gives 0.
            dst[i] = magnitude > 0.0f ? std::copysign(y, x) : 0.0f;
        }
    }
}

}  // namespace dsp
