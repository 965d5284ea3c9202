#include "dsp/crossover.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define COMPRESSOR_CROSSOVER_SSE2 1
#endif

namespace dsp {

namespace {

// high = the input delayed by l (the l samples before this block from
// delayed, which then keeps this block's last l) minus low, over f samples:
// what the splitter's delay and subtraction would give.
void subtractFromDelayed(const float* in, const float* low, float* high, float* delayed, int f,
                         int l) {
    for (int i = 0; i < l; ++i) high[i] = delayed[i] - low[i];
    for (int i = l; i < f; ++i) high[i] = in[i - l] - low[i];
    std::copy_n(in + (f - l), l, delayed);
}

// pairs[2 i] = float(gain x a[i]), pairs[2 i + 1] = float(gain x b[i]): two
// channels into the pair buffer with a cascade's input gain, in double as the
// cascade's own first step.
void interleaveWithGain(const float* a, const float* b, double gain, float* pairs, int n) {
    int i = 0;
#ifdef COMPRESSOR_CROSSOVER_SSE2
    const __m128d g = _mm_set1_pd(gain);
    auto scaled = [&](__m128 two) {  // the low two floats, through double
        return _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(two), g));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(a + i);
        const __m128 y = _mm_loadu_ps(b + i);
        const __m128 first = _mm_unpacklo_ps(x, y);  // a0 b0 a1 b1
        const __m128 second = _mm_unpackhi_ps(x, y);
        _mm_storeu_ps(pairs + 2 * i,
                      _mm_movelh_ps(scaled(first), scaled(_mm_movehl_ps(first, first))));
        _mm_storeu_ps(pairs + 2 * i + 4,
                      _mm_movelh_ps(scaled(second), scaled(_mm_movehl_ps(second, second))));
    }
#endif
    for (; i < n; ++i) {
        pairs[2 * i] = static_cast<float>(gain * a[i]);
        pairs[2 * i + 1] = static_cast<float>(gain * b[i]);
    }
}

