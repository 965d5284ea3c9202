// Per-block costs of the audio thread's file side: PCM -> float for each
// width, float -> 16-bit PCM, and a whole readAt of one 1764-frame block.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "audio/sample_conversion.h"
#include "audio/wave_file.h"
#include "tests/support/wav_builder.h"

namespace {

constexpr int kBlock = 1764;  // 40 ms at 44.1 kHz

// Random bytes do as input because every bit pattern is a valid integer sample at these widths.
// The fixed seed gives each run the same data.
void BM_PcmToFloat(benchmark::State& state) {
    const int bits = int(state.range(0));
    std::vector<std::uint8_t> raw(std::size_t(kBlock * 2 * (bits / 8)));
    std::mt19937 random(1);
    for (auto& b : raw) b = std::uint8_t(random());
    std::vector<float> left(kBlock), right(kBlock);
    float* out[] = {left.data(), right.data()};
    for (auto _ : state) {
        audio::pcmToFloat(raw.data(), bits, 2, out, 0, kBlock);
        // Together these two make the compiler treat the output as read, so it cannot drop the
        // conversion.
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    // Items are frames, not single samples: items per second divided by 44100 is the multiple of
    // real time.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PcmToFloat)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

void BM_FloatToPcm(benchmark::State& state) {
    const int bits = int(state.range(0));
    std::vector<float> left(kBlock), right(kBlock);
    std::mt19937 random(2);
    // The range goes past full scale on purpose of the input: about one sample in six lies beyond
    // 1.0 in magnitude, so out-of-range values are part of the measured load.
    std::uniform_real_distribution<float> value(-1.2f, 1.2f);
    for (int i = 0; i < kBlock; ++i)
        left[std::size_t(i)] = value(random), right[std::size_t(i)] = value(random);
    const float* in[] = {left.data(), right.data()};
    std::vector<std::uint8_t> target(std::size_t(kBlock * 2 * (bits / 8)));
    for (auto _ : state) {
        audio::floatToPcm(in, 2, 0, target.data(), kBlock, bits);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_FloatToPcm)->Arg(16)->Arg(24);

// The player's call: one block from a 10-second stereo 16-bit file, walking through it.
void BM_ReadAtBlock(benchmark::State& state) {
    const std::string path = "audio_bench_input.wav";
    std::vector<int> samples(std::size_t(441000 * 2));
    std::mt19937 random(3);
    // The remainder is 0 to 65535, so the samples cover the whole 16-bit range, -32768 to 32767.
    for (int& s : samples) s = int(random() % 65536) - 32768;
    testwav::writeFile(path, testwav::pcmWave(2, 44100, 16, testwav::samples16(samples)));
    audio::CWaveFile wav(path.c_str(), 1584000);
    std::vector<float> left(kBlock), right(kBlock);
    float* out[] = {left.data(), right.data()};
    std::int64_t frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wav.readAt(frame, out, 0, kBlock));
        // Keeps frame + kBlock within the file, so no call asks for frames past the end. The start
        // moves in steps of 1764 up to 437472; the next step gives 439236, which wraps to 0, so
        // the walk repeats after 249 blocks.
        frame = (frame + kBlock) % (441000 - kBlock);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadAtBlock);

}  // namespace
