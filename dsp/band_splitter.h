// band_splitter.h: CBandSplitter, the filter bank with a gain and a band
// compressor on every band.
//
// Between separation and summing each band is multiplied by its gain (skipped
// at exactly 1.0) and then compressed, so a raised band gain drives that
// band's compressor harder. The latency adds the compressors' look-ahead to
// the crossovers' part:
//   maxLatency     = compressor latency (both stages) + 4 x L
//   currentLatency = compressor latency of the mode + (N - 1) x L
// The engine delays its output by the difference, so what it reports never
// changes with band count or mode.
//
// All buffers are taken at construction; process allocates nothing.
#pragma once

#include <memory>
#include <vector>

#include "dsp/band_compressor.h"
#include "dsp/filter_bank.h"

namespace dsp {

class CBandSplitter : public CFilterBank {
public:
    CBandSplitter(int sampleRate, int channels, int blockSize, int bandCount, int maxOrder);
    ~CBandSplitter() override;

    void reset() override;
    void processBands(float* const* const* bands, int frames) override;

    // Gain of band b (linear factor 10^(dB/20)); other b: nothing. With ramp
    // the next block moves from the present gain to the new one over its
    // length (gain_ramp.h); without, the gain is the new one at once.
    void setBandGain(Decibels gain, int band, bool ramp = false);
    // Hands a 256-entry gain table to band b's compressor; other b: nothing.
    void setBandCurve(const float* table, int band);
    // Classic (0) or Complex (1) for every band.
    void setMode(float mode);
    // The band compressor's level, the meter source; 0.0 for other b.
    float bandLevel(int band) const;

    int maxLatency() const;
    int currentLatency() const;

    // The gain the band has reached (or will have after the next block).
    float bandGain(int band) const { return m_targets[static_cast<std::size_t>(band)]; }
    const CBandCompressor& compressor(int band) const {
        return *m_compressors[static_cast<std::size_t>(band)];
    }

protected:
    void processBandsReference(float* const* const* bands, int frames) override;

private:
    // Band b's gain for this block, multiplied in; the same in both forms.
    void applyBandGain(float* const* band, int b, int frames);

    std::vector<std::unique_ptr<CBandCompressor>> m_compressors;
    std::vector<CBandCompressor*> m_compressorPtrs;
    std::vector<float> m_gains;      // per band: the gain the last block ended with
    std::vector<float> m_targets;    // per band: the gain the next block ends with
    std::vector<float> m_rampGains;  // one block of a moving gain
};

}  // namespace dsp
