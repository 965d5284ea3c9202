// Dynamics engine: constant latency, flat curves giving the delayed input for
// every band count, border set and mode, solo bands summing to the whole,
// parameter application, the meter, channel layouts, the hand-over's
// pass-through and a band count changed while audio runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "dsp/dynamics_engine.h"
#include "tests/support/engine_test_support.h"

namespace {

using dsp::CDynamicsEngine;
using enginetest::Buffers;
using enginetest::CTestParams;
using enginetest::noise;

// What the effect does after creating an engine.
void setUp(CDynamicsEngine& e, CTestParams& p) {
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
}

// One block the way the effect runs it.
void runBlock(CDynamicsEngine& e, CTestParams& p, const float* const* in, float* const* out,
              int frames, int accumulate = 0) {
    if (p.suspendCount() == 0) e.applyParameters(&p);
    e.process(in, out, frames, accumulate);
    e.updateMeter(&p);
}

// Runs `blocks` blocks of the given channels through the engine.
std::vector<std::vector<float>> runSignal(CDynamicsEngine& e, CTestParams& p,
                                          const std::vector<std::vector<float>>& input, int block) {
    const int channels = static_cast<int>(input.size());
    const std::size_t total = input[0].size();
    std::vector<std::vector<float>> result(static_cast<std::size_t>(e.outputs()));
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= total;
         at += static_cast<std::size_t>(block)) {
        Buffers in(channels, block), out(e.outputs(), block);
        for (int c = 0; c < channels; ++c)
            in.set(c,
                   std::vector<float>(
                       input[static_cast<std::size_t>(c)].begin() + static_cast<long>(at),
                       input[static_cast<std::size_t>(c)].begin() + static_cast<long>(at) + block));
        runBlock(e, p, in.cp(), out.p(), block);
        for (int c = 0; c < e.outputs(); ++c)
            result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(),
                                                       out[c].begin(), out[c].end());
    }
    return result;
}

// Largest difference between out and in delayed by `delay`.
double delayError(const std::vector<float>& out, const std::vector<float>& in, int delay) {
    double worst = 0;
    for (std::size_t t = 0; t < out.size(); ++t) {
        const float expect =
            t >= static_cast<std::size_t>(delay) ? in[t - static_cast<std::size_t>(delay)] : 0.0f;
        worst = std::max(worst, static_cast<double>(std::fabs(out[t] - expect)));
    }
    return worst;
}

TEST(DynamicsEngine, LatencyIsTheSameForEveryBandCountAndMode) {
    const struct {
        double rate;
        int block;
        int latency;
    } cases[] = {
        {44100, 1024, 2230}, {48000, 1024, 2246}, {44100, 1764, 3710}, {48000, 1920, 4038}};
    for (const auto& c : cases) {
        CDynamicsEngine e(c.block, 2, c.rate, 2);
        EXPECT_EQ(e.getLatency(), c.latency) << c.rate << " / " << c.block;
        CTestParams p;
        setUp(e, p);
        for (int bands = 1; bands <= 5; ++bands) {
            for (float mode : {0.0f, 1.0f}) {
                p.set(kParamBands, static_cast<float>(bands));
                p.set(kParamType, mode);
                e.rebuildBands(&p, dsp::EngineValue::kBandCount);
                e.applyParameters(&p);
                EXPECT_EQ(e.bandCount(), bands);
                EXPECT_EQ(e.getLatency(), c.latency);
                EXPECT_EQ(e.splitter().currentLatency() + e.compensationDelay().delay(), c.latency)
                    << bands << " bands, mode " << mode;
            }
        }
    }
}

// With flat curves and unity gains the engine is a pure delay of getLatency(),
// whatever the band count, the borders (also out of order or at half the
// sample rate) and the mode.
TEST(DynamicsEngine, FlatCurvesGiveTheInputDelayedByTheLatency) {
    const int block = 1024;
    const float borders[][4] = {{8.0f, 11.0f, 15.0f, 16.0f},  // the defaults
                                {5.0f, 7.5f, 10.0f, 13.5f},
                                {13.0f, 6.0f, 14.5f, 4.0f}};  // out of order
    for (int bands = 1; bands <= 5; ++bands) {
        for (const auto& set : borders) {
            for (float mode : {0.0f, 1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << bands << " bands, border1 " << set[0] << ", mode " << mode);
                CDynamicsEngine e(block, 2, 44100.0, 2);
                CTestParams p;
                p.set(kParamBands, static_cast<float>(bands));
                p.set(kParamType, mode);
                for (int k = 0; k < 4; ++k) p.set(kParamBorder1 + k, set[k]);
                setUp(e, p);
                const std::vector<std::vector<float>> in = {noise(6 * block, 11),
                                                            noise(6 * block, 12)};
                const auto out = runSignal(e, p, in, block);
                for (int c = 0; c < 2; ++c)
                    EXPECT_LT(delayError(out[static_cast<std::size_t>(c)],
                                         in[static_cast<std::size_t>(c)], e.getLatency()),
                              2e-6);
            }
        }
    }
}

