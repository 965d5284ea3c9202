// pass_through.h: a block passed on unprocessed, for the moments when the
// engine or the effect must not touch its processing state.
#pragma once

#include <algorithm>
#include <cstring>

namespace dsp {

// Output channel c gets input channel c (the last input for outputs beyond
// the inputs), copied or, with accumulate, added. In and out may be the same
// arrays.
inline void passThrough(const float* const* in, int inputs, float* const* out, int outputs,
                        int frames, bool accumulate) {
    if (inputs < 1 || frames <= 0) return;
    const std::size_t n = static_cast<std::size_t>(frames);
    for (int c = 0; c < outputs; ++c) {
        const float* src = in[std::min(c, inputs - 1)];
        float* dst = out[c];
        if (accumulate) {
            for (std::size_t i = 0; i < n; ++i) dst[i] += src[i];
        } else if (src != dst) {
            std::memmove(dst, src, n * sizeof(float));
        }
    }
}

}  // namespace dsp
