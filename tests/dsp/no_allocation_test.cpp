// The per-block operations of the building blocks never allocate: the
// global allocation functions of this test program count while armed.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/band_compressor.h"
#include "dsp/curve_table.h"
#include "dsp/ring_buffer.h"
#include "dsp/soft_clip.h"
#include "tests/support/allocation_counter.h"

namespace {

// Counts while it lives.
using Armed = testalloc::CCountingScope;

TEST(NoAllocation, PerBlockOperations) {
    std::vector<float> left(1764, 0.3f), right(1764, -0.7f);
    float* block[2] = {left.data(), right.data()};
    std::vector<float> curve(256, 0.5f);
    const float x[] = {0.0f, 0.2f, 1.0f};
    const float y[] = {0.0f, 0.2f, 0.5f};

    dsp::CBandCompressor compressor(44100.0f, 2);
    dsp::CBandCompressor others[4] = {{44100.0f, 2}, {44100.0f, 2}, {44100.0f, 2}, {44100.0f, 2}};
    // All five bands point at the same two channel buffers, so they work on the same samples in
    // turn; that is enough here, since only the allocation count is checked and not the sound.
    dsp::CBandCompressor* five[5] = {&compressor, &others[0], &others[1], &others[2], &others[3]};
    float* const* fiveBands[5] = {block, block, block, block, block};
    dsp::CSoftClip clip(2);
    // The 1764 frames processed in place below exceed the block size of 1024 by 740, and the
    // delays set later, 100 to 102, stay under the 300 given here.
    dsp::CRingBuffer delay(2, 300, 1024);
    dsp::CCurveTable table(1e-6f, 1.0f, 1e-6f, 1.0f, dsp::CCurveTable::kGainForm, 256);

    // The vectors and processors are built above this point, because counting starts here and
    // their setup would otherwise be counted.
    Armed armed;
    for (int round = 0; round < 3; ++round) {
        table.build(x, y, 3);
        compressor.setMode(static_cast<std::int16_t>(round % 2));
        compressor.setCurve(table.values());
        compressor.process(block, 1764);
        compressor.processReference(block, 1764);
        dsp::CBandCompressor::processBands(five, fiveBands, 5, 1764);
        clip.process(block, block, 1764);
        delay.process(block, 0, block, 0, 1764);  // in place, in chunks
        delay.process(block, 0, block, 0, 17);
        delay.setDelay(100 + round);  // within what it holds
        delay.clear();
        float ox = 0.0f, oy = 0.0f;
        table.evaluate(0.3f, &ox, &oy);
        compressor.reset();
    }
    // One total covers all three rounds, so a failure shows that something allocated but not which
    // call.
    EXPECT_EQ(armed.count(), 0);
}

}  // namespace
