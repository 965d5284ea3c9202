/*
 * Pairs a band splitter with a delay covering whatever latency the current mode leaves below the
 * maximum, so their sum stays the same in both modes.
 */
#include "dsp/signal_path.h"

#include <algorithm>

namespace dsp {

CSignalPath::CSignalPath(int sampleRate, int channels, int blockSize, int bandCount, int maxOrder)
    : m_splitter(sampleRate, channels, blockSize, bandCount, maxOrder),
      m_compensation(std::max(channels, 1), 0, std::max(blockSize, 1)),
      m_maxLatency(m_splitter.maxLatency()) {
    // Room for every compensation the modes need, so that setMode never
    // allocates.
    m_compensation.reserve(m_maxLatency);
    setMode(0);
}

void CSignalPath::setMode(std::int16_t mode) {
    m_mode = mode;
    m_splitter.setMode(static_cast<float>(mode));
    // The splitter has to switch first, so that currentLatency() already answers for the new mode.
    m_compensation.setDelay(m_maxLatency - m_splitter.currentLatency());
}

void CSignalPath::setBorder(float hertz, int border) {
    // Borders count from 1, so slot 0 of the array is never written.
    if (border < 1 || border > kBorderCount) return;
    m_borders[border] = hertz;
    m_splitter.setBorder(Hertz{hertz}, border);
}

void CSignalPath::reset() {
    m_splitter.reset();
    m_compensation.clear();
}

}  // namespace dsp
