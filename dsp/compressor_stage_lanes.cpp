// CCompressorStage::processLanes: several stages' serial work in the lanes
// of one vector.
//
// The detector and gain recurrences of one stage are bound by the latency
// of a multiply and an add per frame, not by the work; independent stages
// (the bands of the splitter) can share that latency. Each lane does exactly
// the reference's operations (IEEE multiply, add, compare, select), so every
// lane's samples equal that stage's own process(). The evaluations (square
// root and table lookup, once per interval) run in the lanes too; only the
// two table entries of each lane are fetched one at a time. Two stages in
// series per band (Complex mode) run as two groups in the same frame loop,
// the second one chunk behind the first, so their recurrences overlap.
//
// The body is compiled twice: four lanes for the baseline instruction set,
// and eight lanes for AVX2 (blends instead of and/andnot/or selects, and all
// five bands of the splitter in one pass); processLanes picks one at run time.
//
// Uses the vector extension of gcc and clang; other compilers run the
// stages one after the other.
//
// Contents: lane count, vector types, transposes and square roots, the kernel (lane state and
// chunk buffers), dispatch, the lane loop, scalar fallback.
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define COMPRESSOR_LANES_AVX2 1
#endif

#include "dsp/compressor_stage.h"
#include "dsp/compressor_stage_passes.h"
#include "dsp/cpu_features.h"

namespace dsp {

// ---- lane count ---------------------------------------------------------------------------------

int CCompressorStage::laneCount() {
#ifdef COMPRESSOR_LANES_AVX2
    if (cpuHasAvx2()) return kMaxLanes;
#endif
    return kLanes;
}

#if defined(__GNUC__)

// ---- vector types and transposes ----------------------------------------------------------------

namespace {

template <int W>
struct LaneTypes;
template <>
struct LaneTypes<4> {
    typedef float Floats __attribute__((vector_size(16)));
    typedef int Ints __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<8> {
    typedef float Floats __attribute__((vector_size(32)));
    typedef int Ints __attribute__((vector_size(32)));
};

// Four rows of four floats become four columns: frame k of every lane from
// k of every lane's array, and back.
inline void transpose4(const float* const* rows, int k, LaneTypes<4>::Floats* out) {
    using Floats = LaneTypes<4>::Floats;
#if defined(__SSE2__)
    __m128 a = _mm_loadu_ps(rows[0] + k), b = _mm_loadu_ps(rows[1] + k);
    __m128 c = _mm_loadu_ps(rows[2] + k), d = _mm_loadu_ps(rows[3] + k);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    out[0] = reinterpret_cast<Floats>(a);
    out[1] = reinterpret_cast<Floats>(b);
    out[2] = reinterpret_cast<Floats>(c);
    out[3] = reinterpret_cast<Floats>(d);
#else
    for (int j = 0; j < 4; ++j)
        out[j] = Floats{rows[0][k + j], rows[1][k + j], rows[2][k + j], rows[3][k + j]};
#endif
}

inline void transposeBack4(const LaneTypes<4>::Floats* in, float* const* rows, int k) {
#if defined(__SSE2__)
    __m128 a = reinterpret_cast<__m128>(in[0]), b = reinterpret_cast<__m128>(in[1]);
    __m128 c = reinterpret_cast<__m128>(in[2]), d = reinterpret_cast<__m128>(in[3]);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(rows[0] + k, a);
    _mm_storeu_ps(rows[1] + k, b);
    _mm_storeu_ps(rows[2] + k, c);
    _mm_storeu_ps(rows[3] + k, d);
#else
    for (int j = 0; j < 4; ++j)
        for (int l = 0; l < 4; ++l) rows[l][k + j] = in[j][l];
#endif
}

#ifdef COMPRESSOR_LANES_AVX2
// Eight rows of eight floats to eight columns and back (an involution).
__attribute__((target("avx2"))) inline void transpose8(__m256* r) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

__attribute__((target("avx2"))) inline void transpose8(const float* const* rows, int k,
                                                       LaneTypes<8>::Floats* out) {
    __m256 r[8];
    for (int l = 0; l < 8; ++l) r[l] = _mm256_loadu_ps(rows[l] + k);
    transpose8(r);
    for (int j = 0; j < 8; ++j) out[j] = reinterpret_cast<LaneTypes<8>::Floats>(r[j]);
}

__attribute__((target("avx2"))) inline void transposeBack8(const LaneTypes<8>::Floats* in,
                                                           float* const* rows, int k) {
    __m256 r[8];
    for (int j = 0; j < 8; ++j) r[j] = reinterpret_cast<__m256>(in[j]);
    transpose8(r);
    for (int l = 0; l < 8; ++l) _mm256_storeu_ps(rows[l] + k, r[l]);
}
#endif

// Frames until the first lane's evaluation is due (0: due now).
template <int W, class Ints>
inline int nearestDue(const Ints& interval, const Ints& counter) {
    const Ints left = interval - counter;
    int due = left[0];
    for (int l = 1; l < W; ++l) due = std::min(due, static_cast<int>(left[l]));
    return std::max(due, 0);
}

// The square root of every lane: the same IEEE result as std::sqrt on each.
inline void sqrtLanes(const LaneTypes<4>::Floats& v, LaneTypes<4>::Floats& root) {
#if defined(__SSE2__)
    root = reinterpret_cast<LaneTypes<4>::Floats>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    for (int l = 0; l < 4; ++l) root[l] = std::sqrt(v[l]);
#endif
}
#ifdef COMPRESSOR_LANES_AVX2
__attribute__((target("avx2"))) inline void sqrtLanes(const LaneTypes<8>::Floats& v,
                                                      LaneTypes<8>::Floats& root) {
    root = reinterpret_cast<LaneTypes<8>::Floats>(_mm256_sqrt_ps(reinterpret_cast<__m256>(v)));
}
#endif

}  // namespace

// ---- the kernel ---------------------------------------------------------------------------------

class CCompressorStage::LaneKernel {
public:
    // second null: the stages of `first` alone; otherwise first[i] then
    // second[i] in series on bands[i].
    static void runPlain(CCompressorStage* const* first, CCompressorStage* const* second,
                         float* const* const* bands, int count, int frames) {
        run<4>(first, second, bands, count, frames);
    }
#ifdef COMPRESSOR_LANES_AVX2
    // Up to four stages in four lanes, more in eight.
    __attribute__((target("avx2"))) static void runAvx2(CCompressorStage* const* first,
                                                        CCompressorStage* const* second,
                                                        float* const* const* bands, int count,
                                                        int frames) {
        if (count <= kLanes) {
            run<4>(first, second, bands, count, frames);
        } else {
            run<8>(first, second, bands, count, frames);
        }
    }
#endif

private:
    template <int W>
    struct Group;
    template <int W>
    struct Buffers;

