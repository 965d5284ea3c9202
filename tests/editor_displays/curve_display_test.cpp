// The Characteristic display on a headless panel, driven with scripted mouse
// input: insert and drag with the order constraints, Shift-click delete,
// rectangle selection and group moves, full curves, the readout, the level
// dot, band count and program changes (also during a drag), and records
// from programs that are not to be trusted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "editor/displays/curve_display.h"
#include "editor/displays/curve_model.h"
#include "editor/displays/display_axis.h"
#include "editor/displays/value_readout.h"

namespace {

using displaytest::Drawn;
using displaytest::px;
using displaytest::Step;
constexpr unsigned kLeft = platform::kHeldLeftButton;
constexpr unsigned kShift = platform::kHeldShift;
constexpr unsigned kControl = platform::kHeldControl;
const CBounds kBounds(386, 68, 576, 258);

BandCurveRecord record(std::vector<float> xs, std::vector<float> ys) {
    BandCurveRecord r{};
    r.count = static_cast<int32_t>(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        r.x[i] = xs[i];
        r.y[i] = ys[i];
    }
    return r;
}

// The display set up as the compressor editor sets it up; the listener keeps
// the editor's copy of the curves as the editor does.
struct Curves {
    displaytest::PanelHost host;
    displaytest::Listener listener;
    CCurveDisplay* d;
    BandCurveRecord records[5];

