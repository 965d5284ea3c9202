// crossover_biquad.cpp
//   CBiquad          reference section loop, identity copy, history flush
//   CSectionCascade  load, reference process, side-by-side processPair
#include "dsp/crossover_biquad.h"

#include <algorithm>
#include <cmath>

#include "dsp/cpu_features.h"

namespace dsp {

// ---- CBiquad ---------------------------------------------------------------

void CBiquad::setNumerator(double b0, double b1, double b2) {
    m_s.b0 = b0;
    m_s.b1 = b1;
    m_s.b2 = b2;
    updateIdentity();
}

void CBiquad::setDenominator(double a1, double a2) {
    m_s.a1 = a1;
    m_s.a2 = a2;
    updateIdentity();
}

void CBiquad::updateIdentity() {
    m_identity = m_s.a1 == 0.0 && m_s.a2 == 0.0 && m_s.b1 == 0.0 && m_s.b2 == 0.0 && m_s.b0 == 1.0;
}

void CBiquad::reset() {
    m_s.x1 = m_s.x2 = m_s.y1 = m_s.y2 = 0.0;
}

void CBiquad::flushHistory() {
    if (std::fabs(m_s.y1) < kFlushBelow) m_s.y1 = 0.0;
    if (std::fabs(m_s.y2) < kFlushBelow) m_s.y2 = 0.0;
}

void CBiquad::process(const float* in, float* out, int n) {
    if (n <= 0) return;
    State& s = m_s;
    if (m_identity) {
        // A pass-through section: copy, with the history it would have had.
        for (int i = 0; i < n; ++i) {
            const double x = in[i];
            out[i] = in[i];
            s.x2 = s.x1;
            s.x1 = x;
        }
        s.y1 = s.x1;
        s.y2 = s.x2;
        flushHistory();
        return;
    }
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int i = 0; i < n; ++i) {
        const double x = in[i];
        const double y = (((s.b1 * x1 + s.b2 * x2) - s.a2 * y2) + s.b0 * x) - s.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);
    }
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
    flushHistory();
}

// ---- CSectionCascade -------------------------------------------------------

CSectionCascade::CSectionCascade(const FilterCoefficients& coefficients) {
    load(coefficients);
    reset();
}

void CSectionCascade::load(const FilterCoefficients& coefficients) {
    const int previous = m_sectionCount;
    const double count = coefficients.sectionCount;
    m_sectionCount = count >= 0.0 ? std::min(static_cast<int>(count), kMaxSections) : 0;
    m_gain = coefficients.gain;
    for (int i = 0; i < m_sectionCount; ++i) {
        const FilterSection& c = coefficients.sections[static_cast<std::size_t>(i)];
        m_sections[i].setNumerator(1.0, c.b1, c.b2);
        m_sections[i].setDenominator(c.a1, c.a2);
        if (i >= previous) m_sections[i].reset();
    }
}

void CSectionCascade::reset() {
    for (CBiquad& s : m_sections) s.reset();
}

void CSectionCascade::process(const float* in, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(m_gain * in[i]);
    for (int j = 0; j < m_sectionCount; ++j) m_sections[j].process(out, out, n);
}

