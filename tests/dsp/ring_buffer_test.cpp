/*
 * Checks that a multichannel delay line returns each sample a fixed number of frames later,
 * whatever the block sizes and whether it writes in place or into separate buffers. Most tests
 * build a ramp, send it through the delay in consecutive blocks, join the output and compare it
 * with the input shifted by the delay. The delay object carries its history from one call to the
 * next, so blocks must be fed in signal order. Clearing, changing the delay and reserving room are
 * tested by what they leave of that history.
 */
#include "dsp/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/guarded_buffer.h"

using dsp::CRingBuffer;
using dsp_test::GuardedBuffer;

namespace {

// Runs a whole signal per channel through the delay in the given block
// sizes, either in place or from one buffer into another (with offsets), and
// returns what came out. Checks the guards around every block.
std::vector<std::vector<float>> runBlocks(CRingBuffer& delay,
                                          const std::vector<std::vector<float>>& signal,
                                          const std::vector<int>& blocks, bool inPlace) {
    // The block sizes together must not exceed the length of any channel, since the reads from the
    // signal are not range-checked.
    const int channels = static_cast<int>(signal.size());
    std::vector<std::vector<float>> result(signal.size());
    std::size_t position = 0;
    for (int frames : blocks) {
        // The two offsets differ so that a mix-up of input and output offset shows as a shift of
        // two samples.
        constexpr int kInOffset = 3;
        constexpr int kOutOffset = 5;
        std::vector<GuardedBuffer> in, out;
        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;
        for (int c = 0; c < channels; ++c) {
            in.emplace_back(frames + kInOffset);
            out.emplace_back(frames + kOutOffset);
        }
        // Pointers are taken only after both vectors have all their buffers, because growing a
        // vector may move its elements and could leave earlier pointers stale.
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < frames; ++i) {
                in[c][kInOffset + i] = signal[c][position + i];
            }
            inPointers.push_back(in[c].data());
            outPointers.push_back(inPlace ? in[c].data() : out[c].data());
        }
        // In place means the same address, so the output then has to use the input's offset as
        // well.
        const int outOffset = inPlace ? kInOffset : kOutOffset;
        delay.process(inPointers.data(), kInOffset, outPointers.data(), outOffset, frames);
        for (int c = 0; c < channels; ++c) {
            EXPECT_TRUE(in[c].guardsIntact());
            EXPECT_TRUE(out[c].guardsIntact());
            for (int i = 0; i < frames; ++i) {
                result[c].push_back(outPointers[c][outOffset + i]);
            }
        }
        position += static_cast<std::size_t>(frames);
    }
    return result;
}

// Values start at 1, so a real sample can't be mistaken for the initial silence, and at any one
// time neighbouring channels differ by 1000, which exposes swapped channels.
std::vector<std::vector<float>> rampSignal(int channels, int length) {
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        for (int t = 0; t < length; ++t) {
            signal[c].push_back(static_cast<float>(1 + t + 1000 * c));
        }
    }
    return signal;
}

// out[t] = in[t - delay], zeros before the start.
void expectPureDelay(const std::vector<std::vector<float>>& signal,
                     const std::vector<std::vector<float>>& out, int delay) {
    for (std::size_t c = 0; c < signal.size(); ++c) {
        // Guards the indexing below; a failed ASSERT leaves only this helper, and the calling test
        // carries on.
        ASSERT_EQ(out[c].size(), signal[c].size());
        for (std::size_t t = 0; t < signal[c].size(); ++t) {
            // The comparison is made in int before subtracting, as t - delay would wrap round in
            // unsigned arithmetic. With delay 3, t = 2 expects 0 and t = 3 expects the first
            // sample.
            const float expected =
                static_cast<int>(t) < delay ? 0.0f : signal[c][t - static_cast<std::size_t>(delay)];
            ASSERT_EQ(out[c][t], expected) << "channel " << c << " t " << t;
        }
    }
}

