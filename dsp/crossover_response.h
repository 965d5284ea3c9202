// crossover_response.h: what the band splitter does to each frequency, for
// displays.
//
// A crossover's low part is its elliptic low-pass run forwards and backwards:
// zero phase, with the power response P(f) = |H(f)|^2. The high part is the
// delayed input minus the low part, 1 - P(f), also real. Band k of N is
// therefore
//     band(k, f) = P_k(f) x (1 - P_0(f)) x ... x (1 - P_{k-1}(f)),
// with P_{N-1} = 1 for the top band. Neighbouring bands hand over where
// P = 1/2: each then carries half the amplitude (-6 dB).
//
// CCrossoverResponse designs its borders exactly as the engine's crossovers
// do after a border change (ripple, attenuation, transition, maximum order;
// borders kept within 20 Hz .. half the rate and truncated to whole hertz).
// Nothing is allocated.
#pragma once

#include "dsp/band_curve_record.h"
#include "dsp/crossover_design.h"

namespace dsp {

class CCrossoverResponse {
public:
    static constexpr int kMaxBorders = kBorderCount;

    CCrossoverResponse();

    // borders: bandCount - 1 frequencies (Hz), low to high.
    void design(double sampleRate, const float* bordersHz, int bandCount);

    // P(f) of border k (0-based), 0 .. 1.
    double lowPart(int k, double hz) const;
    // The amplitude factor of band b at f (0 .. 1).
    double band(int b, double hz) const;
    // Where border k's bands hand over (P = 1/2), in Hz.
    double handover(int k) const;

    // The border whose crossover hands over at hz (the inverse of handover
    // for one border), within 20 Hz .. half the rate.
    static double borderForHandover(double sampleRate, double hz);
    // The handover frequency of a single border at borderHz.
    static double handoverOf(double sampleRate, double borderHz);

    int bandCount() const { return m_bandCount; }
    double sampleRate() const { return m_sampleRate; }

private:
    static double power(const FilterCoefficients& c, double hz, double sampleRate);
    static double handoverOf(const CFilterDesign& d, double sampleRate, double borderHz);

    CFilterDesign m_designer;
    FilterCoefficients m_coefficients[kMaxBorders];
    double m_handover[kMaxBorders] = {};
    double m_sampleRate = 44100.0;
    int m_bandCount = 1;
};

}  // namespace dsp
