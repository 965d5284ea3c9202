// The effect's replacing entry with 40 ms stereo blocks at 44.1 kHz, as the
// demo's player calls it. Counter "realtime": seconds of audio per second of
// processing on one core. Arguments: bands, mode (0 Classic, 1 Complex),
// whether a parameter changes before every block (the pick-up path).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "effect/effect_descriptor.h"
#include "effect/factory_presets.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 1764;

void EffectProcess(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const float mode = static_cast<float>(state.range(1));
    const bool changing = state.range(2) != 0;

    EffectDescriptor* d = createEffect(nullptr);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 0, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr, static_cast<float>(kRate));
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, kFrames, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SET_CHUNK, 1, kProgramChunkSize,
                const_cast<ProgramChunk*>(factoryPreset(1)), 0.0f);
    d->setParameter(d, 8, static_cast<float>(bands));
    d->setParameter(d, 13, mode);

    std::vector<float> storage(4 * kFrames);
    for (int i = 0; i < 2 * kFrames; ++i)
        storage[i] = 0.5f * std::sin(0.013f * static_cast<float>(i)) +
                     0.2f * std::sin(0.41f * static_cast<float>(i));
    float* in[2] = {&storage[0], &storage[kFrames]};
    float* out[2] = {&storage[2 * kFrames], &storage[3 * kFrames]};

    long block = 0;
    for (auto _ : state) {
        if (changing) d->setParameter(d, 0, 0.4f + 0.0001f * static_cast<float>(block % 1000));
        d->processOverwrite(d, in, out, kFrames);
        benchmark::DoNotOptimize(out[0][0]);
        ++block;
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
    d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f);
}

BENCHMARK(EffectProcess)
    ->ArgNames({"bands", "complex", "changing"})
    ->Args({1, 1, 0})
    ->Args({3, 1, 0})
    ->Args({5, 0, 0})
    ->Args({5, 1, 0})
    ->Args({5, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
