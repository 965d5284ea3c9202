// The engine's cost while something changes, stereo 44.1 kHz in 1764-frame
// (40 ms) blocks, every band compressing:
//   steady      nothing changes (the reference)
//   crossfade   the mode flips whenever the last crossfade has ended, so
//               nearly every block runs two signal paths
//   gain ramps  the output gain and every band gain move in every block
// and what the changing thread (the GUI, an LV2 worker) spends building the
// two paths of a new band count.
// "xRealTime" is seconds of audio per second of this thread's CPU time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <vector>

#include "dsp/dynamics_engine.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/thread_cpu_clock.h"

namespace {

constexpr int kFrames = 1764;
constexpr double kRate = 44100.0;

using testclock::threadCpuSeconds;

enum Change { kSteady, kCrossfade, kGainRamps };

void BM_EngineWhileChanging(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const Change change = static_cast<Change>(state.range(1));
    dsp::CDynamicsEngine e(kFrames, 2, kRate, 2);
    enginetest::CTestParams p;
    p.set(kParamBands, static_cast<float>(bands));
    p.set(kParamType, 1.0f);
    const float borders[4] = {100.0f, 500.0f, 2000.0f, 8000.0f};
    for (int k = 0; k < 4; ++k) p.set(kParamBorder1 + k, std::log2(borders[k]));
    p.setAllCurves(enginetest::compressingCurve());
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    enginetest::Buffers in(2, kFrames), out(2, kFrames);
    for (int c = 0; c < 2; ++c) {
        const std::vector<float> n = enginetest::noise(kFrames, 1u + unsigned(c), 0.8f);
        for (int i = 0; i < kFrames; ++i)
            in.at(c, static_cast<std::size_t>(i)) = n[static_cast<std::size_t>(i)];
    }
    e.process(in.cp(), out.p(), kFrames, 0);  // running: changes are smoothed

    long blocks = 0, crossfading = 0;
    float mode = 1.0f;
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        if (change == kCrossfade && !e.crossfading()) {
            mode = 1.0f - mode;
            p.set(kParamType, mode);
        } else if (change == kGainRamps) {
            const float g = (blocks % 2) ? 3.0f : -3.0f;
            p.set(kParamGain, g);
            for (int b = 0; b < 5; ++b) p.set(kParamBandGain1 + b, -g);
        }
        e.applyParameters(&p);
        e.process(in.cp(), out.p(), kFrames, 0);
        e.updateMeter(&p);
        benchmark::DoNotOptimize(out.p()[0][0]);
        ++blocks;
        if (e.crossfading()) ++crossfading;
    }
    const double cpu = threadCpuSeconds() - start;
    const double audioSeconds = static_cast<double>(blocks) * kFrames / kRate;
    state.counters["xRealTime"] = cpu > 0.0 ? audioSeconds / cpu : 0.0;
    state.counters["crossfading"] = blocks > 0 ? double(crossfading) / double(blocks) : 0.0;
    static const char* const kLabels[] = {"steady", "crossfade", "gain ramps"};
    state.SetLabel(kLabels[change]);
}
BENCHMARK(BM_EngineWhileChanging)
    ->ArgsProduct({{1, 3, 5}, {kSteady, kCrossfade, kGainRamps}})
    ->ArgNames({"bands", "change"});

// The changing thread's part of a band-count change: two paths built and
// published; the audio thread takes them at its next block.
void BM_BandCountBuild(benchmark::State& state) {
    dsp::CDynamicsEngine e(kFrames, 2, kRate, 2);
    enginetest::CTestParams p;
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    enginetest::Buffers in(2, kFrames, 0.1f), out(2, kFrames);
    e.process(in.cp(), out.p(), kFrames, 0);
    int bands = 4;
    for (auto _ : state) {
        bands = bands == 4 ? 5 : 4;
        p.set(kParamBands, static_cast<float>(bands));
        e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    }
}
BENCHMARK(BM_BandCountBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