    template <int W>
    static void transposeIn(const float* const* rows, int k, typename LaneTypes<W>::Floats* out);
    template <int W>
    static void transposeOut(const typename LaneTypes<W>::Floats* in, float* const* rows, int k);

    // 2 .. W stages (or pairs of stages).
    template <int W>
    [[gnu::always_inline]] static inline void run(CCompressorStage* const* first,
                                                  CCompressorStage* const* second,
                                                  float* const* const* bands, int count,
                                                  int frames);
};

// The recurrences' state of up to W stages, one lane each. Only vectors and
// plain numbers, so that the whole state of the frame loop stays in
// registers; the stages and their tables are kept apart (Lanes).
template <int W>
struct CCompressorStage::LaneKernel::Group {
    using Floats = typename LaneTypes<W>::Floats;
    using Ints = typename LaneTypes<W>::Ints;

    Floats powerShare{}, powerCoefficient{}, attackShare{}, attackCoefficient{}, releaseShare{},
        releaseCoefficient{}, weight{}, maximumWeight{}, top{};
    Floats smoothed{}, maximum{}, gain{}, target{}, level{};
    Ints n{}, interval{}, counter{}, hold{};
    int untilDue = 0;
    // Frames not yet added to counter: the lanes' counters are counter +
    // steps, brought up to date only where they are read.
    int steps = 0;

