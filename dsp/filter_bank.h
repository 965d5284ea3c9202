// filter_bank.h: CFilterBank, the separating and summing half
// of the band splitter.
//
// It divides each block into N = 1..5 bands with a cascade of zero-phase
// crossovers: crossover k takes the low part of what is left above border
// k - 1, and the high part is that signal delayed by the crossover latency L
// minus its low part. Delays put every band on the same time base of
// (N - 1) x L samples, so without band processing the bands add up to the
// input delayed by (N - 1) x L, whatever the filters.
//
//   band k  = k high paths + one low-pass + (N - 2 - k) x L alignment
//   band N-1 = N - 1 high paths
//
// Between separation and summing a derived class processes the bands
// (processBands). sumBands adds them up, or passes the solo band alone.
//
// Every buffer is taken at construction; process allocates nothing. The
// crossovers work on whole blocks: with more than one band, call process with
// frames equal to the block size (longer blocks are cut to it).
#pragma once

#include <memory>
#include <vector>

#include "dsp/band_curve_record.h"
#include "dsp/crossover.h"
#include "dsp/ring_buffer.h"
#include "dsp/units.h"

namespace dsp {

class CFilterBank {
public:
    static constexpr int kMaxBands = dsp::kMaxBands;
    static constexpr float kLowestBorder = 20.0f;

    // bandCount is kept within 1 .. kMaxBands.
    CFilterBank(int sampleRate, int channels, int blockSize, int bandCount, int maxOrder);
    virtual ~CFilterBank();

    CFilterBank(const CFilterBank&) = delete;
    CFilterBank& operator=(const CFilterBank&) = delete;

    // Clears every crossover, delay and band buffer.
    virtual void reset();
    // One block; in and out may be the same channel arrays.
    virtual void process(const float* const* in, float* const* out, int frames);
    // bands[b] is the channel array of band b.
    virtual void processBands(float* const* const* bands, int frames) = 0;

    // The plain form of process, step by step through two work buffers; it
    // calls processBandsReference (processBands unless overridden).
    void processReference(const float* const* in, float* const* out, int frames);

    // Moves border k (1 .. N - 1), between band k - 1 and band k; the
    // frequency is kept within 20 Hz .. half the sample rate. Other k: nothing.
    void setBorder(Hertz frequency, int border);
    // The frequency a border asked for lies at: within 20 Hz .. half the
    // sample rate, half the rate for NaN. What editors show of a program.
    static Hertz borderFrequency(Hertz requested, int sampleRate);
    // -1 (or any band outside 0 .. N - 1) switches solo off.
    void setSolo(int band);
    void sumBands(const float* const* const* bands, float* const* out, int frames) const;

    // 4 x L: the crossover part of the latency with five bands.
    int maxLatency() const { return 4 * m_latency; }
    // (N - 1) x L.
    int currentLatency() const { return (m_bandCount - 1) * m_latency; }

    int bandCount() const { return m_bandCount; }
    int channels() const { return m_channels; }
    int blockSize() const { return m_blockSize; }
    int sampleRate() const { return m_sampleRate; }
    int crossoverLatency() const { return m_latency; }
    int soloBand() const { return m_soloBand; }
    bool soloOn() const { return m_soloOn; }
    float lowerBorder(int band) const { return m_lower[static_cast<std::size_t>(band)]; }
    float upperBorder(int band) const { return m_upper[static_cast<std::size_t>(band)]; }
    const CCrossover& crossover(int k) const { return *m_crossovers[static_cast<std::size_t>(k)]; }
    float* const* band(int b) const { return m_bandPtrs[static_cast<std::size_t>(b)]; }

protected:
    virtual void processBandsReference(float* const* const* bands, int frames) {
        processBands(bands, frames);
    }

private:
    int m_blockSize;
    int m_sampleRate;
    int m_channels;
    int m_bandCount;
    int m_maxOrder;
    int m_latency;  // L of every crossover
    int m_soloBand = -1;
    bool m_soloOn = false;
    std::vector<float> m_lower;  // per band, Hz
    std::vector<float> m_upper;
    std::vector<float> m_bandData;                          // N x channels x block size
    std::vector<std::vector<float*>> m_bandChannels;        // per band: channel pointers
    std::vector<float* const*> m_bandPtrs;                  // per band: its channel array
    std::vector<std::unique_ptr<CCrossover>> m_crossovers;  // N - 1
    // Per border: the L input samples before the block of every channel, the
    // history of its high path's delay.
    std::vector<float> m_highHistoryData;            // (N - 1) x channels x L
    std::vector<std::vector<float*>> m_highHistory;  // per border: channel pointers
    // The high path's delay of border k: dst = src delayed by L (dst is not src).
    void delayHigh(int border, const float* const* src, float* const* dst, int frames);
    std::vector<std::unique_ptr<CRingBuffer>> m_alignDelays;  // N - 2
    std::vector<float> m_workData;                            // A and B, channels x block size each
    std::vector<float*> m_workA;
    std::vector<float*> m_workB;
};

}  // namespace dsp