// With delay 3, the first block gives three zeros and sample 1; samples 2, 3 and 4 are held back
// and come out ahead of 5 in the second.
TEST(RingBuffer, ExampleInPlace) {
    CRingBuffer delay(1, 3, 4);
    float block[4] = {1, 2, 3, 4};
    float* channels[1] = {block};
    delay.process(channels, 0, channels, 0, 4);
    EXPECT_EQ(std::vector<float>(block, block + 4), (std::vector<float>{0, 0, 0, 1}));
    const float next[4] = {5, 6, 7, 8};
    std::copy(next, next + 4, block);
    delay.process(channels, 0, channels, 0, 4);
    EXPECT_EQ(std::vector<float>(block, block + 4), (std::vector<float>{2, 3, 4, 5}));
}

// blockSize goes to the constructor, while blocks lists the frame counts really passed to process,
// which may be larger.
struct DelayCase {
    const char* name;
    int channels;
    int delay;
    int blockSize;
    bool inPlace;
    std::vector<int> blocks;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// DelayCase.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class RingBufferDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(RingBufferDelay, IsAPureDelayAcrossBlocks) {
    const DelayCase& c = GetParam();
    CRingBuffer delay(c.channels, c.delay, c.blockSize);
    ASSERT_EQ(delay.isAllocated(), 1);
    const int length = std::accumulate(c.blocks.begin(), c.blocks.end(), 0);
    const auto signal = rampSignal(c.channels, length);
    expectPureDelay(signal, runBlocks(delay, signal, c.blocks, c.inPlace), c.delay);
}

// The splits sit around the limits: 50 frames in place against a block size of 16, or 90, 91 and
// 92 frames against a delay of 91.
const DelayCase kDelayCases[] = {
    {"ZeroDelaySeparate", 2, 0, 64, false, {64, 17, 1, 64}},
    {"ZeroDelayInPlace", 2, 0, 64, true, {64, 17, 1, 200}},
    {"SeparateLongBlocks", 2, 10, 64, false, {64, 64, 33, 64}},
    {"SeparateShorterThanDelay", 2, 10, 64, false, {3, 9, 1, 10, 64, 2}},
    {"InPlaceWithinBlockSize", 1, 7, 16, true, {16, 5, 16, 1}},
    {"InPlaceLongerThanBlockSize", 2, 7, 16, true, {50, 16, 33, 1, 17}},
    {"InPlaceDelayLongerThanBlockSize", 1, 40, 16, true, {16, 16, 16, 5, 70}},
    {"SeparateDelayLongerThanBlockSize", 3, 40, 16, false, {16, 41, 3, 100}},
    {"OddSplits", 2, 91, 1764, false, {1764, 1, 90, 91, 92, 1763}},
};

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RingBufferDelay, ::testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RingBuffer, ClearGivesSilentHistory) {
    for (bool inPlace : {false, true}) {
        CRingBuffer delay(2, 5, 8);
        const auto signal = rampSignal(2, 8);
        // Leaves samples 4 to 8 in the history; without the clear, the second run would start with
        // them instead of five zeros.
        runBlocks(delay, signal, {8}, inPlace);
        delay.clear();
        const auto out = runBlocks(delay, signal, {8}, inPlace);
        expectPureDelay(signal, out, 5);
    }
}

// A new delay starts silent, in room already held or in new buffers.
TEST(RingBuffer, SetDelayRestartsWithTheNewDelay) {
    CRingBuffer delay(2, 20, 32);
    const auto signal = rampSignal(2, 100);
    runBlocks(delay, signal, {32, 32}, false);

    // The delay shrinks, returns to its first length, drops to none and then exceeds all earlier
    // ones. Each pass leaves old samples behind, which must not show up in the next one's leading
    // zeros.
    for (int newDelay : {4, 20, 0, 60}) {
        EXPECT_EQ(delay.setDelay(newDelay), 0);
        EXPECT_EQ(delay.delay(), newDelay);
        EXPECT_EQ(delay.isAllocated(), 1);
        EXPECT_GE(delay.capacity(), newDelay);
        expectPureDelay(signal, runBlocks(delay, signal, {32, 32, 36}, true), newDelay);
    }
}

