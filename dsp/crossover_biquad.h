// crossover_biquad.h: the crossover's filter sections.
//
//   CBiquad          one second-order section, direct form I, double history
//   CSectionCascade  an input gain followed by up to kMaxSections biquads
//
// Per sample, in double precision, stored as float:
//     y = (((b1 x1 + b2 x2) - a2 y2) + b0 x) - a1 y1
// The history terms first and the y1 term last keep both the recursion and
// the path from a section's input to its output short, so that the sections
// of a cascade overlap when they run sample by sample. At the end of every call
// each output history value below 1/60000 in magnitude is set to 0, so that
// decaying tails never reach very small numbers. A cascade writes every
// section's output as float before the next section reads it.
//
// processInterleaved runs two cascades with the same coefficients (the two
// channels of a crossover) side by side and gives exactly the results of two
// process calls; process stays the plain reference. The two channels share a
// vector of doubles; with two sections on a processor with AVX2 all four
// recursions share one wider vector, the second section running a few samples
// behind the first (crossover_biquad_interleaved.cpp).
#pragma once

#include "dsp/crossover_design.h"

namespace dsp {

class CBiquad {
public:
    static constexpr double kFlushBelow = 1.0 / 60000.0;

    CBiquad() = default;

    void setNumerator(double b0, double b1, double b2);
    void setDenominator(double a1, double a2);
    void process(const float* in, float* out, int n);
    void reset();

    bool isIdentity() const { return m_identity; }

    // Coefficients and history, for the cascade's side-by-side loop.
    struct State {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0;
        double a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0;
        double y1 = 0.0, y2 = 0.0;
    };
    State& state() { return m_s; }
    const State& state() const { return m_s; }
    // The end-of-call flush of tiny output history values.
    void flushHistory();

private:
    void updateIdentity();

    State m_s;
    bool m_identity = true;
};

class CSectionCascade {
public:
    static constexpr int kMaxSections = FilterCoefficients::kMaxSections;

    explicit CSectionCascade(const FilterCoefficients& coefficients);
    virtual ~CSectionCascade() = default;

    // Takes over section count, gain and coefficients and keeps the
    // histories; a section that was not in use before starts from silence.
    void load(const FilterCoefficients& coefficients);
    // out[i] = gain * in[i], then every section filters out in place.
    // in and out may be the same buffer.
    void process(const float* in, float* out, int n);
    void reset();

    int sectionCount() const { return m_sectionCount; }
    double gain() const { return m_gain; }
    const CBiquad& section(int i) const { return m_sections[i]; }

    // The sections of two cascades for two channels interleaved in one
    // buffer, filtered in place: pairs[2 i] is channel a's sample i,
    // pairs[2 i + 1] channel b's. The input gain is the caller's: the buffer
    // holds float(gain() x input), what process makes of its input first, so
    // the caller can fold it into the loop that fills the buffer. Forward
    // takes pair 0 first, Backward pair n - 1 first (time runs from the end
    // of the buffer to its start). With that, equals a.process and b.process
    // on the two channels in the order taken.
    enum class Direction { Forward, Backward };
    static void processInterleaved(CSectionCascade& a, CSectionCascade& b, float* pairs, int n,
                                   Direction direction);
    // Without the AVX loop, as on processors without AVX2.
    static void processInterleavedNarrow(CSectionCascade& a, CSectionCascade& b, float* pairs,
                                         int n, Direction direction);

private:
    static void runInterleavedWith(CSectionCascade& a, CSectionCascade& b, float* pairs, int n,
                                   Direction direction, bool wide);

    int m_sectionCount = 0;
    double m_gain = 1.0;
    CBiquad m_sections[kMaxSections];
};

}  // namespace dsp