// The two channels out of the pair buffer; b may be null (an idle lane).
void deinterleave(const float* pairs, float* a, float* b, int n) {
    int i = 0;
#ifdef COMPRESSOR_CROSSOVER_SSE2
    if (b != nullptr) {
        for (; i + 4 <= n; i += 4) {
            const __m128 first = _mm_loadu_ps(pairs + 2 * i);
            const __m128 second = _mm_loadu_ps(pairs + 2 * i + 4);
            _mm_storeu_ps(a + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(b + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    }
#endif
    for (; i < n; ++i) {
        a[i] = pairs[2 * i];
        if (b != nullptr) b[i] = pairs[2 * i + 1];
    }
}

}  // namespace

CCrossover::CCrossover(int channels, int sampleRate, int blockSize, int latency, float frequency,
                       int maxOrder)
    : m_channels(std::max(channels, 0)),
      m_maxOrder(maxOrder),
      m_blockSize(std::max(blockSize, 1)),
      m_sampleRate(sampleRate),
      m_designer(maxOrder) {
    if (latency < 0) latency = m_blockSize / 2;
    m_latency = std::min(latency, m_blockSize);
    m_span = static_cast<std::size_t>(m_blockSize + m_latency);
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    // An odd channel count gets the idle lane's cascades and tail.
    const std::size_t lanes = (ch + 1) / 2 * 2;
    m_reversed.assign(ch * m_span, 0.0f);
    m_work.assign(ch * m_span, 0.0f);
    m_tail.assign(lanes * static_cast<std::size_t>(m_latency), 0.0f);
    m_pairs.assign(lanes * m_span, 0.0f);

    m_designer.design(m_sampleRate, kInitialRippleDb, kAttenuationDb, frequency,
                      static_cast<double>(frequency) + kTransitionHz, m_maxOrder);
    m_firstPass.reserve(lanes);
    m_secondPass.reserve(lanes);
    for (std::size_t c = 0; c < lanes; ++c) {
        m_firstPass.emplace_back(m_designer.coefficients());
        m_secondPass.emplace_back(m_designer.coefficients());
    }
    reset();
}

void CCrossover::setFrequency(int frequency) {
    m_designer.design(m_sampleRate, kRippleDb, kAttenuationDb, static_cast<double>(frequency),
                      static_cast<double>(frequency + static_cast<int>(kTransitionHz)), m_maxOrder);
    loadCascades();
}

void CCrossover::loadCascades() {
    for (CSectionCascade& s : m_firstPass) s.load(m_designer.coefficients());
    for (CSectionCascade& s : m_secondPass) s.load(m_designer.coefficients());
}

void CCrossover::reset() {
    std::fill(m_reversed.begin(), m_reversed.end(), 0.0f);
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    std::fill(m_tail.begin(), m_tail.end(), 0.0f);
    std::fill(m_pairs.begin(), m_pairs.end(), 0.0f);
    for (CSectionCascade& s : m_firstPass) s.reset();
    for (CSectionCascade& s : m_secondPass) s.reset();
}

void CCrossover::reverseInput(int c, const float* in) {
    // The last L samples of the reversed buffer are never written: zeros.
    float* r = reversed(c);
    const int f = m_blockSize;
    for (int i = 0; i < f; ++i) r[i] = in[f - 1 - i];
}

void CCrossover::joinTail(int c) {
    // Complete the previous block's last L samples with this block's
    // spill-over, and keep this block's own part of its last L samples. The
    // work buffer runs backwards in time (w[i] is time F - 1 - i, w[F + i]
    // the previous block's time F - 1 - i); the tail is kept in time order.
    float* w = work(c);
    float* t = tail(c);
    const int f = m_blockSize;
    const int l = m_latency;
    for (int i = 0; i < l; ++i) w[f + i] += t[l - 1 - i];
    for (int i = 0; i < l; ++i) t[l - 1 - i] = w[i];
}

void CCrossover::reverseWork(int c) {
    float* w = work(c);
    std::reverse(w, w + m_span);
}

void CCrossover::processReference(const float* const* in, float* const* out) {
    for (int c = 0; c < m_channels; ++c) processOneReference(c, in[c], out[c]);
}

// One channel the plain way: reversed input, backward pass, tail, forward pass.
void CCrossover::processOneReference(int c, const float* in, float* out) {
    const std::size_t cc = static_cast<std::size_t>(c);
    reverseInput(c, in);
    m_firstPass[cc].process(reversed(c), work(c), static_cast<int>(m_span));
    joinTail(c);
    reverseWork(c);
    m_secondPass[cc].process(work(c), out, m_blockSize);
}

void CCrossover::processIdentity(const float* const* in, float* const* out) {
    // With pass-through sections the low part is the input delayed by L; the
    // tail and the cascades' histories are left exactly as the two passes
    // would leave them, so a later redesign continues seamlessly.
    const int f = m_blockSize;
    const int l = m_latency;
    for (int c = 0; c < m_channels; ++c) {
        const std::size_t cc = static_cast<std::size_t>(c);
        reverseInput(c, in[c]);
        float* o = out[c];
        const float* r = reversed(c);
        float* t = tail(c);
        std::memmove(o + l, in[c], static_cast<std::size_t>(f - l) * sizeof(float));
        std::copy(t, t + l, o);
        for (int i = 0; i < l; ++i) t[l - 1 - i] = r[i];
        // The last two samples each pass saw: the reversed block and its L
        // zeros, then the delayed block now in out.
        float last[2];
        float scratch[2];
        const int span = static_cast<int>(m_span);
        const int n1 = std::min(span, 2);
        for (int k = 0; k < n1; ++k) {
            const int at = span - n1 + k;
            last[k] = at < f ? r[at] : 0.0f;
        }
        m_firstPass[cc].process(last, scratch, n1);
        const int n2 = std::min(f, 2);
        m_secondPass[cc].process(o + f - n2, scratch, n2);
    }
}

void CCrossover::processTwo(int c, const Lane& a, const Lane& b) {
    // Pair L + i of the buffer is sample i of the block. The backward pass
    // (the reference's reversed buffer, read from the end) runs L samples
    // beyond the block's start, over the zeros before it. Each cascade's
    // input gain is applied here, on the way into the buffer, as float(gain
    // x sample) like the cascade's own first step.
    const int f = m_blockSize;
    const int l = m_latency;
    const int span = static_cast<int>(m_span);
    const std::size_t ia = static_cast<std::size_t>(c);
    float* q = pairs(c);
    const double g1 = m_firstPass[ia].gain();
    std::fill(q, q + 2 * l, static_cast<float>(g1 * 0.0));
    float* block = q + 2 * l;
    interleaveWithGain(a.in, b.in, g1, block, f);
    using Direction = CSectionCascade::Direction;
    CSectionCascade::processInterleaved(m_firstPass[ia], m_firstPass[ia + 1], q, span,
                                        Direction::Backward);
    // The spill-over landed in pairs 0 .. L - 1, the times of the previous
    // block's last L samples: complete them with the tail (time order, as
    // here). This block's part of its last L samples, pairs F .. F + L - 1,
    // becomes the new tail.
    const double g2 = m_secondPass[ia].gain();
    float* ta = tail(c);
    float* tb = tail(c + 1);
    for (int i = 0; i < l; ++i) {
        q[2 * i] = static_cast<float>(g2 * (q[2 * i] + ta[i]));
        q[2 * i + 1] = static_cast<float>(g2 * (q[2 * i + 1] + tb[i]));
    }
    const float* own = q + 2 * f;
    for (int i = 0; i < l; ++i) {
        ta[i] = own[2 * i];
        tb[i] = own[2 * i + 1];
    }
    for (int i = 2 * l; i < 2 * f; ++i) q[i] = static_cast<float>(g2 * q[i]);
    CSectionCascade::processInterleaved(m_secondPass[ia], m_secondPass[ia + 1], q, f,
                                        Direction::Forward);
    deinterleave(q, a.low, b.low, f);  // b.low is null for the idle lane
    for (const Lane* lane : {&a, &b}) {
        if (lane->low != nullptr && lane->high != nullptr)
            subtractFromDelayed(lane->in, lane->low, lane->high, lane->delayed, f, l);
    }
}

void CCrossover::processLanes(const float* const* in, float* const* low, float* const* high,
                              float* const* delayed) {
    auto lane = [&](int c) {
        return Lane{in[c], low[c], high != nullptr ? high[c] : nullptr,
                    high != nullptr ? delayed[c] : nullptr};
    };
    int c = 0;
    for (; c + 1 < m_channels; c += 2) processTwo(c, lane(c), lane(c + 1));
    if (c < m_channels) {
        // The last of an odd count, beside the idle lane.
        processTwo(c, lane(c), Lane{in[c], nullptr});
    }
}

void CCrossover::process(const float* const* in, float* const* out) {
    if (m_designer.order() == 0) {
        processIdentity(in, out);
        return;
    }
    processLanes(in, out, nullptr, nullptr);
}

void CCrossover::processSplit(const float* const* in, float* const* low, float* const* high,
                              float* const* delayed) {
    if (m_designer.order() != 0) {
        processLanes(in, low, high, delayed);
        return;
    }
    processIdentity(in, low);
    for (int c = 0; c < m_channels; ++c)
        subtractFromDelayed(in[c], low[c], high[c], delayed[c], m_blockSize, m_latency);
}

}  // namespace dsp
