// Dynamics engine throughput: stereo 44.1 kHz in 1764-frame (40 ms) blocks,
// 1, 3 and 5 bands, Classic and Complex, every band compressing. The counter
// "xRealTime" is the multiple of real time: seconds of audio processed per
// second of this thread's CPU time, on one core. The plain reference of the
// splitter is measured beside the fast one.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <random>

#include "dsp/band_splitter.h"
#include "dsp/curve_table.h"
#include "dsp/dynamics_engine.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/thread_cpu_clock.h"

namespace {

constexpr int kFrames = 1764;
constexpr double kRate = 44100.0;

using testclock::threadCpuSeconds;

// A plain multiple, not a rate: audio seconds over the CPU seconds the
// measured loop took.
void reportRealTime(benchmark::State& state, double cpuSeconds) {
    const double audioSeconds = static_cast<double>(state.iterations()) * kFrames / kRate;
    state.counters["xRealTime"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;
}

// Borders spread over the range (100 Hz, 500 Hz, 2 kHz, 8 kHz), so every
// crossover filters at its full order.
void configure(enginetest::CTestParams& p, int bands, int mode) {
    p.set(kParamBands, static_cast<float>(bands));
    p.set(kParamType, static_cast<float>(mode));
    const float borders[4] = {100.0f, 500.0f, 2000.0f, 8000.0f};
    for (int k = 0; k < 4; ++k) p.set(kParamBorder1 + k, std::log2(borders[k]));
    p.setAllCurves(enginetest::compressingCurve());
}

void BM_Engine(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    dsp::CDynamicsEngine e(kFrames, 2, kRate, 2);
    enginetest::CTestParams p;
    configure(p, bands, mode);
    e.resume();
    e.rebuildBands(&p, dsp::EngineValue::kBandCount);
    e.applyParameters(&p);
    enginetest::Buffers in(2, kFrames), out(2, kFrames);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames; ++i) in.at(c, static_cast<std::size_t>(i)) = u(rng);
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        e.applyParameters(&p);
        e.process(in.cp(), out.p(), kFrames, 0);
        e.updateMeter(&p);
        benchmark::DoNotOptimize(out.p()[0][0]);
    }
    reportRealTime(state, threadCpuSeconds() - start);
    state.SetLabel(mode ? "Complex" : "Classic");
}
BENCHMARK(BM_Engine)->ArgsProduct({{1, 3, 5}, {0, 1}})->ArgNames({"bands", "mode"});

// The splitter alone, fast path and plain reference, 5 bands Complex.
void BM_Splitter(benchmark::State& state) {
    const bool reference = state.range(0) != 0;
    dsp::CBandSplitter s(static_cast<int>(kRate), 2, kFrames, 5, 4);
    const float borders[4] = {100.0f, 500.0f, 2000.0f, 8000.0f};
    for (int k = 1; k <= 4; ++k) s.setBorder(dsp::Hertz{borders[k - 1]}, k);
    dsp::CCurveTable table(1e-6f, 1.0f, 1e-6f, 1.0f, dsp::CCurveTable::kGainForm, 256);
    const enginetest::Curve c = enginetest::compressingCurve();
    table.build(c.x.data(), c.y.data(), c.count);
    for (int b = 0; b < 5; ++b) s.setBandCurve(table.values(), b);
    s.setMode(1.0f);
    enginetest::Buffers in(2, kFrames), out(2, kFrames);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-0.8f, 0.8f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kFrames; ++i) in.at(ch, static_cast<std::size_t>(i)) = u(rng);
    const double start = threadCpuSeconds();
    for (auto _ : state) {
        if (reference) {
            s.processReference(in.cp(), out.p(), kFrames);
        } else {
            s.process(in.cp(), out.p(), kFrames);
        }
        benchmark::DoNotOptimize(out.p()[0][0]);
    }
    reportRealTime(state, threadCpuSeconds() - start);
    state.SetLabel(reference ? "reference" : "fast");
}
BENCHMARK(BM_Splitter)->Arg(0)->Arg(1)->ArgName("reference");

}  // namespace