namespace {

// Both channels through S sections, one sample at a time: the two channels'
// recursions are independent, and section j + 1 works on the sample section j
// produced just before, so the processor overlaps all 2 x S chains. Rounding
// is that of the reference: every section's output goes through float.
template <int S>
void runPair(double gain, CBiquad::State* sa, CBiquad::State* sb, const float* inA, float* outA,
             const float* inB, float* outB, int n) {
    double b0[S], b1[S], b2[S], a1[S], a2[S];
    double ax1[S], ax2[S], ay1[S], ay2[S];
    double bx1[S], bx2[S], by1[S], by2[S];
    for (int j = 0; j < S; ++j) {
        b0[j] = sa[j].b0;
        b1[j] = sa[j].b1;
        b2[j] = sa[j].b2;
        a1[j] = sa[j].a1;
        a2[j] = sa[j].a2;
        ax1[j] = sa[j].x1;
        ax2[j] = sa[j].x2;
        ay1[j] = sa[j].y1;
        ay2[j] = sa[j].y2;
        bx1[j] = sb[j].x1;
        bx2[j] = sb[j].x2;
        by1[j] = sb[j].y1;
        by2[j] = sb[j].y2;
    }
    for (int i = 0; i < n; ++i) {
        double xa = static_cast<float>(gain * inA[i]);
        double xb = static_cast<float>(gain * inB[i]);
        for (int j = 0; j < S; ++j) {
            const double ya =
                (((b1[j] * ax1[j] + b2[j] * ax2[j]) - a2[j] * ay2[j]) + b0[j] * xa) - a1[j] * ay1[j];
            const double yb =
                (((b1[j] * bx1[j] + b2[j] * bx2[j]) - a2[j] * by2[j]) + b0[j] * xb) - a1[j] * by1[j];
            ax2[j] = ax1[j];
            ax1[j] = xa;
            ay2[j] = ay1[j];
            ay1[j] = ya;
            bx2[j] = bx1[j];
            bx1[j] = xb;
            by2[j] = by1[j];
            by1[j] = yb;
            xa = static_cast<float>(ya);
            xb = static_cast<float>(yb);
        }
        outA[i] = static_cast<float>(xa);
        outB[i] = static_cast<float>(xb);
    }
    for (int j = 0; j < S; ++j) {
        sa[j].x1 = ax1[j];
        sa[j].x2 = ax2[j];
        sa[j].y1 = ay1[j];
        sa[j].y2 = ay2[j];
        sb[j].x1 = bx1[j];
        sb[j].x2 = bx2[j];
        sb[j].y1 = by1[j];
        sb[j].y2 = by2[j];
    }
}

#if defined(__GNUC__) || defined(__clang__)
// The same loop with the two channels in the two lanes of one vector of
// doubles; every lane operation is the scalar one, so the results are too.
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

template <int S>
void runPairVector(double gain, CBiquad::State* sa, CBiquad::State* sb, const float* inA, float* outA,
                   const float* inB, float* outB, int n) {
    Double2 b0[S], b1[S], b2[S], a1[S], a2[S];
    Double2 x1[S], x2[S], y1[S], y2[S];
    for (int j = 0; j < S; ++j) {
        b0[j] = Double2{sa[j].b0, sa[j].b0};
        b1[j] = Double2{sa[j].b1, sa[j].b1};
        b2[j] = Double2{sa[j].b2, sa[j].b2};
        a1[j] = Double2{sa[j].a1, sa[j].a1};
        a2[j] = Double2{sa[j].a2, sa[j].a2};
        x1[j] = Double2{sa[j].x1, sb[j].x1};
        x2[j] = Double2{sa[j].x2, sb[j].x2};
        y1[j] = Double2{sa[j].y1, sb[j].y1};
        y2[j] = Double2{sa[j].y2, sb[j].y2};
    }
    const Double2 g = {gain, gain};
    for (int i = 0; i < n; ++i) {
        const Double2 raw = {static_cast<double>(inA[i]), static_cast<double>(inB[i])};
        Double2 x = __builtin_convertvector(__builtin_convertvector(g * raw, Float2), Double2);
        // Unrolled, so the state lives in registers and not in memory.
#pragma GCC unroll 8
        for (int j = 0; j < S; ++j) {
            const Double2 y =
                (((b1[j] * x1[j] + b2[j] * x2[j]) - a2[j] * y2[j]) + b0[j] * x) - a1[j] * y1[j];
            x2[j] = x1[j];
            x1[j] = x;
            y2[j] = y1[j];
            y1[j] = y;
            x = __builtin_convertvector(__builtin_convertvector(y, Float2), Double2);
        }
        outA[i] = static_cast<float>(x[0]);
        outB[i] = static_cast<float>(x[1]);
    }
    for (int j = 0; j < S; ++j) {
        sa[j].x1 = x1[j][0];
        sa[j].x2 = x2[j][0];
        sa[j].y1 = y1[j][0];
        sa[j].y2 = y2[j][0];
        sb[j].x1 = x1[j][1];
        sb[j].x2 = x2[j][1];
        sb[j].y1 = y1[j][1];
        sb[j].y2 = y2[j][1];
    }
}
#define COMPRESSOR_PAIR_LOOP runPairVector
#else
#define COMPRESSOR_PAIR_LOOP runPair
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define COMPRESSOR_PAIR_AVX 1
// Two sections, two channels: all four recursions in the four lanes of one
// AVX vector. Section 2 runs kSkew samples behind section 1 and reads its
// input from the output buffer, where section 1 left it as float - the data
// flow of the reference - so no lane waits for another within a sample.
typedef double Double4 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));

