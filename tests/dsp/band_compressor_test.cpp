/*
 * Checks a stereo or mono band compressor that delays its input and multiplies it by a gain taken
 * from a 256-entry curve. The tests choose a mode and a curve, run blocks in place through
 * process(), and compare the result with the delayed input, a known gain, processReference() or
 * the same bands run one by one. A compressor keeps its delay lines and gains between calls, so
 * blocks must be fed in order and the channel pointers moved on by the length of each block. Mode
 * and curve may be set in either order.
 */
#include "dsp/band_compressor.h"
#include "dsp/cpu_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/guarded_buffer.h"

using dsp::CBandCompressor;
using dsp_test::sameBits;

namespace {

// The expected smoothing factor for a time constant in milliseconds: the share of the old value
// kept after one sample. For 2 ms at 48000 Hz it is exp(-1000 / 96000), about 0.9896.
float coefficient(float rate, float ms) { return std::exp(-1000.0f / (rate * ms)); }

// Two channels with the pointer pair that process() takes. The pointers refer to the vectors of
// the object that was constructed, so a copied Band still points into the original's samples.
// After a copy they must be set again or built from data(). Moving a Band is fine, because the
// vectors keep their storage.
struct Band {
    std::vector<float> left, right;
    float* pointers[2];
    explicit Band(std::size_t frames)
        : left(frames), right(frames), pointers{left.data(), right.data()} {}
};

Band noiseBand(std::size_t frames, float amplitude, unsigned seed) {
    Band band(frames);
    // The seed makes the noise repeatable, and both channels draw from one generator in turn, so
    // left and right differ and a swap of channels would be noticed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-amplitude, amplitude);
    for (std::size_t i = 0; i < frames; ++i) {
        band.left[i] = noise(random);
        band.right[i] = noise(random);
    }
    return band;
}

// A flat characteristic is a pure delay: one look-ahead in Classic mode, two
// in Complex mode; the full latency is reported whatever the mode.
TEST(BandCompressor, FlatCurveIsThePresentLookAhead) {
    struct Case {
        float rate;
        std::int16_t mode;
        int delay;
    };
    // One look-ahead is 91 frames at 44100 Hz and 99 at 48000 Hz, and Complex mode doubles it.
    // latency() gives the doubled figure in both modes, while currentLatency() gives the delay
    // that the samples really have.
    const Case cases[] = {{44100.0f, CBandCompressor::kClassic, 91},
                          {44100.0f, CBandCompressor::kComplex, 182},
                          {48000.0f, CBandCompressor::kClassic, 99},
                          {48000.0f, CBandCompressor::kComplex, 198}};
    const std::vector<float> flat(256, 1.0f);
    for (const Case& c : cases) {
        CBandCompressor compressor(c.rate, 2);
        compressor.setMode(c.mode);
        compressor.setCurve(flat.data());
        EXPECT_EQ(compressor.latency(), c.rate == 44100.0f ? 182 : 198);
        EXPECT_EQ(compressor.currentLatency(), c.delay);

        // The amplitude of 1.2 goes beyond full scale on purpose: with a flat curve even such
        // samples must come out unchanged.
        const Band input = noiseBand(4000, 1.2f, 5);
        Band band = input;
        // The copy's pointers still lead to the samples of input, so they are set to its own
        // vectors. Otherwise process() would overwrite the very data the result is compared with.
        band.pointers[0] = band.left.data();
        band.pointers[1] = band.right.data();
        for (int frames : {1764, 1, 4000 - 1765}) {  // block splits do not matter
            compressor.process(band.pointers, frames);
            band.pointers[0] += frames;
            band.pointers[1] += frames;
        }
        for (std::size_t i = 0; i < 4000; ++i) {
            const std::size_t d = static_cast<std::size_t>(c.delay);
            // Exact equality is intended, because a gain of 1 must not alter a single sample. The
            // first frames, up to the delay, come from empty delay lines and are 0.
            ASSERT_EQ(band.left[i], i < d ? 0.0f : input.left[i - d]) << c.mode << " " << i;
            ASSERT_EQ(band.right[i], i < d ? 0.0f : input.right[i - d]) << c.mode << " " << i;
        }
    }
}

// Before any curve is given the table is flat.
TEST(BandCompressor, StartsFlat) {
    CBandCompressor compressor(44100.0f, 1);
    for (int j = 0; j < 256; ++j) {
        ASSERT_EQ(compressor.curve()[j], 1.0f);
        ASSERT_EQ(compressor.stageA().table()[j], 1.0f);
    }
}

// What each mode sets up: times, weights, and which table each stage gets.
TEST(BandCompressor, ModeSetsTimesWeightsAndTables) {
    // A falling line from 1 down to 0.3625, so neighbouring entries differ and a table shifted by
    // one entry would be caught.
    std::vector<float> curve(256);
    for (int j = 0; j < 256; ++j) {
        curve[static_cast<std::size_t>(j)] = 1.0f - static_cast<float>(j) / 400.0f;
    }
    struct Case {
        std::int16_t mode;
        float attackA, releaseA, weightB;
        bool rooted;
    };
    // Only stage A's times, stage B's weight and the use of square roots depend on the mode. Stage
    // B's times of 2 ms and 25 ms and the two intervals are the same in both, as the checks below
    // show.
    const Case cases[] = {{0, 6.0f, 30.0f, 0.5f, false},
                          {1, 10.0f, 100.0f, 0.8f, true},
                          {7, 10.0f, 100.0f, 0.8f, true}};  // any non-zero mode is Complex
    constexpr float kRate = 48000.0f;
    for (const Case& c : cases) {
        // Both orders: curve before mode and mode before curve.
        for (bool curveFirst : {true, false}) {
            CBandCompressor compressor(kRate, 2);
            // Starts in the opposite mode, so the setMode call further down is a real change and
            // has to replace everything the first one set up.
            compressor.setMode(c.mode == 0 ? CBandCompressor::kComplex : CBandCompressor::kClassic);
            if (curveFirst) compressor.setCurve(curve.data());
            compressor.setMode(c.mode);
            if (!curveFirst) compressor.setCurve(curve.data());

            // The mode is returned as it was given: 7 behaves as Complex but is still reported as
            // 7.
            EXPECT_EQ(compressor.mode(), c.mode);
            const auto& a = compressor.stageA();
            const auto& b = compressor.stageB();
            EXPECT_NEAR(a.attackCoefficient(), coefficient(kRate, c.attackA), 1e-7f);
            EXPECT_NEAR(a.releaseCoefficient(), coefficient(kRate, c.releaseA), 1e-7f);
            EXPECT_NEAR(b.attackCoefficient(), coefficient(kRate, 2.0f), 1e-7f);
            EXPECT_NEAR(b.releaseCoefficient(), coefficient(kRate, 25.0f), 1e-7f);
            EXPECT_EQ(a.weight(), 0.8f);
            EXPECT_EQ(b.weight(), c.weightB);
            EXPECT_EQ(a.interval(), 60);
            EXPECT_EQ(b.interval(), 30);
            // Starts at 1 because entry 0 of a stage's table does not follow the curve: it repeats
            // entry 1, as checked after the loop. With this curve it is derived from 0.9975 and
            // not from 1.
            for (int j = 1; j < 256; ++j) {
                // In Complex mode the signal passes through both stages and their gains multiply,
                // so each stage gets the square root and the product is the curve's value again.
                const float expected = c.rooted ? std::sqrt(curve[static_cast<std::size_t>(j)])
                                                : curve[static_cast<std::size_t>(j)];
                ASSERT_EQ(a.table()[j], expected) << j;
                ASSERT_EQ(b.table()[j], expected) << j;
                ASSERT_EQ(compressor.curve()[j],
                          curve[static_cast<std::size_t>(j)]);  // kept as received
            }
            EXPECT_EQ(a.table()[0], a.table()[1]);
        }
    }
}

// Both modes reach the same static gain: Complex splits it over two stages.
TEST(BandCompressor, BothModesReachTheTableGain) {
    // With 0.25 in every entry the gain does not depend on the level. Classic applies 0.25 once
    // and Complex applies 0.5 twice, so 0.8 ends at 0.2 and 0.1 at 0.025 in both modes.
    const std::vector<float> quarter(256, 0.25f);
    for (std::int16_t mode : {CBandCompressor::kClassic, CBandCompressor::kComplex}) {
        CBandCompressor compressor(44100.0f, 2);
        compressor.setMode(mode);
        compressor.setCurve(quarter.data());
        Band band(44100);
        for (std::size_t i = 0; i < band.left.size(); ++i) {
            // The sign alternates but the magnitude stays at 0.8, which gives a steady level. One
            // second of it leaves the gain time to settle before the last frame is checked.
            band.left[i] = (i % 2 == 0) ? 0.8f : -0.8f;
            band.right[i] = 0.1f;
        }
        compressor.process(band.pointers, 44100);
        EXPECT_NEAR(std::fabs(band.left.back()), 0.2f, 1e-4f) << mode;
        EXPECT_NEAR(band.right.back(), 0.025f, 1e-5f) << mode;
        // The level is measured behind stage A alone: 0.8 * 0.25 = 0.2 in Classic mode, but 0.8 *
        // 0.5 = 0.4 in Complex mode, where the second half of the reduction is still to come.
        EXPECT_NEAR(compressor.level(), mode == 0 ? 0.2f : 0.4f, 1e-3f) << mode;  // stage A's share
    }
}

TEST(BandCompressor, FastMatchesReferenceInBothModes) {
    std::vector<float> curve(256);
    for (int j = 0; j < 256; ++j) {
        // Unity up to entry 29, then a falling gain: entry 60 gets (30 / 60) to the power 0.75,
        // about 0.59.
        curve[static_cast<std::size_t>(j)] =
            j < 30 ? 1.0f : std::pow(30.0f / static_cast<float>(j), 0.75f);
    }
    for (std::int16_t mode : {CBandCompressor::kClassic, CBandCompressor::kComplex}) {
        CBandCompressor fast(44100.0f, 2);
        CBandCompressor reference(44100.0f, 2);
        for (CBandCompressor* c : {&fast, &reference}) {
            c->setMode(mode);
            c->setCurve(curve.data());
        }
        Band a = noiseBand(9000, 1.0f, 17);
        for (std::size_t i = 0; i < a.left.size(); ++i) {
            // Switches between loud and quiet every 1500 frames, so the gain has to move down and
            // up again and both the attack and the release are exercised.
            const float envelope = (i / 1500) % 2 == 0 ? 1.0f : 0.1f;
            a.left[i] *= envelope;
            a.right[i] *= envelope;
        }
        Band b = a;
        int position = 0;
        // The uneven blocks add up to 9000 and include a single frame, so the comparison also
        // covers the state carried from one call to the next.
        for (int frames : {1764, 1, 333, 1764, 4000, 1138}) {
            // The pointers are built from data() and not taken from the Band, because b is a copy
            // of a and its stored pointers lead into a.
            float* pa[2] = {a.left.data() + position, a.right.data() + position};
            float* pb[2] = {b.left.data() + position, b.right.data() + position};
            fast.process(pa, frames);
            reference.processReference(pb, frames);
            position += frames;
        }
        ASSERT_EQ(position, 9000);
        for (std::size_t i = 0; i < 9000; ++i) {
            ASSERT_TRUE(sameBits(a.left[i], b.left[i])) << i;
            ASSERT_TRUE(sameBits(a.right[i], b.right[i])) << i;
        }
        // The level is part of the running state, so it must agree as well as the samples.
        EXPECT_TRUE(sameBits(fast.level(), reference.level()));
    }
}

// Bands side by side give each band's own samples, for any number of bands,
// mixed modes and different curves, across block splits, with and without
// the AVX2 loops (where the processor has them). With every band in Complex
// mode both stages share one lane loop; there some bands are driven beyond
// full scale, where the lanes' lookup takes the table's last entry.
TEST(BandCompressor, ProcessBandsMatchesEachBandAlone) {
    // The AVX2 switch is global. A failing ASSERT leaves the test early, and this destructor then
    // still turns AVX2 back on for the tests that follow.
    struct Avx2Back {
        ~Avx2Back() { dsp::allowAvx2(true); }
    } restore;
    for (bool avx2 : {true, false}) {
        for (bool allComplex : {false, true}) {
            dsp::allowAvx2(avx2);
            SCOPED_TRACE(avx2 ? "AVX2 allowed" : "baseline loops");
            SCOPED_TRACE(allComplex ? "every band Complex" : "mixed modes");
            for (int count : {1, 2, 3, 4, 5, 9}) {
                std::vector<std::unique_ptr<CBandCompressor>> together, alone;
                std::vector<CBandCompressor*> pointers;
                std::vector<Band> bandsTogether, bandsAlone;
                for (int b = 0; b < count; ++b) {
                    std::vector<float> curve(256);
                    for (int j = 0; j < 256; ++j) {
                        // Gives each band its own curve: the knee moves from entry 20 for band 0
                        // to entry 140 for band 8, and the slope grows with it. A band that read
                        // its neighbour's table would give different samples.
                        const int knee = 20 + 15 * b;
                        curve[static_cast<std::size_t>(j)] =
                            j < knee ? 1.0f
                                     : std::pow(static_cast<float>(knee) / static_cast<float>(j),
                                                0.5f + 0.1f * b);
                    }
                    // In the mixed runs the pattern of modes changes with the number of bands.
                    // With three bands the remainders are 0, 1 and 2, so band 0 is Classic and the
                    // other two are Complex.
                    const auto mode =
                        static_cast<std::int16_t>(!allComplex && (b * 7 + count) % 3 == 0 ? 0 : 1);
                    // Both lists get identically set up compressors, since the comparison only
                    // means something if they start from the same state.
                    for (auto* list : {&together, &alone}) {
                        list->push_back(std::make_unique<CBandCompressor>(44100.0f, 2));
                        list->back()->setMode(mode);
                        list->back()->setCurve(curve.data());
                    }
                    pointers.push_back(together.back().get());
                    const float loudest = allComplex ? 0.6f : 0.3f;
                    // The amplitude cycles through 0.3, 0.9 and 1.5 when all bands are Complex,
                    // and through 0.3, 0.6 and 0.9 otherwise. Only the first set goes beyond full
                    // scale.
                    Band band = noiseBand(5000, 0.3f + loudest * static_cast<float>(b % 3),
                                          100u + static_cast<unsigned>(b));
                    for (std::size_t i = 0; i < band.left.size(); ++i) {
                        // The loud and quiet stretches last 900 frames for band 0 and 100 more for
                        // each further band, so the bands drift apart and attack in one can meet
                        // release in another.
                        const float envelope =
                            (i / (900 + 100 * static_cast<std::size_t>(b))) % 2 == 0 ? 1.0f : 0.05f;
                        band.left[i] *= envelope;
                        band.right[i] *= envelope;
                    }
                    bandsTogether.push_back(band);
                    bandsAlone.push_back(band);
                }
                int position = 0;
                for (int frames : {1764, 1, 300, 1764, 1171}) {
                    std::vector<std::vector<float*>> channelPointers;
                    std::vector<float* const*> bandPointers;
                    for (int b = 0; b < count; ++b) {
                        Band& t = bandsTogether[static_cast<std::size_t>(b)];
                        Band& a = bandsAlone[static_cast<std::size_t>(b)];
                        channelPointers.push_back(
                            {t.left.data() + position, t.right.data() + position});
                        float* alonePointers[2] = {a.left.data() + position,
                                                   a.right.data() + position};
                        // The single bands are processed here, in their own copies of the samples,
                        // while the pointers for the joint call are still being collected.
                        alone[static_cast<std::size_t>(b)]->process(alonePointers, frames);
                    }
                    for (auto& p : channelPointers) {
                        // These pointers borrow the arrays inside channelPointers, which must stay
                        // alive and unchanged until processBands returns. Both lists are rebuilt
                        // for the next block from the new position.
                        bandPointers.push_back(p.data());
                    }
                    CBandCompressor::processBands(pointers.data(), bandPointers.data(), count,
                                                  frames);
                    position += frames;
                }
                for (int b = 0; b < count; ++b) {
                    const Band& t = bandsTogether[static_cast<std::size_t>(b)];
                    const Band& a = bandsAlone[static_cast<std::size_t>(b)];
                    for (std::size_t i = 0; i < t.left.size(); ++i) {
                        ASSERT_TRUE(sameBits(t.left[i], a.left[i]))
                            << count << " bands, band " << b << " frame " << i;
                        ASSERT_TRUE(sameBits(t.right[i], a.right[i]))
                            << count << " bands, band " << b << " frame " << i;
                    }
                    EXPECT_TRUE(sameBits(together[static_cast<std::size_t>(b)]->level(),
                                         alone[static_cast<std::size_t>(b)]->level()));
                    // Stage B's gain is compared too, so a difference in the inner state is found
                    // even if it has not reached the samples yet.
                    EXPECT_TRUE(sameBits(together[static_cast<std::size_t>(b)]->stageB().gain(),
                                         alone[static_cast<std::size_t>(b)]->stageB().gain()));
                }
            }
        }
    }
}

TEST(BandCompressor, ResetReturnsToUnityAndSilence) {
    CBandCompressor compressor(44100.0f, 1);
    const std::vector<float> quarter(256, 0.25f);
    compressor.setMode(CBandCompressor::kComplex);
    compressor.setCurve(quarter.data());
    // A loud signal through a curve of 0.25 pulls both gains away from 1 and fills the delay
    // lines, so reset() has something to undo.
    std::vector<float> loud(5000, 0.9f);
    float* band[1] = {loud.data()};
    compressor.process(band, 5000);
    compressor.reset();
    EXPECT_EQ(compressor.stageA().gain(), 1.0f);
    EXPECT_EQ(compressor.stageB().gain(), 1.0f);
    EXPECT_EQ(compressor.level(), 0.0f);
    std::vector<float> next(200, 0.5f);
    band[0] = next.data();
    compressor.process(band, 200);
    // 182 frames is the Complex delay at 44100 Hz. Any remains of the 0.9 signal in the delay
    // lines would come out here before the new input does.
    for (int i = 0; i < 182; ++i) {
        ASSERT_EQ(next[static_cast<std::size_t>(i)], 0.0f) << i;  // empty look-ahead lines
    }
    EXPECT_EQ(compressor.mode(), CBandCompressor::kComplex);  // the settings stay
}

}  // namespace
