// Crossover: elliptic functions against brute-force integrals, the design's
// orders, widening and limits, the frequency response of every border, the
// zero-phase block filter and the side-by-side loops against the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "dsp/cpu_features.h"
#include "dsp/crossover.h"
#include "dsp/crossover_biquad.h"
#include "dsp/crossover_design.h"
#include "dsp/crossover_elliptic.h"

namespace {

using dsp::CCrossover;
using dsp::CFilterDesign;
using dsp::CSectionCascade;
using dsp::FilterCoefficients;

constexpr double kPi = 3.14159265358979323846;

// F(phi, k) by Simpson's rule.
double integralF(double phi, double k) {
    const int n = 20000;
    const double h = phi / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = i * h;
        const double f = 1.0 / std::sqrt(1.0 - k * k * std::sin(t) * std::sin(t));
        sum += f * ((i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0));
    }
    return sum * h / 3.0;
}

TEST(EllipticFunctions, MatchBruteForceIntegrals) {
    for (double k : {0.0, 0.1, 0.5, 0.9, 0.99}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(dsp::ellipticK(k), integralF(kPi / 2, k), 1e-9);
        for (double x : {0.05, 0.7, 3.0, 40.0}) {
            const double kc = std::sqrt(1.0 - k * k);
            EXPECT_NEAR(dsp::ellipticF1(x, kc), integralF(std::atan(x), k), 1e-9) << x;
        }
        // sn is the inverse of F: F(asin(sn(u)), k) = u for u within K.
        for (double u : {0.1, 0.8, 1.3}) {
            if (u > dsp::ellipticK(k)) continue;
            const dsp::JacobiValues v = dsp::jacobiSnCnDn(u, k);
            EXPECT_NEAR(integralF(std::asin(v.sn), k), u, 1e-9);
            EXPECT_NEAR(v.sn * v.sn + v.cn * v.cn, 1.0, 1e-12);
            EXPECT_NEAR(v.dn * v.dn + k * k * v.sn * v.sn, 1.0, 1e-12);
        }
    }
}

TEST(EllipticFunctions, DegreeModulusSolvesTheDegreeEquation) {
    for (int n : {1, 2, 3, 4}) {
        for (double k : {0.2, 0.6, 0.95, 0.999}) {
            const double k1 = dsp::ellipticDegreeModulus(n, k);
            const double q = dsp::ellipticK(k) * dsp::ellipticK(std::sqrt(1 - k1 * k1)) /
                             (dsp::ellipticK(k1) * dsp::ellipticK(std::sqrt(1 - k * k)));
            EXPECT_NEAR(q, n, 1e-6) << "n " << n << " k " << k;
        }
    }
}

// ---- design ----------------------------------------------------------------

std::complex<double> response(const FilterCoefficients& c, double hz, double sampleRate) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / sampleRate);
    std::complex<double> h = c.gain;
    for (int i = 0; i < static_cast<int>(c.sectionCount); ++i) {
        const dsp::FilterSection& s = c.sections[static_cast<std::size_t>(i)];
        h *= (1.0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
    }
    return h;
}

double responseDb(const FilterCoefficients& c, double hz, double sampleRate) {
    return 20.0 * std::log10(std::abs(response(c, hz, sampleRate)));
}

bool sectionsStable(const FilterCoefficients& c) {
    for (int i = 0; i < static_cast<int>(c.sectionCount); ++i) {
        const dsp::FilterSection& s = c.sections[static_cast<std::size_t>(i)];
        for (double v : {s.a1, s.a2, s.b1, s.b2})
            if (!std::isfinite(v)) return false;
        if (!(std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2)) return false;
    }
    return std::isfinite(c.gain);
}

struct DesignCase {
    double passband;
    int order;
    double stopband;  // after widening
};

