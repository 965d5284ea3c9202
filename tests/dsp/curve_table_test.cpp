#include "dsp/curve_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using dsp::CCurveTable;

namespace {

constexpr float kMin = 1e-6f;

// Amplitude of table entry j (256 entries between 1e-6 and 1.0).
float amplitudeOf(int j) { return kMin + static_cast<float>(j) * (1.0f - kMin) / 255.0f; }

CCurveTable gainTable() { return CCurveTable(kMin, 1.0f, kMin, 1.0f, CCurveTable::kGainForm, 256); }
CCurveTable levelTable() { return CCurveTable(kMin, 1.0f, kMin, 1.0f, 0, 256); }

TEST(CurveTable, StraightLine) {
    const float x[] = {0.0f, 1.0f};
    const float y[] = {0.0f, 1.0f};

    CCurveTable gain = gainTable();
    ASSERT_TRUE(gain.build(x, y, 2));
    CCurveTable level = levelTable();
    ASSERT_TRUE(level.build(x, y, 2));
    for (int j = 0; j < 256; ++j) {
        EXPECT_NEAR(gain.values()[j], 1.0f, 1e-5f) << j;
        EXPECT_NEAR(level.values()[j], amplitudeOf(j), 1e-6f) << j;
    }
}

// A new table already holds the straight line, so it is never undefined.
TEST(CurveTable, NewTableIsTheStraightLine) {
    const CCurveTable gain = gainTable();
    for (int j = 0; j < 256; ++j) {
        ASSERT_NEAR(gain.values()[j], 1.0f, 1e-5f) << j;
    }
}

// Threshold at 0.1 (-20 dB), then a 1:3-ish slope to 0.4 at full scale.
TEST(CurveTable, ThresholdAndSlopeInGainForm) {
    const float x[] = {0.0f, 0.1f, 1.0f};
    const float y[] = {0.0f, 0.1f, 0.4f};
    CCurveTable table = gainTable();
    ASSERT_TRUE(table.build(x, y, 3));
    const float* v = table.values();
    for (int j = 0; j <= 25; ++j) {
        EXPECT_NEAR(v[j], 1.0f, 1e-4f) << j;
    }
    // 0.1 lies at position 25.5, so the second segment starts at entry 26.
    EXPECT_NEAR(v[26], 0.1f / amplitudeOf(26), 1e-4f);
    EXPECT_NEAR(v[26], 0.981f, 1e-3f);
    EXPECT_NEAR(v[255], 0.39935f, 1e-4f);
    for (int j = 27; j < 256; ++j) {
        EXPECT_LT(v[j], v[j - 1]) << j;  // the gain keeps falling
    }
}

// Below the leftmost point the gain form holds that point's gain (parallel
// to 1:1 in dB); above the rightmost point, the rightmost's gain.
TEST(CurveTable, HoldsTheGainOutsideThePoints) {
    const float x[] = {0.2f, 0.6f};
    const float y[] = {0.1f, 0.3f};
    CCurveTable table = gainTable();
    ASSERT_TRUE(table.build(x, y, 2));
    const float* v = table.values();
    const int first = 51;  // 0.2 at position 51.0
    const int last = 153;  // 0.6 at position 153.0
    for (int j = 0; j < first; ++j) {
        EXPECT_EQ(v[j], v[first]) << j;
    }
    for (int j = last + 1; j < 256; ++j) {
        EXPECT_EQ(v[j], v[last]) << j;
    }
    EXPECT_NEAR(v[first], 0.5f, 1e-3f);
    EXPECT_NEAR(v[last], 0.5f, 1e-3f);
}

TEST(CurveTable, RejectedPointListsLeaveTheTable) {
    const float x0[] = {0.0f, 0.5f, 1.0f};
    const float y0[] = {0.0f, 0.25f, 0.5f};
    CCurveTable table = gainTable();
    ASSERT_TRUE(table.build(x0, y0, 3));
    const std::vector<float> before(table.values(), table.values() + 256);

    std::vector<float> x(33), y(33);
    for (int i = 0; i < 33; ++i) {
        x[static_cast<std::size_t>(i)] = static_cast<float>(i) / 32.0f;
        y[static_cast<std::size_t>(i)] = static_cast<float>(i) / 64.0f;
    }
    EXPECT_FALSE(table.build(x.data(), y.data(), 1));
    EXPECT_FALSE(table.build(x.data(), y.data(), 0));
    EXPECT_FALSE(table.build(x.data(), y.data(), -3));
    EXPECT_FALSE(table.build(x.data(), y.data(), 33));
    x[5] = NAN;
    EXPECT_FALSE(table.build(x.data(), y.data(), 32));
    x[5] = 5.0f / 32.0f;
    y[7] = INFINITY;
    EXPECT_FALSE(table.build(x.data(), y.data(), 32));

    EXPECT_EQ(std::vector<float>(table.values(), table.values() + 256), before);
    EXPECT_EQ(table.pointCount(), 3);
    // 32 points are fine.
    y[7] = 7.0f / 64.0f;
    EXPECT_TRUE(table.build(x.data(), y.data(), 32));
    EXPECT_EQ(table.pointCount(), 32);
}

TEST(CurveTable, EvaluateInsideAndOutsideThePoints) {
    // Level form, as the Characteristic display uses it.
    const float x[] = {0.0f, 0.5f};
    const float y[] = {0.0f, 0.25f};
    CCurveTable table = levelTable();
    ASSERT_TRUE(table.build(x, y, 2));

    struct Case {
        float amplitude;
        int result;
        float outX;
        float outY;
    };
    const Case cases[] = {
        {0.9f, 1, 0.5f, 0.25f},  // above the rightmost point
        {1.5f, 1, 0.5f, 0.25f},  // beyond full scale
        {0.0f, -1, 0.0f, 0.0f},  // below the leftmost point (1e-6)
        {NAN, -1, 0.0f, 0.0f},   // no level at all
        {0.25f, 0, 0.25f, 0.125f}, {0.1f, 0, 0.1f, 0.05f},
    };
    for (const Case& c : cases) {
        float outX = -1.0f, outY = -1.0f;
        EXPECT_EQ(table.evaluate(c.amplitude, &outX, &outY), c.result) << c.amplitude;
        EXPECT_NEAR(outX, c.outX, 1e-3f) << c.amplitude;
        EXPECT_NEAR(outY, c.outY, 3e-3f) << c.amplitude;
    }
}

// Point lists come from program chunks: coordinates far outside 0..1 must
// neither crash nor read outside the table.
TEST(CurveTable, WildPointsStayInsideTheTable) {
    const float xs[][3] = {
        {-5.0f, 0.5f, 1e30f}, {-1e30f, -1e29f, -1e28f}, {2.0f, 3.0f, 4.0f}, {0.7f, 0.2f, 0.1f}};
    const float ys[3] = {-1.0f, 0.5f, 3.0f};
    for (const auto& x : xs) {
        CCurveTable gain = gainTable();
        gain.build(x, ys, 3);
        CCurveTable level = levelTable();
        level.build(x, ys, 3);
        for (float amplitude : {-1.0f, 0.0f, 1e-6f, 0.5f, 1.0f, 2.0f}) {
            float outX = 0.0f, outY = 0.0f;
            gain.evaluate(amplitude, &outX, &outY);
            level.evaluate(amplitude, &outX, &outY);
        }
    }
}

}  // namespace