TEST(RingBuffer, ReserveKeepsHistory) {
    CRingBuffer delay(1, 6, 8);
    const auto signal = rampSignal(1, 24);
    // After eight frames with delay 6, samples 1 and 2 are out and 3 to 8 are held. They must
    // survive the reserve, since both outputs are joined and compared as one signal.
    auto first = runBlocks(delay, {{signal[0].begin(), signal[0].begin() + 8}}, {8}, false);
    ASSERT_TRUE(delay.reserve(100));
    EXPECT_EQ(delay.capacity(), 100);
    auto rest = runBlocks(delay, {{signal[0].begin() + 8, signal[0].end()}}, {8, 8}, true);
    first[0].insert(first[0].end(), rest[0].begin(), rest[0].end());
    expectPureDelay(signal, first, 6);
}

// In-place blocks move the ring's start round the buffer; separate blocks,
// a reserve in between and further in-place blocks continue the same delay.
TEST(RingBuffer, InPlaceAndSeparateBlocksTakeTurnsAcrossReserve) {
    CRingBuffer delay(2, 7, 8);
    const auto signal = rampSignal(2, 90);
    struct Step {
        int frames;
        bool inPlace;
        bool reserveFirst;
    };
    // The frames add up to the signal's 90. The reserve comes after 36 of them, when blocks of
    // both kinds have already run.
    const Step steps[] = {{5, true, false},   {8, true, false},   {3, true, false},
                          {20, false, false}, {6, true, true},    {8, true, false},
                          {2, false, false},  {30, false, false}, {8, true, false}};
    std::vector<std::vector<float>> out(2);
    std::size_t position = 0;
    for (const Step& step : steps) {
        if (step.reserveFirst) {
            ASSERT_TRUE(delay.reserve(40));
        }
        // runBlocks reads from the start of what it is given, so each step needs its own slice of
        // the signal.
        std::vector<std::vector<float>> piece(2);
        for (std::size_t c = 0; c < 2; ++c)
            piece[c].assign(
                signal[c].begin() + static_cast<std::ptrdiff_t>(position),
                signal[c].begin() + static_cast<std::ptrdiff_t>(position) + step.frames);
        const auto result = runBlocks(delay, piece, {step.frames}, step.inPlace);
        for (std::size_t c = 0; c < 2; ++c)
            out[c].insert(out[c].end(), result[c].begin(), result[c].end());
        position += static_cast<std::size_t>(step.frames);
    }
    ASSERT_EQ(position, signal[0].size());
    expectPureDelay(signal, out, 7);
}

TEST(RingBuffer, OddArguments) {
    // With no channels there are no pointers to read, so null arrays are acceptable and the object
    // still reports itself as allocated.
    CRingBuffer none(0, 10, 16);
    EXPECT_EQ(none.isAllocated(), 1);
    none.process(nullptr, 0, nullptr, 0, 16);  // nothing to do

    // A negative delay counts as 0, a block size of 0 as 1 (no endless loop).
    CRingBuffer odd(1, -4, 0);
    EXPECT_EQ(odd.delay(), 0);
    EXPECT_EQ(odd.blockSize(), 1);
    const auto signal = rampSignal(1, 10);
    expectPureDelay(signal, runBlocks(odd, signal, {10}, true), 0);

    // Here the delay of 3 is longer than the block size of 1, so in-place blocks of 4 and 6 frames
    // have to keep history across many small pieces.
    CRingBuffer tiny(1, 3, 0);
    expectPureDelay(signal, runBlocks(tiny, signal, {4, 6}, true), 3);
}

}  // namespace
