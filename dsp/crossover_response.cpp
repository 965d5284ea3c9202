/*
 * Works out, for display, how strongly each crossover band passes a frequency. design() builds a
 * low-pass for each border through one shared CFilterDesign, keeps a copy of its coefficients and
 * bisects for the frequency where its power response crosses one half. lowPart() evaluates those
 * copies and band() multiplies the results, so until design() has run there is a single band that
 * passes everything. The static functions need no object: they design temporary filters, and
 * borderForHandover() searches over handoverOf().
 */
#include "dsp/crossover_response.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "dsp/crossover.h"
#include "dsp/dynamics_engine.h"
#include "dsp/filter_bank.h"

namespace dsp {

namespace {

constexpr int kOrder = CDynamicsEngine::kMaxCrossoverOrder;
constexpr int kSearchSteps = 48;

// The frequency the engine designs a border for.
double engineBorder(double sampleRate, double hz) {
    const float nyquist = static_cast<float>(sampleRate) * 0.5f;
    float f = static_cast<float>(hz);
    // The negated comparison sends NaN to half the rate as well; at 44100 Hz a border of 30000
    // becomes 22050.
    if (!(f <= nyquist)) f = nyquist;
    if (f < CFilterBank::kLowestBorder) f = CFilterBank::kLowestBorder;
    return static_cast<double>(static_cast<int>(f));
}

void designBorder(CFilterDesign& d, double sampleRate, double hz) {
    const int f = static_cast<int>(engineBorder(sampleRate, hz));
    d.design(sampleRate, CCrossover::kRippleDb, CCrossover::kAttenuationDb, static_cast<double>(f),
             static_cast<double>(f + static_cast<int>(CCrossover::kTransitionHz)), kOrder);
}

}  // namespace

CCrossoverResponse::CCrossoverResponse() : m_designer(kOrder) {}

double CCrossoverResponse::power(const FilterCoefficients& c, double hz, double sampleRate) {
    const double w = 2.0 * M_PI * hz / sampleRate;
    // z1 is z^-1 on the unit circle, so the sections are evaluated directly at hz; std::norm gives
    // the squared magnitude, which covers the forward and the backward pass together.
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = c.gain;
    const int n = std::clamp(static_cast<int>(c.sectionCount), 0, FilterCoefficients::kMaxSections);
    for (int i = 0; i < n; ++i) {
        const FilterSection& s = c.sections[static_cast<std::size_t>(i)];
        h *= (1.0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    }
    return std::clamp(std::norm(h), 0.0, 1.0);
}

double CCrossoverResponse::handoverOf(const CFilterDesign& d, double sampleRate, double borderHz) {
    // P falls from about 1 at the border to the stopband's level at its edge;
    // bisect for 1/2 in between (the identity hands over at half the rate).
    const double nyquist = sampleRate * 0.5;
    if (d.order() == 0) return nyquist;
    double lo = engineBorder(sampleRate, borderHz) * 0.5;
    double hi = std::min(d.stopbandEdge() * 1.5, nyquist);
    for (int i = 0; i < kSearchSteps; ++i) {
        // The geometric mean halves the interval in octaves: 500 and 2000 give 1000. lo only moves
        // to points above half power, hi only to points at or below it.
        const double mid = std::sqrt(lo * hi);
        if (power(d.coefficients(), mid, sampleRate) > 0.5)
            lo = mid;
        else
            hi = mid;
    }
    return std::sqrt(lo * hi);
}

double CCrossoverResponse::handoverOf(double sampleRate, double borderHz) {
    CFilterDesign d(kOrder);
    designBorder(d, sampleRate, borderHz);
    return handoverOf(d, sampleRate, borderHz);
}

double CCrossoverResponse::borderForHandover(double sampleRate, double hz) {
    // handoverOf rises with the border: bisect over the engine's range.
    double lo = CFilterBank::kLowestBorder;
    double hi = sampleRate * 0.5;
    if (!(hz > handoverOf(sampleRate, lo))) return lo;
    if (!(hz < handoverOf(sampleRate, hi))) return hi;
    // Each step designs a whole filter, so the search stops at half a hertz; a finer border would
    // be lost when engineBorder truncates to whole hertz.
    for (int i = 0; i < kSearchSteps && hi - lo > 0.5; ++i) {
        const double mid = std::sqrt(lo * hi);
        if (handoverOf(sampleRate, mid) < hz)
            lo = mid;
        else
            hi = mid;
    }
    return std::sqrt(lo * hi);
}

void CCrossoverResponse::design(double sampleRate, const float* bordersHz, int bandCount) {
    m_sampleRate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 44100.0;
    m_bandCount = std::clamp(bandCount, 1, kMaxBorders + 1);
    for (int k = 0; k + 1 < m_bandCount; ++k) {
        designBorder(m_designer, m_sampleRate, bordersHz ? bordersHz[k] : 0.0);
        m_coefficients[k] = m_designer.coefficients();
        m_handover[k] = handoverOf(m_designer, m_sampleRate, bordersHz ? bordersHz[k] : 0.0);
    }
}

double CCrossoverResponse::lowPart(int k, double hz) const {
    if (k < 0 || k + 1 >= m_bandCount) return 1.0;
    return power(m_coefficients[k], hz, m_sampleRate);
}

double CCrossoverResponse::band(int b, double hz) const {
    if (b < 0 || b >= m_bandCount) return 0.0;
    // The top band's lowPart is 1, so the bands add up to 1: with P0 = 0.25 and P1 = 0.8, three
    // bands get 0.25, 0.6 and 0.15.
    double a = lowPart(b, hz);
    for (int k = 0; k < b; ++k) a *= 1.0 - lowPart(k, hz);
    return a;
}

double CCrossoverResponse::handover(int k) const {
    return k >= 0 && k + 1 < m_bandCount ? m_handover[k] : m_sampleRate * 0.5;
}

}  // namespace dsp
