// CBandCompressor: applies one band's characteristic (a 256-entry gain table
// over the input amplitude) to the band signal, in place, through one or two
// look-ahead stages in series:
//   Classic (mode 0): stage A alone, attack 6 ms / release 30 ms, whole gain.
//   Complex (mode != 0): stage A (10 ms / 100 ms, every 60 samples) then
//     stage B (2 ms / 25 ms, every 30 samples), each with the square root of
//     the table gain (half the gain change in dB).
// latency() is both stages' look-ahead whatever the mode, currentLatency()
// the look-ahead of the stages that run in the present mode.
//
// Until the first setCurve the table is unity (1.0 everywhere).
#pragma once

#include <cstdint>

#include "dsp/compressor_stage.h"

namespace dsp {

class CBandCompressor {
public:
    static constexpr int kTableSize = CCompressorStage::kTableSize;
    static constexpr std::int16_t kClassic = 0;
    static constexpr std::int16_t kComplex = 1;

    CBandCompressor(float sampleRate, int channels);
    virtual ~CBandCompressor() = default;

    CBandCompressor(const CBandCompressor&) = delete;
    CBandCompressor& operator=(const CBandCompressor&) = delete;

    void setMode(std::int16_t mode);
    // Copies the 256 gains and gives both stages the ones for the mode.
    void setCurve(const float* table);

    void process(float* const* band, int frames);
    void processReference(float* const* band, int frames);

    // Every compressor on its own band (bands[i] belongs to compressors[i]),
    // in place: the same samples as each one's process, with the stages of
    // up to four bands (eight with AVX2) side by side in vector lanes.
    static void processBands(CBandCompressor* const* compressors, float* const* const* bands,
                             int count, int frames);

    int latency() const;
    int currentLatency() const;
    float level() const { return m_stageA.level(); }
    void reset();

    std::int16_t mode() const { return m_mode; }
    const float* curve() const { return m_table; }
    const CCompressorStage& stageA() const { return m_stageA; }
    const CCompressorStage& stageB() const { return m_stageB; }

private:
    CCompressorStage m_stageA;
    CCompressorStage m_stageB;
    float m_table[kTableSize];
    std::int16_t m_mode = kClassic;
};

}  // namespace dsp
