// Lines, rectangles, polygons, single pixels and the clip.

#include <cmath>
#include <cstdlib>

#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

using Lines = Canvas;

struct LineCase {
    Point from, to;
};

TEST_F(Lines, CoverTheStartAndLeaveOutTheEndPoint) {
    // Horizontal and vertical lines cover one whole pixel per step; slanted
    // ones are antialiased: the start in full ink, the end point untouched,
    // ink only near the line, and about one pixel's worth of ink per step.
    const LineCase cases[] = {
        {{5, 5}, {20, 5}},   {{20, 7}, {5, 7}},    {{9, 2}, {9, 30}},
        {{11, 30}, {11, 2}}, {{2, 2}, {30, 30}},   {{30, 2}, {2, 30}},
        {{3, 40}, {50, 47}}, {{40, 60}, {45, 10}}, {{7, 7}, {8, 7}},
    };
    // One pen serves all the cases, which cover both directions along each axis, both diagonals, a
    // flat and a steep slant, and a line of a single step.
    usePen(PenStyle::Solid, 1);
    for (const LineCase& c : cases) {
        surface.resize(64, 64, toPixel(kBackdrop));
        dc.setTarget(&surface);
        dc.moveTo(c.from);
        dc.lineTo(c.to);
        SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ") -> (" << c.to.x
                                        << "," << c.to.y << ")");
        const PixelSet drawn = changed();
        // The longer of the two distances, which for a horizontal or vertical line is its number
        // of pixels.
        const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(at(c.from.x, c.from.y), kInk);
        EXPECT_FALSE(drawn.count({c.to.x, c.to.y}));
        EXPECT_EQ(dc.currentPosition().x, c.to.x);
        EXPECT_EQ(dc.currentPosition().y, c.to.y);
        if (c.from.x == c.to.x || c.from.y == c.to.y) {
            EXPECT_EQ(drawn.size(), static_cast<std::size_t>(steps))
                << "one pixel per step, end left out";
            // Equal sets mean that no pixel of a straight line is blended.
            EXPECT_EQ(pixelsOf(kInk), drawn);
            continue;
        }
        const double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
        // Ink is measured against the true length, not the step count: (2, 2) to (30, 30) has 28
        // steps but a length of 39.6.
        const double length = std::sqrt(dx * dx + dy * dy);
        double ink = 0;
        for (const auto& [x, y] : drawn) {
            // The cross product of the line's direction and the pixel's offset from the start,
            // divided by the length, is the distance from the pixel to the line.
            const double across = std::abs((x - c.from.x) * dy - (y - c.from.y) * dx) / length;
            EXPECT_LT(across, 1.0) << "pixel " << x << "," << y << " is far from the line";
            // Red runs from 10 on the backdrop to 200 in ink, so (red - 10) / 190 is the pixel's
            // share of ink: red 105 counts as 0.5. The test for more than 10 keeps the unsigned
            // subtraction from wrapping.
            ink += (at(x, y) & 0xFFu) > 10 ? ((at(x, y) & 0xFFu) - 10) / 190.0 : 0.0;
        }
        // A band one pixel wide over the line's length, give or take the ends
        // and the estimate of the coverage.
        EXPECT_NEAR(ink, length, 0.25 * length + 1.0);
    }
}

TEST_F(Lines, ALineToTheCurrentPositionDrawsNothing) {
    dc.moveTo({10, 10});
    // Start and end coincide, and since the end is left out no pixel remains.
    dc.lineTo({10, 10});
    EXPECT_TRUE(changed().empty());
}

TEST_F(Lines, AClosedPathOfLinesIsTheBoxOutlineWithItsRightAndBottomEdges) {
    // The toolkit's outlineBox(10, 10, 20, 20), then its paintBox of the same
    // bounds (fillRect(11, 11, 20, 20)): together exactly 10..20 both ways.
    usePen(PenStyle::Solid, 1);
    // Each lineTo leaves out its end, which the next one draws as its start. The last one ends at
    // (10, 10), already drawn by the first, so the outline has no gap.
    dc.moveTo({10, 10});
    dc.lineTo({20, 10});
    dc.lineTo({20, 20});
    dc.lineTo({10, 20});
    dc.lineTo({10, 10});
    // The corners at 20 are pixels of the outline, so the half-open box has to end at 21.
    PixelSet frame = box(10, 10, 21, 21);
    for (const auto& p : box(11, 11, 20, 20)) frame.erase(p);
    EXPECT_EQ(pixelsOf(kInk), frame);

    dc.fillRect({11, 11, 20, 20}, kFill);
    EXPECT_EQ(pixelsOf(kFill), box(11, 11, 20, 20));
    EXPECT_EQ(pixelsOf(kInk), frame) << "the fill stays inside the frame";
    EXPECT_EQ(changed(), box(10, 10, 21, 21));
}