TEST(FilterDesign, OrdersAndWideningAt44100) {
    const DesignCase cases[] = {
        {20.0, 2, 320.0},  // low borders fit without widening
        {100.0, 3, 400.0},
        {500.0, 4, 880.0},                         // one 10 % step
        {10000.0, 4, 10300.0 * std::pow(1.1, 6)},  // ends near 18.2 kHz
    };
    for (const DesignCase& c : cases) {
        SCOPED_TRACE(c.passband);
        CFilterDesign d(4);
        d.design(44100.0, -0.03, -30.0, c.passband, c.passband + 300.0, 4);
        EXPECT_EQ(d.order(), c.order);
        EXPECT_NEAR(d.stopbandEdge(), c.stopband, 1e-6);
        EXPECT_EQ(d.coefficients().sectionCount, std::floor((c.order + 1) * 0.5));
    }
    CFilterDesign d(4);
    d.design(44100.0, -0.03, -30.0, 10000.0, 10300.0, 4);
    EXPECT_NEAR(d.stopbandEdge(), 18200.0, 100.0);
}

TEST(FilterDesign, RefusesOrdersAboveItsCapacity) {
    CFilterDesign d(2);
    d.design(44100.0, -0.03, -30.0, 20.0, 320.0, 2);
    const FilterCoefficients before = d.coefficients();
    d.design(44100.0, -0.03, -30.0, 500.0, 800.0, 4);
    EXPECT_EQ(d.coefficients().gain, before.gain);
    EXPECT_EQ(d.coefficients().sections[0].a1, before.sections[0].a1);
}

// Every border the band splitter can ask for, at the two sample rates the
// player accepts and two a host might set: finite
// stable sections, the stopband edge below half the sample rate, and the
// response meeting what the design says it reached.
TEST(FilterDesign, EveryBorderGivesAWellDefinedLowPass) {
    for (int rate : {44100, 48000, 8000, 96000}) {
        const double nyquist = rate * 0.5;
        for (double f = 20.0; f <= nyquist + 0.5; f *= 1.01) {
            const double border = std::min(f, nyquist);
            SCOPED_TRACE(testing::Message() << rate << " Hz, border " << border);
            CFilterDesign d(4);
            d.design(rate, -0.03, -30.0, border, border + 300.0, 4);
            const FilterCoefficients& c = d.coefficients();
            ASSERT_TRUE(sectionsStable(c));
            ASSERT_LT(d.stopbandEdge(), nyquist);
            ASSERT_LE(d.order(), 4);
            if (d.order() == 0) {
                // Too close to half the sample rate for any transition band:
                // the low part is everything.
                EXPECT_GE(border, CFilterDesign::kEdgeLimit * nyquist);
                EXPECT_NEAR(std::abs(response(c, 1000.0, rate)), 1.0, 1e-12);
                continue;
            }
            // Equiripple passband: between -0.03 dB and 0 dB up to the border.
            for (int i = 1; i <= 16; ++i) {
                const double db = responseDb(c, border * i / 16.0, rate);
                ASSERT_GE(db, -0.03 - 1e-3) << border * i / 16.0;
                ASSERT_LE(db, 1e-4) << border * i / 16.0;
            }
            for (double s = d.stopbandEdge(); s < nyquist; s += (nyquist - s) * 0.1 + 10.0)
                EXPECT_LE(responseDb(c, s, rate), d.attenuation() + 0.05) << s;
            EXPECT_LE(d.attenuation(), -0.03);
        }
        // 30 dB holds as long as the widened edge fits below the limit.
        CFilterDesign d(4);
        d.design(rate, -0.03, -30.0, 12000.0, 12300.0, 4);
        EXPECT_DOUBLE_EQ(d.attenuation(), -30.0);
    }
}

TEST(FilterDesign, NonsenseEdgesStayDefined) {
    for (double fp : {-5.0, 0.0, 1e9, std::nan("")}) {
        CFilterDesign d(4);
        d.design(44100.0, -0.03, -30.0, fp, fp + 300.0, 4);
        EXPECT_TRUE(sectionsStable(d.coefficients())) << fp;
    }
}

// ---- sections --------------------------------------------------------------

std::vector<float> noise(int n, unsigned seed, float amplitude = 0.5f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amplitude, amplitude);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v) x = u(rng);
    return v;
}

