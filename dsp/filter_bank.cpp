// filter_bank.cpp
//   construction   borders, buffers, crossovers and delays
//   process        fast form: no input copy, work buffers swapped, the last
//                  high part written straight into the top band
//   reference      the plain form, copy for copy
//   summing, solo, borders
#include "dsp/filter_bank.h"

#include <algorithm>
#include <cmath>

namespace dsp {

// The borders must be filled in first, because the crossovers below are built from m_upper.
CFilterBank::CFilterBank(int sampleRate, int channels, int blockSize, int bandCount, int maxOrder)
    : m_blockSize(std::max(blockSize, 1)),
      m_sampleRate(sampleRate),
      m_channels(std::max(channels, 0)),
      m_bandCount(std::clamp(bandCount, 1, kMaxBands)),
      m_maxOrder(maxOrder),
      m_latency(m_blockSize / 2) {
    const std::size_t n = static_cast<std::size_t>(m_bandCount);
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    const std::size_t f = static_cast<std::size_t>(m_blockSize);
    const float nyquist = static_cast<float>(m_sampleRate) * 0.5f;

    // Borders split 20 Hz .. half the sample rate into N equal steps on a
    // logarithmic scale (the engine sets its own right afterwards).
    m_lower.assign(n, kLowestBorder);
    m_upper.assign(n, nyquist);
    for (int k = 1; k < m_bandCount; ++k) {
        // 0.025 x the sample rate is half the rate over 20 Hz, so each step multiplies by the N-th
        // root of that ratio. At 48000 Hz with two bands the one border is 20 x sqrt(1200), about
        // 693 Hz.
        const double border =
            20.0 * std::pow(0.025 * m_sampleRate, static_cast<double>(k) / m_bandCount);
        m_upper[static_cast<std::size_t>(k - 1)] = static_cast<float>(border);
        m_lower[static_cast<std::size_t>(k)] = static_cast<float>(border);
    }

    m_bandData.assign(n * ch * f, 0.0f);
    m_bandChannels.resize(n);
    // The channel pointers lead straight into m_bandData, so it must keep its size from here on.
    // Each channel array is filled before its data() is stored, because push_back may move it.
    for (std::size_t b = 0; b < n; ++b) {
        for (std::size_t c = 0; c < ch; ++c)
            m_bandChannels[b].push_back(&m_bandData[(b * ch + c) * f]);
        m_bandPtrs.push_back(m_bandChannels[b].data());
    }

    for (int k = 0; k + 1 < m_bandCount; ++k) {
        m_crossovers.push_back(
            std::make_unique<CCrossover>(m_channels, m_sampleRate, m_blockSize, m_latency,
                                         m_upper[static_cast<std::size_t>(k)], m_maxOrder));
    }
    const std::size_t l = static_cast<std::size_t>(m_latency);
    m_highHistoryData.assign((n - 1) * ch * l, 0.0f);
    m_highHistory.resize(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // Pointer arithmetic instead of indexing: a block size of 1 gives L = 0, and then there is
        // no element to refer to.
        for (std::size_t c = 0; c < ch; ++c)
            m_highHistory[k].push_back(m_highHistoryData.data() + (k * ch + c) * l);
    }
    // With N = 5 and L = 256, bands 0, 1 and 2 wait 768, 512 and 256 samples; the top two bands
    // are already level with each other.
    for (int k = 0; k + 2 < m_bandCount; ++k) {
        m_alignDelays.push_back(std::make_unique<CRingBuffer>(
            m_channels, (m_bandCount - 2 - k) * m_latency, m_blockSize));
    }

    m_workData.assign(2 * ch * f, 0.0f);
    for (std::size_t c = 0; c < ch; ++c) {
        m_workA.push_back(&m_workData[c * f]);
        m_workB.push_back(&m_workData[(ch + c) * f]);
    }
}

CFilterBank::~CFilterBank() = default;

void CFilterBank::delayHigh(int border, const float* const* src, float* const* dst, int frames) {
    // dst = src delayed by L; the history keeps the last L inputs in time order.
    const int l = m_latency;
    for (int c = 0; c < m_channels; ++c) {
        float* history =
            m_highHistory[static_cast<std::size_t>(border)][static_cast<std::size_t>(c)];
        const float* x = src[c];
        float* y = dst[c];
        // With L = 4 and 8 frames, y gets the four old samples and x[0..3], and x[4..7] becomes
        // the history. y is written before x is fully read, so the two must not share memory.
        if (frames >= l) {
            std::copy_n(history, l, y);
            std::copy_n(x, frames - l, y + l);
            std::copy_n(x + (frames - l), l, history);
        } else {
            // With L = 4 and 3 frames, three old samples go out, the fourth moves to the front and
            // the three new ones follow it. The ranges may overlap in std::copy because the move
            // is towards the front.
            std::copy_n(history, frames, y);
            std::copy(history + frames, history + l, history);
            std::copy_n(x, frames, history + (l - frames));
        }
    }
}

void CFilterBank::reset() {
    for (auto& x : m_crossovers) x->reset();
    std::fill(m_highHistoryData.begin(), m_highHistoryData.end(), 0.0f);
    for (auto& d : m_alignDelays) d->clear();
    std::fill(m_bandData.begin(), m_bandData.end(), 0.0f);
}

// A border is stored twice, as the upper edge of one band and the lower edge of the next, and both
// must change together. The crossover gets whole Hz: 692.8 stays in the tables but is passed on as
// 692. Limiting comes before that cast, which is undefined for NaN.
void CFilterBank::setBorder(Hertz requested, int border) {
    if (border < 1 || border >= m_bandCount) return;
    const float frequency = borderFrequency(requested, m_sampleRate).value;
    m_upper[static_cast<std::size_t>(border - 1)] = frequency;
    m_lower[static_cast<std::size_t>(border)] = frequency;
    m_crossovers[static_cast<std::size_t>(border - 1)]->setFrequency(static_cast<int>(frequency));
}

Hertz CFilterBank::borderFrequency(Hertz requested, int sampleRate) {
    float frequency = requested.value;
    const float nyquist = static_cast<float>(sampleRate) * 0.5f;
    // The cap comes before the floor, so 20 Hz wins when the sample rate is below 40 Hz. At 48000
    // Hz a request of 30000 becomes 24000 and one of 5 becomes 20.
    if (!(frequency <= nyquist)) frequency = nyquist;  // also NaN
    if (frequency < kLowestBorder) frequency = kLowestBorder;
    return Hertz{frequency};
}

void CFilterBank::setSolo(int band) {
    // The number is kept as given, even out of range; m_soloOn guards its use as an index in
    // sumBands.
    m_soloBand = band;
    m_soloOn = band >= 0 && band < m_bandCount;
}

void CFilterBank::sumBands(const float* const* const* bands, float* const* out, int frames) const {
    if (m_soloOn) {
        const float* const* solo = bands[m_soloBand];
        for (int c = 0; c < m_channels; ++c) std::copy_n(solo[c], frames, out[c]);
        return;
    }
    // Added band by band in order, sample by sample in one pass.
    for (int c = 0; c < m_channels; ++c) {
        float* o = out[c];
        const float* b0 = bands[0][c];
        // A float sum depends on its order, so the brackets spell out the order processReference
        // also uses.
        switch (m_bandCount) {
            case 1: std::copy_n(b0, frames, o); break;
            case 2: {
                const float* b1 = bands[1][c];
                for (int i = 0; i < frames; ++i) o[i] = b0[i] + b1[i];
                break;
            }
            case 3: {
                const float* b1 = bands[1][c];
                const float* b2 = bands[2][c];
                for (int i = 0; i < frames; ++i) o[i] = (b0[i] + b1[i]) + b2[i];
                break;
            }
            case 4: {
                const float* b1 = bands[1][c];
                const float* b2 = bands[2][c];
                const float* b3 = bands[3][c];
                for (int i = 0; i < frames; ++i) o[i] = ((b0[i] + b1[i]) + b2[i]) + b3[i];
                break;
            }
            // Reads exactly five bands, so a larger kMaxBands would need a case of its own.
            default: {
                const float* b1 = bands[1][c];
                const float* b2 = bands[2][c];
                const float* b3 = bands[3][c];
                const float* b4 = bands[4][c];
                for (int i = 0; i < frames; ++i) o[i] = (((b0[i] + b1[i]) + b2[i]) + b3[i]) + b4[i];
                break;
            }
        }
    }
}

// The input is last read at the first border and out is written only by sumBands at the end, which
// is why the two may be the same arrays.
void CFilterBank::process(const float* const* in, float* const* out, int frames) {
    frames = std::min(frames, m_blockSize);
    if (frames <= 0) return;
    const int last = m_bandCount - 1;
    if (last == 0) {
        for (int c = 0; c < m_channels; ++c) std::copy_n(in[c], frames, m_bandPtrs[0][c]);
    }
    // src is what is left above the previous border; the high part goes to
    // the other work buffer, or for the last border straight into the top band.
    // The crossovers read whole blocks, so a shorter input is copied first.
    const float* const* src = in;
    if (last > 0 && frames < m_blockSize) {
        for (int c = 0; c < m_channels; ++c)
            std::copy_n(in[c], frames, m_workB[static_cast<std::size_t>(c)]);
        src = m_workB.data();
    }
    for (int k = 0; k < last; ++k) {
        // src and dst must not share a buffer. With five bands the high part goes to A, B, A and
        // then band 4, each step reading what the one before wrote. A short input starts in B, so
        // the first step can still write A.
        float* const* dst = (k == last - 1) ? m_bandPtrs[static_cast<std::size_t>(last)]
                                            : (k % 2 == 0 ? m_workA.data() : m_workB.data());
        float* const* low = m_bandPtrs[static_cast<std::size_t>(k)];
        CCrossover& crossover = *m_crossovers[static_cast<std::size_t>(k)];
        if (frames == m_blockSize) {
            // Low part, delay and subtraction in the crossover's own last pass.
            crossover.processSplit(src, low, dst,
                                   m_highHistory[static_cast<std::size_t>(k)].data());
        } else {
            // The delay puts the input L samples late into dst, in step with the low part, so the
            // subtraction leaves the high part.
            delayHigh(k, src, dst, frames);
            crossover.process(src, low);
            for (int c = 0; c < m_channels; ++c) {
                float* h = dst[c];
                const float* l = low[c];
                for (int i = 0; i < frames; ++i) h[i] -= l[i];
            }
        }
        src = dst;
    }
    // Runs before processBands, so that the bands are already in step with each other when they
    // are processed.
    for (int k = 0; k + 2 < m_bandCount; ++k) {
        float* const* b = m_bandPtrs[static_cast<std::size_t>(k)];
        m_alignDelays[static_cast<std::size_t>(k)]->process(b, 0, b, 0, frames);
    }
    processBands(m_bandPtrs.data(), frames);
    sumBands(m_bandPtrs.data(), out, frames);
}

// Moves on the same high path histories and alignment delays as process, so a block must go
// through one of the two, not both.
void CFilterBank::processReference(const float* const* in, float* const* out, int frames) {
    frames = std::min(frames, m_blockSize);
    if (frames <= 0) return;
    float* const* a = m_workA.data();
    float* const* b = m_workB.data();
    for (int c = 0; c < m_channels; ++c) std::copy_n(in[c], frames, a[c]);
    // At each turn a holds what is left above the previous border. The delayed copy goes to b,
    // because delayHigh cannot work in place, and returns to a after the subtraction.
    for (int k = 0; k + 1 < m_bandCount; ++k) {
        float* const* low = m_bandPtrs[static_cast<std::size_t>(k)];
        delayHigh(k, a, b, frames);
        m_crossovers[static_cast<std::size_t>(k)]->processReference(a, low);
        for (int c = 0; c < m_channels; ++c)
            for (int i = 0; i < frames; ++i) b[c][i] = b[c][i] - low[c][i];
        for (int c = 0; c < m_channels; ++c) std::copy_n(b[c], frames, a[c]);
    }
    // With one band the loop above does not run, and band 0 gets the input unchanged.
    float* const* top = m_bandPtrs[static_cast<std::size_t>(m_bandCount - 1)];
    for (int c = 0; c < m_channels; ++c) std::copy_n(a[c], frames, top[c]);
    for (int k = 0; k + 2 < m_bandCount; ++k) {
        float* const* band = m_bandPtrs[static_cast<std::size_t>(k)];
        m_alignDelays[static_cast<std::size_t>(k)]->process(band, 0, band, 0, frames);
    }
    processBandsReference(m_bandPtrs.data(), frames);
    if (m_soloOn) {
        sumBands(m_bandPtrs.data(), out, frames);
        return;
    }
    for (int c = 0; c < m_channels; ++c) {
        std::copy_n(m_bandPtrs[0][c], frames, out[c]);
        for (int bb = 1; bb < m_bandCount; ++bb)
            for (int i = 0; i < frames; ++i)
                out[c][i] += m_bandPtrs[static_cast<std::size_t>(bb)][c][i];
    }
}

}  // namespace dsp
