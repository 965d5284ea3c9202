// Band splitter: borders, clamping, solo selection, bands that sum back to
// the delayed input, and the fast path against the plain reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/band_splitter.h"
#include "dsp/curve_table.h"
#include "tests/support/engine_test_support.h"

namespace {

using dsp::CBandSplitter;
using enginetest::Buffers;
using enginetest::noise;

constexpr int kRate = 44100;

TEST(BandSplitter, StartsWithLogarithmicBordersAndClampsNewOnes) {
    CBandSplitter s(kRate, 2, 1024, 3, 4);
    // Three bands split 20 to 22050 Hz into equal ratios. The whole ratio is 1102.5 and its cube
    // root about 10.331, so the borders are 20 x 10.331 = 206.6 and 206.6 x 10.331 = 2134.4.
    EXPECT_NEAR(s.upperBorder(0), 206.6, 0.1);
    EXPECT_NEAR(s.upperBorder(1), 2134.4, 0.1);
    EXPECT_EQ(s.lowerBorder(0), 20.0f);
    EXPECT_EQ(s.upperBorder(2), 22050.0f);

    // New borders are held between 20 Hz and half the sample rate, 22050 Hz. NaN ends at the upper
    // limit, so it cannot stay behind as a border.
    const struct {
        float asked;
        float kept;
    } cases[] = {{30000.0f, 22050.0f}, {5.0f, 20.0f}, {1000.0f, 1000.0f}, {NAN, 22050.0f}};
    for (const auto& c : cases) {
        // Border k separates band k - 1 from band k, so one call must show up both as the top of
        // band 0 and as the bottom of band 1.
        s.setBorder(dsp::Hertz{c.asked}, 1);
        EXPECT_EQ(s.upperBorder(0), c.kept) << c.asked;
        EXPECT_EQ(s.lowerBorder(1), c.kept);
    }
    // Border numbers outside 1 .. N - 1 are ignored.
    s.setBorder(dsp::Hertz{500.0f}, 0);
    // With three bands only borders 1 and 2 can move; 0 and 3 would be the outer edges, which have
    // to stay at 20 and 22050 Hz.
    s.setBorder(dsp::Hertz{500.0f}, 3);
    EXPECT_EQ(s.lowerBorder(0), 20.0f);
    EXPECT_EQ(s.upperBorder(2), 22050.0f);
}

TEST(BandSplitter, SoloAndLevelsOnlyForExistingBands) {
    CBandSplitter s(kRate, 2, 1024, 3, 4);
    // Three bands have the indices 0 to 2, so 4 selects nothing and solo stays off. A negative
    // index is the way to switch solo off again.
    s.setSolo(4);
    EXPECT_FALSE(s.soloOn());
    s.setSolo(1);
    EXPECT_TRUE(s.soloOn());
    s.setSolo(-1);
    EXPECT_FALSE(s.soloOn());
    EXPECT_EQ(s.bandLevel(4), 0.0f);
    s.setBandGain(dsp::Decibels{6.0f}, 7);  // ignored
    // -6 dB is 10^(-6/20) = 0.501187 as a factor. Band 0 must keep its gain of 1, which shows that
    // neither call touched another band.
    s.setBandGain(dsp::Decibels{-6.0f}, 2);
    EXPECT_NEAR(s.bandGain(2), 0.501187f, 1e-6f);
    EXPECT_EQ(s.bandGain(0), 1.0f);
}

TEST(BandSplitter, LatenciesFollowBandCountAndMode) {
    for (int n = 1; n <= 5; ++n) {
        CBandSplitter s(kRate, 2, 1024, n, 4);
        // The maximum does not depend on the current band count or mode. It equals the current
        // latency of the largest setup tried here, five bands in mode 1: 4 x 512 + 182 = 2230
        // samples.
        EXPECT_EQ(s.maxLatency(), 4 * 512 + 182);
        EXPECT_EQ(s.currentLatency(), (n - 1) * 512 + 91);
        s.setMode(1.0f);
        EXPECT_EQ(s.currentLatency(), (n - 1) * 512 + 182);
    }
}

// Flat compressors, unity gains: the bands sum to the input delayed by
// (N - 1) x L plus the look-ahead, for every band count and any borders.
TEST(BandSplitter, BandsSumToTheDelayedInput) {
    const int block = 1024;
    // Each row holds borders 1 to 4, of which n - 1 are used. The second row puts borders on the
    // range limits and on top of each other, and the third is out of order; the sum has to hold
    // there as well.
    const float borders[][4] = {
        {100, 1000, 5000, 12000}, {20, 22050, 22050, 22050}, {8000, 300, 15000, 40}};
    for (int n = 1; n <= 5; ++n) {
        for (const auto& set : borders) {
            SCOPED_TRACE(testing::Message() << n << " bands, first border " << set[0]);
            CBandSplitter s(kRate, 2, block, n, 4);
            for (int k = 1; k < n; ++k) s.setBorder(dsp::Hertz{set[k - 1]}, k);
            const int delay = s.currentLatency();
            // Eight blocks are 8192 samples. The longest delay here, with five bands, is 4 x 512 +
            // 91 = 2139 samples, so more than two blocks pass before any input comes out.
            std::vector<float> all[2] = {noise(8 * block, 1), noise(8 * block, 2)};
            std::vector<float> res[2];
            for (int b = 0; b < 8; ++b) {
                Buffers in(2, block), out(2, block);
                for (int c = 0; c < 2; ++c)
                    in.set(c, std::vector<float>(all[c].begin() + b * block,
                                                 all[c].begin() + (b + 1) * block));
                s.process(in.cp(), out.p(), block);
                for (int c = 0; c < 2; ++c)
                    res[c].insert(res[c].end(), out[c].begin(), out[c].end());
            }
            double worst = 0;
            for (int c = 0; c < 2; ++c)
                for (std::size_t t = 0; t < res[c].size(); ++t) {
                    // Until the delay has passed the output must be silence, as a new splitter has
                    // no earlier input to give back.
                    const float expect = t >= static_cast<std::size_t>(delay)
                                             ? all[c][t - static_cast<std::size_t>(delay)]
                                             : 0.0f;
                    worst = std::max(worst, static_cast<double>(std::fabs(res[c][t] - expect)));
                }
            EXPECT_LT(worst, 2e-6);
        }
    }
}

TEST(BandSplitter, SoloBandsAddUpToTheWhole) {
    const int block = 1024;
    const int n = 4;
    const std::vector<float> src = noise(block, 5);
    std::vector<std::vector<float>> solo(n);
    std::vector<float> whole;
    // The pass with -1 has no solo and gives the whole signal; the others give one band each. Each
    // pass builds a new splitter, so no filter or delay state carries over between them.
    for (int b = -1; b < n; ++b) {
        CBandSplitter s(kRate, 1, block, n, 4);
        s.setBorder(dsp::Hertz{150}, 1);
        s.setBorder(dsp::Hertz{1500}, 2);
        s.setBorder(dsp::Hertz{6000}, 3);
        s.setSolo(b);
        Buffers in(1, block), out(1, block);
        // Four bands delay by 3 x 512 + 91 = 1627 samples, more than one block of 1024. Only the
        // third output, which starts at sample 2048, is free of the initial silence, and it is the
        // one kept.
        for (int rep = 0; rep < 3; ++rep) {
            in.set(0, src);
            s.process(in.cp(), out.p(), block);
        }
        (b < 0 ? whole : solo[static_cast<std::size_t>(b)]) = out[0];
    }
    for (int i = 0; i < block; ++i) {
        float sum = 0;
        for (int b = 0; b < n; ++b)
            sum += solo[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)];
        ASSERT_NEAR(sum, whole[static_cast<std::size_t>(i)], 1e-6f) << i;
    }
}

