// signal_path.h: CSignalPath, one complete signal path of the dynamics
// engine: a band splitter and the compensation delay that tops its latency
// up to the engine's constant one, with the structure it was built and set
// for (band count, mode, borders).
//
// The engine runs one path, or two side by side while it crossfades from the
// path it had to one with another band count, mode or border. Paths are
// built off the audio thread (construction allocates); setMode, reset and
// the setters of the splitter allocate nothing, since the compensation delay
// holds room for the largest delay any mode needs.
#pragma once

#include <memory>

#include "dsp/band_curve_record.h"
#include "dsp/band_splitter.h"
#include "dsp/ring_buffer.h"
#include "dsp/units.h"

namespace dsp {

class CSignalPath {
public:
    // May throw std::bad_alloc.
    CSignalPath(int sampleRate, int channels, int blockSize, int bandCount, int maxOrder);

    CSignalPath(const CSignalPath&) = delete;
    CSignalPath& operator=(const CSignalPath&) = delete;

    // Classic (0) or Complex (non-zero) for every band, and the compensation
    // for it. The delay keeps its history when its length does not change.
    void setMode(std::int16_t mode);
    // Records and sets border k (1 .. 4; beyond the band count only recorded).
    void setBorder(float hertz, int border);
    // Silent history everywhere.
    void reset();

    // A spare path of the same band count can travel with this one through
    // the engine's mailbox, so the two arrive together.
    void attachSpare(std::unique_ptr<CSignalPath> spare) { m_spare = std::move(spare); }
    std::unique_ptr<CSignalPath> detachSpare() { return std::move(m_spare); }

    CBandSplitter& splitter() { return m_splitter; }
    const CBandSplitter& splitter() const { return m_splitter; }
    CRingBuffer& compensation() { return m_compensation; }
    const CRingBuffer& compensation() const { return m_compensation; }
    int bandCount() const { return m_splitter.bandCount(); }
    int maxLatency() const { return m_maxLatency; }
    std::int16_t mode() const { return m_mode; }
    // 0 until the border was set.
    float border(int k) const { return m_borders[k]; }

private:
    CBandSplitter m_splitter;
    CRingBuffer m_compensation;
    int m_maxLatency;
    std::int16_t m_mode = 0;
    float m_borders[kBorderCount + 1] = {};
    std::unique_ptr<CSignalPath> m_spare;
};

}  // namespace dsp
