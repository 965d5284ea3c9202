// pass_through.h: a block passed on unprocessed, for the moments when the
// engine or the effect must not touch its processing state.
#pragma once

namespace dsp {

// Output channel c gets input channel c (the last input for outputs beyond
// the inputs), copied or, with accumulate, added. In and out may be the same
// arrays.
void passThrough(const float* const* in, int inputs, float* const* out, int outputs, int frames,
                 bool accumulate);

}  // namespace dsp