TEST_F(Lines, PolylineJoinsSegmentsAndKeepsTheCurrentPosition) {
    dc.moveTo({1, 1});
    const Point points[] = {{5, 5}, {15, 5}, {15, 12}};
    dc.polyline(points, 3);
    // The horizontal segment covers x = 5..14 and the vertical one y = 5..11; (15, 5) belongs to
    // the second only.
    EXPECT_EQ(changed().size(), 10u + 7u);
    EXPECT_FALSE(changed().count({15, 12}));
    EXPECT_TRUE(changed().count({15, 5})) << "inner corner drawn once by the next segment";
    // Still the x set by moveTo: polyline starts at its own first point and does not move the
    // position.
    EXPECT_EQ(dc.currentPosition().x, 1);
}

TEST_F(Lines, DottedPenAlternatesRunsAndOnlyStyleDottedDotsIt) {
    // Runs of kDotLength on and off; in opaque mode the gaps take the
    // background colour, in transparent mode they stay untouched.
    dc.setBackgroundColor(kPaper);
    for (BackgroundMode mode : {BackgroundMode::Opaque, BackgroundMode::Transparent}) {
        surface.resize(64, 64, toPixel(kBackdrop));
        dc.setBackgroundMode(mode);
        usePen(PenStyle::Dotted, 1);
        dc.moveTo({0, 3});
        dc.lineTo({24, 3});
        for (int x = 0; x < 24; ++x) {
            // Even runs are ink and odd runs are gaps, counted from the point given to moveTo.
            const bool on = (x / kDotLength) % 2 == 0;
            const ColorValue gap = mode == BackgroundMode::Opaque ? kPaper : kBackdrop;
            EXPECT_EQ(at(x, 3), on ? kInk : gap) << "x=" << x;
        }
        // The end point stays out even in opaque mode, where gaps are painted.
        EXPECT_EQ(at(24, 3), kBackdrop);
    }

    // A solid pen set after a dotted one must draw without gaps, so no pattern carries over.
    surface.resize(64, 64, toPixel(kBackdrop));
    usePen(PenStyle::Solid, 1);
    dc.moveTo({0, 5});
    dc.lineTo({24, 5});
    EXPECT_EQ(pixelsOf(kInk).size(), 24u);
}

TEST_F(Lines, DottedPatternRunsOnAcrossJoinedLinesAndRestartsAtMoveTo) {
    dc.setBackgroundMode(BackgroundMode::Transparent);
    usePen(PenStyle::Dotted, 1);
    dc.moveTo({0, 1});
    // Covers x = 0..3 and uses up the first pixel of the gap. The second line has to go on with
    // the other two, at 4 and 5, and ink starts again at 6. A pattern restarted by lineTo would
    // put ink at 4.
    dc.lineTo({4, 1});  // on on on off
    dc.lineTo({8, 1});  // off off on on
    EXPECT_EQ(at(3, 1), kBackdrop);
    EXPECT_EQ(at(4, 1), kBackdrop);
    EXPECT_EQ(at(5, 1), kBackdrop);
    EXPECT_EQ(at(6, 1), kInk);
    dc.moveTo({0, 2});
    dc.lineTo({3, 2});
    EXPECT_EQ(at(0, 2), kInk) << "moveTo starts the pattern afresh";
}

TEST_F(Lines, WidePensCoverTheirWidthAcrossTheLineAndDrawSolid) {
    struct Case {
        PenStyle style;
        int width;
        // Rows besides the line's own row 30. An even width has its extra row above: width 2
        // covers rows 29 and 30, width 5 rows 28 to 32.
        int rowsAbove, rowsBelow;
    };
    const Case cases[] = {
        {PenStyle::Solid, 2, 1, 0},
        {PenStyle::Solid, 3, 1, 1},
        {PenStyle::Solid, 5, 2, 2},
        {PenStyle::Dotted, 2, 1, 0},  // wide dotted pens draw solid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        surface.resize(64, 64, toPixel(kBackdrop));
        usePen(c.style, c.width);
        dc.moveTo({10, 30});
        dc.lineTo({40, 30});
        // Columns near the two ends are skipped, so the shape of the line's ends is left open. The
        // rows go one past the expected band on each side, to catch a pen that is too wide.
        for (int x = 12; x < 38; ++x)
            for (int y = 30 - c.rowsAbove - 1; y <= 30 + c.rowsBelow + 1; ++y) {
                const bool inside = y >= 30 - c.rowsAbove && y <= 30 + c.rowsBelow;
                EXPECT_EQ(at(x, y) == kInk, inside) << x << "," << y;
            }
    }
}

