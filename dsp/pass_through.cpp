/*
 * Copies or adds a block of input channels to the outputs; with one input and two outputs, both
 * outputs get input 0.
 */
#include "dsp/pass_through.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace dsp {

void passThrough(const float* const* in, int inputs, float* const* out, int outputs, int frames,
                 bool accumulate) {
    if (inputs < 1 || frames <= 0) return;
    const std::size_t n = static_cast<std::size_t>(frames);
    for (int c = 0; c < outputs; ++c) {
        const float* src = in[std::min(c, inputs - 1)];
        float* dst = out[c];
        if (accumulate) {
            for (std::size_t i = 0; i < n; ++i) dst[i] += src[i];
        } else if (src != dst) {
            // memmove, unlike memcpy, allows source and target to overlap.
            std::memmove(dst, src, n * sizeof(float));
        }
    }
}

}  // namespace dsp