    // lane[l] for every l < W (unused lanes repeat the last stage).
    [[gnu::always_inline]] inline void load(CCompressorStage* const* lane) {
        for (int l = 0; l < W; ++l) {
            const CCompressorStage& st = *lane[l];
            powerCoefficient[l] = st.m_powerCoefficient;
            powerShare[l] = 1.0f - st.m_powerCoefficient;
            attackCoefficient[l] = st.m_attackCoefficient;
            attackShare[l] = 1.0f - st.m_attackCoefficient;
            releaseCoefficient[l] = st.m_releaseCoefficient;
            releaseShare[l] = 1.0f - st.m_releaseCoefficient;
            weight[l] = st.m_weight;
            maximumWeight[l] = 1.0f - st.m_weight;
            top[l] = st.m_table[kTableSize - 1];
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
        untilDue = nearestDue<W>(interval, counter);
    }

    [[gnu::always_inline]] inline void store(CCompressorStage* const* stages, int count) const {
        for (int l = 0; l < count; ++l) {
            CCompressorStage& st = *stages[l];
            st.m_smoothedPower = smoothed[l];
            st.m_powerMaximum = maximum[l];
            st.m_gain = gain[l];
            st.m_targetGain = target[l];
            st.m_level = level[l];
            st.m_counter = counter[l] + steps;
            st.m_holdCounter = hold[l];
        }
    }

    // evaluateLevel for every lane whose counter has reached its interval,
    // with lookUpInline's arithmetic lane by lane: only the two table
    // entries are fetched one lane at a time.
    [[gnu::always_inline]] inline void evaluate(const float* const* tables) {
        const Ints zero = Ints{} * 0;
        const Floats none = Floats{} * 0.0f;
        const Ints due = counter >= interval;
        Floats lvl;
        sqrtLanes(weight * smoothed + maximumWeight * maximum, lvl);
        const Ints inside = lvl <= none + 1.0f;  // false for NaN too
        const Floats x = 254.0f * lvl;
        const Floats shifted = x + 8388608.0f;
        const Floats rounded = shifted - 8388608.0f;
        // Lanes beyond full scale take entry 255 and index nothing.
        const Ints j = __builtin_convertvector(inside ? rounded : none, Ints);
        Floats low, high;
        for (int l = 0; l < W; ++l) {
            low[l] = tables[l][j[l]];
            high[l] = tables[l][j[l] + 1];
        }
        const Floats looked = low + (high - low) * (x - rounded);
        level = due ? lvl * gain : level;
        target = due ? (inside ? looked : top) : target;
        maximum = due ? none + compressorpasses::kEvaluatedMaximum : maximum;
        counter = due ? zero : counter;
    }

    // One frame of peak powers in, the frame's gains out, in place. A lane
    // evaluates when its counter reaches its interval; the scalar countdown
    // to the nearest one, and the frames counted in a scalar until then, keep
    // the lanes' counters out of the frames between evaluations.
    [[gnu::always_inline]] inline void step(Floats& frame, const float* const* tables) {
        compressorpasses::smoothPower(frame, powerShare, powerCoefficient, smoothed, maximum);
        if (untilDue <= 0) {
            counter += steps;
            evaluate(tables);
            counter += 1;
            steps = 0;
            untilDue = nearestDue<W>(interval, counter);
        } else {
            ++steps;
            --untilDue;
        }
        compressorpasses::moveGain(target, n, attackShare, attackCoefficient, releaseShare,
                                   releaseCoefficient, gain, hold);
        frame = gain;
    }
};

// One group's chunk buffers: every lane's peak powers (then gains) in rows,
// and the same frame by frame for the recurrences.
template <int W>
struct CCompressorStage::LaneKernel::Buffers {
    using Floats = typename LaneTypes<W>::Floats;

    alignas(32) float rows[W][kChunk];
    alignas(32) Floats frames[kChunk];
    float* readRows[W];   // unused lanes read the last one's
    float* writeRows[W];  // and write their own

    void point(int count) {
        for (int l = 0; l < W; ++l) {
            readRows[l] = rows[std::min(l, count - 1)];
            writeRows[l] = rows[l];
        }
    }