TEST(Biquad, FlushesTinyOutputHistoryAndCopiesWhenIdentity) {
    dsp::CBiquad b;
    EXPECT_TRUE(b.isIdentity());
    const float in[3] = {0.25f, -0.5f, 0.75f};
    float out[3];
    b.process(in, out, 3);
    EXPECT_EQ(out[2], 0.75f);
    EXPECT_EQ(b.state().x1, 0.75);
    EXPECT_EQ(b.state().y2, -0.5);

    b.setDenominator(-0.5, 0.0);
    EXPECT_FALSE(b.isIdentity());
    b.reset();
    const float tiny[2] = {1e-6f, 0.0f};
    b.process(tiny, out, 2);
    EXPECT_EQ(b.state().y1, 0.0);
    EXPECT_EQ(b.state().y2, 0.0);
    EXPECT_NE(out[1], 0.0f);
}

// Both channels in one buffer, in place, either direction: the wide loop (on
// processors with AVX2) and the narrow one give the plain runs' samples and
// keep the histories going from call to call. The lengths cross the lag
// between the sections and its multiples.
TEST(SectionCascade, InterleavedMatchesTwoPlainRunsBitForBit) {
    using Direction = CSectionCascade::Direction;
    for (double fp : {20.0, 100.0, 3000.0, 21900.0}) {  // 1, 2 sections, identity
        for (Direction dir : {Direction::Forward, Direction::Backward}) {
            for (bool wide : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << fp << " Hz, backward " << (dir == Direction::Backward) << ", wide "
                             << wide);
                CFilterDesign d(4);
                d.design(44100.0, -0.03, -30.0, fp, fp + 300.0, 4);
                CSectionCascade refA(d.coefficients()), refB(d.coefficients());
                CSectionCascade fastA(d.coefficients()), fastB(d.coefficients());
                for (int n : {1, 7, 8, 9, 16, 23, 512, 1000}) {
                    std::vector<float> a = noise(n, 1u + static_cast<unsigned>(n));
                    std::vector<float> b = noise(n, 100u + static_cast<unsigned>(n));
                    std::vector<float> pairs(2 * a.size());
                    for (std::size_t i = 0; i < a.size(); ++i) {  // the gain is the caller's
                        pairs[2 * i] = static_cast<float>(fastA.gain() * a[i]);
                        pairs[2 * i + 1] = static_cast<float>(fastB.gain() * b[i]);
                    }
                    if (dir == Direction::Backward) {
                        std::reverse(a.begin(), a.end());
                        std::reverse(b.begin(), b.end());
                    }
                    refA.process(a.data(), a.data(), n);
                    refB.process(b.data(), b.data(), n);
                    if (wide) {
                        CSectionCascade::processInterleaved(fastA, fastB, pairs.data(), n, dir);
                    } else {
                        CSectionCascade::processInterleavedNarrow(fastA, fastB, pairs.data(), n,
                                                                  dir);
                    }
                    for (int i = 0; i < n; ++i) {
                        const std::size_t at =
                            static_cast<std::size_t>(dir == Direction::Backward ? n - 1 - i : i);
                        ASSERT_EQ(pairs[2 * at], a[static_cast<std::size_t>(i)])
                            << "n " << n << " i " << i;
                        ASSERT_EQ(pairs[2 * at + 1], b[static_cast<std::size_t>(i)])
                            << "n " << n << " i " << i;
                    }
                }
            }
        }
    }
}

// ---- crossover -------------------------------------------------------------

struct Signal {
    int channels;
    int frames;
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
    Signal(int ch, int n) : channels(ch), frames(n), data(static_cast<std::size_t>(ch)) {
        for (auto& d : data) d.assign(static_cast<std::size_t>(n), 0.0f);
        for (auto& d : data) ptrs.push_back(d.data());
    }
    float* const* p() { return ptrs.data(); }
    const float* const* cp() const { return ptrs.data(); }
};