TEST_F(Lines, NullPenDrawsNothingButMoves) {
    usePen(PenStyle::None, 1);
    dc.moveTo({1, 1});
    dc.lineTo({30, 30});
    EXPECT_TRUE(changed().empty());
    // The position moves even when no ink is drawn, so a later lineTo starts from the right place.
    EXPECT_EQ(dc.currentPosition().x, 30);
}

using Areas = Canvas;

TEST_F(Areas, FillRectCoversLeftToRightMinusOne) {
    dc.fillRect({10, 10, 20, 20}, kFill);
    EXPECT_EQ(changed(), box(10, 10, 20, 20));
    // With left equal to right, or greater than right, there are no columns to fill; the corners
    // are not swapped.
    dc.fillRect({30, 30, 30, 40}, kFill);  // empty
    dc.fillRect({40, 40, 35, 45}, kFill);  // inverted
    EXPECT_EQ(changed(), box(10, 10, 20, 20));
}

TEST_F(Areas, FillRectWithTheBrushAndNullBrush) {
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    // Without a colour argument the current brush fills the rectangle, and a brush of style None
    // leaves it untouched.
    dc.fillRect({0, 0, 3, 3});
    dc.setBrush(Brush{BrushStyle::None, kInk});
    dc.fillRect({5, 5, 9, 9});
    EXPECT_EQ(changed(), box(0, 0, 3, 3));
}

TEST_F(Areas, RectangleHasItsFrameInsideTheSameCells) {
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    usePen(PenStyle::Solid, 1);
    dc.rectangle({10, 10, 20, 16});
    EXPECT_EQ(changed(), box(10, 10, 20, 16));
    // The frame takes columns 10 and 19 and rows 10 and 15, all within the rectangle, which leaves
    // columns 11..18 and rows 11..14 to the brush.
    EXPECT_EQ(pixelsOf(kFill), box(11, 11, 19, 15));
}

TEST_F(Areas, PolygonOfABoxFillsWhatFillRectFills) {
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    usePen(PenStyle::None, 1);
    // Without a pen the corners are points on the pixel grid's edges, so column 20 and row 20 stay
    // out, just as with fillRect.
    const Point square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    dc.polygon(square, 4);
    EXPECT_EQ(changed(), box(10, 10, 20, 20));
}

TEST_F(Areas, DiamondPolygonIsSymmetricAndOutlinedByThePen) {
    // The gain handle's shape around (30, 30).
    const Point diamond[] = {{26, 30}, {30, 36}, {34, 30}, {30, 24}};
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    usePen(PenStyle::None, 1);
    dc.polygon(diamond, 4);
    const PixelSet filled = changed();
    ASSERT_FALSE(filled.empty());
    for (const auto& [x, y] : filled) {
        // The axis x = 30 lies between pixels 29 and 30, so x pairs with 59 - x: 29 with 30, and
        // 26 with 33.
        EXPECT_TRUE(filled.count({59 - x, y})) << "mirror of " << x << "," << y;
        // Inside the diamond |x - 30 + .5| / 4 + |y - 30 + .5| / 6 <= 1 (pixel centres).
        EXPECT_LE(std::abs(x + 0.5 - 30) / 4 + std::abs(y + 0.5 - 30) / 6, 1.0 + 1e-9);
    }
    usePen(PenStyle::Solid, 1);
    dc.setBrush(Brush{BrushStyle::None, kFill});
    dc.polygon(diamond, 4);
    // For the pen a corner is a whole pixel. (34, 30) lies outside the filled area, so only the
    // outline can have drawn it.
    for (const Point& p : diamond) EXPECT_EQ(at(p.x, p.y), kInk) << "closed: every corner outlined";
}

using Pixels = Canvas;

TEST_F(Pixels, SetPixelWritesTheColourValueAndGetPixelReadsIt) {
    dc.setPixel({3, 4}, makeColor(1, 2, 3));
    EXPECT_EQ(surface.at(3, 4), 0x00010203u)
        << "red in the low byte of a colour, high byte of a pixel";
    EXPECT_EQ(dc.getPixel({3, 4}), makeColor(1, 2, 3));
    EXPECT_EQ(changed().size(), 1u);
    // Writes just outside the left and right edges are dropped, so the count stays at one; reads
    // outside give kInvalidColor.
    dc.setPixel({-1, 0}, kInk);
    dc.setPixel({64, 10}, kInk);
    EXPECT_EQ(changed().size(), 1u);
    EXPECT_EQ(dc.getPixel({-1, 0}), kInvalidColor);
    EXPECT_EQ(dc.getPixel({0, 64}), kInvalidColor);
}