TEST(DynamicsEngine, AccumulatingAddsTheProcessedBlock) {
    const int block = 512;
    CDynamicsEngine e(block, 2, 48000.0, 2);
    CTestParams p;
    setUp(e, p);
    const std::vector<float> src = noise(static_cast<std::size_t>(block), 3);
    Buffers in(2, block), ref(2, block), acc(2, block, 0.25f);
    in.set(0, src);
    in.set(1, src);
    CDynamicsEngine twin(block, 2, 48000.0, 2);
    CTestParams q;
    setUp(twin, q);
    for (int rep = 0; rep < 6; ++rep) {
        for (int c = 0; c < 2; ++c)
            acc.set(c, std::vector<float>(static_cast<std::size_t>(block), 0.25f));
        runBlock(e, p, in.cp(), acc.p(), block, 1);
        runBlock(twin, q, in.cp(), ref.p(), block, 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            ASSERT_EQ(acc[c][static_cast<std::size_t>(i)],
                      ref[c][static_cast<std::size_t>(i)] + 0.25f);
}

// Each band is compressed whether it is heard or not, so the solo outputs of
// all bands add up to the full output, with gains and compressing curves.
TEST(DynamicsEngine, SoloBandsSumToTheWhole) {
    const int block = 1024;
    const int bands = 4;
    const std::vector<std::vector<float>> in = {noise(5 * block, 21, 0.9f),
                                                noise(5 * block, 22, 0.9f)};
    auto run = [&](int soloBand) {
        CDynamicsEngine e(block, 2, 44100.0, 2);
        CTestParams p;
        p.set(kParamBands, bands);
        p.setAllCurves(enginetest::compressingCurve());
        p.set(kParamBandGain1 + 1, 6.0f);
        p.set(kParamBorder1 + 2, 12.5f);
        if (soloBand >= 0) {
            p.set(kParamSolo, 1.0f);
            p.set(kParamActBand, static_cast<float>(soloBand));
        }
        setUp(e, p);
        return runSignal(e, p, in, block);
    };
    const auto whole = run(-1);
    std::vector<std::vector<float>> sum(2, std::vector<float>(whole[0].size(), 0.0f));
    for (int b = 0; b < bands; ++b) {
        const auto part = run(b);
        for (int c = 0; c < 2; ++c)
            for (std::size_t t = 0; t < sum[0].size(); ++t)
                sum[static_cast<std::size_t>(c)][t] += part[static_cast<std::size_t>(c)][t];
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_LT(
            delayError(sum[static_cast<std::size_t>(c)], whole[static_cast<std::size_t>(c)], 0),
            1e-5);
    // And the compression did something: the output is not the delayed input.
    EXPECT_GT(delayError(whole[0], in[0], 2230), 0.05);
}

TEST(DynamicsEngine, AppliesParametersInTheirUnits) {
    CDynamicsEngine e(1024, 2, 44100.0, 2);
    CTestParams p;
    setUp(e, p);
    EXPECT_EQ(e.bandCount(), 3);
    EXPECT_EQ(e.outputGain(), 1.0f);  // 0 dB: exactly 1, the multiplication is skipped
    EXPECT_EQ(e.mode(), 1);
    EXPECT_EQ(p.changeMask(), 0u);
    EXPECT_EQ(p.suspendCount(), 0);

    p.set(kParamGain, 12.0f);
    p.set(kParamBorder1, 10.0f);
    p.set(kParamBandGain1 + 2, -6.0f);
    e.applyParameters(&p);
    EXPECT_NEAR(e.outputGain(), 3.98107f, 1e-4f);
    EXPECT_EQ(e.splitter().upperBorder(0), 1024.0f);
    EXPECT_NEAR(e.splitter().bandGain(2), 0.501187f, 1e-6f);

    // Active band 4 with three bands: accepted, but solo then sums all bands.
    p.set(kParamSolo, 1.0f);
    p.set(kParamActBand, 4.0f);
    e.applyParameters(&p);
    EXPECT_EQ(e.activeBand(), 4);
    EXPECT_TRUE(e.solo());
    EXPECT_FALSE(e.splitter().soloOn());
    p.set(kParamActBand, 2.0f);
    e.applyParameters(&p);
    EXPECT_EQ(e.splitter().soloBand(), 2);
    p.set(kParamSolo, 0.0f);
    e.applyParameters(&p);
    EXPECT_EQ(e.splitter().soloBand(), -1);

    // Values a chunk may carry that make no sense are ignored.
    const struct {
        int index;
        float value;
    } ignored[] = {{kParamActBand, 5.0f}, {kParamActBand, -1.0f}, {kParamActBand, NAN},
                   {kParamGain, NAN},     {kParamGain, INFINITY}, {kParamBands, 0.0f},
                   {kParamBands, NAN},    {kParamBorder1, NAN}};
    for (const auto& c : ignored) {
        p.set(c.index, c.value);
        e.applyParameters(&p);
        EXPECT_EQ(e.activeBand(), 2) << c.index << " " << c.value;
        EXPECT_NEAR(e.outputGain(), 3.98107f, 1e-4f);
        EXPECT_EQ(e.bandCount(), 3);
        EXPECT_EQ(e.splitter().upperBorder(0), 1024.0f);
    }

    p.set(kParamLimiter, 1.0f);
    p.set(kParamType, 0.0f);
    e.applyParameters(&p);
    EXPECT_TRUE(e.softClipOn());
    EXPECT_EQ(e.mode(), 0);
    EXPECT_EQ(e.getLatency(), 2230);
}

TEST(DynamicsEngine, RebuildsOnlyForANewBandCountAndReappliesEverything) {
    CDynamicsEngine e(1024, 2, 44100.0, 2);
    CTestParams p;
    p.set(kParamBandGain1 + 4, 3.0f);
    p.set(kParamBorder1 + 3, 12.0f);
    setUp(e, p);
    const dsp::CBandSplitter* before = &e.splitter();
    p.set(kParamBands, 3.0f);
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    EXPECT_EQ(&e.splitter(), before);
    e.rebuildBands(&p, dsp::EngineValue::kBorder);  // only the band count rebuilds
    e.rebuildBands(nullptr, dsp::EngineValue::kBandCount);

    p.set(kParamBands, 5.0f);
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    EXPECT_EQ(e.bandCount(), 5);
    EXPECT_EQ(e.splitter().bandCount(), 5);
    EXPECT_NEAR(e.splitter().bandGain(4), 1.41254f, 1e-5f);  // re-applied
    EXPECT_EQ(e.splitter().upperBorder(3), 4096.0f);
    EXPECT_EQ(e.getLatency(), 2230);
    EXPECT_EQ(p.changeMask(), 0u);
    EXPECT_EQ(p.suspendCount(), 0);
    EXPECT_EQ(e.updateGuard(), 0);

    // From the audio thread's parameter pass as well.
    p.set(kParamBands, 2.0f);
    e.applyParameters(&p);
    EXPECT_EQ(e.bandCount(), 2);
    p.set(kParamBands, 9.0f);  // more than five: five
    e.applyParameters(&p);
    EXPECT_EQ(e.bandCount(), 5);
}

// A record of one point (or 33) leaves the working table as it was, so that
// band gets the table built for the band before it.
TEST(DynamicsEngine, RejectedCurveRecordReusesThePreviousTable) {
    CDynamicsEngine e(1024, 1, 44100.0, 1);
    CTestParams p;
    enginetest::Curve curves[5] = {enginetest::compressingCurve(),
                                   {{0.0f}, {0.0f}, 1},
                                   enginetest::flatCurve(),
                                   {{0.0f, 1.0f}, {0.0f, 1.0f}, 33},
                                   enginetest::flatCurve()};
    p.setCurves(curves);
    p.set(kParamBands, 4.0f);
    setUp(e, p);
    const float* t0 = e.splitter().compressor(0).curve();
    const float* t1 = e.splitter().compressor(1).curve();
    const float* t2 = e.splitter().compressor(2).curve();
    const float* t3 = e.splitter().compressor(3).curve();
    EXPECT_LT(t0[255], 0.5f);
    EXPECT_TRUE(std::equal(t0, t0 + 256, t1));
    EXPECT_NEAR(t2[255], 1.0f, 1e-6f);
    EXPECT_TRUE(std::equal(t2, t2 + 256, t3));
}

// A params set whose curve copy comes out torn: nothing is applied, the bit
// stays, and the next block takes the complete copy.
class CTornOnceParams : public CTestParams {
public:
    bool tearNext = false;
    bool takeData(dsp::EngineValue what, void* target, int size) override {
        if (tearNext) {
            tearNext = false;
            return false;  // the change bit was never cleared
        }
        return CTestParams::takeData(what, target, size);
    }
};

TEST(DynamicsEngine, TornCurveCopyIsNeverApplied) {
    CDynamicsEngine e(1024, 1, 44100.0, 1);
    CTornOnceParams p;
    setUp(e, p);
    p.setAllCurves(enginetest::compressingCurve());
    p.tearNext = true;
    e.applyParameters(&p);
    EXPECT_EQ(e.splitter().compressor(0).curve()[255], 1.0f);
    EXPECT_TRUE(p.isChanged(kParamCurves));
    e.applyParameters(&p);
    EXPECT_LT(e.splitter().compressor(0).curve()[255], 0.5f);
    EXPECT_FALSE(p.isChanged(kParamCurves));
}

// A params set that runs a callback while the engine's splitter swap is
// pending (the guard raised, the suspend counter taken).
class CHookedParams : public CTestParams {
public:
    std::function<void()> duringSwap;
    void raiseSuspend() override {
        CTestParams::raiseSuspend();
        if (duringSwap) duringSwap();
    }
};

TEST(DynamicsEngine, BlockMeetingAPendingSwapPassesThrough) {
    const int block = 256;
    CDynamicsEngine e(block, 2, 44100.0, 3);  // three outputs: the extra copies channel 1
    CHookedParams p;
    setUp(e, p);
    const std::vector<float> l = noise(block, 1), r = noise(block, 2);
    Buffers in(2, block);
    in.set(0, l);
    in.set(1, r);
    bool ran = false;
    p.duringSwap = [&] {
        ran = true;
        EXPECT_EQ(e.updateGuard(), 1);
        Buffers out(3, block, 9.0f), acc(3, block, 0.5f);
        e.process(in.cp(), out.p(), block, 0);
        EXPECT_EQ(out[0], l);
        EXPECT_EQ(out[1], r);
        EXPECT_EQ(out[2], r);
        e.process(in.cp(), acc.p(), block, 1);
        for (int i = 0; i < block; ++i)
            ASSERT_EQ(acc[1][static_cast<std::size_t>(i)], r[static_cast<std::size_t>(i)] + 0.5f);
        // Parameters wait for the next block; the meter has no value.
        p.set(kParamGain, 6.0f);
        e.applyParameters(&p);
        e.updateMeter(&p);
        EXPECT_EQ(p.value(kParamPeak), -1.0f);
    };
    p.set(kParamBands, 5.0f);
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    ASSERT_TRUE(ran);
    EXPECT_EQ(e.updateGuard(), 0);
    p.duringSwap = nullptr;
    // The swap re-applied everything it found, including the gain written
    // during it; nothing is left behind.
    e.applyParameters(&p);
    EXPECT_NEAR(e.outputGain(), 1.99526f, 1e-4f);
}

TEST(DynamicsEngine, MeterOnlyWhileRunning) {
    const int block = 1024;
    CDynamicsEngine e(block, 2, 44100.0, 2);
    CTestParams p;
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    Buffers in(2, block, 0.5f), out(2, block);
    runBlock(e, p, in.cp(), out.p(), block);
    EXPECT_EQ(p.value(kParamPeak), -1.0f);  // before resume
    e.resume();
    float last = -1.0f;
    for (int b = 0; b < 12; ++b) {
        runBlock(e, p, in.cp(), out.p(), block);
        const float v = p.value(kParamPeak);
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v - std::max(last, 0.0f), dsp::CDynamicsEngine::kMeterRise + 1e-6f);
        last = v;
    }
    EXPECT_GT(last, 0.0f);
    e.suspend();
    runBlock(e, p, in.cp(), out.p(), block);
    EXPECT_EQ(p.value(kParamPeak), -1.0f);
}

TEST(MeterShaping, DelayByFourAndSlewLimits) {
    dsp::CLevelDelay d;
    const float pushed[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const float expect[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.2f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.push(pushed[i]), expect[i]);

    dsp::CSlewLimiter s(0.3f, 0.02f);
    const struct {
        float in, out;
    } steps[] = {{1.0f, 0.3f}, {1.0f, 0.6f}, {0.65f, 0.65f}, {0.0f, 0.63f}, {0.62f, 0.62f}};
    for (const auto& st : steps) EXPECT_NEAR(s.step(st.in), st.out, 1e-6f);
    dsp::CSlewLimiter same(0.25f, dsp::CSlewLimiter::kFallLikeRise);
    EXPECT_EQ(same.fall(), 0.25f);
}

TEST(DynamicsEngine, ChannelLayouts) {
    const int block = 1024;
    // Mono in, two outputs: both carry the processed channel.
    {
        CDynamicsEngine e(block, 1, 44100.0, 2);
        CTestParams p;
        setUp(e, p);
        const auto out = runSignal(e, p, {noise(4 * block, 4)}, block);
        EXPECT_EQ(out[0], out[1]);
    }
    // Two inputs, one output: no write past the one output channel.
    {
        CDynamicsEngine e(block, 2, 44100.0, 1);
        CTestParams p;
        setUp(e, p);
        const std::vector<std::vector<float>> in = {noise(4 * block, 5), noise(4 * block, 6)};
        const auto out = runSignal(e, p, in, block);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_LT(delayError(out[0], in[0], e.getLatency()), 2e-6);
    }
}

// With one band the engine takes blocks longer than its block size, in
// pieces, with the result of the pieces one by one.
TEST(DynamicsEngine, LongBlocksArePiecedWithOneBand) {
    const int block = 300;
    CDynamicsEngine whole(block, 1, 44100.0, 1), pieces(block, 1, 44100.0, 1);
    CTestParams p, q;
    p.set(kParamBands, 1.0f);
    q.set(kParamBands, 1.0f);
    p.setAllCurves(enginetest::compressingCurve());
    q.setAllCurves(enginetest::compressingCurve());
    setUp(whole, p);
    setUp(pieces, q);
    const std::vector<float> src = noise(750, 8, 0.9f);
    Buffers in(1, 750), a(1, 750), b(1, 750);
    in.set(0, src);
    whole.process(in.cp(), a.p(), 750, 0);
    for (int at = 0; at < 750; at += block) {
        const float* i0[] = {in[0].data() + at};
        float* o0[] = {&b.at(0, static_cast<std::size_t>(at))};
        pieces.process(i0, o0, std::min(block, 750 - at), 0);
    }
    EXPECT_EQ(a[0], b[0]);
}

// The band count changes while another thread runs audio through the engine:
// every block is finite, and once the changes stop, the output is the delayed
// input again at the same latency.
TEST(DynamicsEngine, BandCountChangedWhileAudioRuns) {
    const int block = 1024;
    CDynamicsEngine e(block, 2, 44100.0, 2);
    CTestParams p;
    setUp(e, p);
    std::atomic<bool> stop{false};
    std::atomic<bool> allFinite{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        Buffers in(2, block), out(2, block);
        in.set(0, noise(block, 1));
        in.set(1, noise(block, 2));
        while (!stop.load()) {
            runBlock(e, p, in.cp(), out.p(), block);
            for (int c = 0; c < 2; ++c)
                for (float v : out[c])
                    if (!std::isfinite(v)) allFinite.store(false);
            blocks.fetch_add(1);
        }
    });
    const float counts[] = {5, 1, 4, 2, 3, 5, 5, 2, 1, 3};
    for (float n : counts) {
        p.set(kParamBands, n);
        e.rebuildBands(&p, dsp::EngineValue::kBandCount);  // as the effect's setParameter does
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    p.set(kParamBands, 4.0f);  // left to the audio thread's own pass
    while (blocks.load() < 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A crossfade in progress finishes before the last one begins; each takes
    // the latency, a block of settling and the crossfade block.
    const int seen = blocks.load();
    while (blocks.load() < seen + 14) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    audio.join();
    EXPECT_TRUE(allFinite.load());
    EXPECT_EQ(e.bandCount(), 4);
    EXPECT_EQ(e.getLatency(), 2230);
    EXPECT_EQ(p.suspendCount(), 0);
    EXPECT_EQ(e.updateGuard(), 0);

    const std::vector<std::vector<float>> in = {noise(6 * block, 31), noise(6 * block, 32)};
    const auto out = runSignal(e, p, in, block);
    std::vector<float> settled(out[0].begin() + 3 * block, out[0].end());
    std::vector<float> ref(in[0].begin() + 3 * block - e.getLatency(),
                           in[0].end() - e.getLatency());
    EXPECT_LT(delayError(settled, ref, 0), 2e-6);
}

}  // namespace
