// Throughput of the dsp building blocks on stereo 44.1 kHz audio in blocks of
// 1764 frames (40 ms), reported as multiples of real time on one core (the
// counter "x_realtime"). "Reference" rows run the plain per-sample forms the
// fast ones are tested against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dsp/band_compressor.h"
#include "dsp/ring_buffer.h"
#include "dsp/soft_clip.h"

namespace {

constexpr int kFrames = 1764;
constexpr double kRate = 44100.0;

// One block of stereo noise with the pointer array the dsp calls take. channels points into the
// object's own vectors, so it is declared after them, and a copied StereoBlock would still point
// at the source's samples. The seed is fixed, so all blocks start out with the same contents.
struct StereoBlock {
    std::vector<float> left, right;
    float* channels[2];
    StereoBlock() : left(kFrames), right(kFrames), channels{left.data(), right.data()} {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int i = 0; i < kFrames; ++i) {
            // A level that moves, so attack and release both run.
            const float envelope =
                0.1f + 0.9f * std::fabs(std::sin(static_cast<float>(i) * 0.004f));
            left[static_cast<std::size_t>(i)] = envelope * noise(random);
            right[static_cast<std::size_t>(i)] = envelope * noise(random);
        }
    }
};

// Each iteration stands for 1764 / 44100 = 0.04 s of audio. The flag multiplies this by the
// iterations and divides by the elapsed time, so 20 us per iteration shows as 2000.
void reportRealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(kFrames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

// A table of 256 gains: 1 below entry 30, then falling as (30 / j) to the power 0.75. Entry 30 is
// still exactly 1, so there is no jump at the knee; entry 120 is about 0.35.
std::vector<float> compressingCurve() {
    std::vector<float> curve(256);
    for (int j = 0; j < 256; ++j) {
        curve[static_cast<std::size_t>(j)] =
            j < 30 ? 1.0f : std::pow(30.0f / static_cast<float>(j), 0.75f);
    }
    return curve;
}

// Reference picks the routine at compile time, so the timed loop holds no branch for it.
template <bool Reference>
void bandCompressor(benchmark::State& state) {
    const auto mode = static_cast<std::int16_t>(state.range(0));
    dsp::CBandCompressor compressor(static_cast<float>(kRate), 2);
    compressor.setMode(mode);
    const std::vector<float> curve = compressingCurve();
    compressor.setCurve(curve.data());
    StereoBlock block;
    StereoBlock work;
    for (auto _ : state) {
        // The compressor overwrites its input, so each pass starts from a fresh copy; otherwise it
        // would compress its own output again and the level would drift. The copying is timed,
        // equally in both variants.
        std::copy(block.left.begin(), block.left.end(), work.left.begin());
        std::copy(block.right.begin(), block.right.end(), work.right.begin());
        if constexpr (Reference) {
            compressor.processReference(work.channels, kFrames);
        } else {
            compressor.process(work.channels, kFrames);
        }
        benchmark::DoNotOptimize(work.left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime(state);
    state.SetLabel(mode == 0 ? "Classic" : "Complex");
}
BENCHMARK(bandCompressor<false>)->Name("BandCompressor")->Arg(0)->Arg(1);
BENCHMARK(bandCompressor<true>)->Name("BandCompressor/Reference")->Arg(0)->Arg(1);

// Five bands, one after the other or side by side (processBands).
template <bool Together>
void fiveBands(benchmark::State& state) {
    const auto mode = static_cast<std::int16_t>(state.range(0));
    constexpr int kBands = 5;
    std::vector<std::unique_ptr<dsp::CBandCompressor>> compressors;
    std::vector<dsp::CBandCompressor*> pointers;
    const std::vector<float> curve = compressingCurve();
    for (int b = 0; b < kBands; ++b) {
        compressors.push_back(std::make_unique<dsp::CBandCompressor>(static_cast<float>(kRate), 2));
        compressors.back()->setMode(mode);
        compressors.back()->setCurve(curve.data());
        // The raw pointer stays good when the vector grows, as only the unique_ptr moves, not the
        // compressor.
        pointers.push_back(compressors.back().get());
    }
    StereoBlock block;
    // Made at its full size at once: bands keeps the addresses of the channels arrays inside these
    // elements, and growing the vector would leave them dangling.
    std::vector<StereoBlock> work(kBands);
    float* const* bands[kBands];
    for (int b = 0; b < kBands; ++b) {
        bands[b] = work[static_cast<std::size_t>(b)].channels;
    }
    for (auto _ : state) {
        for (auto& w : work) {
            std::copy(block.left.begin(), block.left.end(), w.left.begin());
            std::copy(block.right.begin(), block.right.end(), w.right.begin());
        }
        if constexpr (Together) {
            // Same compressors, input and frame count as in the loop below, so the two rows differ
            // only in how the bands are scheduled.
            dsp::CBandCompressor::processBands(pointers.data(), bands, kBands, kFrames);
        } else {
            for (int b = 0; b < kBands; ++b) {
                pointers[static_cast<std::size_t>(b)]->process(bands[b], kFrames);
            }
        }
        benchmark::DoNotOptimize(work[0].left.data());
        benchmark::ClobberMemory();
    }
    // Counts one block of audio for all five bands, so the figure is for the whole set, not per
    // band.
    reportRealTime(state);
    state.SetLabel(mode == 0 ? "Classic" : "Complex");
}
BENCHMARK(fiveBands<false>)->Name("FiveBands/OneByOne")->Arg(0)->Arg(1);
BENCHMARK(fiveBands<true>)->Name("FiveBands/Together")->Arg(0)->Arg(1);

template <bool Reference>
void softClip(benchmark::State& state) {
    const dsp::CSoftClip clip(2);
    StereoBlock block;
    // Raises only the left channel, to peaks of up to 1.6, while the right one stays within 1.0,
    // so the clipper gets samples on both sides of full scale.
    for (auto& x : block.left) x *= 1.6f;
    StereoBlock out;
    for (auto _ : state) {
        if constexpr (Reference) {
            // Input and output are separate blocks, so the input needs no refresh between passes,
            // unlike in the compressor benchmarks.
            clip.processReference(block.channels, out.channels, kFrames);
        } else {
            clip.process(block.channels, out.channels, kFrames);
        }
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime(state);
}
BENCHMARK(softClip<false>)->Name("SoftClip");
BENCHMARK(softClip<true>)->Name("SoftClip/Reference");

// The argument chooses whether the output goes to a second block or back over the input. In place,
// each pass reads what the one before it wrote; no fresh copy is made, so no copying by the
// benchmark enters the time.
void ringBuffer(benchmark::State& state) {
    const bool inPlace = state.range(0) != 0;
    dsp::CRingBuffer delay(2, 2230, kFrames);
    StereoBlock block;
    StereoBlock out;
    for (auto _ : state) {
        delay.process(block.channels, 0, inPlace ? block.channels : out.channels, 0, kFrames);
        benchmark::DoNotOptimize(out.left.data());
        benchmark::ClobberMemory();
    }
    reportRealTime(state);
    state.SetLabel(inPlace ? "in place" : "separate");
}
BENCHMARK(ringBuffer)->Name("RingBuffer")->Arg(0)->Arg(1);

}  // namespace
