/*
 * Evaluates the elliptic integrals and Jacobi functions the low-pass design is built from, as free
 * functions without shared state. Integrals and Jacobi values come from arithmetic-geometric mean
 * iterations with a tolerance and a step cap; the degree equation is solved through the nome,
 * using ellipticK. Arguments are moduli, not their squares, and ellipticF1 takes the complementary
 * modulus.
 */
#include "dsp/crossover_elliptic.h"

#include <cmath>

namespace dsp {

namespace {

// The design's own value of pi (it is part of the filter's definition).
constexpr double kPi = 3.1415926535898;
constexpr double kTolerance = 1e-15;
constexpr int kMaxAgmSteps = 99;

}  // namespace

double ellipticK(double k) {
    double a = 1.0;
    double b = std::sqrt(1.0 - k * k);
    for (int step = 0; step < kMaxAgmSteps; ++step) {
        const double mean = (a + b) * 0.5;
        const double delta = (a - b) * 0.5;
        b = std::sqrt(a * b);
        a = mean;
        if (delta < kTolerance) break;
    }
    // For k = 0 both means start at 1, giving pi / 2.
    return kPi / (2.0 * a);
}

JacobiValues jacobiSnCnDn(double u, double k) {
    // Descending AGM: keep every a_n and c_n, then walk the amplitude back.
    double a[kMaxAgmSteps + 1];
    double c[kMaxAgmSteps + 1];
    a[0] = 1.0;
    c[0] = k;
    double b = std::sqrt(1.0 - k * k);
    int n = 0;
    // With k = 0 the loop is skipped and phi is u itself, so sn is plain sin(u).
    while (n < kMaxAgmSteps && std::fabs(c[n]) >= kTolerance) {
        a[n + 1] = (a[n] + b) * 0.5;
        c[n + 1] = (a[n] - b) * 0.5;
        b = std::sqrt(a[n] * b);
        ++n;
    }
    double phi = std::ldexp(a[n] * u, n);
    for (int j = n; j >= 1; --j) {
        phi = (phi + std::asin(c[j] * std::sin(phi) / a[j])) * 0.5;
    }
    JacobiValues v;
    v.sn = std::sin(phi);
    v.cn = std::cos(phi);
    v.dn = std::sqrt(1.0 - k * k * v.sn * v.sn);
    return v;
}

double ellipticF1(double x, double kc) {
    if (x == 0.0) return 0.0;
    double m = 1.0;
    double y = 1.0 / std::fabs(x);
    kc = std::fabs(kc);
    long long l = 0;
    for (int step = 0; step < 100; ++step) {
        const double e = m * kc;
        m += kc;
        kc = 2.0 * std::sqrt(e);
        y -= e / y;
        // A zero y would be divided by next; x = 1, kc = 1 gets here and still yields pi / 4.
        if (y == 0.0) y = std::sqrt(e) * kTolerance;
        if (std::fabs(m - kc) < kTolerance * m) break;
        // atan returns only the principal branch, so l counts the multiples of pi to add back,
        // doubling as the angle does.
        l *= 2;
        if (y < 0.0) ++l;
    }
    if (y < 0.0) ++l;
    const double result = (std::atan(m / y) + static_cast<double>(l) * kPi) / m;
    return x < 0.0 ? -result : result;
}

double ellipticDegreeModulus(int n, double k) {
    const double kp = std::sqrt(1.0 - k * k);
    const double nome = std::exp(-kPi * ellipticK(kp) / ellipticK(k));
    // Raising the nome to the n-th power solves the degree equation; n = 1 returns k itself.
    const double q = std::pow(nome, n);
    // k1 = theta2(q)^2 / theta3(q)^2, both theta series summed until the
    // terms no longer count.
    double num = 1.0;
    double den = 1.0;
    for (int m = 1; m < 30; ++m) {
        const double t2 = std::pow(q, m * (m + 1));
        const double t3 = std::pow(q, m * m);
        num += t2;
        den += 2.0 * t3;
        if (t3 < 1e-20) break;
    }
    const double ratio = num / den;
    return 4.0 * std::sqrt(q) * ratio * ratio;
}

}  // namespace dsp