    explicit Curves(int bands = 3, int active = 0) {
        for (BandCurveRecord& r : records) r = record({0.0f, 1.0f}, {0.0f, 1.0f});
        d = host.add(new CCurveDisplay(kBounds, &listener, 3, 5, nullptr, CPos(0, 0)));
        d->setGridColour(CRgb(150, 100, 0));
        d->setActiveColour(CRgb(100, 255, 0));
        d->setLineColour(CRgb(0, 200, 0));
        d->setBandCount(bands);
        d->setCurves(records);
        d->setActiveBand(active);
        listener.onChange = [this](CPainter&, CParamWidget*) { d->getCurves(records); };
    }
    void load(int band, const BandCurveRecord& r) {
        records[band] = r;
        d->setCurves(records);
    }
    CCurveModel& curve() { return *d->curve(d->activeBand()); }
    static Step at(CPos p, unsigned held = kLeft) { return {p.x + 386, p.y + 68, held}; }
    void dragFrom(CPos p, const std::vector<CPos>& to, unsigned held = kLeft) {
        std::vector<Step> steps{at(p, held)};
        for (const CPos& t : to) steps.push_back(at(t, held));
        steps.push_back({steps.back().x, steps.back().y, 0});
        host.drag(steps);
    }
};

TEST(CurveDisplay, AClickOnTheLineInsertsAPointThatDragsWithinItsNeighbours) {
    Curves c;
    const CPos mid(82, 83);  // on the diagonal from (5, 160) to (160, 5)
    c.dragFrom(mid, {CPos(70, 70), CPos(60, 60)});
    ASSERT_EQ(c.records[0].count, 3);
    EXPECT_EQ(c.curve().getPoint(1), CPos(60, 60));
    EXPECT_NEAR(c.records[0].x[1], 55.0f / 155.0f, 1e-5f);
    EXPECT_NEAR(c.records[0].y[1], 100.0f / 155.0f, 1e-5f);
    EXPECT_EQ(c.curve().selectedCount(), 0);  // released: selection cleared
    // Past the last point's corner: stops 2 pixels before it in both axes.
    c.dragFrom(CPos(60, 60), {CPos(150, 20), CPos(200, -40)});
    EXPECT_EQ(c.curve().getPoint(1), CPos(158, 7));
    EXPECT_EQ(c.records[0].count, 3);
    // The other bands are untouched.
    EXPECT_EQ(c.d->curve(1)->getCount(), 2);
}

TEST(CurveDisplay, AnInsertWithoutAMoveIsReported) {
    Curves c;
    c.host.click(82 + 386, 83 + 68);
    EXPECT_GE(c.listener.calls, 1);
    EXPECT_EQ(c.records[0].count, 3);  // the editor's copy has the new point
}

// 31 points crowded on the left and one long segment to the end: a click on
// that segment finds it, but a full curve takes no new point.
TEST(CurveDisplay, AClickOnAFullCurveMovesNoPoint) {
    Curves c;
    std::vector<float> xs, ys;
    for (int i = 0; i < 31; ++i) {
        xs.push_back(0.01f * static_cast<float>(i));
        ys.push_back(0.01f * static_cast<float>(i));
    }
    xs.push_back(1.0f);
    ys.push_back(1.0f);
    c.load(0, record(xs, ys));
    ASSERT_EQ(c.curve().getCount(), 32);
    BandCurveRecord before = c.records[0];
    c.d->getCurves(c.records);
    before = c.records[0];
    const CPos a = c.curve().getPoint(30), b = c.curve().getPoint(31);
    const CPos onSegment((a.x + b.x) / 2, (a.y + b.y) / 2);
    ASSERT_EQ(c.curve().hitTest(onSegment.x, onSegment.y), -1);
    ASSERT_EQ(c.curve().findSegment(onSegment.x, onSegment.y, 5), 31);
    c.dragFrom(onSegment, {CPos(onSegment.x - 30, onSegment.y + 30)});
    c.d->getCurves(c.records);
    EXPECT_EQ(c.records[0].count, 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(c.records[0].x[i], before.x[i]) << i;
        EXPECT_EQ(c.records[0].y[i], before.y[i]) << i;
    }
}

TEST(CurveDisplay, ShiftClickDeletesInnerPointsAndTheEndsStay) {
    Curves c;
    c.load(0, record({0.0f, 0.3f, 0.6f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.9f}));
    const CPos p1 = c.curve().getPoint(1);
    c.host.click(p1.x + 386, p1.y + 68, kLeft | kShift);
    EXPECT_EQ(c.records[0].count, 3);
    EXPECT_GE(c.listener.calls, 1);
    const CPos first = c.curve().getPoint(0), last = c.curve().getPoint(2);
    c.host.click(first.x + 386, first.y + 68, kLeft | kShift);
    c.host.click(last.x + 386, last.y + 68, kLeft | kShift);
    EXPECT_EQ(c.curve().getCount(), 3);
    // The first point does not move; the last moves only vertically.
    c.dragFrom(first, {CPos(first.x + 20, first.y - 20)});
    EXPECT_EQ(c.curve().getPoint(0), first);
    c.dragFrom(last, {CPos(last.x - 30, last.y - 8)});
    EXPECT_EQ(c.curve().getPoint(2), CPos(last.x, last.y - 8));
}

TEST(CurveDisplay, ARectangleSelectsAndTheSelectionMovesRigidly) {
    Curves c;
    c.load(0, record({0.0f, 0.2f, 0.4f, 0.6f, 1.0f}, {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}));
    const CPos p1 = c.curve().getPoint(1), p2 = c.curve().getPoint(2), p3 = c.curve().getPoint(3),
               p4 = c.curve().getPoint(4);
    // From empty space below the curve to above the left of point 3.
    c.dragFrom(CPos(p3.x + 10, p2.y + 10), {CPos(p2.x - 3, p2.y), CPos(p2.x - 3, p3.y - 3)});
    EXPECT_TRUE(c.curve().isSelected(2));
    EXPECT_TRUE(c.curve().isSelected(3));
    EXPECT_FALSE(c.curve().isSelected(1));
    EXPECT_FALSE(c.curve().isSelected(4));
    EXPECT_TRUE(c.d->isGroupMove());
    EXPECT_EQ(c.curve().getPoint(2), p2);  // selecting moves nothing

    // A drag on one of them moves both.
    c.dragFrom(p2, {CPos(p2.x + 2, p2.y - 2), CPos(p2.x + 5, p2.y - 5)});
    EXPECT_EQ(c.curve().getPoint(2), CPos(p2.x + 5, p2.y - 5));
    EXPECT_EQ(c.curve().getPoint(3), CPos(p3.x + 5, p3.y - 5));
    EXPECT_EQ(c.curve().getPoint(1), p1);
    EXPECT_EQ(c.curve().getPoint(4), p4);
    EXPECT_EQ(c.curve().selectedCount(), 0);  // that release cleared the selection
}

TEST(CurveDisplay, ControlDragsInFineValueSteps) {
    Curves c;
    c.load(0, record({0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}));
    const CPos p = c.curve().getPoint(1);
    std::vector<CPos> path;
    for (int i = 1; i <= 10; ++i) path.push_back(CPos(p.x + i, p.y - i));
    c.dragFrom(p, path, kLeft | kControl);
    EXPECT_NEAR(c.records[0].x[1], 0.5f + 10 * 0.0001f, 1e-5f);
    EXPECT_NEAR(c.records[0].y[1], 0.5f + 10 * 0.0001f, 1e-5f);
}

TEST(CurveDisplay, ReadoutShowsInOutAndGainInDecibels) {
    Curves c;
    c.load(0, record({0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}));
    const CPos p = c.curve().getPoint(1);
    c.listener.onChange = [&](CPainter&, CParamWidget*) {};
    // Pressed and held: the readout is up while the button is down.
    c.host.drag({Curves::at(p), Curves::at(p), Curves::at(p, 0)});
    const CValueReadout& r = c.d->readout();
    ASSERT_EQ(r.lineCount(), 3);
    EXPECT_STREQ(r.line(0), " In:      -6.0 ");
    EXPECT_STREQ(r.line(1), " Out:    -6.0 ");
    EXPECT_STREQ(r.line(2), " Gain:  0.0  ");
    // Placed towards the plot's centre, inside it.
    EXPECT_TRUE(c.d->plotBounds().contains(r.box().topLeft()));
    EXPECT_FALSE(c.d->isReadoutShown());  // released
}

TEST(CurveDisplay, LevelDotFollowsTheCurveAndTurnsRedAboveItsTop) {
    Curves c;
    c.load(0, record({0.0f, 1.0f}, {0.0f, 0.5f}));
    const platform::Pixel dot = px(CCurveDisplay::kDotColour);
    const platform::Pixel red = px(CCurveDisplay::kOverColour);
    auto centre = [&] {
        const CBounds r = c.d->dotRect();
        return CPos(kBounds.left + (r.left + r.right + 1) / 2,
                    kBounds.top + (r.top + r.bottom + 1) / 2);
    };
    c.d->setLevel(-1.0f);
    {
        Drawn out;
        c.d->draw(out.target);
        int dots = 0;
        for (int y = kBounds.top; y < kBounds.bottom; ++y)
            for (int x = kBounds.left; x < kBounds.right; ++x) dots += out.at(x, y) == dot ? 1 : 0;
        EXPECT_EQ(dots, 0);
    }
    c.d->setLevel(0.25f);  // output 0.25 of a curve that halves: input 0.5
    EXPECT_FALSE(c.d->isOver());
    {
        Drawn out;
        c.d->draw(out.target);
        const CPos m = centre();
        EXPECT_EQ(out.at(m.x, m.y), dot);
        EXPECT_NEAR(m.x - kBounds.left, 5 + 0.5f * 155, 2);
        EXPECT_NEAR(m.y - kBounds.top, 160 - 0.25f * 155, 2);
    }
    c.d->setLevel(0.8f);  // above the curve's highest output
    EXPECT_TRUE(c.d->isOver());
    {
        Drawn out;
        c.d->draw(out.target);
        const CPos m = centre();
        EXPECT_EQ(out.at(m.x, m.y), red);
        EXPECT_NEAR(m.x - kBounds.left, 160, 1);  // at the curve's top point
        EXPECT_NEAR(m.y - kBounds.top, 160 - 0.5f * 155, 2);
    }
    // The same level again needs no repaint.
    Drawn out;
    c.d->update(out.target);
    EXPECT_FALSE(c.d->isDirty());
    c.d->setLevel(0.8f);
    EXPECT_FALSE(c.d->isDirty());
    c.d->setLevel(std::numeric_limits<float>::quiet_NaN());  // hidden, not placed at NaN
    EXPECT_TRUE(c.d->isDirty());
}

TEST(CurveDisplay, FullScalePointsSitOnTheZeroDecibelGridLines) {
    Curves c;
    const CPos top = c.curve().getPoint(1);
    EXPECT_EQ(top.x, c.d->xAxis().pixelOf(0.0f));
    EXPECT_EQ(top.y, c.d->yAxis().pixelOf(0.0f));
    Drawn out;
    c.d->draw(out.target);
    const platform::Pixel grid = px(CRgb(150, 100, 0));
    EXPECT_EQ(out.at(kBounds.left + top.x, kBounds.top + 120), grid);  // the 0 dB input line
    EXPECT_EQ(out.at(kBounds.left + 100, kBounds.top + top.y), grid);  // the 0 dB output line
}

TEST(CurveDisplay, ShrinkingTheBandCountWithTheTopBandActiveMovesTheActiveCurve) {
    Curves c(5, 4);
    ASSERT_EQ(c.d->activeBand(), 4);
    c.d->setBandCount(2);
    EXPECT_EQ(c.d->bandCount(), 2);
    EXPECT_EQ(c.d->activeBand(), 1);
    EXPECT_TRUE(c.d->curve(1)->showHandles());
    EXPECT_EQ(c.d->curve(1)->lineWidth(), 2);
    EXPECT_FALSE(c.d->curve(0)->showHandles());
    Drawn out;
    c.d->draw(out.target);
    c.d->setLevel(0.5f);
    c.dragFrom(CPos(82, 83), {CPos(70, 70)});  // edits go to the new active curve
    EXPECT_EQ(c.d->curve(1)->getCount(), 3);
    // Growing again brings fresh straight lines.
    c.d->setBandCount(4);
    EXPECT_EQ(c.d->curve(3)->getCount(), 2);
    c.d->setBandCount(0);
    c.d->setBandCount(6);
    EXPECT_EQ(c.d->bandCount(), 4);
}

TEST(CurveDisplay, RecordsFromAProgramAreClampedBeforeUse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Curves c(3, 1);
    BandCurveRecord bad[5];
    for (BandCurveRecord& r : bad) r = record({0.0f, 1.0f}, {0.0f, 1.0f});
    bad[0].count = 1000;
    bad[1].count = -3;
    bad[2].count = 3;
    bad[2].x[1] = nan;
    bad[2].y[1] = 40.0f;
    bad[2].x[2] = 1.0f;
    bad[2].y[2] = -2.0f;
    c.d->setCurves(bad);
    EXPECT_EQ(c.d->curve(0)->getCount(), 32);
    EXPECT_EQ(c.d->curve(1)->getCount(), 2);
    BandCurveRecord out[5];
    for (BandCurveRecord& r : out) r = record({0.0f, 1.0f}, {0.0f, 1.0f});
    c.d->getCurves(out);
    for (int b = 0; b < 3; ++b) {
        EXPECT_GE(out[b].count, 2);
        EXPECT_LE(out[b].count, 32);
        for (int i = 0; i < out[b].count; ++i) {
            EXPECT_TRUE(out[b].x[i] >= 0.0f && out[b].x[i] <= 1.0f) << b << " " << i;
            EXPECT_TRUE(out[b].y[i] >= 0.0f && out[b].y[i] <= 1.0f) << b << " " << i;
        }
    }
    c.d->setLevel(0.3f);
    Drawn drawn;
    c.d->draw(drawn.target);
    c.d->setCurves(nullptr);
    c.d->setActiveBand(7);  // no such band: ignored
    EXPECT_EQ(c.d->activeBand(), 1);
}

TEST(CurveDisplay, ProgramChangesDuringADragLeaveBothCurvesConsistent) {
    // The active band changes at the first step: the rest of the drag edits
    // neither the old nor the new curve.
    Curves c(3, 0);
    c.load(0, record({0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}));
    const CPos p = c.curve().getPoint(1);
    int steps = 0;
    c.listener.onChange = [&](CPainter&, CParamWidget*) {
        if (++steps == 1) c.d->setActiveBand(1);
        c.d->getCurves(c.records);
    };
    c.dragFrom(p, {CPos(p.x + 2, p.y - 2), CPos(p.x + 20, p.y - 20), CPos(p.x + 30, p.y - 10)});
    EXPECT_EQ(c.d->curve(0)->getPoint(1), CPos(p.x + 2, p.y - 2));  // the one step before
    EXPECT_EQ(c.d->curve(1)->getCount(), 2);
    EXPECT_EQ(c.d->curve(1)->getPoint(1), CPos(160, 5));

    // A program with fewer points arrives during a drag of the last inner
    // point: the drag may not reach past the new count.
    Curves d(2, 0);
    d.load(0, record({0.0f, 0.2f, 0.4f, 0.6f, 1.0f}, {0.0f, 0.2f, 0.4f, 0.6f, 1.0f}));
    const CPos q = d.curve().getPoint(3);
    bool loaded = false;
    d.listener.onChange = [&](CPainter&, CParamWidget*) {
        if (!loaded) {
            loaded = true;
            d.records[0] = record({0.0f, 1.0f}, {0.2f, 0.9f});
            d.d->setCurves(d.records);
        }
    };
    d.dragFrom(q, {CPos(q.x + 1, q.y), CPos(q.x + 5, q.y - 5), CPos(q.x + 9, q.y - 9)});
    EXPECT_EQ(d.curve().getCount(), 2);
    EXPECT_EQ(d.curve().getPoint(0).x, 5);
    EXPECT_EQ(d.curve().getPoint(1).x, 160);

    // The band count shrinks under a drag on the top band.
    Curves e(3, 2);
    bool shrunk = false;
    e.listener.onChange = [&](CPainter&, CParamWidget*) {
        if (!shrunk) {
            shrunk = true;
            e.d->setBandCount(1);
        }
    };
    e.dragFrom(CPos(82, 83), {CPos(80, 80), CPos(70, 70), CPos(60, 60)});
    EXPECT_EQ(e.d->bandCount(), 1);
    EXPECT_EQ(e.d->activeBand(), 0);
    EXPECT_EQ(e.d->curve(0)->getCount(), 2);
}

// Pictures to look at: three bands, the active one compressing, the level
// dot; and a point being dragged with its readout.
TEST(CurveDisplay, WritesPicturesOfItself) {
    Curves c(3, 1);
    c.records[0] = record({0.0f, 0.6f, 1.0f}, {0.1f, 0.6f, 0.8f});
    c.records[1] = record({0.0f, 0.3f, 0.7f, 1.0f}, {0.0f, 0.3f, 0.5f, 0.6f});
    c.records[2] = record({0.0f, 0.4f, 1.0f}, {0.0f, 0.5f, 0.95f});
    c.d->setCurves(c.records);
    c.d->setLevel(0.45f);
    Drawn out;
    c.d->draw(out.target);
    EXPECT_TRUE(out.writePng("curve-display.png"));
    const CPos p = c.curve().getPoint(2);
    c.listener.onChange = [&](CPainter&, CParamWidget*) {
        if (c.d->isReadoutShown()) {
            c.d->draw(out.target);
            out.writePng("curve-display-drag.png");
        }
    };
    c.dragFrom(p, {CPos(p.x - 4, p.y - 6), CPos(p.x - 8, p.y - 12)});
}

// Pictured while the button is down, as the drag loop's update paints it:
// the selection rectangle's top edge is dotted, its gaps showing the black
// plot and the grid under it.
TEST(CurveDisplay, TheSelectionRectangleIsDotted) {
    Curves c;
    Drawn shot;
    CBounds rect;
    c.listener.onChange = [&](CPainter&, CParamWidget*) {
        rect = c.d->selectionRect();
        c.d->update(shot.target);
    };
    const CBounds& plot = c.d->plotBounds();
    c.dragFrom(CPos(plot.left + 20, plot.top + 10),
               {CPos(plot.left + 60, plot.top + 30), CPos(plot.left + 100, plot.top + 60)});
    ASSERT_GT(rect.width(), 60);
    int lit = 0, gaps = 0;
    for (int x = rect.left + 1; x < rect.right; ++x) {
        const platform::Pixel v = shot.at(kBounds.left + x, kBounds.top + rect.top);
        lit += v == px(CCurveDisplay::kHandleColour);
        gaps += v == px(kBlack) || v == px(CRgb(150, 100, 0));
    }
    EXPECT_GT(lit, 20);
    EXPECT_GT(gaps, 20);
}

// The plot's frame is one pixel on every side: the 0 dB and -90 dB grid lines
// are the frame's right and bottom, not lines beside it.
TEST(CurveDisplay, ThePlotFrameIsOnePixelAllRound) {
    Curves c;
    Drawn drawn;
    c.d->draw(drawn.target);
    // In the display's own coordinates.
    auto at = [&](int x, int y) { return drawn.at(kBounds.left + x, kBounds.top + y); };
    const platform::Pixel grid = px(CRgb(150, 100, 0));
    const CBounds& plot = c.d->plotBounds();
    // Through the middle of the plot, between grid lines.
    auto runFrom = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (at(x + n * dx, y + n * dy) == grid) ++n;
        return n;
    };
    int row = plot.top + plot.height() / 2;
    while (at(plot.left + plot.width() / 2 + 3, row) == grid) ++row;
    int column = plot.left + plot.width() / 2;
    while (at(column, plot.top + 3) == grid) ++column;
    const int right = plot.right - 1, bottom = plot.bottom - 1;
    EXPECT_EQ(runFrom(plot.left, row, 1, 0), 1);
    EXPECT_EQ(runFrom(right, row, -1, 0), 1);
    EXPECT_EQ(runFrom(column, plot.top, 0, 1), 1);
    EXPECT_EQ(runFrom(column, bottom, 0, -1), 1);
    EXPECT_NE(at(right + 1, row), grid);
    EXPECT_NE(at(column, bottom + 1), grid);
}

// Thirty-two points 5 pixels apart: the handles' boxes touch, and the line
// must still show between every two of them.
TEST(CurveDisplay, ACrowdedCurveShowsItsLineBetweenItsHandles) {
    Curves c;
    std::vector<float> xs, ys;
    for (int i = 0; i < kCurvePoints; ++i) {
        xs.push_back(float(i) / float(kCurvePoints - 1));
        ys.push_back(0.5f);
    }
    c.load(0, record(xs, ys));
    ASSERT_EQ(c.curve().getCount(), kCurvePoints);
    Drawn drawn;
    c.d->draw(drawn.target);
    // In the display's own coordinates.
    auto at = [&](int x, int y) { return drawn.at(kBounds.left + x, kBounds.top + y); };
    const platform::Pixel line = px(CRgb(100, 255, 0));
    for (int i = 1; i + 2 < kCurvePoints; ++i) {
        const CPos a = c.curve().getPoint(i), b = c.curve().getPoint(i + 1);
        ASSERT_LT(b.x - a.x, 8);
        int shown = 0;
        for (int x = a.x + 1; x < b.x; ++x) shown += at(x, a.y) == line;
        EXPECT_GE(shown, 1) << i;
    }
}

}  // namespace
