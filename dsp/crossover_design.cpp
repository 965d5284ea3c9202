// crossover_design.cpp
//   order        requiredOrder, the widening loop and its limits
//   prototype    normalized analog elliptic low-pass (Jacobi functions)
//   digital      scaling to the pre-warped edge, bilinear transform
#include "dsp/crossover_design.h"

#include <algorithm>
#include <cmath>

#include "dsp/crossover_elliptic.h"

namespace dsp {

namespace {

constexpr double kTwoPi = 2.0 * 3.1415926535898;

// One analog section c2 s^2 + c1 s + c0 (c2 = 0 for first order).
struct AnalogPoly {
    double c2;
    double c1;
    double c0;
};

// The bilinear transform s = q (1 - z^-1) / (1 + z^-1) of one polynomial,
// normalised so that the z^0 coefficient is 1; returns the factor D that was
// divided out.
double bilinear(const AnalogPoly& p, double q, double& z1, double& z2) {
    if (p.c2 == 0.0) {
        const double d = p.c1 * q + p.c0;
        z1 = (p.c0 - p.c1 * q) / d;
        z2 = 0.0;
        return d;
    }
    const double q2 = q * q;
    const double d = p.c2 * q2 + p.c1 * q + p.c0;
    z1 = 2.0 * (p.c0 - p.c2 * q2) / d;
    z2 = (p.c2 * q2 - p.c1 * q + p.c0) / d;
    return d;
}

double prewarp(double hz, double sampleRate) {
    const double w = kTwoPi * hz;
    return 2.0 * sampleRate * std::tan(w / (2.0 * sampleRate));
}

}  // namespace

CFilterDesign::CFilterDesign(int capacity)
    : m_capacity(std::clamp(capacity, 1, FilterCoefficients::kMaxOrder)) {
    designIdentity();
}

int CFilterDesign::requiredOrder(double k, double k1) {
    if (!(k > 0.0) || k > 0.9999 || !(k1 >= 2e-8) || !(k1 < 1.0)) return 0;
    const double quotient = ellipticK(k) * ellipticK(std::sqrt(1.0 - k1 * k1)) /
                            (ellipticK(k1) * ellipticK(std::sqrt(1.0 - k * k)));
    if (!(quotient <= 200.0)) return 0;
    return static_cast<int>(std::ceil(quotient));
}

void CFilterDesign::designIdentity() {
    m_order = 0;
    m_coefficients = FilterCoefficients{};
    m_coefficients.sectionCount = 1.0;  // one pass-through section
    m_coefficients.gain = 1.0;
}

void CFilterDesign::design(double sampleRate, double rippleDb, double attenuationDb,
                           double passbandHz, double stopbandHz, int maxOrder) {
    if (maxOrder > m_capacity || maxOrder < 1) return;
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
    if (!(rippleDb < 0.0) || !(attenuationDb < rippleDb)) return;

    m_sampleRate = sampleRate;
    m_rippleDb = rippleDb;
    m_attenuationDb = attenuationDb;

    // Both edges stay below half the sample rate, where tan() of the
    // pre-warping is defined and positive.
    const double limit = kEdgeLimit * 0.5 * sampleRate;
    double fp = passbandHz;
    if (!(fp < limit)) {  // also catches NaN
        m_passbandHz = fp;
        m_stopbandHz = limit;
        designIdentity();
        return;
    }
    fp = std::max(fp, 1.0);
    double fs = stopbandHz;
    if (!(fs > fp)) fs = fp * 1.1;
    fs = std::min(fs, limit);

    const double epsP2 = std::pow(10.0, -0.1 * rippleDb) - 1.0;
    const double epsS2 = std::pow(10.0, -0.1 * attenuationDb) - 1.0;
    const double eps = std::sqrt(epsP2);
    double k1 = std::sqrt(epsP2 / epsS2);

    int n = requiredOrder(fp / fs, k1);
    for (int step = 0; (n == 0 || n > maxOrder) && fs < limit && step < kMaxWideningSteps; ++step) {
        fs = std::min(fs * 1.1, limit);
        n = requiredOrder(fp / fs, k1);
    }
    if (n == 0 || n > maxOrder) {
        // The edge is at its limit: keep the maximum order and accept the
        // attenuation it reaches there (for the pre-warped edges the
        // prototype below is built from, so that it is exactly elliptic).
        n = maxOrder;
        k1 = ellipticDegreeModulus(n, prewarp(fp, sampleRate) / prewarp(fs, sampleRate));
        if (!(k1 < 1.0 - 1e-9) || !(k1 > 0.0)) {
            m_passbandHz = fp;
            m_stopbandHz = fs;
            designIdentity();
            return;
        }
        m_attenuationDb = -10.0 * std::log10(1.0 + epsP2 / (k1 * k1));
    }
    m_passbandHz = fp;
    m_stopbandHz = fs;
    m_order = n;

    // Normalized prototype from the pre-warped edges (passband edge 1).
    const double wp = prewarp(fp, sampleRate);
    const double ws = prewarp(fs, sampleRate);
    const double k = wp / ws;
    const double kp = std::sqrt(1.0 - k * k);
    const double bigK = ellipticK(k);
    const double u0 = bigK / (n * ellipticK(k1)) * ellipticF1(1.0 / eps, k1);
    const JacobiValues v0 = jacobiSnCnDn(u0, kp);

    AnalogPoly num[FilterCoefficients::kMaxSections];
    AnalogPoly den[FilterCoefficients::kMaxSections];
    int sections = 0;
    double gain;
    const bool odd = (n % 2) != 0;
    if (odd) {
        gain = 1.0;
        const double sigma0 = v0.sn * v0.cn / (1.0 - v0.sn * v0.sn);
        num[sections] = {0.0, 0.0, sigma0};
        den[sections] = {0.0, 1.0, sigma0};
        ++sections;
    } else {
        gain = std::pow(10.0, rippleDb / 20.0);
    }
    for (int i = 0; i < n / 2; ++i) {
        const int m = odd ? 2 * i + 2 : 2 * i + 1;
        const JacobiValues v = jacobiSnCnDn(m * bigK / n, k);
        const double d = 1.0 - v.dn * v.dn * v0.sn * v0.sn;
        const double sigma = -v.cn * v.dn * v0.sn * v0.cn / d;
        const double omega = v.sn * v0.dn / d;
        const double omegaZ = 1.0 / (k * v.sn);
        const double pole2 = sigma * sigma + omega * omega;
        num[sections] = {1.0, 0.0, omegaZ * omegaZ};
        den[sections] = {1.0, -2.0 * sigma, pole2};
        gain *= pole2 / (omegaZ * omegaZ);  // unit gain at DC
        ++sections;
    }

    // Scale to the pre-warped passband edge (s -> s / wp) and map to z.
    const double q = 2.0 * sampleRate;
    m_coefficients = FilterCoefficients{};
    m_coefficients.sectionCount = std::floor((n + 1) * 0.5);
    for (int i = 0; i < sections; ++i) {
        for (AnalogPoly* p : {&num[i], &den[i]}) {
            if (p->c2 == 0.0) {
                p->c0 *= wp;
            } else {
                p->c1 *= wp;
                p->c0 *= wp * wp;
            }
        }
        FilterSection& s = m_coefficients.sections[static_cast<std::size_t>(i)];
        const double dNum = bilinear(num[i], q, s.b1, s.b2);
        const double dDen = bilinear(den[i], q, s.a1, s.a2);
        gain *= dNum / dDen;
    }
    m_coefficients.gain = gain;
}

}  // namespace dsp