    // Peak powers of frames offset .. offset + m of every band, frame by frame.
    [[gnu::always_inline]] inline void detect(CCompressorStage* const* stages,
                                              float* const* const* bands, int count, int offset,
                                              int m) {
        for (int l = 0; l < count; ++l) {
            stages[l]->detectPeaks(bands[l], offset, m, rows[l]);
        }
        interleave(count, m);
    }

    // The rows of peak powers (m frames of count lanes) frame by frame.
    [[gnu::always_inline]] inline void interleave(int count, int m) {
        // Whole groups of W frames (the arrays hold kChunk, a multiple of
        // W; frames past m are computed but not used).
        const int rounded = (m + W - 1) & ~(W - 1);
        for (int k = m; k < rounded; ++k) {
            for (int l = 0; l < count; ++l) {
                rows[l][k] = 1e-12f;
            }
        }
        for (int k = 0; k < rounded; k += W) {
            transposeIn<W>(readRows, k, frames + k);
        }
    }

    // The gains of frames 0 .. m back into rows, then onto the bands.
    [[gnu::always_inline]] inline void apply(CCompressorStage* const* stages,
                                             float* const* const* bands, int count, int offset,
                                             int m) {
        const int rounded = (m + W - 1) & ~(W - 1);
        for (int k = 0; k < rounded; k += W) {
            transposeOut<W>(frames + k, writeRows, k);
        }
        for (int l = 0; l < count; ++l) {
            stages[l]->applyGains(bands[l], bands[l], offset, m, rows[l]);
        }
    }

