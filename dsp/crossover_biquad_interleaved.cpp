// crossover_biquad_interleaved.cpp: CSectionCascade::processInterleaved, the
// two channels of a crossover filtered in place in one interleaved buffer.
//
// Each pair of samples is one 8-byte load and one 8-byte store, so the loops
// spend their time on the recursions and not on gathering and scattering
// single floats. Rounding is that of the reference: every section's output
// goes through float, the recursions run in double in the reference's order
// of operations (no contraction into fused multiply-adds). The input gain is
// applied by the caller as it fills the buffer.
#include <cstddef>
#include <cstring>

#include "dsp/cpu_features.h"
#include "dsp/crossover_biquad.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#define COMPRESSOR_INTERLEAVED_AVX 1
#endif

namespace dsp {

namespace {

using State = CBiquad::State;

inline double stepSection(State& s, double x) {
    const double y = (((s.b1 * s.x1 + s.b2 * s.x2) - s.a2 * s.y2) + s.b0 * x) - s.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

#if defined(__GNUC__) || defined(__clang__)
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));

inline Double2 loadPair(const float* p) {
    Float2 f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, Double2);
}

inline Double2 throughFloat(Double2 v) {
    return __builtin_convertvector(__builtin_convertvector(v, Float2), Double2);
}

inline void storePair(float* p, Double2 v) {
    const Float2 f = __builtin_convertvector(v, Float2);
    std::memcpy(p, &f, sizeof f);
}

// S sections, the two channels in the two lanes of a vector of doubles, one
// pair at a time; p is the first pair taken, step +2 or -2 floats.
template <int S>
void runPairs(State* sa, State* sb, float* p, std::ptrdiff_t step, int n) {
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
    for (int i = 0; i < n; ++i, p += step) {
        Double2 x = loadPair(p);
#pragma GCC unroll 8
        for (int j = 0; j < S; ++j) {
            const Double2 y =
                (((b1[j] * x1[j] + b2[j] * x2[j]) - a2[j] * y2[j]) + b0[j] * x) - a1[j] * y1[j];
            x2[j] = x1[j];
            x1[j] = x;
            y2[j] = y1[j];
            y1[j] = y;
            x = throughFloat(y);
        }
        storePair(p, x);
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
#else
template <int S>
void runPairs(State* sa, State* sb, float* p, std::ptrdiff_t step, int n) {
    for (int i = 0; i < n; ++i, p += step) {
        double xa = p[0];
        double xb = p[1];
        for (int j = 0; j < S; ++j) {
            xa = static_cast<float>(stepSection(sa[j], xa));
            xb = static_cast<float>(stepSection(sb[j], xb));
        }
        p[0] = static_cast<float>(xa);
        p[1] = static_cast<float>(xb);
    }
}
#endif

#ifdef COMPRESSOR_INTERLEAVED_AVX
// Two sections, two channels: the four recursions in the four lanes of one
// AVX vector. Section 2 runs kSkew pairs behind section 1; section 1's outputs
// wait for it as floats in registers (pending), so no lane waits for another
// within a step and nothing goes through memory between the sections. The
// loop is bound only by each recursion's multiply and subtract.
constexpr int kSkew = 8;

__attribute__((target("avx2"))) void runPairsTwoSectionsAvx(State* sa, State* sb, float* p,
                                                            std::ptrdiff_t step, int n) {
    // Section 1 alone for the first kSkew pairs.
    float* q = p;
    __m128 pending[kSkew];
    for (int u = 0; u < kSkew; ++u, q += step) {
        const float a = static_cast<float>(stepSection(sa[0], q[0]));
        const float b = static_cast<float>(stepSection(sb[0], q[1]));
        pending[u] = _mm_setr_ps(a, b, 0.0f, 0.0f);
    }
    // Lanes: section 1 channel a, b; section 2 channel a, b.
    const __m256d b0 = _mm256_setr_pd(sa[0].b0, sa[0].b0, sa[1].b0, sa[1].b0);
    const __m256d b1 = _mm256_setr_pd(sa[0].b1, sa[0].b1, sa[1].b1, sa[1].b1);
    const __m256d b2 = _mm256_setr_pd(sa[0].b2, sa[0].b2, sa[1].b2, sa[1].b2);
    const __m256d a1 = _mm256_setr_pd(sa[0].a1, sa[0].a1, sa[1].a1, sa[1].a1);
    const __m256d a2 = _mm256_setr_pd(sa[0].a2, sa[0].a2, sa[1].a2, sa[1].a2);
    __m256d x1 = _mm256_setr_pd(sa[0].x1, sb[0].x1, sa[1].x1, sb[1].x1);
    __m256d x2 = _mm256_setr_pd(sa[0].x2, sb[0].x2, sa[1].x2, sb[1].x2);
    __m256d y1 = _mm256_setr_pd(sa[0].y1, sb[0].y1, sa[1].y1, sb[1].y1);
    __m256d y2 = _mm256_setr_pd(sa[0].y2, sb[0].y2, sa[1].y2, sb[1].y2);
    const std::ptrdiff_t behind = -kSkew * step;
    int t = kSkew;
    for (; t + kSkew <= n; t += kSkew) {
        // Unrolled by kSkew, so that every pending pair stays in its register.
#pragma GCC unroll 8
        for (int u = 0; u < kSkew; ++u, q += step) {
            const __m128 own = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(q)));
            const __m256d x = _mm256_cvtps_pd(_mm_movelh_ps(own, pending[u]));
            const __m256d fed = _mm256_add_pd(_mm256_mul_pd(b1, x1), _mm256_mul_pd(b2, x2));
            const __m256d back = _mm256_sub_pd(fed, _mm256_mul_pd(a2, y2));
            const __m256d y =
                _mm256_sub_pd(_mm256_add_pd(back, _mm256_mul_pd(b0, x)), _mm256_mul_pd(a1, y1));
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const __m128 r = _mm256_cvtpd_ps(y);
            _mm_storeh_pi(reinterpret_cast<__m64*>(q + behind), r);  // section 2, kSkew back
            pending[u] = r;                                          // section 1, for later
        }
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, x1);
    sa[0].x1 = lanes[0], sb[0].x1 = lanes[1], sa[1].x1 = lanes[2], sb[1].x1 = lanes[3];
    _mm256_store_pd(lanes, x2);
    sa[0].x2 = lanes[0], sb[0].x2 = lanes[1], sa[1].x2 = lanes[2], sb[1].x2 = lanes[3];
    _mm256_store_pd(lanes, y1);
    sa[0].y1 = lanes[0], sb[0].y1 = lanes[1], sa[1].y1 = lanes[2], sb[1].y1 = lanes[3];
    _mm256_store_pd(lanes, y2);
    sa[0].y2 = lanes[0], sb[0].y2 = lanes[1], sa[1].y2 = lanes[2], sb[1].y2 = lanes[3];
    // Section 2 on the pairs still pending, then both sections on the fewer
    // than kSkew pairs left over.
    float* r = p + static_cast<std::ptrdiff_t>(t - kSkew) * step;
    for (int u = 0; u < kSkew; ++u, r += step) {
        alignas(16) float v[4];
        _mm_store_ps(v, pending[u]);
        r[0] = static_cast<float>(stepSection(sa[1], v[0]));
        r[1] = static_cast<float>(stepSection(sb[1], v[1]));
    }
    for (; t < n; ++t, r += step) {
        const float a = static_cast<float>(stepSection(sa[0], r[0]));
        const float b = static_cast<float>(stepSection(sb[0], r[1]));
        r[0] = static_cast<float>(stepSection(sa[1], a));
        r[1] = static_cast<float>(stepSection(sb[1], b));
    }
}
#endif

}  // namespace

