// The engine's hand-over under load, meant for ThreadSanitizer: one thread
// hammers band counts, borders, gains, mode, solo, whole programs and curve
// imports (and suspend / resume) while the audio thread processes tens of
// thousands of blocks. Every block must come out finite, and the engine must
// end consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "dsp/dynamics_engine.h"
#include "tests/support/engine_test_support.h"

namespace {

using enginetest::Buffers;
using enginetest::CTestParams;

TEST(EngineHandoverStress, ChangesWhileTheAudioThreadRuns) {
    const int block = 256;
    const int blocks = 20000;
    dsp::CDynamicsEngine e(block, 2, 48000.0, 2);
    CTestParams p;
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);

    std::atomic<bool> done{false};
    std::atomic<long> nonFinite{0};
    std::atomic<long> changes{0};
    const long minChanges = 1500;
    std::thread audio([&] {
        Buffers in(2, block), out(2, block);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int b = 0; b < blocks || changes.load() < minChanges; ++b) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i) in.at(c, static_cast<std::size_t>(i)) = u(rng);
            if (p.suspendCount() == 0) e.applyParameters(&p);
            e.process(in.cp(), out.p(), block, b % 7 == 0 ? 1 : 0);
            e.updateMeter(&p);
            for (int c = 0; c < 2; ++c)
                for (float v : out[c])
                    if (!std::isfinite(v)) nonFinite.fetch_add(1);
        }
        done.store(true);
    });

    const enginetest::Curve curves[2] = {enginetest::flatCurve(), enginetest::compressingCurve()};
    std::mt19937 rng(2);
    while (!done.load()) {
        const int what = static_cast<int>(rng() % 9);
        switch (what) {
            case 0:  // "Bands", as the effect's setParameter does it
                p.set(kParamBands, static_cast<float>(1 + rng() % 5));
                e.rebuildBands(&p, dsp::EngineValue::kBandCount);
                break;
            case 1:  // "Bands" left to the audio thread's own pass
                p.set(kParamBands, static_cast<float>(1 + rng() % 5));
                break;
            case 2:
                p.set(kParamBorder1 + static_cast<int>(rng() % 4),
                      4.0f + static_cast<float>(rng() % 121) * 0.1f);
                break;
            case 3:
                p.set(kParamBandGain1 + static_cast<int>(rng() % 5),
                      static_cast<float>(rng() % 25) - 12.0f);
                p.set(kParamGain, static_cast<float>(rng() % 25) - 12.0f);
                break;
            case 4:
                p.set(kParamType, static_cast<float>(rng() % 2));
                p.set(kParamSolo, static_cast<float>(rng() % 2));
                p.set(kParamActBand, static_cast<float>(rng() % 5));
                p.set(kParamLimiter, static_cast<float>(rng() % 2));
                break;
            case 5:  // curve import
                p.setAllCurves(curves[rng() % 2]);
                break;
            case 6: {  // a whole program: every value under the suspend counter
                p.raiseSuspend();
                for (int i = 0; i <= kParamLimiter; ++i) p.set(i, p.value(i));
                p.set(kParamBands, static_cast<float>(1 + rng() % 5));
                p.setAllCurves(curves[rng() % 2]);
                p.lowerSuspend();
                break;
            }
            case 7:
                if (rng() % 8 == 0) {
                    e.suspend();
                    e.resume();
                }
                break;
            default: std::this_thread::yield(); break;
        }
        changes.fetch_add(1);
    }
    audio.join();

    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_GE(changes.load(), minChanges);
    EXPECT_EQ(e.updateGuard(), 0);
    EXPECT_EQ(p.suspendCount(), 0);
    // The last band count reaches the engine at the next pass and is heard
    // once the crossfades under way are over.
    p.set(kParamBands, 3.0f);
    e.applyParameters(&p);
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    Buffers in(2, block, 0.1f), out(2, block);
    for (int b = 0; b < 40; ++b) e.process(in.cp(), out.p(), block, 0);
    EXPECT_FALSE(e.crossfading());
    EXPECT_EQ(e.bandCount(), 3);
    EXPECT_EQ(e.getLatency(), e.splitter().currentLatency() + e.compensationDelay().delay());
}

// New band counts published as fast as a changing thread can build them,
// while the audio thread takes them, crossfades and hands the old paths back,
// with non-finite samples in its input now and then. Every block is finite,
// and the last count asked for is the one heard in the end.
TEST(EngineHandoverStress, BandCountsThroughTheMailboxes) {
    const int block = 128;
    dsp::CDynamicsEngine e(block, 2, 44100.0, 2);
    CTestParams p;
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    Buffers warm(2, block, 0.2f), sink(2, block);
    e.process(warm.cp(), sink.p(), block, 0);  // running: changes now crossfade

    std::atomic<bool> stop{false};
    std::atomic<long> nonFinite{0};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        Buffers in(2, block), out(2, block);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        while (!stop.load()) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i) in.at(c, static_cast<std::size_t>(i)) = u(rng);
            if (rng() % 16 == 0) in.at(0, rng() % block) = std::nanf("");
            if (p.suspendCount() == 0) e.applyParameters(&p);
            e.process(in.cp(), out.p(), block, 0);
            e.updateMeter(&p);
            for (int c = 0; c < 2; ++c)
                for (float v : out[c])
                    if (!std::isfinite(v)) nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
    });
    std::mt19937 rng(4);
    float last = 1.0f;
    for (int n = 0; n < 400; ++n) {
        last = static_cast<float>(1 + rng() % 5);
        p.set(kParamBands, last);
        e.rebuildBands(&p, dsp::EngineValue::kBandCount);
        if (n % 50 == 0) {  // let some crossfades finish
            const long seen = blocks.load();
            while (blocks.load() < seen + 20) std::this_thread::yield();
        }
    }
    const long seen = blocks.load();
    while (blocks.load() < seen + 60) std::this_thread::yield();
    stop.store(true);
    audio.join();

    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_FALSE(e.crossfading());
    EXPECT_EQ(e.bandCount(), static_cast<int>(last));
    EXPECT_EQ(e.getLatency(), e.splitter().currentLatency() + e.compensationDelay().delay());
}

}  // namespace
