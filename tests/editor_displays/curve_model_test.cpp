// The handle line and the curve model: pinned ends, order constraints in
// pixels and values, selection flags that move with their points, group
// moves that stay rigid and never reverse, inserted points that keep the
// order, records from programs clamped, and the pixel range that meets the
// level axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "editor/displays/curve_model.h"
#include "editor/displays/display_axis.h"
#include "gui/offscreen_painter.h"

namespace {

// The Characteristic display's curve area.
const CBounds kCurveArea(0, 0, 166, 166);

struct Model {
    CCurveModel m{kCurveArea, 32, 3, CRgb(0, 200, 0), CRgb(150, 150, 150), CRgb(250, 250, 250)};
    void values(std::vector<float> xs, std::vector<float> ys) {
        m.setValues(xs.data(), ys.data(), static_cast<int>(xs.size()));
    }
    std::vector<float> xs() const {
        std::vector<float> x(32), y(32);
        x.resize(static_cast<size_t>(m.getValues(x.data(), y.data())));
        return x;
    }
    std::vector<float> ys() const {
        std::vector<float> x(32), y(32);
        y.resize(static_cast<size_t>(m.getValues(x.data(), y.data())));
        return y;
    }
    std::vector<int> selected() {
        std::vector<int> out;
        for (int i = 0; i < m.getCount(); ++i)
            if (m.isSelected(i)) out.push_back(i);
        return out;
    }
    bool increasing() {
        const std::vector<float> x = xs(), y = ys();
        for (size_t i = 1; i < x.size(); ++i) {
            if (!(x[i] > x[i - 1]) || !(y[i] > y[i - 1])) return false;
            const CPos a = m.getPoint(static_cast<int>(i) - 1), b = m.getPoint(static_cast<int>(i));
            if (!(b.x > a.x) || !(b.y < a.y)) return false;
        }
        return true;
    }
};

TEST(CurveModel, EndsSitOnTheLevelAxesZeroAndMinusNinetyLines) {
    Model c;
    // The axes the Characteristic display draws beside its curve area.
    CDisplayAxis x(CBounds(0, 166, 166, 190), 0.0f, 120.0f);
    x.setLevelScale(true);
    x.update();
    CDisplayAxis y(CBounds(166, 0, 190, 166), 0.0f, 120.0f);
    y.setOrientation(CDisplayAxis::kVerticalRight);
    y.setLevelScale(true);
    y.update();
    ASSERT_EQ(c.m.getCount(), 2);
    EXPECT_EQ(c.m.getPoint(1), CPos(x.pixelOf(0.0f), y.pixelOf(0.0f)));  // 0 dB in, 0 dB out
    EXPECT_EQ(c.m.getPoint(0), CPos(x.start(), y.start()));
    float vx, vy;
    c.m.getValue(1, vx, vy);
    EXPECT_EQ(vx, 1.0f);
    EXPECT_EQ(vy, 1.0f);
    // Every value maps to a pixel and back onto the same pixel.
    for (float v = 0.0f; v <= 1.0f; v += 0.01f) {
        c.m.setValue(1, 1.0f, v);
        const CPos p = c.m.getPoint(1);
        c.m.setPoint(1, p.x, p.y);
        EXPECT_EQ(c.m.getPoint(1), p) << v;
    }
}

TEST(CurveModel, KeepsTwoPointsAndAtMostItsCapacity) {
    Model c;
    c.m.removePoint(0);
    c.m.removePoint(1);
    EXPECT_EQ(c.m.getCount(), 2);
    for (int i = 0; i < 40; ++i) c.m.insertPoint(c.m.getCount() - 1, 8 + 4 * i, 157 - 4 * i);
    EXPECT_EQ(c.m.getCount(), 32);
    EXPECT_TRUE(c.increasing());
    c.m.removePoint(0);
    c.m.removePoint(31);
    EXPECT_EQ(c.m.getCount(), 32);
    c.m.removePoint(5);
    EXPECT_EQ(c.m.getCount(), 31);
}

TEST(CurveModel, DraggedPointStopsBeforeItsNeighboursAndEndsArePinned) {
    Model c;
    c.values({0.0f, 0.3f, 0.6f, 1.0f}, {0.0f, 0.3f, 0.6f, 1.0f});
    const CPos p1 = c.m.getPoint(1), p2 = c.m.getPoint(2);
    c.m.setPoint(2, 0, 200);  // far past point 1 in both directions
    EXPECT_EQ(c.m.getPoint(2), CPos(p1.x + 2, p1.y - 2));
    c.m.setPoint(1, 300, -50);  // past point 2 (now moved) the other way
    EXPECT_EQ(c.m.getPoint(1).x, c.m.getPoint(2).x - 2);
    (void)p2;
    c.m.setPoint(0, 80, 80);  // the first point stays on the left edge
    EXPECT_EQ(c.m.getPoint(0).x, c.m.limits().left);
    c.m.setPoint(3, 20, 50);  // the last on the right edge
    EXPECT_EQ(c.m.getPoint(3).x, c.m.limits().right);

    // In values, with the least step of 0.01.
    Model v;
    v.values({0.0f, 0.3f, 0.6f, 1.0f}, {0.0f, 0.3f, 0.6f, 1.0f});
    v.m.setValue(1, 1.3f, -0.2f);
    float vx, vy;
    v.m.getValue(1, vx, vy);
    EXPECT_FLOAT_EQ(vx, 0.6f - 0.01f);
    EXPECT_FLOAT_EQ(vy, 0.0f + 0.01f);
}

TEST(CurveModel, SelectionFlagsMoveWithInsertedAndRemovedPoints) {
    Model c;
    c.values({0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f});
    c.m.select(3);
    c.m.select(4);
    const CPos p3 = c.m.getPoint(3), p4 = c.m.getPoint(4);
    // A point inserted below them: the selected points move up one index
    // and the new point is selected too.
    const CPos a = c.m.getPoint(1), b = c.m.getPoint(2);
    c.m.insertPoint(2, (a.x + b.x) / 2, (a.y + b.y) / 2);
    EXPECT_EQ(c.selected(), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(c.m.getPoint(4), p3);
    c.m.deselect(2);
    // A point removed below them: they move down again.
    c.m.removePoint(1);
    EXPECT_EQ(c.selected(), (std::vector<int>{3, 4}));
    EXPECT_EQ(c.m.getPoint(3), p3);
    EXPECT_EQ(c.m.getPoint(4), p4);
    // The group move then takes exactly those points.
    const CPos p2 = c.m.getPoint(2);
    c.m.moveSelectedPoints(3, p3.x + 3, p3.y - 3);
    EXPECT_EQ(c.m.getPoint(3), CPos(p3.x + 3, p3.y - 3));
    EXPECT_EQ(c.m.getPoint(4), CPos(p4.x + 3, p4.y - 3));
    EXPECT_EQ(c.m.getPoint(2), p2);
}

TEST(CurveModel, GroupMovesStayRigidAndStopTogether) {
    Model c;
    c.values({0.0f, 0.2f, 0.4f, 0.6f, 1.0f}, {0.0f, 0.2f, 0.4f, 0.6f, 1.0f});
    c.m.select(2);
    c.m.select(3);
    const CPos p1 = c.m.getPoint(1), p2 = c.m.getPoint(2), p3 = c.m.getPoint(3);
    // Far to the lower left: point 2 stops 2 pixels before point 1, and point
    // 3 moves by the same amount.
    c.m.moveSelectedPoints(2, 0, 200);
    const int dx = c.m.getPoint(2).x - p2.x;
    const int dy = c.m.getPoint(2).y - p2.y;
    EXPECT_EQ(c.m.getPoint(2).x, p1.x + 2);
    EXPECT_EQ(c.m.getPoint(2).y, p1.y - 2);
    EXPECT_EQ(c.m.getPoint(3), CPos(p3.x + dx, p3.y + dy));

    // With the last point in the selection, the group moves only vertically.
    Model e;
    e.values({0.0f, 0.5f, 0.7f, 1.0f}, {0.0f, 0.3f, 0.5f, 0.8f});
    e.m.select(2);
    e.m.select(3);
    const CPos q2 = e.m.getPoint(2), q3 = e.m.getPoint(3);
    e.m.moveSelectedPoints(2, q2.x - 20, q2.y - 10);
    EXPECT_EQ(e.m.getPoint(2), CPos(q2.x, q2.y - 10));
    EXPECT_EQ(e.m.getPoint(3), CPos(q3.x, q3.y - 10));
    // The same in values; the top edge stops the whole group.
    float x2, y2, x3, y3;
    e.m.getValue(2, x2, y2);
    e.m.getValue(3, x3, y3);
    const float gap = y3 - y2;
    e.m.moveSelectedValues(-0.1f, 0.5f);
    e.m.getValue(2, x2, y2);
    e.m.getValue(3, x3, y3);
    EXPECT_FLOAT_EQ(x3, 1.0f);
    EXPECT_FLOAT_EQ(y3, 1.0f);
    EXPECT_NEAR(y3 - y2, gap, 1e-5f);
}

// A curve loaded from a program whose point 2 is too close to point 1 (legal
// for the record, not for the editor's gap): a group move to the left must
// not turn into a move to the right.
TEST(CurveModel, ALimitedGroupMoveNeverReversesItsDirection) {
    Model c;
    c.values({0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.5f, 0.5f, 1.0f});
    c.m.select(2);
    const CPos before = c.m.getPoint(2);
    c.m.moveSelectedPoints(2, before.x - 5, before.y + 5);  // left and down, into point 1
    EXPECT_LE(c.m.getPoint(2).x, before.x);
    EXPECT_GE(c.m.getPoint(2).y, before.y);
    float x, y;
    c.m.getValue(2, x, y);
    c.m.moveSelectedValues(-0.05f, -0.05f);
    float nx, ny;
    c.m.getValue(2, nx, ny);
    EXPECT_LE(nx, x);
    EXPECT_LE(ny, y);
}

// Clicks within the tolerance of a steep or flat segment can lie outside the
// range of its end points; the inserted point still lies between them.
TEST(CurveModel, InsertedPointsKeepTheCurveIncreasing) {
    struct Case {
        int x, y;
    };
    const Case clicks[] = {{97, 100}, {104, 64}, {110, 40}, {60, 121}, {130, 5}};
    Model c;
    // Point 1 at (100, 100), point 2 at (106, 40): a steep segment.
    c.values({0.0f, 95.0f / 155.0f, 101.0f / 155.0f, 1.0f},
             {0.0f, 60.0f / 155.0f, 120.0f / 155.0f, 1.0f});
    ASSERT_EQ(c.m.getPoint(1), CPos(100, 100));
    ASSERT_EQ(c.m.getPoint(2), CPos(106, 40));
    for (const Case& k : clicks) {
        const int s = c.m.findSegment(k.x, k.y, 5);
        if (s < 0) continue;
        c.m.insertPoint(s, k.x, k.y);
        EXPECT_TRUE(c.increasing()) << k.x << "," << k.y;
    }
    // Neighbours too close for a point between them: nothing is inserted.
    Model n;
    n.values({0.0f, 0.5f, 0.51f, 1.0f}, {0.0f, 0.2f, 0.8f, 1.0f});
    n.m.insertPoint(2, n.m.getPoint(1).x + 1, 80);
    EXPECT_EQ(n.m.getCount(), 4);
}

TEST(CurveModel, SegmentAndHandleHitTests) {
    Model c;
    c.values({0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f});
    // Segment 1 is upright, segment 2 level: neither is ever hit.
    const CPos p1 = c.m.getPoint(1), p2 = c.m.getPoint(2), p3 = c.m.getPoint(3);
    EXPECT_EQ(c.m.findSegment(p1.x, (p1.y + p2.y) / 2, 5), -1);
    EXPECT_EQ(c.m.findSegment((p2.x + p3.x) / 2, p2.y, 5), -1);
    const CPos p0 = c.m.getPoint(0);
    EXPECT_EQ(c.m.findSegment((p0.x + p1.x) / 2, (p0.y + p1.y) / 2 + 3, 5), 1);
    EXPECT_EQ(c.m.findSegment((p0.x + p1.x) / 2, (p0.y + p1.y) / 2 + 6, 5), -1);
    // Handles: 7 pixels left or above, 8 right or below.
    EXPECT_EQ(c.m.hitTest(p1.x - 7, p1.y + 8), 1);
    EXPECT_EQ(c.m.hitTest(p1.x - 8, p1.y), -1);
    EXPECT_EQ(c.m.hitTest(p1.x, p1.y + 9), -1);
}

TEST(CurveModel, RecordsFromProgramsAreClampedBeforeUse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int count;
        int expected;
    };
    const Case cases[] = {{1000, 32}, {33, 32}, {-5, 2}, {0, 2}, {1, 2}, {7, 7}};
    std::vector<float> xs(32), ys(32);
    for (int i = 0; i < 32; ++i) {
        xs[i] = static_cast<float>(i) / 31.0f;
        ys[i] = xs[i];
    }
    xs[3] = nan;
    ys[4] = 7.0f;
    xs[5] = -3.0f;
    for (const Case& k : cases) {
        Model c;
        c.m.setValues(xs.data(), ys.data(), k.count);
        EXPECT_EQ(c.m.getCount(), k.expected) << k.count;
        for (float v : c.xs()) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << k.count;
        for (float v : c.ys()) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << k.count;
        for (int i = 0; i < c.m.getCount(); ++i)
            EXPECT_TRUE(c.m.limits().contains(c.m.getPoint(i))) << k.count;
    }
}

TEST(HandleLine, DrawsHandlesOnlyWhenAskedWithTheSelectionColour) {
    Model c;
    c.values({0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f});
    c.m.select(1);
    COffscreenPainter p(nullptr, 166, 166, kBlack);
    c.m.draw(p);
    const CPos mid = c.m.getPoint(1);
    EXPECT_EQ(p.bitmap().at(mid.x + 2, mid.y + 2), 0u);  // no handle yet
    c.m.setShowHandles(true);
    c.m.draw(p);
    EXPECT_EQ(p.bitmap().at(mid.x + 2, mid.y + 2), 0x00FAFAFAu);  // selected fill
    EXPECT_EQ(p.bitmap().at(mid.x, mid.y), 0x0000C800u);          // centre in the line colour
    const CPos end = c.m.getPoint(2);
    EXPECT_EQ(p.bitmap().at(end.x - 2, end.y + 2), 0x00969696u);  // unselected fill
}

}  // namespace