inline double stepSection(CBiquad::State& s, double x) {
    const double y = (((s.b1 * s.x1 + s.b2 * s.x2) - s.a2 * s.y2) + s.b0 * x) - s.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

constexpr int kSkew = 8;

__attribute__((target("avx2"))) void runPairTwoSectionsAvx(double gain, CBiquad::State* sa,
                                                            CBiquad::State* sb, const float* inA,
                                                            float* outA, const float* inB,
                                                            float* outB, int n) {
    // Section 1 alone for the first kSkew samples.
    for (int i = 0; i < kSkew; ++i) {
        outA[i] = static_cast<float>(stepSection(sa[0], static_cast<float>(gain * inA[i])));
        outB[i] = static_cast<float>(stepSection(sb[0], static_cast<float>(gain * inB[i])));
    }
    // Lanes: section 1 channel A, B; section 2 channel A, B.
    Double4 b0 = {sa[0].b0, sa[0].b0, sa[1].b0, sa[1].b0};
    Double4 b1 = {sa[0].b1, sa[0].b1, sa[1].b1, sa[1].b1};
    Double4 b2 = {sa[0].b2, sa[0].b2, sa[1].b2, sa[1].b2};
    Double4 a1 = {sa[0].a1, sa[0].a1, sa[1].a1, sa[1].a1};
    Double4 a2 = {sa[0].a2, sa[0].a2, sa[1].a2, sa[1].a2};
    Double4 x1 = {sa[0].x1, sb[0].x1, sa[1].x1, sb[1].x1};
    Double4 x2 = {sa[0].x2, sb[0].x2, sa[1].x2, sb[1].x2};
    Double4 y1 = {sa[0].y1, sb[0].y1, sa[1].y1, sb[1].y1};
    Double4 y2 = {sa[0].y2, sb[0].y2, sa[1].y2, sb[1].y2};
    for (int t = kSkew; t < n; ++t) {
        const Float4 in = {static_cast<float>(gain * inA[t]), static_cast<float>(gain * inB[t]),
                           outA[t - kSkew], outB[t - kSkew]};
        const Double4 x = __builtin_convertvector(in, Double4);
        const Double4 y = (((b1 * x1 + b2 * x2) - a2 * y2) + b0 * x) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        const Float4 r = __builtin_convertvector(y, Float4);
        outA[t] = r[0];
        outB[t] = r[1];
        outA[t - kSkew] = r[2];
        outB[t - kSkew] = r[3];
    }
    sa[0].x1 = x1[0], sb[0].x1 = x1[1], sa[1].x1 = x1[2], sb[1].x1 = x1[3];
    sa[0].x2 = x2[0], sb[0].x2 = x2[1], sa[1].x2 = x2[2], sb[1].x2 = x2[3];
    sa[0].y1 = y1[0], sb[0].y1 = y1[1], sa[1].y1 = y1[2], sb[1].y1 = y1[3];
    sa[0].y2 = y2[0], sb[0].y2 = y2[1], sa[1].y2 = y2[2], sb[1].y2 = y2[3];
    // Section 2 catches up on the last kSkew samples.
    for (int i = n - kSkew; i < n; ++i) {
        outA[i] = static_cast<float>(stepSection(sa[1], outA[i]));
        outB[i] = static_cast<float>(stepSection(sb[1], outB[i]));
    }
}

#endif

}  // namespace

void CSectionCascade::processPair(CSectionCascade& a, const float* inA, float* outA,
                                  CSectionCascade& b, const float* inB, float* outB, int n) {
    runPairWith(a, inA, outA, b, inB, outB, n, true);
}

void CSectionCascade::processPairNarrow(CSectionCascade& a, const float* inA, float* outA,
                                        CSectionCascade& b, const float* inB, float* outB, int n) {
    runPairWith(a, inA, outA, b, inB, outB, n, false);
}

void CSectionCascade::runPairWith(CSectionCascade& a, const float* inA, float* outA,
                                  CSectionCascade& b, const float* inB, float* outB, int n,
                                  bool wide) {
    if (n <= 0) return;
    CBiquad::State sa[kMaxSections];
    CBiquad::State sb[kMaxSections];
    const int count = a.m_sectionCount;
    for (int j = 0; j < count; ++j) {
        sa[j] = a.m_sections[j].state();
        sb[j] = b.m_sections[j].state();
    }
    switch (count) {
        case 0:
            for (int i = 0; i < n; ++i) {
                outA[i] = static_cast<float>(a.m_gain * inA[i]);
                outB[i] = static_cast<float>(a.m_gain * inB[i]);
            }
            break;
        case 1:
            COMPRESSOR_PAIR_LOOP<1>(a.m_gain, sa, sb, inA, outA, inB, outB, n);
            break;
        case 2:
#ifdef COMPRESSOR_PAIR_AVX
            if (wide && n > kSkew && cpuHasAvx2()) {
                runPairTwoSectionsAvx(a.m_gain, sa, sb, inA, outA, inB, outB, n);
                break;
            }
#else
            (void)wide;
#endif
            COMPRESSOR_PAIR_LOOP<2>(a.m_gain, sa, sb, inA, outA, inB, outB, n);
            break;
        case 3:
            COMPRESSOR_PAIR_LOOP<3>(a.m_gain, sa, sb, inA, outA, inB, outB, n);
            break;
        default:
            COMPRESSOR_PAIR_LOOP<4>(a.m_gain, sa, sb, inA, outA, inB, outB, n);
            break;
    }
    for (int j = 0; j < count; ++j) {
        a.m_sections[j].state() = sa[j];
        b.m_sections[j].state() = sb[j];
        a.m_sections[j].flushHistory();
        b.m_sections[j].flushHistory();
    }
}

}  // namespace dsp
