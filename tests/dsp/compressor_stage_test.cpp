#include "dsp/compressor_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/guarded_buffer.h"

using dsp::CCompressorStage;
using dsp_test::GuardedBuffer;
using dsp_test::sameBits;

namespace {

constexpr float kRate = 44100.0f;

std::vector<float> constantTable(float gain) { return std::vector<float>(256, gain); }

// Gain 1 below half scale, `loudGain` from entry 128 up.
std::vector<float> kneeTable(float loudGain) {
    std::vector<float> table(256, 1.0f);
    for (int j = 128; j < 256; ++j) {
        table[static_cast<std::size_t>(j)] = loudGain;
    }
    return table;
}

// Feeds a mono signal one sample at a time and records the gain after each.
std::vector<float> gainTrace(CCompressorStage& stage, const std::vector<float>& signal) {
    std::vector<float> gains;
    for (float x : signal) {
        float sample = x;
        float* channel[1] = {&sample};
        stage.process(channel, channel, 1);
        gains.push_back(stage.gain());
    }
    return gains;
}

TEST(CompressorStage, LookAheadLength) {
    struct Case {
        float rate;
        int n;
    };
    for (const Case& c :
         {Case{44100.0f, 92}, Case{48000.0f, 100}, Case{22050.0f, 46}, Case{100.0f, 1}}) {
        const CCompressorStage stage(2, c.rate, 6.0f, 30.0f, 60, 0.8f);
        EXPECT_EQ(stage.delayLength(), c.n) << c.rate;
        EXPECT_EQ(stage.latency(), c.n - 1) << c.rate;
    }
}

TEST(CompressorStage, UnityTableIsAPureDelay) {
    CCompressorStage stage(2, kRate, 6.0f, 30.0f, 60, 0.8f);
    const std::vector<float> unity = constantTable(1.0f);
    stage.setTable(unity.data());
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-1.5f, 1.5f);
    std::vector<float> left(3000), right(3000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = level(random);
        right[i] = 0.5f * level(random);
    }
    std::vector<float> outLeft = left, outRight = right;
    float* band[2] = {outLeft.data(), outRight.data()};
    stage.process(band, band, 3000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const float expectedLeft = i < 91 ? 0.0f : left[i - 91];
        const float expectedRight = i < 91 ? 0.0f : right[i - 91];
        ASSERT_EQ(outLeft[i], expectedLeft) << i;
        ASSERT_EQ(outRight[i], expectedRight) << i;
    }
}

// The first evaluation comes after `interval` samples, later ones every
// `interval` samples; what they look up depends on the level.
TEST(CompressorStage, EvaluatesEveryIntervalAndLooksUpByLevel) {
    std::vector<float> table(256);
    for (int j = 0; j < 256; ++j) {
        table[static_cast<std::size_t>(j)] = 0.3f + 0.002f * static_cast<float>(j);
    }
    table[0] = 9.0f;  // replaced by entry 1 on loading

    struct Case {
        const char* what;
        float input;
        float target;
    };
    const Case cases[] = {
        {"silence looks up entry 0, which equals entry 1", 0.0f, 0.302f},
        {"full-scale peaks look up entry 255", 1.2f, 0.3f + 0.002f * 255.0f},
        {"beyond full scale as well", -7.0f, 0.3f + 0.002f * 255.0f},
    };
    for (const Case& c : cases) {
        CCompressorStage stage(1, kRate, 6.0f, 30.0f, 60, 0.8f);
        stage.setTable(table.data());
        EXPECT_EQ(stage.table()[0], table[1]);
        std::vector<float> signal(60, c.input);
        gainTrace(stage, signal);
        EXPECT_EQ(stage.targetGain(), 1.0f) << c.what << ": no evaluation before sample 60";
        gainTrace(stage, {c.input});
        EXPECT_NEAR(stage.targetGain(), c.target, 1e-5f) << c.what;
    }

    // A steady level: the lookup lands on position 254 * level.
    CCompressorStage stage(1, kRate, 6.0f, 30.0f, 60, 0.8f);
    stage.setTable(table.data());
    gainTrace(stage, std::vector<float>(2000, 0.5f));
    EXPECT_NEAR(stage.targetGain(), 0.3f + 0.002f * 127.0f, 1e-4f);
}

