// CCompressorStage::processLanes: several stages' serial work in the lanes
// of one vector.
//
// The detector and gain recurrences of one stage are bound by the latency
// of a multiply and an add per frame, not by the work; four independent
// stages (the bands of the splitter) can share that latency. Each lane does
// exactly the reference's operations (IEEE multiply, add, compare, select),
// so every lane's samples equal that stage's own process(). The evaluations
// (square root and table lookup, once per interval) run lane by lane.
//
// Uses the vector extension of gcc and clang; other compilers run the
// stages one after the other.
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "dsp/compressor_stage.h"
#include "dsp/cpu_features.h"

namespace dsp {

#if defined(__GNUC__)

namespace {

using Floats = float __attribute__((vector_size(16)));
using Ints = int __attribute__((vector_size(16)));
static_assert(CCompressorStage::kLanes == 4, "one 16-byte vector of lanes");

// Four rows of four floats become four columns: frame k of every lane from
// k of every lane's array, and back.
inline void transpose(const float* r0, const float* r1, const float* r2, const float* r3, Floats* out) {
#if defined(__SSE2__)
    __m128 a = _mm_loadu_ps(r0), b = _mm_loadu_ps(r1), c = _mm_loadu_ps(r2), d = _mm_loadu_ps(r3);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    out[0] = reinterpret_cast<Floats>(a);
    out[1] = reinterpret_cast<Floats>(b);
    out[2] = reinterpret_cast<Floats>(c);
    out[3] = reinterpret_cast<Floats>(d);
#else
    for (int k = 0; k < 4; ++k) {
        out[k] = Floats{r0[k], r1[k], r2[k], r3[k]};
    }
#endif
}

inline void transposeBack(const Floats* in, float* r0, float* r1, float* r2, float* r3) {
#if defined(__SSE2__)
    __m128 a = reinterpret_cast<__m128>(in[0]), b = reinterpret_cast<__m128>(in[1]);
    __m128 c = reinterpret_cast<__m128>(in[2]), d = reinterpret_cast<__m128>(in[3]);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(r0, a);
    _mm_storeu_ps(r1, b);
    _mm_storeu_ps(r2, c);
    _mm_storeu_ps(r3, d);
#else
    for (int k = 0; k < 4; ++k) {
        r0[k] = in[k][0];
        r1[k] = in[k][1];
        r2[k] = in[k][2];
        r3[k] = in[k][3];
    }
#endif
}

// The larger of s and m, m when s is not a number: the reference's
// "if (s > m) m = s".
inline Floats larger(Floats s, Floats m) {
#if defined(__SSE2__)
    return reinterpret_cast<Floats>(_mm_max_ps(reinterpret_cast<__m128>(s), reinterpret_cast<__m128>(m)));
#else
    return s > m ? s : m;
#endif
}

// Frames until the first lane's evaluation is due (0: due now).
inline int nearestDue(Ints interval, Ints counter) {
    const Ints left = interval - counter;
    return std::max(std::min(std::min(left[0], left[1]), std::min(left[2], left[3])), 0);
}

}  // namespace

// The body is compiled twice, for the baseline instruction set and for AVX2
// (three-operand forms and blends instead of and/andnot/or selects, fewer
// instructions per frame); processLanes picks one at run time.
class CCompressorStage::LaneKernel {
public:
    static void runPlain(CCompressorStage* const* stages, float* const* const* bands, int count,
                         int frames) {
        run(stages, bands, count, frames);
    }
#if defined(__x86_64__)
    __attribute__((target("avx2"))) static void runAvx2(CCompressorStage* const* stages,
                                                        float* const* const* bands, int count,
                                                        int frames) {
        run(stages, bands, count, frames);
    }
#endif

private:
    // 2 .. kLanes stages.
    [[gnu::always_inline]] static inline void run(CCompressorStage* const* stages,
                                                  float* const* const* bands, int count,
                                                  int frames);
};

void CCompressorStage::processLanes(CCompressorStage* const* stages, float* const* const* bands, int count,
                                    int frames) {
    while (count > kLanes) {
        processLanes(stages, bands, kLanes, frames);
        stages += kLanes;
        bands += kLanes;
        count -= kLanes;
    }
    if (count <= 0) {
        return;
    }
    if (count == 1) {
        stages[0]->process(bands[0], bands[0], frames);
        return;
    }
#if defined(__x86_64__)
    if (cpuHasAvx2()) {
        LaneKernel::runAvx2(stages, bands, count, frames);
        return;
    }
#endif
    LaneKernel::runPlain(stages, bands, count, frames);
}

inline void CCompressorStage::LaneKernel::run(CCompressorStage* const* stages,
                                              float* const* const* bands, int count, int frames) {
    // Unused lanes repeat the last stage's state and are never stored.
    CCompressorStage* lane[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        lane[l] = stages[std::min(l, count - 1)];
    }
    Floats powerShare, powerCoefficient, attackShare, attackCoefficient, releaseShare, releaseCoefficient;
    Floats smoothed, maximum, gain, target, level;
    Ints n, interval, counter, hold;
    for (int l = 0; l < kLanes; ++l) {
        const CCompressorStage& st = *lane[l];
        powerCoefficient[l] = st.m_powerCoefficient;
        powerShare[l] = 1.0f - st.m_powerCoefficient;
        attackCoefficient[l] = st.m_attackCoefficient;
        attackShare[l] = 1.0f - st.m_attackCoefficient;
        releaseCoefficient[l] = st.m_releaseCoefficient;
        releaseShare[l] = 1.0f - st.m_releaseCoefficient;
        smoothed[l] = st.m_smoothedPower;
        maximum[l] = st.m_powerMaximum;
        gain[l] = st.m_gain;
        target[l] = st.m_targetGain;
        level[l] = st.m_level;
        n[l] = st.m_delayLength;
        interval[l] = st.m_interval;
        counter[l] = st.m_counter;
        hold[l] = st.m_holdCounter;
    }
    const Ints zero = {0, 0, 0, 0};
    const Ints one = {1, 1, 1, 1};
    int untilDue = nearestDue(interval, counter);

    alignas(16) float power[kLanes][kChunk];
    alignas(16) float gains[kLanes][kChunk];
    alignas(16) Floats interleaved[kChunk];

    for (int offset = 0; offset < frames; offset += kChunk) {
        const int m = std::min(kChunk, frames - offset);
        for (int l = 0; l < count; ++l) {
            lane[l]->detectPeaks(bands[l], offset, m, power[l]);
        }
        for (int l = count; l < kLanes; ++l) {
            std::copy_n(power[count - 1], m, power[l]);
        }
        // Whole groups of four frames (the arrays hold kChunk, a multiple
        // of four; frames past m are computed but not used).
        const int rounded = (m + 3) & ~3;
        for (int k = m; k < rounded; ++k) {
            for (int l = 0; l < kLanes; ++l) {
                power[l][k] = 1e-12f;
            }
        }
        for (int k = 0; k < rounded; k += 4) {
            transpose(power[0] + k, power[1] + k, power[2] + k, power[3] + k, interleaved + k);
        }

        for (int k = 0; k < m; ++k) {
            smoothed = powerShare * interleaved[k] + powerCoefficient * smoothed;
            maximum = larger(smoothed, maximum);

            // A lane evaluates when its counter reaches its interval; the
            // scalar countdown to the nearest one keeps the lanes' counters
            // out of the per-frame test.
            if (untilDue <= 0) {
                for (int l = 0; l < kLanes; ++l) {
                    if (counter[l] >= interval[l]) {
                        const CCompressorStage& st = *lane[l];
                        const float lvl =
                            std::sqrt(st.m_weight * smoothed[l] + (1.0f - st.m_weight) * maximum[l]);
                        level[l] = lvl * gain[l];
                        target[l] = st.lookUp(lvl);
                        maximum[l] = 1e-12f;
                        counter[l] = 0;
                    }
                }
                counter += one;
                untilDue = nearestDue(interval, counter);
            } else {
                counter += one;
                --untilDue;
            }

            const Ints attack = gain > target;
            const Ints release = ~attack & (hold >= n);
            const Floats attacked = attackShare * target + attackCoefficient * gain;
            const Floats released = releaseShare * target + releaseCoefficient * gain;
            gain = attack ? attacked : (release ? released : gain);
            hold = attack ? zero : (release ? hold : hold + one);
            interleaved[k] = gain;
        }

        for (int k = 0; k < rounded; k += 4) {
            transposeBack(interleaved + k, gains[0] + k, gains[1] + k, gains[2] + k, gains[3] + k);
        }
        for (int l = 0; l < count; ++l) {
            lane[l]->applyGains(bands[l], bands[l], offset, m, gains[l]);
        }
    }

    for (int l = 0; l < count; ++l) {
        CCompressorStage& st = *stages[l];
        st.m_smoothedPower = smoothed[l];
        st.m_powerMaximum = maximum[l];
        st.m_gain = gain[l];
        st.m_targetGain = target[l];
        st.m_level = level[l];
        st.m_counter = counter[l];
        st.m_holdCounter = hold[l];
    }
}

#else

void CCompressorStage::processLanes(CCompressorStage* const* stages, float* const* const* bands, int count,
                                    int frames) {
    for (int i = 0; i < count; ++i) {
        stages[i]->process(bands[i], bands[i], frames);
    }
}

#endif

}  // namespace dsp
