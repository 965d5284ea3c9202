// The hand-over between host thread and audio thread under load, for the
// ThreadSanitizer build: one thread hammers band counts, borders, gains,
// mode, programs, chunk imports, curves, suspend/resume and rate changes;
// another processes tens of thousands of blocks; a third reads the meter as
// the editor does. No data race may be reported and the output stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "effect/compressor_effect.h"
#include "effect/effect_descriptor.h"
#include "effect/factory_presets.h"
#include "effect/param_set.h"
#include "effect/program_chunk.h"

namespace {

// Runs three threads against one effect created without a host. The audio thread feeds it a
// continuous sine and counts output samples that are not finite, while the test's own thread draws
// random host actions and a third polls the peak value. The audio thread sets a flag that ends the
// other two loops, but itself waits until enough host actions were counted. The shared totals are
// atomics, checked after both threads are joined.
constexpr int kFrames = 128;
constexpr int kBlocks = 30000;
constexpr long kMinChanges = 400;  // the audio thread runs on until the host made these

TEST(HandoverStress, HostChangesWhileBlocksRun) {
    EffectDescriptor* d = createEffect(nullptr);
    ASSERT_NE(d, nullptr);
    auto* effect = static_cast<CCompressorEffect*>(d->object);
    // Block size and resume come before the threads start, so the first block meets an effect
    // already set up.
    d->dispatch(d, EFFECT_SET_BLOCK_SIZE, 0, kFrames, nullptr, 0.0f);
    d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);

    // A bank to import: the present one with presets in a few programs.
    void* exported = nullptr;
    // The call returns the size in bytes and points exported at the data. Copying it gives the
    // test a bank it can edit and send back.
    ASSERT_EQ(d->dispatch(d, EFFECT_GET_CHUNK, 0, 0, &exported, 0.0f), kBankSize);
    std::vector<ProgramRecord> bank(kProgramCount);
    std::memcpy(bank.data(), exported, kBankSize);
    // Presets are numbered from 1, hence 1 + p % count, which cycles through them. The other
    // fields of each record stay as exported.
    for (int p = 0; p < kProgramCount; ++p)
        bank[p].chunk = *factoryPreset(1 + p % kFactoryPresetCount);

    std::atomic<bool> audioDone{false};
    std::atomic<long> nonFinite{0};
    std::atomic<long> blocks{0};
    std::atomic<long> changes{0};

