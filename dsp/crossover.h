// crossover.h: CCrossover, one band border of the band splitter.
//
// For each block of F samples per channel it delivers the low part of its
// input: the input run through an elliptic low-pass twice, backwards and then
// forwards in time, which is a zero-phase low-pass with the squared magnitude
// response, delayed by exactly L samples. The splitter forms the high part as
// the input delayed by L minus the low part, so the two always add up to the
// delayed input, whatever the filter.
//
// Block by block: the block is reversed and filtered together with L zeros
// (the backward pass, cut L samples beyond the block); its first L results,
// which belong to the previous block's last L samples, are carried over in a
// tail and completed with the next block's spill-over; the forward pass then
// filters the previous block's completed last L samples and the first F - L
// of the present block. The cascades keep their histories between blocks.
//
// Two channels at a time go through one buffer of interleaved pairs in
// natural time order: L zeros, then the block. The backward pass runs over it
// from the end, in place; the tail is joined where the spill-over landed, in
// the first L pairs; the forward pass then runs over the first F pairs. Nothing
// is reversed or copied between the passes. The tail is kept in time order.
// process and processReference share the tail and the cascades' histories, so
// either may follow the other on the same crossover. An odd channel goes
// through the same pair loop beside an idle lane of its own (a spare pair of
// cascades and a spare tail, fed with the same samples, whose results are
// dropped).
//
// The crossover always works on whole blocks of F samples. Buffers are taken
// at construction; process, setFrequency and reset allocate nothing.
#pragma once

#include <vector>

#include "dsp/crossover_biquad.h"
#include "dsp/crossover_design.h"

namespace dsp {

class CCrossover {
public:
    static constexpr double kInitialRippleDb = -0.3;  // the construction design
    static constexpr double kRippleDb = -0.03;        // every later design
    static constexpr double kAttenuationDb = -30.0;
    static constexpr double kTransitionHz = 300.0;  // stopband edge above the border

    // latency -1 means blockSize / 2 (rounded down); it is kept within
    // 0 .. blockSize.
    CCrossover(int channels, int sampleRate, int blockSize, int latency, float frequency,
               int maxOrder);
    virtual ~CCrossover() = default;

    CCrossover(const CCrossover&) = delete;
    CCrossover& operator=(const CCrossover&) = delete;

    // Filters one block of blockSize() samples of every channel; out may be in.
    virtual void process(const float* const* in, float* const* out);
    // Clears every buffer and filter history; keeps the coefficients.
    virtual void reset();

    // The plain per-channel version of process, kept as its reference.
    void processReference(const float* const* in, float* const* out);

    // Both parts of a band split in one pass: low gets process's output, high
    // the input delayed by L minus the low part. delayed[c] holds channel c's
    // L input samples before this block, in time order, and is left holding
    // this block's last L. Neither low nor high may be the input.
    void processSplit(const float* const* in, float* const* low, float* const* high,
                      float* const* delayed);

    // Redesigns for a new border (Hz); buffers and histories are kept.
    void setFrequency(int frequency);

    int channels() const { return m_channels; }
    int latency() const { return m_latency; }
    int blockSize() const { return m_blockSize; }
    int sampleRate() const { return m_sampleRate; }
    int maxOrder() const { return m_maxOrder; }
    const CFilterDesign& design() const { return m_designer; }

private:
    // By address, not by element: with a one-frame block L is 0 and the tail
    // has no element to name.
    float* reversed(int c) { return m_reversed.data() + static_cast<std::size_t>(c) * m_span; }
    float* work(int c) { return m_work.data() + static_cast<std::size_t>(c) * m_span; }
    float* tail(int c) { return m_tail.data() + static_cast<std::size_t>(c) * m_latency; }
    float* pairs(int c) { return m_pairs.data() + static_cast<std::size_t>(c / 2) * 2 * m_span; }
    void loadCascades();
    void processIdentity(const float* const* in, float* const* out);
    // One channel's part in processTwo. Without low the lane is idle (its
    // results are dropped); without high it delivers the low part only.
    struct Lane {
        const float* in;
        float* low;
        float* high = nullptr;
        float* delayed = nullptr;
    };
    void processTwo(int c, const Lane& a, const Lane& b);
    void processLanes(const float* const* in, float* const* low, float* const* high,
                      float* const* delayed);
    void processOneReference(int c, const float* in, float* out);
    void reverseInput(int c, const float* in);
    void joinTail(int c);
    void reverseWork(int c);

    int m_channels;
    int m_maxOrder;
    int m_latency;    // L
    int m_blockSize;  // F
    int m_sampleRate;
    std::size_t m_span;  // F + L
    std::vector<float> m_reversed;
    std::vector<float> m_work;
    std::vector<float> m_tail;
    std::vector<float> m_pairs;  // per two channels (or one and the idle lane): F + L pairs
    CFilterDesign m_designer;
    std::vector<CSectionCascade> m_firstPass;  // per channel, and the idle lane's after them
    std::vector<CSectionCascade> m_secondPass;
};

}  // namespace dsp
