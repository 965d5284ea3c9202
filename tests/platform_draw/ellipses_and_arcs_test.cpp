// Ellipses and arcs are inscribed in their rectangle; arcs run
// counter-clockwise on the screen. Both are antialiased: edge pixels are
// blends of what was there and the brush or pen.

#include <cmath>
#include <cstdint>

#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

using Ellipses = Canvas;

std::uint8_t red(ColorValue c) { return c & 0xFFu; }
std::uint8_t green(ColorValue c) { return (c >> 8) & 0xFFu; }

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
                // Only the brush, blended over the backdrop at the edges.
                for (const auto& [x, y] : shape) EXPECT_LE(red(at(x, y)), red(kBackdrop));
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
    const PixelSet inside = pixelsOf(kFill);
    ASSERT_FALSE(inside.empty());
    ASSERT_FALSE(pixelsOf(kInk).empty());
    // No pixel that holds some of the brush touches the outside: the pen
    // seals it off (the backdrop has green 20, the pen none, the brush 180).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (green(at(x, y)) <= green(kBackdrop) + 2) continue;
            for (const auto& [nx, ny] : PixelSet{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
                EXPECT_NE(at(nx, ny), kBackdrop) << nx << "," << ny;
        }
    // The pen's pixels lie on the rim: none is deep inside.
    for (const auto& [x, y] : pixelsOf(kInk))
        EXPECT_GT(std::abs((x + 0.5 - 25.5) / 15.5) + std::abs((y + 0.5 - 20.5) / 10.5), 0.7);
}

TEST_F(Ellipses, NullBrushLeavesTheInsideAlone) {
    usePen(PenStyle::Solid, 1);
    dc.setBrush(Brush{BrushStyle::None, kFill});
    dc.ellipse({10, 10, 30, 30});
    EXPECT_EQ(at(20, 20), kBackdrop);
    EXPECT_GE(red(at(10, 20)), 195) << "the midpoint of a side is (nearly) all pen";
    EXPECT_EQ(at(20, 10), at(10, 20));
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
