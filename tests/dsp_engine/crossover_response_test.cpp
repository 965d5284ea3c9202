// What the displays are told the bands do, against what the filter bank
// really does: sines through the bank, each band's steady amplitude measured
// and compared with the predicted response, at band centres, at borders and
// in the transitions; and the hand-over frequency and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/crossover_response.h"
#include "dsp/filter_bank.h"

namespace {

using dsp::CCrossoverResponse;

// A filter bank that only measures its bands: the peak of each band over
// the last block it saw.
class MeasuringBank : public dsp::CFilterBank {
public:
    using CFilterBank::CFilterBank;
    void processBands(float* const* const* bands, int frames) override {
        for (int b = 0; b < kMaxBands; ++b) peak[b] = 0.0;
        for (int b = 0; b < bandCount(); ++b)
            for (int i = 0; i < frames; ++i)
                peak[b] = std::max(peak[b], std::fabs(double(bands[b][0][i])));
    }
    double peak[kMaxBands] = {};
};

constexpr int kBlock = 2048;

// Steady peak amplitude of every band for a unit sine at hz.
std::vector<double> measure(int rate, const std::vector<float>& borders, double hz) {
    const int n = int(borders.size()) + 1;
    MeasuringBank bank(rate, 1, kBlock, n, 4);
    for (int k = 0; k + 1 < n; ++k) bank.setBorder(dsp::Hertz{borders[size_t(k)]}, k + 1);
    std::vector<float> in(kBlock), out(kBlock);
    const float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    long t = 0;
    for (int block = 0; block < 12; ++block) {
        for (int i = 0; i < kBlock; ++i, ++t)
            in[size_t(i)] = float(std::sin(2.0 * M_PI * hz * double(t) / rate));
        bank.process(ins, outs, kBlock);
    }
    return std::vector<double>(bank.peak, bank.peak + n);
}

double db(double a) { return 20.0 * std::log10(std::max(a, 1e-6)); }

TEST(CrossoverResponse, PredictsEveryBandOfTheFilterBank) {
    const struct {
        int rate;
        std::vector<float> borders;
    } layouts[] = {
        {44100, {256.0f, 2048.0f}}, {48000, {120.0f, 800.0f, 3000.0f, 9000.0f}},
        {44100, {1000.0f}},         {96000, {200.0f, 15000.0f}},
        {44100, {30.0f, 60.0f}},
    };
    for (const auto& layout : layouts) {
        CCrossoverResponse response;
        response.design(layout.rate, layout.borders.data(), int(layout.borders.size()) + 1);
        std::vector<double> probes = {60.0, 5000.0};
        for (size_t k = 0; k < layout.borders.size(); ++k) {
            probes.push_back(layout.borders[k]);
            probes.push_back(response.handover(int(k)));
            probes.push_back(layout.borders[k] + 150.0);
        }
        for (double hz : probes) {
            const std::vector<double> got = measure(layout.rate, layout.borders, hz);
            for (int band = 0; band < int(got.size()); ++band) {
                const double want = response.band(band, hz);
                // Where a display shows it (down to -20 dB and more) the shape must
                // match within a few tenths of a dB; deeper, the bank's block-wise
                // backward pass leaks more than the ideal filter, but stays deep.
                if (db(want) < -20.0) {
                    EXPECT_LT(db(got[size_t(band)]), -18.0)
                        << "rate " << layout.rate << " band " << band << " at " << hz << " Hz";
                    continue;
                }
                EXPECT_NEAR(db(got[size_t(band)]), db(want), 0.3)
                    << "rate " << layout.rate << " band " << band << " at " << hz << " Hz";
            }
        }
    }
}

TEST(CrossoverResponse, NeighboursHandOverAtHalfAmplitudeAboveTheBorder) {
    for (int rate : {44100, 48000}) {
        for (float border : {25.0f, 100.0f, 800.0f, 5000.0f, 15000.0f}) {
            CCrossoverResponse response;
            response.design(rate, &border, 2);
            const double h = response.handover(0);
            EXPECT_GT(h, border) << rate << " " << border;
            EXPECT_NEAR(response.band(0, h), 0.5, 1e-6);
            EXPECT_NEAR(response.band(1, h), 0.5, 1e-6);
            // The inverse finds the border back (to the hertz the engine truncates to).
            EXPECT_NEAR(CCrossoverResponse::borderForHandover(rate, h), border, 1.0)
                << rate << " " << border;
        }
    }
    // Beyond the ends of the engine's range the inverse stops at them.
    EXPECT_EQ(CCrossoverResponse::borderForHandover(44100, 5.0), 20.0);
    EXPECT_EQ(CCrossoverResponse::borderForHandover(44100, 30000.0), 22050.0);
}

TEST(CrossoverResponse, BordersTheEngineWouldMoveAreDesignedWhereItMovesThem) {
    // Below 20 Hz the engine designs 20 Hz, above half the rate it passes all.
    const float low = 5.0f;
    const float high = 40000.0f;
    CCrossoverResponse a, b;
    const float twenty = 20.0f;
    a.design(44100, &low, 2);
    b.design(44100, &twenty, 2);
    EXPECT_DOUBLE_EQ(a.handover(0), b.handover(0));
    CCrossoverResponse c;
    c.design(44100, &high, 2);
    EXPECT_DOUBLE_EQ(c.band(0, 10000.0), 1.0);
    EXPECT_DOUBLE_EQ(c.band(1, 10000.0), 0.0);
}

}  // namespace
