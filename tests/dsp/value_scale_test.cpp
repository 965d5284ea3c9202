#include "dsp/value_scale.h"

#include <gtest/gtest.h>

#include <cmath>

using dsp::CValueScale;

namespace {

struct MapCase {
    const char* name;
    float a0, a1, b0, b1;
    int logarithmic;
    float x;
    float expected;
    float tolerance;  // relative
};

// Ends, midpoints and extrapolation beyond the input range (no clamping).
const MapCase kMapCases[] = {
    {"lin amplitude start", 0.0f, 1.0f, 1e-6f, 1.0f, 0, 0.0f, 1e-6f, 1e-6f},
    {"lin amplitude end", 0.0f, 1.0f, 1e-6f, 1.0f, 0, 1.0f, 1.0f, 1e-6f},
    {"lin amplitude middle", 0.0f, 1.0f, 1e-6f, 1.0f, 0, 0.5f, 0.5000005f, 1e-6f},
    {"lin above range", 0.0f, 1.0f, 0.0f, 10.0f, 0, 1.5f, 15.0f, 1e-6f},
    {"lin below range", 0.0f, 1.0f, 0.0f, 10.0f, 0, -0.5f, -5.0f, 1e-6f},
    {"lin falling pixels", -12.0f, 12.0f, 105.0f, 5.0f, 0, 0.0f, 55.0f, 1e-6f},
    {"log start", 0.0f, 1.0f, 20.0f, 20000.0f, 1, 0.0f, 20.0f, 1e-5f},
    {"log end", 0.0f, 1.0f, 20.0f, 20000.0f, 1, 1.0f, 20000.0f, 1e-5f},
    {"log middle", 0.0f, 1.0f, 20.0f, 20000.0f, 1, 0.5f, 632.4555f, 1e-5f},
    {"log above range", 0.0f, 1.0f, 20.0f, 20000.0f, 1, 2.0f, 2.0e7f, 1e-4f},
    {"log below range", 0.0f, 1.0f, 20.0f, 20000.0f, 1, -1.0f, 0.02f, 1e-4f},
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class ValueScaleMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(ValueScaleMap, MapsAndUnmapsBack) {
    const MapCase& c = GetParam();
    const CValueScale scale(c.a0, c.a1, c.b0, c.b1, c.logarithmic);
    ASSERT_TRUE(scale.isValid());
    const float y = scale.map(&c.x);
    EXPECT_NEAR(y, c.expected, std::fabs(c.expected) * c.tolerance + 1e-7f);
    EXPECT_NEAR(scale.unmap(&y), c.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueScaleMap, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

TEST(ValueScale, SetRangeKeepsTheMode) {
    CValueScale scale(0.0f, 1.0f, 0.0f, 1.0f, 1 /* logarithmic, but 0 is no log bound */);
    EXPECT_FALSE(scale.isValid());
    scale.setRange(0.0f, 1.0f, 10.0f, 1000.0f);
    EXPECT_TRUE(scale.isLogarithmic());
    EXPECT_NEAR(scale.map(0.5f), 100.0f, 1e-3f);

    CValueScale linear(0.0f, 1.0f, 0.0f, 1.0f, 0);
    linear.setRange(0.0f, 2.0f, 10.0f, 1000.0f);
    EXPECT_FALSE(linear.isLogarithmic());
    EXPECT_NEAR(linear.map(1.0f), 505.0f, 1e-3f);
}

// Ranges that give no usable mapping are refused: the scale reports it and
// answers with the range starts instead of infinities or NaN.
TEST(ValueScale, UnusableRangesGiveFiniteAnswers) {
    struct Case {
        float a0, a1, b0, b1;
        int logarithmic;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 10.0f, 0},    // empty input range
        {0.0f, 1.0f, 5.0f, 5.0f, 0},     // zero slope: no inverse
        {0.0f, 1.0f, 0.0f, 100.0f, 1},   // log of zero
        {0.0f, 1.0f, -1.0f, 100.0f, 1},  // log of a negative bound
        {2.0f, 2.0f, 1.0f, 100.0f, 1},   // empty input range, log
        {0.0f, NAN, 0.0f, 1.0f, 0},      // not a number
    };
    for (const Case& c : cases) {
        const CValueScale scale(c.a0, c.a1, c.b0, c.b1, c.logarithmic);
        EXPECT_FALSE(scale.isValid());
        EXPECT_EQ(scale.map(0.25f), c.b0);
        EXPECT_EQ(scale.unmap(0.25f), c.a0);
    }
}

// The chosen mapping is called virtually: a derived class that overrides the
// linear map changes what map() does.
TEST(ValueScale, ChosenMappingDispatchesVirtually) {
    class CSquaredScale : public CValueScale {
    public:
        CSquaredScale() : CValueScale(0.0f, 1.0f, 0.0f, 1.0f, 0) {}

    protected:
        float linearMap(float x) const override { return x * x; }
    };
    const CSquaredScale scale;
    EXPECT_FLOAT_EQ(scale.map(3.0f), 9.0f);
    EXPECT_FLOAT_EQ(scale.unmap(3.0f), 3.0f);
}

}  // namespace
