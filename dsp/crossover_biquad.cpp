// crossover_biquad.cpp
//   CBiquad          reference section loop, identity copy, history flush
//   CSectionCascade  load, reference process (the side-by-side form is in
//                    crossover_biquad_interleaved.cpp)
#include "dsp/crossover_biquad.h"

#include <algorithm>
#include <cmath>

namespace dsp {

// ---- CBiquad ---------------------------------------------------------------

void CBiquad::setNumerator(double b0, double b1, double b2) {
    m_s.b0 = b0;
    m_s.b1 = b1;
    m_s.b2 = b2;
    updateIdentity();
}

void CBiquad::setDenominator(double a1, double a2) {
    m_s.a1 = a1;
    m_s.a2 = a2;
    updateIdentity();
}

void CBiquad::updateIdentity() {
    // The comparison is exact, so nearly neutral coefficients still run the full recursion. Both
    // setters call this because either one can make or end a pass-through.
    m_identity = m_s.a1 == 0.0 && m_s.a2 == 0.0 && m_s.b1 == 0.0 && m_s.b2 == 0.0 && m_s.b0 == 1.0;
}

void CBiquad::reset() { m_s.x1 = m_s.x2 = m_s.y1 = m_s.y2 = 0.0; }

void CBiquad::flushHistory() {
    if (std::fabs(m_s.y1) < kFlushBelow) m_s.y1 = 0.0;
    if (std::fabs(m_s.y2) < kFlushBelow) m_s.y2 = 0.0;
}

void CBiquad::process(const float* in, float* out, int n) {
    if (n <= 0) return;
    State& s = m_s;
    if (m_identity) {
        // A pass-through section: copy, with the history it would have had.
        for (int i = 0; i < n; ++i) {
            const double x = in[i];
            out[i] = in[i];
            s.x2 = s.x1;
            s.x1 = x;
        }
        // Output equals input here, so the y history is the x history; if load later sets other
        // coefficients, the recursion continues from real past samples.
        s.y1 = s.x1;
        s.y2 = s.x2;
        flushHistory();
        return;
    }
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int i = 0; i < n; ++i) {
        const double x = in[i];
        // The grouping must match stepSection and runPairs: another order of additions rounds
        // differently and would break the exact equality with processInterleaved. in[i] is read
        // before out[i] is written, so both may be one buffer.
        const double y = (((s.b1 * x1 + s.b2 * x2) - s.a2 * y2) + s.b0 * x) - s.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);
    }
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
    flushHistory();
}

// ---- CSectionCascade -------------------------------------------------------

CSectionCascade::CSectionCascade(const FilterCoefficients& coefficients) {
    load(coefficients);
    reset();
}

void CSectionCascade::load(const FilterCoefficients& coefficients) {
    const int previous = m_sectionCount;
    const double count = coefficients.sectionCount;
    // A negative or NaN count fails the comparison and gives 0 sections; 6.0 is capped to
    // kMaxSections, 4.
    m_sectionCount = count >= 0.0 ? std::min(static_cast<int>(count), kMaxSections) : 0;
    m_gain = coefficients.gain;
    for (int i = 0; i < m_sectionCount; ++i) {
        const FilterSection& c = coefficients.sections[static_cast<std::size_t>(i)];
        m_sections[i].setNumerator(1.0, c.b1, c.b2);
        m_sections[i].setDenominator(c.a1, c.a2);
        // Going from 1 to 2 sections clears only index 1, whose history may stem from an earlier,
        // longer cascade.
        if (i >= previous) m_sections[i].reset();
    }
}

void CSectionCascade::reset() {
    for (CBiquad& s : m_sections) s.reset();
}

void CSectionCascade::process(const float* in, float* out, int n) {
    // Rounded to float before the first section reads it; with no sections this scaled copy is the
    // whole result.
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(m_gain * in[i]);
    for (int j = 0; j < m_sectionCount; ++j) m_sections[j].process(out, out, n);
}

}  // namespace dsp