TEST_F(Pixels, OriginShiftsAndClipBoundsEveryOperation) {
    // A child window at (20, 10) of size 16 x 8, with a grandchild over its
    // left half.
    dc.setOrigin({20, 10});
    // The clip is given in surface pixels and not shifted by the origin. Here it spans logical
    // 0..15 by 0..7.
    dc.setClip({20, 10, 36, 18});
    dc.excludeClip({20, 10, 28, 18});
    dc.fillRect({-100, -100, 100, 100}, kFill);
    EXPECT_EQ(changed(), box(28, 10, 36, 18));

    // Resizing resets the pixels only; the origin, the clip and the excluded part stay in force
    // for the next calls.
    surface.resize(64, 64, toPixel(kBackdrop));
    dc.setPixel({0, 0}, kInk);   // excluded
    dc.setPixel({10, 2}, kInk);  // visible at (30, 12)
    dc.setPixel({16, 2}, kInk);  // right of the clip
    EXPECT_EQ(changed(), (PixelSet{{30, 12}}));
    EXPECT_EQ(dc.getPixel({10, 2}), kInk);
    // Reading obeys the clip as well: the pixel is on the surface but excluded, so it has no
    // colour to report.
    EXPECT_EQ(dc.getPixel({0, 0}), kInvalidColor);

    surface.resize(64, 64, toPixel(kBackdrop));
    dc.moveTo({-5, 3});
    dc.lineTo({40, 3});
    // With the origin added, the line runs from x = 15 to 60 in row 13, and the clip leaves
    // columns 28..35.
    EXPECT_EQ(changed(), box(28, 13, 36, 14));
}

TEST_F(Pixels, ClipNeverLeavesTheSurface) {
    // The clip is cut to the surface, so drawing can rely on it to stay within the pixels.
    dc.setClip({-50, -50, 500, 500});
    EXPECT_EQ(dc.clip().left, 0);
    EXPECT_EQ(dc.clip().right, 64);
    dc.fillRect({-10, -10, 100, 100}, kFill);
    EXPECT_EQ(changed().size(), 64u * 64u);
    // A context without a surface accepts drawing calls and does nothing; reading from it gives
    // kInvalidColor.
    DrawContext nothing;
    nothing.fillRect({0, 0, 10, 10}, kFill);
    nothing.lineTo({5, 5});
    EXPECT_EQ(nothing.getPixel({0, 0}), kInvalidColor);
}

TEST_F(Pixels, FarOutCoordinatesDrawOnlyTheirVisiblePart) {
    // Values a widget can compute from wild parameters: they must neither
    // hang, nor wrap around onto the surface, nor allocate per row.
    constexpr int kFar = 2'000'000'000;
    usePen(PenStyle::Solid, 1);
    dc.moveTo({-kFar, 10});
    // The distance is 4,000,000,000, more than a 32-bit int can hold, so lengths and steps must be
    // computed in a wider type.
    dc.lineTo({kFar, 10});
    EXPECT_EQ(changed(), box(0, 10, 64, 11));

    surface.resize(64, 64, toPixel(kBackdrop));
    dc.moveTo({-kFar, -kFar});
    dc.lineTo({kFar, kFar});
    // The visible part must still follow the diagonal: cutting the line at the surface may shift
    // it by one pixel at most. The 64 diagonal pixels explain the lower limit of 60 below.
    for (const auto& [x, y] : changed()) EXPECT_LE(std::abs(x - y), 1);
    EXPECT_GT(changed().size(), 60u);

    surface.resize(64, 64, toPixel(kBackdrop));
    // The whole line lies right of the surface, so nothing may appear, least of all through a
    // coordinate that wraps.
    dc.moveTo({kFar, 5});
    dc.lineTo({kFar, -kFar});
    EXPECT_TRUE(changed().empty());

    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    usePen(PenStyle::None, 1);
    // The surface is tiny and sits at the centre of this ellipse, so each of its pixels is full
    // brush.
    dc.ellipse({-kFar, -kFar, kFar, kFar});
    EXPECT_EQ(pixelsOf(kFill).size(), 64u * 64u);
    surface.resize(64, 64, toPixel(kBackdrop));
    // A triangle with its tip at (0, 32): even in row 31 it is millions of pixels wide, so column
    // 63 is reached, and row 32 stays out.
    const Point wide[] = {{-kFar, 0}, {kFar, 0}, {0, 32}};
    dc.polygon(wide, 3);
    EXPECT_EQ(boundsOf(changed()).right, 63);
    EXPECT_EQ(boundsOf(changed()).bottom, 31);
    usePen(PenStyle::Solid, 1);
    // No pixel is checked here; the arc only has to return.
    dc.arc({-kFar, -kFar, kFar, kFar}, {0, -kFar}, {-kFar, 0});
}

}  // namespace
}  // namespace platform::test
