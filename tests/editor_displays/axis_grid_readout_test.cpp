// The display axis (tick sets, placement, degenerate ranges, label boxes that
// keep their minus signs), the display grid and the value readout's placement
// and line layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "display_fixture.h"
#include "editor/displays/display_axis.h"
#include "editor/displays/display_grid.h"
#include "editor/displays/value_readout.h"
#include "gui/offscreen_painter.h"

namespace {

using displaytest::px;

std::vector<float> labelled(const CDisplayAxis& a) {
    std::vector<float> out;
    for (int i = 0; i < a.tickCount(); ++i)
        if (a.isLabelled(i)) out.push_back(a.values()[i]);
    return out;
}

// The gain axis of the Frequency Bands display.
std::unique_ptr<CDisplayAxis> gainAxis() {
    auto a = std::make_unique<CDisplayAxis>(CBounds(288, 0, 312, 86), -12.0f, 12.0f);
    a->setOrientation(CDisplayAxis::kVerticalRight);
    a->setLabelMinorTicks(false);
    a->update();
    return a;
}

TEST(DisplayAxis, LinearAxisLabelsSimpleStepsAndMarksEveryWholeDb) {
    auto axis = gainAxis();
    const CDisplayAxis& a = *axis;
    EXPECT_EQ(labelled(a), (std::vector<float>{-10, -5, 0, 5, 10}));
    std::vector<float> minors;
    for (int i = 0; i < a.tickCount(); ++i)
        if (!a.isMajor(i)) minors.push_back(a.values()[i]);
    std::vector<float> expected;
    for (int v = -12; v <= 12; ++v)
        if (v % 5 != 0) expected.push_back(static_cast<float>(v));
    std::sort(minors.begin(), minors.end());
    ASSERT_EQ(minors.size(), expected.size());
    for (size_t i = 0; i < minors.size(); ++i) EXPECT_NEAR(minors[i], expected[i], 1e-4f);
    EXPECT_EQ(a.majorCount(), 5);
}

TEST(DisplayAxis, OctaveAxisOfTheFrequencyRangeDoublesFrom25Hz) {
    CDisplayAxis a(CBounds(0, 86, 288, 106), 0.025f, 22.05f);
    a.setLogBase(2);
    a.setLogarithmic(true);
    a.setLabelMinorTicks(false);
    a.update();
    const std::vector<float> labels = labelled(a);
    ASSERT_EQ(labels.size(), 10u);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_NEAR(labels[i], 0.025f * std::pow(2.0f, static_cast<float>(i)), 1e-5f);
    // Three minor ticks after each of the first nine, 16 and 19.2 after the last.
    EXPECT_EQ(a.tickCount(), 10 + 27 + 2);
    EXPECT_NEAR(a.values()[a.tickCount() - 1], 19.2f, 1e-4f);
    // The first and the last labelled tick span the plot's columns 5 .. 282.
    EXPECT_EQ(a.positions()[0], 5);
    EXPECT_LE(a.majorPositions()[9], 282);
}

TEST(DisplayAxis, LevelAxisPlacesDecibelsLinearlyInAmplitude) {
    CDisplayAxis a(CBounds(0, 166, 166, 190), 0.0f, 120.0f);
    a.setLevelScale(true);
    a.setLabelMinorTicks(false);
    a.update();
    EXPECT_EQ(a.tickCount(), 23);
    EXPECT_EQ(labelled(a), (std::vector<float>{0, -1, -2, -3, -4, -6, -9, -12, -18, -90}));
    const int start = a.start();
    EXPECT_EQ(start, 5);
    EXPECT_EQ(a.pixelOf(0.0f), start + 155);
    EXPECT_EQ(a.pixelOf(-6.0f), start + 77);
    EXPECT_EQ(a.pixelOf(-90.0f), start);

    CDisplayAxis v(CBounds(166, 0, 190, 166), 0.0f, 120.0f);
    v.setOrientation(CDisplayAxis::kVerticalRight);
    v.setLevelScale(true);
    v.update();
    EXPECT_EQ(v.pixelOf(0.0f), 5);  // top of the plot
    EXPECT_EQ(v.pixelOf(-90.0f), 160);
}

// Ranges that leave nothing to divide or normalise: every one ends, with at
// most a tick table's worth of ticks, all placed at finite positions.
TEST(DisplayAxis, DegenerateRangesGiveFewOrNoTicksAndNeverHang) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min, max;
        bool logarithmic;
    };
    const Case cases[] = {
        {0, 0, false},
        {5, 5, false},
        {10, -10, false},
        {nan, 1, false},
        {0, inf, false},
        {-1e30f, 1e30f, false},
        {1e12f, 1e12f + 1e6f, false},
        {0, 1.0001f, false},
        {0, 1.00005f, false},
        {-1, 1, true},
        {0, 0, true},
        {0, 10, true},
        {-5, 0, true},
        {nan, nan, true},
        {1, 1e30f, true},
    };
    for (const Case& c : cases) {
        CDisplayAxis a(CBounds(0, 0, 200, 20), c.min, c.max);
        if (c.logarithmic) {
            a.setLogBase(2);
            a.setLogarithmic(true);
        }
        a.update();
        EXPECT_LE(a.tickCount(), CDisplayAxis::kMaxTicks) << c.min << " " << c.max;
        for (int i = 0; i < a.tickCount(); ++i) {
            EXPECT_TRUE(std::isfinite(a.values()[i])) << c.min << " " << c.max;
            EXPECT_LT(std::abs(a.positions()[i]), 200000) << c.min << " " << c.max;
        }
        COffscreenPainter p(nullptr, 200, 20, kBlack);
        a.drawAt(p, 0, 0);  // draws whatever there is without faulting
    }
    // A range of exactly 1.0001 normalises to the edge of the step table: it
    // still steps by 0.2.
    CDisplayAxis edge(CBounds(0, 0, 200, 20), 0.0f, 1.0001f);
    edge.setLabelMinorTicks(false);
    edge.update();
    EXPECT_EQ(labelled(edge), (std::vector<float>{0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
}

TEST(DisplayAxis, MirroredOctaveAxisRunsFromTheMostNegative) {
    CDisplayAxis a(CBounds(0, 0, 200, 20), -8.0f, -1.0f);
    a.setLogBase(2);
    a.setLogarithmic(true);
    a.setLabelMinorTicks(false);
    a.update();
    EXPECT_EQ(labelled(a), (std::vector<float>{-5, -2.5f, -1.25f}));
}

// Leftmost column in a row band that differs from the background.
int leftmostInk(const platform::Surface& s, int x0, int x1, int y0, int y1) {
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (s.at(x, y) != 0) return x;
    return -1;
}

TEST(DisplayAxis, NegativeLabelsKeepTheirMinusSign) {
    auto axis = gainAxis();
    CDisplayAxis& a = *axis;
    COffscreenPainter p(nullptr, 312, 86, kBlack);
    a.drawAt(p, 288, 0);
    int rowMinus10 = -1;
    int row10 = -1;
    for (int i = 0; i < a.tickCount(); ++i) {
        if (a.values()[i] == -10.0f) rowMinus10 = a.positions()[i];
        if (a.values()[i] == 10.0f) row10 = a.positions()[i];
    }
    ASSERT_GE(rowMinus10, 0);
    ASSERT_GE(row10, 0);
    // Beyond the major ticks (9 pixels), the labels alone.
    const int labelsFrom = 288 + a.majorLength();
    platform::writePng(p.bitmap(), displaytest::picturePath("axis-gain.png"));  // for a look
    const int inkMinus10 = leftmostInk(p.bitmap(), labelsFrom, 312, rowMinus10 - 3, rowMinus10 + 3);
    const int ink10 = leftmostInk(p.bitmap(), labelsFrom, 312, row10 - 4, row10 + 4);
    ASSERT_GE(ink10, 0);
    ASSERT_GE(inkMinus10, 0);
    // The minus sign stands left of the digits, which line up with those of
    // "10" on one right edge.
    EXPECT_LE(inkMinus10, ink10 - 2);

    // Label boxes are at least as wide as the text.
    CDisplayAxis h(CBounds(0, 86, 288, 106), 0.025f, 22.05f);
    EXPECT_GE(h.labelBox(100, 0, 86, 30).width(), 30);
    EXPECT_EQ(h.labelBox(100, 0, 86, 10).width(), 24);
    // A label at either end of the strip is moved in, not cut: its text
    // (centred in the box) starts at the strip's left edge or ends at its right.
    const CBounds first = h.labelBox(5, 0, 86, 25);
    EXPECT_EQ(first.left + (first.width() - 25) / 2, 0);
    const CBounds last = h.labelBox(283, 0, 86, 25);
    EXPECT_EQ(last.left + (last.width() - 25) / 2 + 25, 288);
    EXPECT_GE(a.labelBox(40, 288, 0, 15).width(), 15);
    EXPECT_LE(a.labelBox(40, 288, 0, 15).right, 312);
}

// Both displays' axes as they draw them: a frequency axis at the sample rates
// a host may run, the level axis under the curve, and the two vertical ones.
// The labels drawn keep a blank apart and inside their strip, the end labels
// stay, and a vertical strip leaves a pixel of air after its major ticks.
TEST(DisplayAxis, LabelsNeverCollideAndKeepClearOfTicksAndUnit) {
    struct Case {
        const char* name;
        CBounds strip;
        float min, max;
        int kind;  // 0 frequency, 1 level, 2 gain
        bool vertical;
    };
    const Case cases[] = {
        {"8 kHz", CBounds(0, 86, 288, 106), 0.025f, 4.0f, 0, false},
        {"22.05 kHz", CBounds(0, 86, 288, 106), 0.025f, 11.025f, 0, false},
        {"44.1 kHz", CBounds(0, 86, 288, 106), 0.025f, 22.05f, 0, false},
        {"48 kHz", CBounds(0, 86, 288, 106), 0.025f, 24.0f, 0, false},
        {"96 kHz", CBounds(0, 86, 288, 106), 0.025f, 48.0f, 0, false},
        {"192 kHz", CBounds(0, 86, 288, 106), 0.025f, 96.0f, 0, false},
        {"level, below", CBounds(0, 166, 166, 190), 0.0f, 120.0f, 1, false},
        {"level, right", CBounds(166, 0, 190, 166), 0.0f, 120.0f, 1, true},
        {"gain", CBounds(288, 0, 312, 86), -12.0f, 12.0f, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDisplayAxis a(c.strip, c.min, c.max);
        if (c.vertical) a.setOrientation(CDisplayAxis::kVerticalRight);
        if (c.kind == 0) {
            a.setLogBase(2);
            a.setLogarithmic(true);
            a.setUnit("kHz");
        } else if (c.kind == 1) {
            a.setLevelScale(true);
            if (!c.vertical) a.setUnitText("dB", c.strip.right, 6);
        } else {
            a.setUnit("dB");
        }
        if (c.kind == 2) a.layout(6, 80);
        a.setLabelMinorTicks(false);
        a.update();
        COffscreenPainter p(nullptr, 320, 200, kBlack);
        const int x = c.strip.left;
        const int y = c.strip.top;
        a.drawAt(p, x, y);
        const platform::Surface& s = p.bitmap();

        int first = -1;
        int last = -1;
        for (int i = 0; i < a.tickCount(); ++i) {
            if (!a.isLabelled(i)) continue;
            if (first < 0) first = i;
            last = i;
        }
        ASSERT_GE(first, 0);
        EXPECT_TRUE(a.labelShown(first));
        EXPECT_TRUE(a.labelShown(last));
        int previous = -1;
        int shown = 0;
        for (int i = 0; i < a.tickCount(); ++i) {
            if (!a.labelShown(i)) continue;
            ++shown;
            const CBounds& t = a.labelTextBounds(i);
            if (c.vertical) {
                // Two dark columns at the least: a minus sign must not read
                // as the tick going on ("-12" is no dash).
                EXPECT_GE(t.left, x + a.drawnMajorLength() + 2) << a.values()[i];
                EXPECT_LE(t.right, x + c.strip.width()) << a.values()[i];
                // The column after the tick's end is dark along the label.
                for (int row = t.top; row < t.bottom; ++row)
                    EXPECT_EQ(s.at(x + a.drawnMajorLength(), row), 0u) << a.values()[i];
                EXPECT_NE(s.at(x + a.drawnMajorLength() - 1, y + a.positions()[i]), 0u);
            } else {
                EXPECT_GE(t.left, x) << a.values()[i];
                EXPECT_LE(t.right, x + c.strip.width()) << a.values()[i];
            }
            if (previous >= 0) {
                const CBounds& u = a.labelTextBounds(previous);
                if (c.vertical) {
                    EXPECT_TRUE(t.top > u.bottom || u.top > t.bottom)
                        << a.values()[previous] << " " << a.values()[i];
                } else {
                    const CBounds& lo = t.left < u.left ? t : u;
                    const CBounds& hi = t.left < u.left ? u : t;
                    EXPECT_GE(hi.left - lo.right, 2)
                        << a.values()[previous] << " " << a.values()[i];
                    // A dark column between the two texts in the label rows.
                    bool dark = false;
                    for (int col = lo.right - 1; col <= hi.left && !dark; ++col) {
                        bool lit = false;
                        for (int row = t.top - 2; row < t.bottom + 2; ++row)
                            lit = lit || s.at(col, row) != 0;
                        dark = !lit;
                    }
                    EXPECT_TRUE(dark) << a.values()[previous] << " " << a.values()[i];
                }
            }
            previous = i;
        }
        EXPECT_GE(shown, 4);
    }

    // At 44.1 kHz "0.05", centred, would run into the end label "0.025",
    // which the strip's edge keeps from moving left: it moves right instead,
    // its tick still under its text, and is drawn where it was placed.
    CDisplayAxis f(CBounds(0, 86, 288, 106), 0.025f, 22.05f);
    f.setLogBase(2);
    f.setLogarithmic(true);
    f.setLabelMinorTicks(false);
    f.update();
    COffscreenPainter q(nullptr, 320, 120, kBlack);
    f.drawAt(q, 0, 86);
    ASSERT_NEAR(f.values()[4], 0.05f, 1e-6f);
    ASSERT_TRUE(f.labelShown(4));
    EXPECT_TRUE(f.labelShown(8));  // 0.1
    const CBounds& t = f.labelTextBounds(4);
    EXPECT_GT(t.left, f.positions()[4] - (t.right - t.left) / 2);  // off its centre
    EXPECT_LT(t.left, f.positions()[4]);
    EXPECT_GT(t.right, f.positions()[4]);
    int lit = 0;
    for (int row = t.top; row < t.bottom; ++row)
        for (int col = t.left; col < t.right; ++col) lit += q.bitmap().at(col, row) != 0;
    EXPECT_GT(lit, 10);
    EXPECT_NE(q.bitmap().at(f.positions()[4], 86), 0u);
}

// With a unit column, each value ends a little left of its unit, whatever the
// blanks before it: the widest values of the Characteristic readout.
TEST(ValueReadout, ValuesKeepClearOfTheirUnits) {
    CValueReadout r(CBounds(5, 5, 161, 161), 60, 30, 0, kYellow, kBlack);
    r.setFont(5, 8);
    r.setAlign(0);
    r.setUnits("dB", 3);
    const char* texts[] = {
        " In:      -90.0\n Out:    -90.0\n Gain:  -84.0 ",
        " In:      -6.0 \n Out:    -11.1\n Gain:  -5.2 ",
        " In:      0.0  \n Out:    0.0  \n Gain:  90.0 ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        COffscreenPainter p(nullptr, 170, 170, kBlack);
        r.setText(text, 120, 120);
        r.draw(p);
        const platform::Surface& s = p.bitmap();
        for (int i = 0; i < 3; ++i) {
            const CBounds& v = r.valueBounds(i);
            const CBounds& u = r.unitBounds(i);
            // Nothing lit between the value and the unit's first column.
            for (int row = v.top; row < v.bottom; ++row) {
                EXPECT_EQ(s.at(v.right, row), 0u) << i;
                EXPECT_EQ(s.at(v.right + 1, row), 0u) << i;
            }
            EXPECT_LT(v.right, u.left + 1) << i;
            // The value's last column is ink: it really ends there.
            bool lit = false;
            for (int row = v.top; row < v.bottom; ++row) lit = lit || s.at(v.right - 1, row) != 0;
            lit = lit || s.at(v.right - 2, v.top + 5) != 0;
            EXPECT_TRUE(lit) << i;
        }
    }
}

// A centred line is centred on what it shows: the blanks that pad " 9.0 dB"
// leave it as much in the middle as "-12.0 dB".
TEST(ValueReadout, CentredTextIgnoresItsPaddingBlanks) {
    const CBounds plot(5, 6, 283, 80);
    CValueReadout r(plot, 40, 10, 1, kYellow, kBlack);
    for (const char* text : {"   9.0 dB", " -12.0 dB", "  1.1 kHz   "}) {
        SCOPED_TRACE(text);
        COffscreenPainter p(nullptr, 300, 100, kBlack);
        r.setText(text, 100, 60);
        r.draw(p);
        const CBounds& b = r.box();
        int first = -1;
        int last = -1;
        for (int x = b.left + 1; x < b.right - 1; ++x)
            for (int y = b.top + 1; y < b.bottom - 1; ++y)
                if (p.bitmap().at(x, y) != 0) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        const int leftAir = first - b.left;
        const int rightAir = (b.right - 1) - last;
        EXPECT_LE(std::abs(leftAir - rightAir), 3) << leftAir << " " << rightAir;
    }
}

TEST(DisplayGrid, LinesAtTheTickPositionsAndAFrame) {
    const CBounds plot(5, 6, 283, 80);
    const CRgb colour(150, 100, 0);
    const int xs[] = {50, 100};
    const int ys[] = {43};
    CDisplayGrid grid(plot, 2, 1, xs, ys, colour);
    COffscreenPainter p(nullptr, 300, 100, kBlack);
    grid.paint(p);
    const platform::Surface& s = p.bitmap();
    const platform::Pixel c = px(colour);
    EXPECT_EQ(s.at(50, 30), c);
    EXPECT_EQ(s.at(100, 70), c);
    EXPECT_EQ(s.at(200, 43), c);
    EXPECT_EQ(s.at(5, 50), c);    // frame
    EXPECT_EQ(s.at(283, 80), c);  // frame corner, included
    EXPECT_EQ(s.at(51, 30), 0u);

    // No ticks (and null position arrays): the frame only.
    CDisplayGrid empty(plot, 3, -1, nullptr, nullptr, colour);
    COffscreenPainter q(nullptr, 300, 100, kBlack);
    empty.paint(q);
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) lit += q.bitmap().at(x, y) == c ? 1 : 0;
    EXPECT_EQ(lit, 2 * plot.width() + 2 * plot.height());
}

TEST(ValueReadout, CentredAboveAHandleOrBelowNearTheTop) {
    const CBounds plot(5, 6, 283, 80);
    CValueReadout r(plot, 40, 10, 1, kYellow, kBlack);
    struct Case {
        int x, y;
        CBounds box;
    };
    const Case cases[] = {
        {100, 60, CBounds(80, 40, 120, 50)},   // 15 above
        {100, 26, CBounds(80, 6, 120, 16)},    // just room above
        {100, 20, CBounds(80, 40, 120, 50)},   // no room: 25 below
        {7, 60, CBounds(5, 40, 45, 50)},       // kept inside on the left
        {282, 60, CBounds(243, 40, 283, 50)},  // and on the right
    };
    for (const Case& c : cases) {
        r.setText(" 1.0 dB", c.x, c.y);
        EXPECT_EQ(r.box(), c.box) << c.x << "," << c.y;
    }
}

TEST(ValueReadout, QuadrantPlacementStaysInsideThePlot) {
    const CBounds plot(5, 5, 161, 161);
    CValueReadout r(plot, 60, 30, 0, kYellow, kBlack);
    for (int y = plot.top; y <= plot.bottom; y += 3) {
        for (int x = plot.left; x <= plot.right; x += 3) {
            r.setText("a\nb\nc", x, y);
            EXPECT_GE(r.box().left, plot.left) << x << "," << y;
            EXPECT_LE(r.box().right, plot.right) << x << "," << y;
            EXPECT_GE(r.box().top, plot.top) << x << "," << y;
            EXPECT_LE(r.box().bottom, plot.bottom) << x << "," << y;
        }
    }
}

TEST(ValueReadout, LinesUnitsAndTheLineLimit) {
    CValueReadout r(CBounds(5, 5, 161, 161), 60, 30, 0, kYellow, kBlack);
    r.setFont(5, 8);
    r.setUnits("dB", 3);
    r.setText("1\n2\n3\n4\n5\n6\n7\n8", 20, 20);
    EXPECT_EQ(r.lineCount(), 6);
    EXPECT_STREQ(r.line(5), "6");
    const int top = r.box().top;
    EXPECT_EQ(r.lineBounds(0).top, top + 1);
    EXPECT_EQ(r.lineBounds(1).top, top + 10);
    EXPECT_EQ(r.lineBounds(2).top, top + 20);
    // "dB" at 0.8 font sizes a character: 12 pixels at the right edge.
    EXPECT_EQ(r.unitBounds(1).right, r.box().right);
    EXPECT_EQ(r.unitBounds(1).left, r.box().right - 12);
    EXPECT_EQ(r.unitBounds(1).top, r.lineBounds(1).top);

    // A line longer than a line holds is cut, not overrun.
    std::string longLine(100, 'x');
    r.setText(longLine.c_str(), 20, 20);
    EXPECT_EQ(r.lineCount(), 1);
    EXPECT_EQ(std::string(r.line(0)).size(), 31u);

    // Drawn: a frame in the text colour around a black box.
    COffscreenPainter p(nullptr, 170, 170, kWhite);
    r.setText("x", 20, 20);
    r.draw(p);
    EXPECT_EQ(p.bitmap().at(r.box().left, r.box().top), px(kYellow));
    EXPECT_EQ(p.bitmap().at(r.box().right - 2, r.box().bottom - 2), 0u);
}

}  // namespace