// The fast path (no input copy, swapped work buffers, one-pass sums, the
// side-by-side filters) gives the reference's samples, with gains, solo and
// compressing curves, with the input and output the same memory or not.
TEST(BandSplitter, FastPathMatchesReference) {
    const int block = 1764;
    dsp::CCurveTable table(1e-6f, 1.0f, 1e-6f, 1.0f, dsp::CCurveTable::kGainForm, 256);
    const enginetest::Curve c = enginetest::compressingCurve();
    table.build(c.x.data(), c.y.data(), c.count);
    for (int channels : {1, 2}) {
        for (int n = 1; n <= 5; ++n) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " ch, " << n << " bands, in place " << inPlace);
                CBandSplitter ref(48000, channels, block, n, 4);
                CBandSplitter fast(48000, channels, block, n, 4);
                // Both splitters need identical settings and the same sequence of blocks, because
                // each carries its own state from block to block. The borders come out at 200,
                // 800, 1800 and 3200 Hz, the gains at -4, -1, 2, 5 and 8 dB.
                for (CBandSplitter* s : {&ref, &fast}) {
                    for (int k = 1; k < n; ++k)
                        s->setBorder(dsp::Hertz{200.0f * static_cast<float>(k * k)}, k);
                    for (int b = 0; b < n; ++b) {
                        s->setBandCurve(table.values(), b);
                        s->setBandGain(dsp::Decibels{static_cast<float>(3 * b - 4)}, b);
                    }
                    s->setMode(1.0f);
                }
                for (int blk = 0; blk < 5; ++blk) {
                    // Solo comes on after three blocks, so the switch meets filters and delays
                    // that are already filled.
                    if (blk == 3) {
                        ref.setSolo(n - 1);
                        fast.setSolo(n - 1);
                    }
                    Buffers in(channels, block), a(channels, block), b(channels, block);
                    for (int ch = 0; ch < channels; ++ch)
                        in.set(ch, noise(block, 10u * static_cast<unsigned>(blk + ch), 0.9f));
                    ref.processReference(in.cp(), a.p(), block);
                    if (inPlace) {
                        // The work is done on a copy that serves as input and output at once; the
                        // result then goes to b so that both variants share the comparison below.
                        Buffers io = in;
                        fast.process(io.cp(), io.p(), block);
                        b = io;
                    } else {
                        fast.process(in.cp(), b.p(), block);
                    }
                    for (int ch = 0; ch < channels; ++ch)
                        ASSERT_EQ(a[ch], b[ch]) << "block " << blk;
                }
            }
        }
    }
}

