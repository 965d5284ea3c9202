#include "dsp/crossover.h"

#include <algorithm>
#include <cstring>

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
    const float* inA = a.in;
    const float* inB = b.in;
    for (int i = 0; i < f; ++i) {
        block[2 * i] = static_cast<float>(g1 * inA[i]);
        block[2 * i + 1] = static_cast<float>(g1 * inB[i]);
    }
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
    for (const Lane* lane : {&a, &b}) {
        if (lane->low == nullptr) continue;  // the idle lane
        const float* p = q + (lane == &a ? 0 : 1);
        float* low = lane->low;
        for (int i = 0; i < f; ++i) low[i] = p[2 * i];
        if (lane->high != nullptr)
            subtractFromDelayed(lane->in, low, lane->high, lane->delayed, f, l);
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
