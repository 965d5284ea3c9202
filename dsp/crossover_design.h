// crossover_design.h: the crossover's elliptic (Cauer) low-pass design.
//
// CFilterDesign computes, from passband ripple, stopband attenuation and the
// two edge frequencies, the lowest-order elliptic low-pass that meets them
// within a maximum order, and writes it as an input gain and a list of
// second-order sections (FilterCoefficients). Each section is
//     H(z) = (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2),
// an odd order's first section being of first order (b2 = a2 = 0).
//
// When the order is too high, the stopband edge is widened in 10 % steps
// until the order fits. Both edges are kept below half the sample rate,
// where the bilinear pre-warping stays defined:
//   - the stopband edge never passes kEdgeLimit x half the sample rate;
//   - if it reaches that limit and the order still does not fit, the filter
//     gets the maximum order and the attenuation that order can reach there;
//   - a passband edge at or above the limit (a border at half the sample
//     rate) gives the identity: the low part is the whole signal.
// The widening is bounded by the limit and by a step count, so design always
// ends with finite, stable coefficients.
//
// Nothing is allocated; design may run on the audio thread.
#pragma once

#include <array>

namespace dsp {

struct FilterSection {
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

struct FilterCoefficients {
    static constexpr int kMaxOrder = 8;
    static constexpr int kMaxSections = (kMaxOrder + 1) / 2;

    double sectionCount = 0.0;  // floor((order + 1) / 2), held as a double
    double gain = 1.0;          // applied before the first section
    std::array<FilterSection, kMaxSections> sections{};
};

class CFilterDesign {
public:
    // The stopband edge stays at or below this share of half the sample rate.
    static constexpr double kEdgeLimit = 0.98;
    // The widening of the stopband edge stops after this many steps.
    static constexpr int kMaxWideningSteps = 64;

    // capacity: the largest order this designer is asked for (at most
    // FilterCoefficients::kMaxOrder).
    explicit CFilterDesign(int capacity);
    virtual ~CFilterDesign() = default;

    // rippleDb and attenuationDb are negative (e.g. -0.03 and -30.0).
    // Does nothing when maxOrder exceeds the capacity or is below 1.
    void design(double sampleRate, double rippleDb, double attenuationDb, double passbandHz,
                double stopbandHz, int maxOrder);

    const FilterCoefficients& coefficients() const { return m_coefficients; }
    int capacity() const { return m_capacity; }

    // What the last design settled on: the order (0 for the identity), the
    // stopband edge after widening and the attenuation (dB, negative) it was
    // designed for.
    int order() const { return m_order; }
    double stopbandEdge() const { return m_stopbandHz; }
    double attenuation() const { return m_attenuationDb; }

    // The order an elliptic low-pass needs for the selectivity k = fp / fs and
    // the discrimination k1 = eps_p / eps_s; 0 where it is not defined
    // (k > 0.9999, k1 < 2e-8, or a quotient above 200).
    static int requiredOrder(double k, double k1);

private:
    void designIdentity();

    int m_capacity;
    FilterCoefficients m_coefficients;
    double m_rippleDb = 0.0;
    double m_attenuationDb = 0.0;
    double m_passbandHz = 0.0;
    double m_stopbandHz = 0.0;
    double m_sampleRate = 0.0;
    int m_order = 0;
};

}  // namespace dsp