    std::thread audio([&] {
        // Four channels of 2 * kFrames = 256 floats each, so the longer block of 168 frames still
        // fits its slice.
        std::vector<float> storage(4 * 2 * kFrames);
        float* in[2] = {&storage[0], &storage[2 * kFrames]};
        float* out[2] = {&storage[4 * kFrames], &storage[6 * kFrames]};
        // Counts on across blocks, so the sine has no jump at a block edge.
        long n = 0;
        // Both goals must be met: at least 30000 blocks and at least 400 host actions, however the
        // threads are scheduled.
        for (int block = 0; block < kBlocks || changes.load() < kMinChanges; ++block) {
            // Mostly whole blocks, some shorter ones (padded) and, rarely, a
            // longer one (the engine is rebuilt on this thread).
            int frames = kFrames;
            // Every 97th block, the first included, has 64 + 3 = 67 frames. Block 10000 has 168,
            // more than the 128 announced.
            if (block % 97 == 0) frames = kFrames / 2 + 3;
            if (block == kBlocks / 3) frames = kFrames + 40;
            const int capacity = 2 * kFrames;
            // Neither size reaches this cap; it keeps the loops inside their slices if the sizes
            // above are changed.
            if (frames > capacity) frames = capacity;
            for (int i = 0; i < frames; ++i, ++n) {
                in[0][i] = 0.7f * std::sin(0.031f * static_cast<float>(n));
                in[1][i] = 0.7f * std::sin(0.017f * static_cast<float>(n));
            }
            if (block % 4 == 3) {
                // Accumulating adds to what the buffer holds, so the previous block's output must
                // be cleared first.
                std::fill(out[0], out[0] + frames, 0.0f);
                std::fill(out[1], out[1] + frames, 0.0f);
                d->processAccumulate(d, in, out, frames);
            } else {
                d->processOverwrite(d, in, out, frames);
            }
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                    if (!std::isfinite(out[c][i])) nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
        // Set only after the last block. The meter and host loops have no other way to end.
        audioDone = true;
    });

    // The editor's meter hand-shake.
    std::thread meter([&] {
        CParamSet* set = effect->paramSet();
        while (!audioDone.load()) {
            // The read is bracketed by raising and lowering the readers, and only then is the peak
            // marked as taken.
            set->raiseReaders();
            // Volatile keeps the compiler from dropping a value nobody uses.
            volatile float peak = set->getValue(16);
            (void)peak;
            set->lowerReaders();
            set->setPeakTaken(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    // A fixed seed repeats the draws, though not how the threads interleave. Only this thread uses
    // the generator.
    std::mt19937 random(12345);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    BandCurveRecord curves[5];
    for (int b = 0; b < 5; ++b) curves[b] = factoryPreset(4)->curves[b];
    while (!audioDone.load()) {
        // Sixteen equally likely draws; cases sharing a body come up twice as often.
        switch (random() % 16) {
            case 0:
            case 1: d->setParameter(d, 8, static_cast<float>(1 + random() % 5)); break;
            case 2:
            case 3:
                // Picks one of the parameters 9 to 12. Each value is drawn on its own, so
                // neighbours may end up out of ascending order.
                d->setParameter(d, 9 + static_cast<int>(random() % 4), uniform(4.0f, 16.0f));
                break;
            case 4: d->setParameter(d, static_cast<int>(random() % 7), uniform(0.0f, 1.0f)); break;
            case 5:
                // Two separate calls, so a block may run between them and see only the first
                // change.
                d->setParameter(d, 13, static_cast<float>(random() % 2));
                d->setParameter(d, 14, static_cast<float>(random() % 2));
                break;
            case 6:
                d->setParameter(d, 1, static_cast<float>(random() % 2));
                d->setParameter(d, 7, static_cast<float>(random() % 5));
                break;
            case 7:
                d->dispatch(d, EFFECT_SET_PROGRAM, 0, static_cast<int32_t>(random() % 10), nullptr,
                            0.0f);
                break;
            case 8: {
                const auto* preset =
                    factoryPreset(1 + static_cast<int>(random() % kFactoryPresetCount));
                // Index 1 addresses the current program, index 0 the whole bank. The cast is there
                // because dispatch takes a plain void pointer.
                d->dispatch(d, EFFECT_SET_CHUNK, 1, kProgramChunkSize,
                            const_cast<ProgramChunk*>(preset), 0.0f);
                break;
            }
            case 9: d->dispatch(d, EFFECT_SET_CHUNK, 0, kBankSize, bank.data(), 0.0f); break;
            case 10: {
                void* data = nullptr;
                d->dispatch(d, EFFECT_GET_CHUNK, random() % 2, 0, &data, 0.0f);
                break;
            }
            case 11:
                // Only the count of one band changes, to between 2 and 5 points, but all five
                // curves are sent.
                curves[random() % 5].count = 2 + static_cast<int32_t>(random() % 4);
                effect->paramSet()->setData(15, curves, kCurveBlobSize, 0);
                break;
            case 12: {
                char text[16];
                std::snprintf(text, sizeof text, "%d", 1 + static_cast<int>(random() % 5));
                // The same band count of 1 to 5 as in the first case, this time through the text
                // entry.
                d->dispatch(d, EFFECT_TEXT_TO_PARAMETER, 8, 0, text, 0.0f);
                break;
            }
            case 13:
                // Suspends and resumes at once while the audio thread keeps calling, since nothing
                // here makes it pause.
                d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 0, nullptr, 0.0f);
                d->dispatch(d, EFFECT_SUSPEND_RESUME, 0, 1, nullptr, 0.0f);
                break;
            case 14:
                // Together with the draw above this happens about once in 128 rounds.
                if (random() % 8 == 0)  // a whole new engine
                    d->dispatch(d, EFFECT_SET_SAMPLE_RATE, 0, 0, nullptr,
                                random() % 2 ? 44100.0f : 48000.0f);
                break;
            default: std::this_thread::sleep_for(std::chrono::microseconds(50)); break;
        }
        // Counts every round, the sleeping ones too; the audio loop waits on this number.
        changes.fetch_add(1);
    }
    // Both threads use the effect, so they must have ended before the close below destroys it.
    audio.join();
    meter.join();

    EXPECT_GE(blocks.load(), kBlocks);
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_GE(changes.load(), kMinChanges);
    EXPECT_TRUE(effect->engineReady());
    EXPECT_EQ(d->dispatch(d, EFFECT_CLOSE, 0, 0, nullptr, 0.0f), 1);
}

}  // namespace
