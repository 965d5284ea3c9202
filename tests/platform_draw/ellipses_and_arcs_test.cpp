// Ellipses and arcs are inscribed in their rectangle; arcs run
// counter-clockwise on the screen.

#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

using Ellipses = Canvas;

const Rect kEllipseRects[] = {
    {10, 10, 20, 20}, {10, 10, 21, 21}, {5, 20, 40, 27}, {3, 3, 45, 5},
    {30, 2, 31, 40},  {30, 30, 32, 32}, {7, 9, 8, 10},   {2, 30, 62, 62},
};

TEST_F(Ellipses, FilledEllipseTouchesAllFourSidesAndStaysInside) {
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    for (bool withPen : {false, true}) {
        usePen(withPen ? PenStyle::Solid : PenStyle::None, 1);
        for (const Rect& r : kEllipseRects) {
            SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom << (withPen ? " pen" : " no pen"));
            surface.resize(64, 64, toPixel(kBackdrop));
            dc.ellipse(r);
            const PixelSet shape = changed();
            const Bounds b = boundsOf(shape);
            EXPECT_EQ(b.left, r.left);
            EXPECT_EQ(b.top, r.top);
            EXPECT_EQ(b.right, r.right - 1);
            EXPECT_EQ(b.bottom, r.bottom - 1);
            // Mirror symmetric about both axes of the rectangle.
            for (const auto& [x, y] : shape) {
                EXPECT_TRUE(shape.count({r.left + r.right - 1 - x, y}));
                EXPECT_TRUE(shape.count({x, r.top + r.bottom - 1 - y}));
            }
            if (!withPen) {
                EXPECT_EQ(pixelsOf(kFill), shape);
            }
        }
    }
}

TEST_F(Ellipses, CornersOfALargeRectangleStayOut) {
    usePen(PenStyle::None, 1);
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    dc.ellipse({0, 0, 40, 30});
    for (const auto& [x, y] : PixelSet{{0, 0}, {39, 0}, {0, 29}, {39, 29}, {2, 2}})
        EXPECT_EQ(at(x, y), kBackdrop);
    EXPECT_EQ(at(20, 15), kFill);
}

TEST_F(Ellipses, PenDrawsAClosedBorderAroundTheBrush) {
    usePen(PenStyle::Solid, 1);
    dc.setBrush(Brush{BrushStyle::Solid, kFill});
    dc.ellipse({10, 10, 41, 31});
    const PixelSet border = pixelsOf(kInk);
    const PixelSet inside = pixelsOf(kFill);
    ASSERT_FALSE(inside.empty());
    // Every inside pixel has all four neighbours in the shape, so the border
    // seals the brush off; every border pixel touches the outside.
    for (const auto& [x, y] : inside)
        for (const auto& [nx, ny] : PixelSet{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
            EXPECT_NE(at(nx, ny), kBackdrop) << nx << "," << ny;
    for (const auto& [x, y] : border) {
        const bool touchesOutside = at(x - 1, y) == kBackdrop || at(x + 1, y) == kBackdrop ||
                                    at(x, y - 1) == kBackdrop || at(x, y + 1) == kBackdrop;
        EXPECT_TRUE(touchesOutside) << x << "," << y;
    }
}

TEST_F(Ellipses, NullBrushLeavesTheInsideAlone) {
    usePen(PenStyle::Solid, 1);
    dc.setBrush(Brush{BrushStyle::None, kFill});
    dc.ellipse({10, 10, 30, 30});
    EXPECT_EQ(at(20, 20), kBackdrop);
    EXPECT_EQ(at(10, 20), kInk);
    EXPECT_TRUE(pixelsOf(kFill).empty());
}

using Arcs = Canvas;

// Centre of the ellipse inscribed in (0, 0, 21, 21) is the pixel (10, 10).
constexpr Rect kArcRect{0, 0, 21, 21};
constexpr Point kTop{10, 0}, kLeft{0, 10}, kBottom{10, 20}, kRight{20, 10};

TEST_F(Arcs, QuarterFromTopToLeftIsTheUpperLeftQuarter) {
    usePen(PenStyle::Solid, 1);
    dc.arc(kArcRect, kTop, kLeft);
    const PixelSet arc = pixelsOf(kInk);
    ASSERT_FALSE(arc.empty());
    for (const auto& [x, y] : arc) {
        EXPECT_LE(x, 10);
        EXPECT_LE(y, 10);
    }
    EXPECT_TRUE(arc.count({10, 0})) << "starts on the ray to `from`";
    EXPECT_TRUE(arc.count({0, 10})) << "ends on the ray to `to`";
    const Bounds b = boundsOf(arc);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
}

TEST_F(Arcs, RunCounterClockwiseSoSwappedEndsGiveTheRest) {
    usePen(PenStyle::Solid, 1);
    dc.arc(kArcRect, kLeft, kTop);  // left, down, right, up: three quarters
    const PixelSet arc = pixelsOf(kInk);
    EXPECT_TRUE(arc.count({10, 20}));
    EXPECT_TRUE(arc.count({20, 10}));
    for (const auto& [x, y] : arc) EXPECT_FALSE(x < 10 && y < 10) << "upper left quarter left out";

    surface.resize(64, 64, toPixel(kBackdrop));
    dc.arc(kArcRect, kRight, kBottom);  // right, up, left, down
    EXPECT_TRUE(pixelsOf(kInk).count({10, 0}));
    EXPECT_FALSE(pixelsOf(kInk).count({17, 17}));
}

TEST_F(Arcs, LieOnTheBorderOfTheEllipseOfTheSameRectangle) {
    usePen(PenStyle::Solid, 1);
    dc.setBrush(Brush{BrushStyle::None, kFill});
    dc.ellipse(kArcRect);
    const PixelSet border = pixelsOf(kInk);
    surface.resize(64, 64, toPixel(kBackdrop));
    dc.arc(kArcRect, kRight, kTop);
    const PixelSet arc = pixelsOf(kInk);
    ASSERT_FALSE(arc.empty());
    for (const auto& p : arc) EXPECT_TRUE(border.count(p));

    surface.resize(64, 64, toPixel(kBackdrop));
    dc.arc(kArcRect, kRight, kRight);
    EXPECT_EQ(pixelsOf(kInk), border) << "equal rays draw the whole ellipse";
}

TEST_F(Arcs, WiderPenThickensInwards) {
    usePen(PenStyle::Solid, 3);
    dc.arc({0, 0, 41, 41}, {20, 0}, {0, 20});
    EXPECT_EQ(at(20, 0), kInk);
    EXPECT_EQ(at(20, 2), kInk);
    EXPECT_EQ(at(20, 3), kBackdrop);
    EXPECT_EQ(boundsOf(pixelsOf(kInk)).top, 0);
}

}  // namespace
}  // namespace platform::test
