// Processing allocates nothing: not per block, not when parameters change
// (short of a new band count), not for short blocks. Global operator new is
// replaced in this executable to count.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "effect/compressor_effect.h"
#include "effect/effect_descriptor.h"
#include "effect/factory_presets.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"
#include "tests/support/allocation_counter.h"

namespace {
std::atomic<bool>& g_counting = testalloc::counting;
std::atomic<long>& g_allocations = testalloc::allocations;
}  // namespace

namespace {

TEST(ProcessAllocation, NoAllocationWhileProcessingAndApplyingChanges) {
    EffectDescriptor* d = createEffect(nullptr);
    ASSERT_NE(d, nullptr);
    d->setParameter(d, 8, 5.0f);  // five bands: every crossover in use
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, 1764, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);

    const int frames = 1764;
    std::vector<float> storage(4 * frames);
    float* in[2] = {&storage[0], &storage[frames]};
    float* out[2] = {&storage[2 * frames], &storage[3 * frames]};
    for (int i = 0; i < frames; ++i) in[0][i] = in[1][i] = 0.5f * std::sin(0.05f * i);

    BandCurveRecord curves[5];
    for (BandCurveRecord& c : curves) c = factoryPreset(2)->curves[0];

    long during = 0;
    for (int block = 0; block < 200; ++block) {
        // Host-side changes between blocks (every kind the engine applies).
        switch (block % 8) {
            case 0: d->setParameter(d, 0, 0.3f + 0.001f * block); break;
            case 1: d->setParameter(d, 3, 0.7f); break;
            case 2: d->setParameter(d, 10, 9.0f + 0.01f * block); break;
            case 3: d->setParameter(d, 13, static_cast<float>(block & 1)); break;
            case 4:
                d->setParameter(d, 1, 1.0f);
                d->setParameter(d, 7, 2.0f);
                break;
            case 5: d->setParameter(d, 14, 1.0f); break;
            case 6: {
                d->setParameter(d, 1, 0.0f);
                char text[16] = "4.5";
                d->dispatch(d, EFFECT_TEXT_TO_PARAMETER, 2, 0, text, 0.0f);
                break;
            }
            case 7:  // the curves, as the editor writes them
                curves[block % 5].count = 2 + block % 4;
                static_cast<CCompressorEffect*>(d->object)->paramSet()->setData(15, curves, 1300,
                                                                                0);
                break;
        }
        g_allocations = 0;
        g_counting = true;
        if (block % 3 == 0)
            d->processAccumulate(d, in, out, frames);
        else
            d->processOverwrite(d, in, out, block % 5 == 0 ? 1000 : frames);  // short blocks too
        g_counting = false;
        during += g_allocations.load();
    }
    EXPECT_EQ(during, 0);
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

TEST(ProcessAllocation, CurveChangesAllocateNothingOnTheAudioSide) {
    EffectDescriptor* d = createEffect(nullptr);
    const int frames = 1024;
    std::vector<float> storage(4 * frames, 0.1f);
    float* in[2] = {&storage[0], &storage[frames]};
    float* out[2] = {&storage[2 * frames], &storage[3 * frames]};
    long during = 0;
    for (int n = 1; n <= kFactoryPresetCount; ++n) {
        // A preset: every parameter and all five curves change at once.
        d->dispatch(d, EFFECT_SET_CHUNK, 1, 1360, const_cast<ProgramChunk*>(factoryPreset(n)),
                    0.0f);
        g_allocations = 0;
        g_counting = true;
        d->processOverwrite(d, in, out, frames);
        d->processOverwrite(d, in, out, frames);
        g_counting = false;
        during += g_allocations.load();
    }
    EXPECT_EQ(during, 0);
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

// The counter itself: a block longer than the block size rebuilds the
// engine on the spot, and that allocates.
TEST(ProcessAllocation, TheCounterSeesARebuild) {
    EffectDescriptor* d = createEffect(nullptr);
    std::vector<float> storage(4 * 2048, 0.1f);
    float* in[2] = {&storage[0], &storage[2048]};
    float* out[2] = {&storage[4096], &storage[6144]};
    g_allocations = 0;
    g_counting = true;
    d->processOverwrite(d, in, out, 2048);
    g_counting = false;
    EXPECT_GT(g_allocations.load(), 0);
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

}  // namespace