// A block shorter than the block size (which the crossovers do not expect)
// reads and writes only what it was given; with one band it is exact.
TEST(BandSplitter, ShortBlocksStayInsideTheirBuffers) {
    for (int n : {1, 3, 5}) {
        CBandSplitter s(kRate, 2, 512, n, 4);
        // The vectors hold exactly the 100 samples passed in, far fewer than the block size of
        // 512, so any access beyond them leaves the allocation.
        std::vector<float> l = noise(100, 1), r = noise(100, 2);
        std::vector<float> ol(100), orr(100);
        const float* in[] = {l.data(), r.data()};
        float* out[] = {ol.data(), orr.data()};
        s.process(in, out, 100);
        s.processReference(in, out, 100);
        if (n == 1) {
            // A new splitter is needed here, since s has already taken in two blocks and its delay
            // would give back older samples.
            CBandSplitter one(kRate, 2, 512, 1, 4);
            std::vector<float> a(100);
            float* o1[] = {a.data(), orr.data()};
            one.process(in, o1, 100);
            const int d = one.currentLatency();
            // One band delays by 91 samples, so frames 91 to 99 must equal the input frames 0 to 8
            // exactly.
            for (int i = d; i < 100; ++i)
                EXPECT_EQ(a[static_cast<std::size_t>(i)], l[static_cast<std::size_t>(i - d)]);
        }
    }
}

}  // namespace
