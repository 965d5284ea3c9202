// The unit conversions at the boundaries: the border frequencies that the
// user types or sees must be the ones the crossovers are designed for.
#include "dsp/units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The engine designs a crossover for toHertz(value) truncated to whole
// hertz; every whole frequency from the lowest border to the top of the
// border range (2^16 Hz) must come back as itself.
TEST(Units, EveryWholeBorderFrequencyRoundTrips) {
    int wrong = 0;
    int firstWrong = 0;
    for (int f = 20; f <= 65536; ++f) {
        const dsp::Log2Hertz stored = dsp::toLog2Hertz(dsp::Hertz{static_cast<float>(f)});
        const int designed = static_cast<int>(dsp::toHertz(stored).value);
        if (designed != f) {
            if (wrong++ == 0) firstWrong = f;
        }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong << " Hz";
}

TEST(Units, FrequenciesThatMissedByOneHertz) {
    // The plain float log2 of these gave back 99, 799 and 2499 Hz.
    for (float f : {100.0f, 800.0f, 2500.0f}) {
        SCOPED_TRACE(f);
        const float plain = std::log2(f);
        EXPECT_LT(std::exp2(plain), f);
        EXPECT_EQ(std::floor(dsp::toHertz(dsp::toLog2Hertz(dsp::Hertz{f})).value), f);
        // One float step above the plain value, not a different frequency.
        EXPECT_NEAR(dsp::toLog2Hertz(dsp::Hertz{f}).value, plain, 1e-6f);
    }
    // Powers of two stay exact.
    EXPECT_EQ(dsp::toLog2Hertz(dsp::Hertz{256.0f}).value, 8.0f);
    EXPECT_EQ(dsp::toLog2Hertz(dsp::Hertz{65536.0f}).value, 16.0f);
}

TEST(Units, NonsenseFrequenciesDoNotHang) {
    EXPECT_TRUE(std::isinf(dsp::toLog2Hertz(dsp::Hertz{0.0f}).value));
    EXPECT_TRUE(std::isnan(dsp::toLog2Hertz(dsp::Hertz{-5.0f}).value));
    EXPECT_TRUE(std::isinf(dsp::toLog2Hertz(dsp::Hertz{INFINITY}).value));
    EXPECT_TRUE(std::isnan(dsp::toLog2Hertz(dsp::Hertz{NAN}).value));
}

TEST(Units, GainsInDecibels) {
    EXPECT_EQ(dsp::linearGain(dsp::Decibels{0.0f}), 1.0f);
    EXPECT_EQ(dsp::outputGainFactor(dsp::Decibels{0.0f}), 1.0f);  // the gain stage is skipped
    EXPECT_NEAR(dsp::linearGain(dsp::Decibels{-6.0f}), 0.501187f, 1e-6f);
    EXPECT_NEAR(dsp::outputGainFactor(dsp::Decibels{12.0f}), 3.981072f, 1e-5f);
    // The two forms are the same quantity, at most one rounding apart.
    for (int step = -120; step <= 120; ++step) {
        const dsp::Decibels g{static_cast<float>(step) * 0.1f};
        EXPECT_NEAR(dsp::linearGain(g), dsp::outputGainFactor(g), 1e-6f * dsp::linearGain(g));
    }
}

}  // namespace