// Runs a sine through a crossover and returns the steady-state gain of the
// output against the input delayed by the latency (negative: out of phase).
double sineGain(int rate, int block, double border, double hz) {
    CCrossover x(1, rate, block, -1, static_cast<float>(border), 4);
    x.setFrequency(static_cast<int>(border));
    const int blocks = 24;
    Signal in(1, block), out(1, block);
    std::vector<float> all, res;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < block; ++i)
            in.data[0][static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 * std::sin(2 * kPi * hz * (b * block + i) / rate));
        x.process(in.cp(), out.p());
        all.insert(all.end(), in.data[0].begin(), in.data[0].end());
        res.insert(res.end(), out.data[0].begin(), out.data[0].end());
    }
    // Correlate the last blocks with the delayed input.
    double num = 0, den = 0;
    for (std::size_t t = static_cast<std::size_t>(16 * block); t < res.size(); ++t) {
        const double d = all[t - static_cast<std::size_t>(x.latency())];
        num += res[t] * d;
        den += d * d;
    }
    return num / den;
}

TEST(Crossover, ZeroPhaseLowPassDelayedByHalfABlock) {
    // Passband: in phase with the delayed input at full level.
    EXPECT_NEAR(sineGain(44100, 1024, 2000.0, 300.0), 1.0, 0.01);
    EXPECT_NEAR(sineGain(48000, 1764, 5000.0, 1000.0), 1.0, 0.01);
    // Stopband: squared response, far below -30 dB.
    EXPECT_LT(std::fabs(sineGain(44100, 1024, 2000.0, 8000.0)), 0.01);
    // A border at half the sample rate passes everything.
    EXPECT_NEAR(sineGain(44100, 1024, 22050.0, 15000.0), 1.0, 1e-6);
    CCrossover x(2, 44100, 1024, -1, 1000.0f, 4);
    EXPECT_EQ(x.latency(), 512);
}

// With and without the AVX2 loops (where the processor has them).
TEST(Crossover, SideBySideMatchesReferenceOverBlocksAndRedesigns) {
    struct Avx2Back {
        ~Avx2Back() { dsp::allowAvx2(true); }
    } restore;
    for (int run = 0; run < 6; ++run) {
        const int channels = 1 + run % 3;
        const bool avx2 = run < 3;
        dsp::allowAvx2(avx2);
        SCOPED_TRACE(testing::Message() << channels << " channels, AVX2 allowed " << avx2);
        const int block = 1764;
        CCrossover ref(channels, 44100, block, -1, 300.0f, 4);
        CCrossover fast(channels, 44100, block, -1, 300.0f, 4);
        const int borders[] = {300, 300, 40, 5000, 22050, 22050, 900, 12000};
        unsigned seed = 7;
        for (int border : borders) {
            ref.setFrequency(border);
            fast.setFrequency(border);
            Signal in(channels, block), a(channels, block), b(channels, block);
            for (auto& d : in.data) {
                const std::vector<float> n = noise(block, seed++);
                std::copy(n.begin(), n.end(), d.begin());
            }
            ref.processReference(in.cp(), a.p());
            fast.process(in.cp(), b.p());
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(a.data[static_cast<std::size_t>(c)], b.data[static_cast<std::size_t>(c)])
                    << "border " << border << " channel " << c;
        }
    }
}

// The fast and the plain form keep the same tail and histories: taking
// turns on one crossover gives the plain form's samples.
TEST(Crossover, FastAndReferenceMayTakeTurns) {
    const int block = 512;
    CCrossover ref(2, 44100, block, -1, 700.0f, 4);
    CCrossover mixed(2, 44100, block, -1, 700.0f, 4);
    unsigned seed = 70;
    for (int b = 0; b < 6; ++b) {
        Signal in(2, block), expect(2, block), got(2, block);
        for (auto& d : in.data) {
            const std::vector<float> n = noise(block, seed++);
            std::copy(n.begin(), n.end(), d.begin());
        }
        ref.processReference(in.cp(), expect.p());
        if (b % 2 == 0) {
            mixed.process(in.cp(), got.p());
        } else {
            mixed.processReference(in.cp(), got.p());
        }
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(got.data[static_cast<std::size_t>(c)],
                      expect.data[static_cast<std::size_t>(c)])
                << "block " << b;
    }
}