// Attack: once the target is below the gain, the distance to it shrinks by
// the attack coefficient every sample.
TEST(CompressorStage, AttackFollowsItsTimeConstant) {
    CCompressorStage stage(1, kRate, 6.0f, 30.0f, 60, 0.8f);
    const std::vector<float> table = constantTable(0.25f);
    stage.setTable(table.data());
    const std::vector<float> gains = gainTrace(stage, std::vector<float>(400, 0.9f));

    const float a = stage.attackCoefficient();
    EXPECT_NEAR(a, std::exp(-1000.0f / (kRate * 6.0f)), 1e-7f);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(gains[static_cast<std::size_t>(i)], 1.0f) << i;
    }
    // Sample 60 evaluates and takes the first attack step.
    float expected = 1.0f;
    for (std::size_t i = 60; i < gains.size(); ++i) {
        expected = 0.25f + (expected - 0.25f) * a;
        ASSERT_NEAR(gains[i], expected, 1e-5f) << i;
    }
    // One time constant (6 ms = 264.6 samples) covers 1 - 1/e of the way.
    EXPECT_NEAR((1.0f - gains[60 + 264]) / 0.75f, 1.0f - std::exp(-1.0f), 3e-3f);
}

// After the level drops, the gain holds for n samples, then rises with the
// release time constant.
TEST(CompressorStage, HoldsThenReleases) {
    CCompressorStage stage(1, kRate, 6.0f, 30.0f, 60, 0.8f);
    const std::vector<float> table = kneeTable(0.5f);
    stage.setTable(table.data());
    std::vector<float> signal(300, 0.9f);  // long enough to fall, short of settling
    signal.resize(3000, 0.0f);

    std::vector<float> gains, targets;
    for (float x : signal) {
        float sample = x;
        float* channel[1] = {&sample};
        stage.process(channel, channel, 1);
        gains.push_back(stage.gain());
        targets.push_back(stage.targetGain());
    }
    // The evaluation that first finds the level below the knee.
    std::size_t rise = 0;
    for (std::size_t i = 301; i < targets.size(); ++i) {
        if (targets[i] == 1.0f) {
            rise = i;
            break;
        }
    }
    ASSERT_GT(rise, 300u);
    const float held = gains[rise - 1];
    ASSERT_LT(held, 0.9f);
    ASSERT_GT(held, 0.5f);  // still on its way down when the level dropped

    const int n = stage.delayLength();
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(gains[rise + static_cast<std::size_t>(k)], held) << "hold sample " << k;
    }
    const float r = stage.releaseCoefficient();
    EXPECT_NEAR(r, std::exp(-1000.0f / (kRate * 30.0f)), 1e-7f);
    float expected = held;
    for (std::size_t i = rise + static_cast<std::size_t>(n); i < rise + 2000; ++i) {
        expected = 1.0f + (expected - 1.0f) * r;
        ASSERT_NEAR(gains[i], expected, 1e-5f) << i;
    }
}

// The gain rises only after n samples without a rise of the target being
// overturned: a dip in level shorter than the hold leaves the gain down, a
// longer one lets it rise.
TEST(CompressorStage, ShortDipsStayWithinTheHold) {
    struct Case {
        int dip;
        bool rises;
    };
    for (const Case& c : {Case{150, false}, Case{250, true}}) {
        CCompressorStage stage(1, kRate, 6.0f, 30.0f, 60, 0.8f);
        const std::vector<float> table = kneeTable(0.5f);
        stage.setTable(table.data());
        gainTrace(stage, std::vector<float>(3000, 0.9f));  // settle near 0.5
        const float settled = stage.gain();

        std::vector<float> signal(static_cast<std::size_t>(c.dip), 0.0f);
        signal.resize(signal.size() + 400, 0.9f);
        bool targetRose = false;
        float highest = 0.0f;
        for (float x : signal) {
            gainTrace(stage, {x});
            targetRose = targetRose || stage.targetGain() == 1.0f;
            highest = std::max(highest, stage.gain());
        }
        EXPECT_TRUE(targetRose) << c.dip;
        EXPECT_EQ(highest > settled, c.rises) << c.dip;
    }
}

// The meter: level x gain at the last evaluation.
TEST(CompressorStage, LevelIsTheDetectedLevelTimesTheGain) {
    CCompressorStage unity(2, kRate, 6.0f, 30.0f, 60, 0.8f);
    const std::vector<float> one = constantTable(1.0f);
    unity.setTable(one.data());
    std::vector<float> left(2000, 0.5f), right(2000, -0.25f);  // the louder channel counts
    float* band[2] = {left.data(), right.data()};
    unity.process(band, band, 2000);
    EXPECT_NEAR(unity.level(), 0.5f, 1e-4f);

    CCompressorStage halving(1, kRate, 6.0f, 30.0f, 60, 0.8f);
    const std::vector<float> half = constantTable(0.5f);
    halving.setTable(half.data());
    gainTrace(halving, std::vector<float>(20000, 0.5f));
    EXPECT_NEAR(halving.level(), 0.25f, 1e-3f);

    halving.reset();
    EXPECT_EQ(halving.level(), 0.0f);
    EXPECT_EQ(halving.gain(), 1.0f);
    EXPECT_EQ(halving.targetGain(), 1.0f);
}