    // apply, and in the same pass the peak powers of the result for the
    // stages next[l] that follow: next's detect of those frames.
    [[gnu::always_inline]] inline void applyFeeding(CCompressorStage* const* stages,
                                                    float* const* const* bands, int count,
                                                    int offset, int m, Buffers& next) {
        const int rounded = (m + W - 1) & ~(W - 1);
        for (int k = 0; k < rounded; k += W) {
            transposeOut<W>(frames + k, writeRows, k);
        }
        for (int l = 0; l < count; ++l) {
            stages[l]->applyGainsAndDetect(bands[l], offset, m, rows[l], next.rows[l]);
        }
        next.interleave(count, m);
    }
};

template <>
[[gnu::always_inline]] inline void CCompressorStage::LaneKernel::transposeIn<4>(
    const float* const* rows, int k, LaneTypes<4>::Floats* out) {
    transpose4(rows, k, out);
}
template <>
[[gnu::always_inline]] inline void CCompressorStage::LaneKernel::transposeOut<4>(
    const LaneTypes<4>::Floats* in, float* const* rows, int k) {
    transposeBack4(in, rows, k);
}
#ifdef COMPRESSOR_LANES_AVX2
template <>
__attribute__((target("avx2"))) inline void CCompressorStage::LaneKernel::transposeIn<8>(
    const float* const* rows, int k, LaneTypes<8>::Floats* out) {
    transpose8(rows, k, out);
}
template <>
__attribute__((target("avx2"))) inline void CCompressorStage::LaneKernel::transposeOut<8>(
    const LaneTypes<8>::Floats* in, float* const* rows, int k) {
    transposeBack8(in, rows, k);
}
#endif

// ---- dispatch -----------------------------------------------------------------------------------

void CCompressorStage::processLanes(CCompressorStage* const* stages, float* const* const* bands,
                                    int count, int frames) {
    const int width = laneCount();
    while (count > width) {
        processLanes(stages, bands, width, frames);
        stages += width;
        bands += width;
        count -= width;
    }
    if (count <= 0) {
        return;
    }
    if (count == 1) {
        stages[0]->process(bands[0], bands[0], frames);
        return;
    }
#ifdef COMPRESSOR_LANES_AVX2
    if (width == kMaxLanes) {
        LaneKernel::runAvx2(stages, nullptr, bands, count, frames);
        return;
    }
#endif
    LaneKernel::runPlain(stages, nullptr, bands, count, frames);
}

void CCompressorStage::processLanesInSeries(CCompressorStage* const* first,
                                            CCompressorStage* const* second,
                                            float* const* const* bands, int count, int frames) {
    const int width = laneCount();
    while (count > width) {
        processLanesInSeries(first, second, bands, width, frames);
        first += width;
        second += width;
        bands += width;
        count -= width;
    }
    if (count <= 0) {
        return;
    }
    if (count == 1) {
        processInSeries(*first[0], *second[0], bands[0], frames);
        return;
    }
#ifdef COMPRESSOR_LANES_AVX2
    if (width == kMaxLanes) {
        LaneKernel::runAvx2(first, second, bands, count, frames);
        return;
    }
#endif
    LaneKernel::runPlain(first, second, bands, count, frames);
}

// ---- the lane loop ------------------------------------------------------------------------------

// Alone, a chunk is detected, its gains computed, and applied. In series the
// second stages run one chunk behind the first in the same frame loop, as
// processInSeries does for one band, so that the two groups' recurrences
// overlap: the second stages' chunk is the first stages' output of the
// chunk before.
template <int W>
inline void CCompressorStage::LaneKernel::run(CCompressorStage* const* first,
                                              CCompressorStage* const* second,
                                              float* const* const* bands, int count, int frames) {
    CCompressorStage* laneA[W];
    CCompressorStage* laneB[W];
    const float* tablesA[W];
    const float* tablesB[W];
    for (int l = 0; l < W; ++l) {
        const int s = std::min(l, count - 1);
        laneA[l] = first[s];
        tablesA[l] = first[s]->m_table;
        laneB[l] = second != nullptr ? second[s] : first[s];
        tablesB[l] = laneB[l]->m_table;
    }
    Group<W> a;
    a.load(laneA);
    Buffers<W> bufferA;
    bufferA.point(count);

    if (second == nullptr) {
        for (int offset = 0; offset < frames; offset += kChunk) {
            const int m = std::min(kChunk, frames - offset);
            bufferA.detect(first, bands, count, offset, m);
            for (int k = 0; k < m; ++k) {
                a.step(bufferA.frames[k], tablesA);
            }
            bufferA.apply(first, bands, count, offset, m);
        }
        a.store(first, count);
        return;
    }

    Group<W> b;
    b.load(laneB);
    Buffers<W> bufferB;
    bufferB.point(count);
    int previousOffset = 0;
    int previousFrames = 0;  // chunk waiting for the second stages
    for (int offset = 0; offset < frames; offset += kChunk) {
        const int m = std::min(kChunk, frames - offset);
        bufferA.detect(first, bands, count, offset, m);
        // Every chunk but the last is full, so previousFrames >= m.
        const int both = std::min(m, previousFrames);
        for (int k = 0; k < both; ++k) {
            a.step(bufferA.frames[k], tablesA);
            b.step(bufferB.frames[k], tablesB);
        }
        for (int k = both; k < m; ++k) {
            a.step(bufferA.frames[k], tablesA);
        }
        for (int k = both; k < previousFrames; ++k) {
            b.step(bufferB.frames[k], tablesB);
        }
        // The second stages on the previous chunk first: their gains are in
        // bufferB's rows, which the first stages' output of this chunk then
        // fills with the second stages' peak powers, in the same pass.
        if (previousFrames > 0) {
            bufferB.apply(second, bands, count, previousOffset, previousFrames);
        }
        bufferA.applyFeeding(first, bands, count, offset, m, bufferB);
        previousOffset = offset;
        previousFrames = m;
    }
    if (previousFrames > 0) {
        for (int k = 0; k < previousFrames; ++k) {
            b.step(bufferB.frames[k], tablesB);
        }
        bufferB.apply(second, bands, count, previousOffset, previousFrames);
    }
    a.store(first, count);
    b.store(second, count);
}

// ---- scalar fallback ----------------------------------------------------------------------------

#else

void CCompressorStage::processLanes(CCompressorStage* const* stages, float* const* const* bands,
                                    int count, int frames) {
    for (int i = 0; i < count; ++i) {
        stages[i]->process(bands[i], bands[i], frames);
    }
}

void CCompressorStage::processLanesInSeries(CCompressorStage* const* first,
                                            CCompressorStage* const* second,
                                            float* const* const* bands, int count, int frames) {
    for (int i = 0; i < count; ++i) {
        processInSeries(*first[i], *second[i], bands[i], frames);
    }
}

#endif

}  // namespace dsp
