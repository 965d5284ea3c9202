// The audio-thread calls of the engine never allocate: every operator new of
// this program is counted while blocks run and every kind of parameter
// except the band count changes between them (mode and border changes
// crossfade to the spare path). A band-count change found on the audio
// thread, which builds the new path there, is the one that allocates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dsp/dynamics_engine.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/engine_test_support.h"

namespace {
std::atomic<bool>& g_counting = testalloc::counting;
std::atomic<long>& g_allocations = testalloc::allocations;
}  // namespace

namespace {

using enginetest::Buffers;
using enginetest::CTestParams;

TEST(EngineAllocation, NoneInProcessApplyParametersOrMeter) {
    for (int frames : {1024, 1764}) {
        dsp::CDynamicsEngine e(frames, 2, 44100.0, 2);
        CTestParams p;
        p.set(kParamBands, 5.0f);
        e.resume();
        e.rebuildBands(&p, dsp::EngineValue::kBandCount);
        e.applyParameters(&p);
        Buffers in(2, frames, 0.3f), out(2, frames);
        const enginetest::Curve squeeze = enginetest::compressingCurve();
        const enginetest::Curve flat = enginetest::flatCurve();

        g_allocations.store(0);
        g_counting.store(true);
        for (int b = 0; b < 40; ++b) {
            switch (b % 8) {
                case 0: p.set(kParamGain, static_cast<float>(b % 5) - 2.0f); break;
                case 1: p.set(kParamBandGain1 + b % 5, 3.0f); break;
                case 2: p.set(kParamBorder1 + b % 4, 6.0f + static_cast<float>(b % 9)); break;
                case 3: p.set(kParamType, static_cast<float>(b % 2)); break;
                case 4: p.set(kParamSolo, static_cast<float>(b % 2)); break;
                case 5: p.set(kParamActBand, static_cast<float>(b % 5)); break;
                case 6: p.set(kParamLimiter, static_cast<float>(b % 2)); break;
                default: p.setAllCurves((b / 8) % 2 ? squeeze : flat); break;
            }
            e.applyParameters(&p);
            e.process(in.cp(), out.p(), frames, b % 3 == 0 ? 1 : 0);
            e.updateMeter(&p);
        }
        g_counting.store(false);
        EXPECT_EQ(g_allocations.load(), 0) << frames << " frames";

        // The counter does see allocations: a new band count rebuilds.
        g_allocations.store(0);
        g_counting.store(true);
        p.set(kParamBands, 2.0f);
        e.applyParameters(&p);
        g_counting.store(false);
        EXPECT_GT(g_allocations.load(), 0);
        // Heard once the crossfade to the new path is over, which again
        // allocates nothing.
        g_allocations.store(0);
        g_counting.store(true);
        for (int b = 0; b < 8; ++b) e.process(in.cp(), out.p(), frames, 0);
        g_counting.store(false);
        EXPECT_EQ(g_allocations.load(), 0);
        EXPECT_EQ(e.bandCount(), 2);
    }
}

}  // namespace