// At very low rates the look-ahead is a single sample, written and read in
// the same slot: no delay, and the fast form must agree.
TEST(CompressorStage, OneSampleLookAhead) {
    CCompressorStage fast(2, 300.0f, 6.0f, 30.0f, 60, 0.8f);
    CCompressorStage reference(2, 300.0f, 6.0f, 30.0f, 60, 0.8f);
    ASSERT_EQ(fast.delayLength(), 1);
    const std::vector<float> table = kneeTable(0.5f);
    fast.setTable(table.data());
    reference.setTable(table.data());
    std::vector<float> left(500), right(500);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = (i / 100) % 2 == 0 ? 0.9f : 0.1f;
        right[i] = -0.5f * left[i];
    }
    std::vector<float> fastLeft = left, fastRight = right, refLeft = left, refRight = right;
    float* f[2] = {fastLeft.data(), fastRight.data()};
    float* r[2] = {refLeft.data(), refRight.data()};
    fast.process(f, f, 500);
    reference.processReference(r, r, 500);
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_TRUE(sameBits(fastLeft[i], refLeft[i])) << i;
        ASSERT_TRUE(sameBits(fastRight[i], refRight[i])) << i;
    }
    EXPECT_EQ(refLeft[0], left[0]);  // no delay
}

// Fast against plain: same samples and state, for any block split, channel
// count, in place or not, with nothing written outside the block.
TEST(CompressorStage, FastMatchesReference) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> table(256);
    for (int j = 0; j < 256; ++j) {
        // A 3:1-ish curve above entry 40.
        table[static_cast<std::size_t>(j)] =
            j < 40 ? 1.0f : std::pow(40.0f / static_cast<float>(j), 0.66f);
    }
    const int length = 6000;
    for (int channels : {1, 2, 3}) {
        std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels));
        for (auto& channel : signal) {
            for (int t = 0; t < length; ++t) {
                // Bursts of different loudness, so attack, hold and release all run.
                const float envelope =
                    ((t / 700) % 3 == 0) ? 1.3f : ((t / 700) % 3 == 1 ? 0.05f : 0.4f);
                channel.push_back(envelope * noise(random));
            }
        }
        for (const bool inPlace : {false, true}) {
            for (const int interval : {60, 30, 1}) {
                CCompressorStage fast(channels, kRate, 10.0f, 100.0f, interval, 0.8f);
                CCompressorStage reference(channels, kRate, 10.0f, 100.0f, interval, 0.8f);
                fast.setTable(table.data());
                reference.setTable(table.data());
                const int blocks[] = {1, 7, 61, 91, 92, 93, 1000, 1764, 13};
                int position = 0;
                for (int b = 0; position < length; ++b) {
                    const int frames = std::min(blocks[b % 9], length - position);
                    std::vector<GuardedBuffer> inA, outA, inB, outB;
                    std::vector<const float*> inPtrA, inPtrB;
                    std::vector<float*> outPtrA, outPtrB;
                    for (int c = 0; c < channels; ++c) {
                        inA.emplace_back(frames);
                        inB.emplace_back(frames);
                        outA.emplace_back(frames);
                        outB.emplace_back(frames);
                        for (int i = 0; i < frames; ++i) {
                            inA[c][i] = inB[c][i] =
                                signal[c][static_cast<std::size_t>(position + i)];
                        }
                    }
                    for (int c = 0; c < channels; ++c) {
                        inPtrA.push_back(inA[c].data());
                        inPtrB.push_back(inB[c].data());
                        outPtrA.push_back(inPlace ? inA[c].data() : outA[c].data());
                        outPtrB.push_back(inPlace ? inB[c].data() : outB[c].data());
                    }
                    fast.process(inPtrA.data(), outPtrA.data(), frames);
                    reference.processReference(inPtrB.data(), outPtrB.data(), frames);
                    for (int c = 0; c < channels; ++c) {
                        ASSERT_TRUE(inA[c].guardsIntact() && outA[c].guardsIntact());
                        for (int i = 0; i < frames; ++i) {
                            ASSERT_TRUE(sameBits(outPtrA[c][i], outPtrB[c][i]))
                                << channels << " channels, frame " << position + i;
                        }
                    }
                    ASSERT_TRUE(sameBits(fast.gain(), reference.gain()));
                    ASSERT_TRUE(sameBits(fast.level(), reference.level()));
                    position += frames;
                }
                EXPECT_LT(fast.gain(), 1.0f);  // the test did compress
            }
        }
    }
}

}  // namespace