void CSectionCascade::processInterleaved(CSectionCascade& a, CSectionCascade& b, float* pairs,
                                         int n, Direction direction) {
    runInterleavedWith(a, b, pairs, n, direction, true);
}

void CSectionCascade::processInterleavedNarrow(CSectionCascade& a, CSectionCascade& b, float* pairs,
                                               int n, Direction direction) {
    runInterleavedWith(a, b, pairs, n, direction, false);
}

void CSectionCascade::runInterleavedWith(CSectionCascade& a, CSectionCascade& b, float* pairs,
                                         int n, Direction direction, bool wide) {
    if (n <= 0) return;
    State sa[kMaxSections];
    State sb[kMaxSections];
    const int count = a.m_sectionCount;
    for (int j = 0; j < count; ++j) {
        sa[j] = a.m_sections[j].state();
        sb[j] = b.m_sections[j].state();
    }
    const bool forward = direction == Direction::Forward;
    float* first = forward ? pairs : pairs + 2 * static_cast<std::ptrdiff_t>(n - 1);
    const std::ptrdiff_t step = forward ? 2 : -2;
    switch (count) {
        case 0: break;
        case 1: runPairs<1>(sa, sb, first, step, n); break;
        case 2:
#ifdef COMPRESSOR_INTERLEAVED_AVX
            if (wide && n >= kSkew && cpuHasAvx2()) {
                runPairsTwoSectionsAvx(sa, sb, first, step, n);
                break;
            }
#else
            (void)wide;
#endif
            runPairs<2>(sa, sb, first, step, n);
            break;
        case 3: runPairs<3>(sa, sb, first, step, n); break;
        default: runPairs<4>(sa, sb, first, step, n); break;
    }
    for (int j = 0; j < count; ++j) {
        a.m_sections[j].state() = sa[j];
        b.m_sections[j].state() = sb[j];
        a.m_sections[j].flushHistory();
        b.m_sections[j].flushHistory();
    }
}

}  // namespace dsp
