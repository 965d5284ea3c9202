// compressor_stage_passes.h: the pieces of CCompressorStage's fast form, for
// its own .cpp files only:
//   - the recurrences of one frame (smoothPower, evaluateLevel, moveGain),
//     written once for one stage (float, int) and for the lanes of a vector
//     (the vector types of compressor_stage_lanes.cpp);
//   - the per-channel passes (peak detection, look-ahead lines and gains).
//
// Defined here, always inlined, so that each caller compiles them for its
// own instruction set: the lanes loop built for AVX2 gets them at twice the
// width, the others at the baseline width.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/compressor_stage.h"

#if defined(__GNUC__) || defined(__clang__)
#define COMPRESSOR_PASS [[gnu::always_inline]] inline
#else
#define COMPRESSOR_PASS inline
#endif

namespace dsp {

namespace compressorpasses {
constexpr float kPeakFloor = 1e-6f;          // peak magnitude floor: power >= 1e-12
constexpr float kEvaluatedMaximum = 1e-12f;  // power maximum after an evaluation

// The frame's peak power p into the smoothed power, and the maximum since
// the last evaluation ("if (s > m) m = s": m is kept when s is not a number).
template <class F>
COMPRESSOR_PASS void smoothPower(const F& p, const F& share, const F& coefficient, F& smoothed,
                                 F& maximum) {
    smoothed = share * p + coefficient * smoothed;
    maximum = smoothed > maximum ? smoothed : maximum;
}

// The gain falls towards the target with the attack coefficient, holds for
// n frames after its last fall, then rises with the release coefficient.
// Both candidates are computed and one is picked, as the lanes must; for one
// stage the compiler picks with a conditional move. (Arguments by reference:
// a vector passed by value to a function without the caller's instruction
// set would change the calling convention.)
template <class F, class I>
COMPRESSOR_PASS void moveGain(const F& target, const I& n, const F& attackShare,
                              const F& attackCoefficient, const F& releaseShare,
                              const F& releaseCoefficient, F& gain, I& hold) {
    const auto attack = gain > target;
    const auto release = hold >= n;  // counts only where the gain does not fall
    const F attacked = attackShare * target + attackCoefficient * gain;
    const F released = releaseShare * target + releaseCoefficient * gain;
    gain = attack ? attacked : (release ? released : gain);
    hold = attack ? I{} : (release ? hold : hold + 1);
}

}  // namespace compressorpasses

// Once per interval: the level from the smoothed power and the maximum, the
// meter value and the target gain from the table.
COMPRESSOR_PASS CCompressorStage::Evaluation CCompressorStage::evaluateLevel(
    const float* table, float weight, float maximumWeight, float smoothed, float maximum,
    float gain) {
    const float lvl = std::sqrt(weight * smoothed + maximumWeight * maximum);
    return {lvl * gain, lookUpInline(table, lvl)};
}

COMPRESSOR_PASS void CCompressorStage::detectPeaks(const float* const* in, int offset, int frames,
                                                   float* power) const {
    float* __restrict peak = power;
    if (m_channels == 0) {
        std::fill_n(peak, frames, compressorpasses::kPeakFloor * compressorpasses::kPeakFloor);
        return;
    }
    // The same maxima in the same order as the reference: floor, channel 0,
    // channel 1, ...
    const float* x0 = in[0] + offset;
    if (m_channels == 2) {
        // Stereo, the common case, in one pass.
        const float* x1 = in[1] + offset;
        for (int k = 0; k < frames; ++k) {
            const float p = std::max(std::max(compressorpasses::kPeakFloor, std::fabs(x0[k])),
                                     std::fabs(x1[k]));
            peak[k] = p * p;
        }
        return;
    }
    for (int k = 0; k < frames; ++k) {
        peak[k] = std::max(compressorpasses::kPeakFloor, std::fabs(x0[k]));
    }
    for (int c = 1; c < m_channels; ++c) {
        const float* x = in[c] + offset;
        for (int k = 0; k < frames; ++k) {
            peak[k] = std::max(peak[k], std::fabs(x[k]));
        }
    }
    for (int k = 0; k < frames; ++k) {
        peak[k] = peak[k] * peak[k];
    }
}

namespace compressorpasses {

// One run of the look-ahead line in which neither position wraps: each frame
// reads line[j + 1] (written n - 1 frames ago), then stores its input at
// line[j]. Reading ahead of the writes lets the loop run vectorised; in and
// out are the same memory, read before written at the same index.
COMPRESSOR_PASS void delayRunInPlace(float* io, float* __restrict line,
                                     const float* __restrict gains, int run) {
    for (int j = 0; j < run; ++j) {
        const float x = io[j];
        io[j] = line[j + 1] * gains[j];
        line[j] = x;
    }
}

COMPRESSOR_PASS void delayRun(const float* __restrict x, float* __restrict y,
                              float* __restrict line, const float* __restrict gains, int run) {
    for (int j = 0; j < run; ++j) {
        y[j] = line[j + 1] * gains[j];
        line[j] = x[j];
    }
}

// delayRunInPlace on two channels, with the peak power of every frame of the
// result as detectPeaks takes it: floor, channel 0, channel 1, squared.
COMPRESSOR_PASS void delayRunInPlaceAndDetect(float* __restrict io0, float* __restrict io1,
                                              float* __restrict line0, float* __restrict line1,
                                              const float* __restrict gains,
                                              float* __restrict power, int run) {
    for (int j = 0; j < run; ++j) {
        const float x0 = io0[j];
        const float x1 = io1[j];
        const float y0 = line0[j + 1] * gains[j];
        const float y1 = line1[j + 1] * gains[j];
        io0[j] = y0;
        io1[j] = y1;
        line0[j] = x0;
        line1[j] = x1;
        const float p = std::max(std::max(kPeakFloor, std::fabs(y0)), std::fabs(y1));
        power[j] = p * p;
    }
}

}  // namespace compressorpasses

COMPRESSOR_PASS void CCompressorStage::applyGainsAndDetect(float* const* band, int offset,
                                                           int frames, const float* gains,
                                                           float* power) {
    const int n = m_delayLength;
    if (m_channels != 2 || n == 1) {
        applyGains(band, band, offset, frames, gains);
        detectPeaks(band, offset, frames, power);
        return;
    }
    float* line0 = m_lines.get();
    float* line1 = line0 + n;
    float* y0 = band[0] + offset;
    float* y1 = band[1] + offset;
    int write = m_writeIndex;
    int k = 0;
    while (k < frames) {
        if (write == n - 1) {
            // The read position wraps to the start of the line.
            const float x0 = y0[k];
            const float x1 = y1[k];
            y0[k] = line0[0] * gains[k];
            y1[k] = line1[0] * gains[k];
            line0[n - 1] = x0;
            line1[n - 1] = x1;
            const float p = std::max(std::max(compressorpasses::kPeakFloor, std::fabs(y0[k])),
                                     std::fabs(y1[k]));
            power[k] = p * p;
            write = 0;
            ++k;
            continue;
        }
        const int run = std::min(frames - k, n - 1 - write);
        compressorpasses::delayRunInPlaceAndDetect(y0 + k, y1 + k, line0 + write, line1 + write,
                                                   gains + k, power + k, run);
        write += run;
        k += run;
    }
    m_writeIndex = write;
}

COMPRESSOR_PASS void CCompressorStage::applyGains(const float* const* in, float* const* out,
                                                  int offset, int frames, const float* gains) {
    const int n = m_delayLength;
    int write = m_writeIndex;
    for (int c = 0; c < m_channels; ++c) {
        float* line = m_lines.get() + static_cast<std::size_t>(c) * static_cast<std::size_t>(n);
        const float* x = in[c] + offset;
        float* y = out[c] + offset;
        write = m_writeIndex;
        if (n == 1) {
            // Written and read in the same slot: no delay.
            for (int k = 0; k < frames; ++k) {
                line[0] = x[k];
                y[k] = line[0] * gains[k];
            }
            continue;
        }
        const bool inPlace = x == y;
        int k = 0;
        while (k < frames) {
            if (write == n - 1) {
                // The read position wraps to the start of the line.
                const float sample = x[k];
                y[k] = line[0] * gains[k];
                line[n - 1] = sample;
                write = 0;
                ++k;
                continue;
            }
            const int run = std::min(frames - k, n - 1 - write);
            if (inPlace) {
                compressorpasses::delayRunInPlace(y + k, line + write, gains + k, run);
            } else {
                compressorpasses::delayRun(x + k, y + k, line + write, gains + k, run);
            }
            write += run;
            k += run;
        }
    }
    m_writeIndex = write;
}

}  // namespace dsp
