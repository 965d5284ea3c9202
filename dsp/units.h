// units.h: small value types for the units that meet at the boundaries of
// dsp/ and effect/, and one conversion function for each pair.
//
//   Decibels     a level or gain in dB            <-> linear (linearGain, decibelsOf)
//   Hertz        a frequency                      <-> Log2Hertz (toLog2Hertz, toHertz)
//   Log2Hertz    base-2 logarithm of a frequency, the unit of the border parameters
//   Normalized   0 to 1 over a parameter's range  <-> the parameter's unit
//                (effect/param_info.h: normalize, denormalize)
//
// Inside a loop the values are plain floats; the types make the unit of an
// argument visible where a value crosses from one part of the program to
// another, so a dB value cannot be passed where a frequency is expected.
#pragma once

#include <cmath>

namespace dsp {

struct Decibels {
    float value;
};
struct Hertz {
    float value;
};
struct Log2Hertz {
    float value;
};
struct Normalized {
    float value;
};

// The linear factor of a gain: 10^(dB / 20).
inline float linearGain(Decibels gain) { return std::pow(10.0f, gain.value / 20.0f); }

// The level in dB of a linear factor: 20 log10(linear).
inline Decibels decibelsOf(float linear) { return {20.0f * std::log10(linear)}; }

// The engine's output gain, 10^(0.05 x dB). It is the same quantity as
// linearGain, but the two roundings differ by one ulp at 34 of the 241 steps
// of the gain parameters (-6.5 dB among them, the output gain of a factory
// preset), and what the effect renders must not change; so the output stage
// keeps its own form.
inline float outputGainFactor(Decibels gain) { return std::pow(10.0f, 0.05f * gain.value); }

// 2^value, as float arithmetic: the frequency the crossovers are designed
// for after truncation to whole hertz.
inline Hertz toHertz(Log2Hertz f) { return {std::exp2(f.value)}; }

// log2 of f, raised by as many float steps as it takes for its frequency to
// reach f again. A whole frequency therefore comes back whole:
// toHertz(toLog2Hertz(f)) truncates to f, where the plain log2 may land a
// hair low (log2(100) gives back 99.99999 Hz, a crossover at 99 Hz).
inline Log2Hertz toLog2Hertz(Hertz f) {
    float v = std::log2(f.value);
    if (!std::isfinite(v)) return {v};
    while (std::exp2(v) < f.value) v = std::nextafter(v, INFINITY);
    return {v};
}

}  // namespace dsp