// A border at half the sample rate skips the filter passes; in place, and
// across a move to a real border, it stays sample for sample the reference.
TEST(Crossover, PassThroughBorderMatchesReferenceInPlace) {
    const int block = 300;
    CCrossover ref(2, 48000, block, -1, 24000.0f, 4);
    CCrossover fast(2, 48000, block, -1, 24000.0f, 4);
    ASSERT_EQ(fast.design().order(), 0);
    unsigned seed = 40;
    for (int b = 0; b < 6; ++b) {
        if (b == 3) {
            ref.setFrequency(700);
            fast.setFrequency(700);
        }
        Signal io(2, block), expect(2, block);
        for (auto& d : io.data) {
            const std::vector<float> n = noise(block, seed++);
            std::copy(n.begin(), n.end(), d.begin());
        }
        ref.processReference(io.cp(), expect.p());
        fast.process(io.cp(), io.p());
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(io.data[static_cast<std::size_t>(c)],
                      expect.data[static_cast<std::size_t>(c)])
                << "block " << b;
    }
}

// The split in one pass gives the low part of process and, as high part, the
// input delayed by the latency minus that low part, carried across blocks,
// for odd and even channel counts and through a pass-through border.
TEST(Crossover, SplitIsTheLowPartAndTheDelayedRemainder) {
    struct Case {
        int channels;
        float border;  // 24000 Hz at 48 kHz: the pass-through design
    };
    for (const Case& c : {Case{1, 900.0f}, Case{2, 900.0f}, Case{3, 5000.0f}, Case{2, 24000.0f}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, border " << c.border);
        const int block = 400;
        CCrossover plain(c.channels, 48000, block, -1, c.border, 4);
        CCrossover split(c.channels, 48000, block, -1, c.border, 4);
        const int l = split.latency();
        std::vector<std::vector<float>> previous(static_cast<std::size_t>(c.channels),
                                                 std::vector<float>(static_cast<std::size_t>(l)));
        Signal history(c.channels, l);  // zeros: nothing before the first block
        unsigned seed = 90;
        for (int b = 0; b < 4; ++b) {
            Signal in(c.channels, block), low(c.channels, block), expectLow(c.channels, block);
            Signal high(c.channels, block);
            for (auto& d : in.data) {
                const std::vector<float> n = noise(block, seed++);
                std::copy(n.begin(), n.end(), d.begin());
            }
            plain.process(in.cp(), expectLow.p());
            split.processSplit(in.cp(), low.p(), high.p(), history.p());
            for (std::size_t ch = 0; ch < static_cast<std::size_t>(c.channels); ++ch) {
                ASSERT_EQ(low.data[ch], expectLow.data[ch]) << "block " << b;
                for (int i = 0; i < block; ++i) {
                    const std::size_t at = static_cast<std::size_t>(i);
                    const float delayed =
                        i < l ? previous[ch][at] : in.data[ch][static_cast<std::size_t>(i - l)];
                    ASSERT_EQ(high.data[ch][at], delayed - expectLow.data[ch][at])
                        << "block " << b << " sample " << i;
                }
                std::copy(in.data[ch].end() - l, in.data[ch].end(), previous[ch].begin());
            }
        }
    }
}

TEST(Crossover, ResetClearsHistoryButKeepsTheBorder) {
    CCrossover x(1, 44100, 256, -1, 1000.0f, 4);
    x.setFrequency(2500);
    Signal in(1, 256), first(1, 256), again(1, 256);
    const std::vector<float> n = noise(256, 3);
    std::copy(n.begin(), n.end(), in.data[0].begin());
    x.process(in.cp(), first.p());
    x.process(in.cp(), again.p());
    x.reset();
    x.process(in.cp(), again.p());
    EXPECT_EQ(first.data[0], again.data[0]);
    EXPECT_EQ(x.design().order(), 4);
}

}  // namespace
