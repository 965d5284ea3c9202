// Pixel rules of CPainter on a software surface: which pixels each drawing
// operation touches, pen styles and widths, text placement and clipping,
// fonts, and what the painter leaves behind in the context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/painter.h"
#include "platform/draw_context.h"
#include "platform/surface.h"

namespace {

// Draws with a CPainter on a small in-memory surface and reads the pixels or the context's state
// back. Each case starts with a new Canvas filled with kPaper, so a pixel that still has this
// value was not drawn on. The painter gets only a context, with null for its other two arguments,
// so neither window nor panel takes part. Members of Canvas turn the surface into answers: one
// pixel's colour, a count, or the box around all ink.
constexpr platform::Pixel kPaper = 0x00336699;  // a colour no test draws

// The context is built on the surface, and members are initialised in declaration order, so
// surface has to stay first.
struct Canvas {
    platform::Surface surface{64, 48, kPaper};
    platform::DrawContext context{surface};

    CRgb at(int x, int y) const { return CRgb::fromValue(platform::fromPixel(surface.at(x, y))); }
    bool untouched(int x, int y) const { return surface.at(x, y) == kPaper; }
    bool is(int x, int y, CRgb c) const { return at(x, y).sameColour(c); }
    // The comparison adds 1 for each pixel that differs from p, so with kPaper this is the number
    // of pixels drawn.
    int countNot(platform::Pixel p) const {
        int n = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) n += surface.at(x, y) != p;
        return n;
    }
    // Bounding box of every pixel that is not the paper colour.
    CBounds inked() const {
        // Starts inside out, so the first inked pixel sets all four sides. The result names the
        // last inked column and row themselves, not one beyond, and an empty canvas returns the
        // start values.
        CBounds b(1 << 20, 1 << 20, -1, -1);
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.at(x, y) != kPaper) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
};

TEST(Painter, BoxOutlineAndFillTileWithoutOverlap) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setPaintColour(kRed);
    p.paintBox(CBounds(10, 10, 20, 20));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The fill stays off all four edges: a box from 10 to 20 colours 11 to 19, which is 9
            // by 9 pixels.
            bool inside = x >= 11 && x <= 19 && y >= 11 && y <= 19;
            ASSERT_EQ(c.is(x, y, kRed), inside) << x << "," << y;
        }
    p.setLineColour(kGreen);
    // The outline takes exactly the ring the fill left out: 40 edge pixels and 81 filled ones make
    // up the 11 by 11 square. Drawn second, it would show any overlap by turning red pixels green.
    p.outlineBox(CBounds(10, 10, 20, 20));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inRange = x >= 10 && x <= 20 && y >= 10 && y <= 20;
            bool edge = inRange && (x == 10 || x == 20 || y == 10 || y == 20);
            CRgb expected = edge ? kGreen : kRed;
            if (inRange) {
                ASSERT_TRUE(c.is(x, y, expected)) << x << "," << y;
            } else {
                ASSERT_TRUE(c.untouched(x, y)) << x << "," << y;
            }
        }
}

TEST(Painter, LinesLeaveOutTheirEndPoint) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setLineColour(kYellow);
    p.moveTo(CPos(5, 5));
    // Colours x = 5 to 14, ten pixels.
    p.lineTo(CPos(15, 5));
    EXPECT_TRUE(c.is(5, 5, kYellow));
    EXPECT_TRUE(c.is(14, 5, kYellow));
    EXPECT_TRUE(c.untouched(15, 5));
    // Because the first line left out (15, 5), this one can begin there without drawing a pixel
    // twice; it adds rows 5 to 8.
    p.lineTo(CPos(15, 9));  // continues from the last end point
    EXPECT_TRUE(c.is(15, 5, kYellow));
    EXPECT_TRUE(c.is(15, 8, kYellow));
    EXPECT_TRUE(c.untouched(15, 9));
    // Ten and four add up only if the corner is counted once and neither end point is drawn.
    EXPECT_EQ(c.countNot(kPaper), 10 + 4);

    const CPos zig[] = {{30, 30}, {40, 30}, {40, 40}};
    // The corner (40, 30) is lit as the start of the second segment, while the end of the whole
    // polyline stays empty, as with a single line.
    p.drawPolyline(zig, 3);
    EXPECT_TRUE(c.is(30, 30, kYellow));
    EXPECT_TRUE(c.is(40, 30, kYellow));
    EXPECT_TRUE(c.untouched(40, 40));
}

TEST(Painter, LineStyleOneIsDottedEveryOtherValueSolid) {
    struct Case {
        int style;
        bool dotted;
    };
    // Covers values on both sides of 1, so a test for "not zero" or "at least 1" in the painter
    // would fail here.
    for (Case k : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        Canvas c;
        CPainter p(nullptr, &c.context, nullptr);
        p.setLineStyle(k.style);
        p.setLineColour(kWhite);
        p.moveTo(CPos(0, 4));
        p.lineTo(CPos(30, 4));
        int lit = 0;
        // Column 30 is the end point and stays empty, so a solid line lights 30 pixels, 0 to 29.
        for (int x = 0; x < 30; ++x) lit += c.is(x, 4, kWhite);
        if (k.dotted) {
            // Between 11 and 19 of the 30 pixels may be lit; the exact dot pattern is left open.
            EXPECT_GT(lit, 10) << k.style;
            EXPECT_LT(lit, 20) << k.style;
            // The window painter is transparent: gaps keep what was there.
            for (int x = 0; x < 30; ++x) EXPECT_TRUE(c.is(x, 4, kWhite) || c.untouched(x, 4)) << x;
        } else {
            EXPECT_EQ(lit, 30) << k.style;
        }
    }
}

TEST(Painter, WidePenCoversAStampAroundTheLine) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setLineWidth(3);
    p.setLineColour(kCyan);
    p.moveTo(CPos(10, 20));
    p.lineTo(CPos(30, 20));
    // A width of 3 covers the line's own row and one on either side: 19, 20 and 21.
    for (int y : {19, 20, 21}) EXPECT_TRUE(c.is(20, y, kCyan)) << y;
    EXPECT_TRUE(c.untouched(20, 18));
    EXPECT_TRUE(c.untouched(20, 22));
    EXPECT_EQ(p.lineWidth(), 3);
}

TEST(Painter, EllipseIsInscribedInsideTheBoxEdges) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setPaintColour(kMagenta);
    // Differs from the fill colour so that an outline, if one were drawn, would be seen by the
    // loop at the end.
    p.setLineColour(kGreen);
    p.paintEllipse(CBounds(10, 10, 30, 40));
    // Inside (11, 11, 30, 40): reaches columns 11 and 29, rows 11 and 39.
    EXPECT_EQ(c.inked(), CBounds(11, 11, 29, 39));
    EXPECT_TRUE(c.is(20, 25, kMagenta));
    // No outline: nothing in the line colour.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_FALSE(c.is(x, y, kGreen));
}

TEST(Painter, ArcIsInscribedInTheBoxWithItsEdgesAndRunsCounterClockwise) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setLineColour(kWhite);
    // From the ray to the right to the ray upwards: the upper right quarter.
    p.outlineArc(CBounds(10, 10, 30, 30), CPos(40, 20), CPos(20, 0));
    CBounds ink = c.inked();
    // The ellipse's centre is (20, 20). The quarter ends on the vertical ray at column 20 and on
    // the horizontal one at row 20; the limits 19 and 21 allow one pixel of rounding at each end.
    EXPECT_GE(ink.left, 19);
    // Top and right are exact: the arc touches row 10 and column 30, whereas a filled ellipse in
    // the same box would stop short of both edges.
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 30);  // the right edge column is part of the ellipse box
    EXPECT_LE(ink.bottom, 21);
    // The lower half stays empty.
    for (int y = 22; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_TRUE(c.untouched(x, y));
}

TEST(Painter, PolygonIsFilledWithoutOutline) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setPaintColour(kBlue);
    p.setLineColour(kRed);
    const CPos square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    p.paintPolygon(square, 4);
    EXPECT_TRUE(c.is(15, 15, kBlue));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_FALSE(c.is(x, y, kRed));
    // The painter's own pen is back: the next line is red.
    p.moveTo(CPos(0, 40));
    // The fill must not use the red pen, yet the pen has to be in place again for this line.
    p.lineTo(CPos(5, 40));
    EXPECT_TRUE(c.is(2, 40, kRed));
}

TEST(Painter, SetPixelWritesExactlyOnePixel) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.setPixel(CPos(7, 9), CRgb(1, 2, 3));
    EXPECT_TRUE(c.is(7, 9, CRgb(1, 2, 3)));
    // The check above shows the right pixel was hit, this one that its neighbours were not.
    EXPECT_EQ(c.countNot(kPaper), 1);
}

TEST(Painter, TextAlignmentVerticalCentringAndClipping) {
    const CBounds box(4, 10, 60, 34);
    struct Case {
        int align;
        const char* name;
    };
    // Filled in the order of the cases, so index 0 is left, 1 centre, 2 right and 3 the unlisted
    // value 7.
    std::vector<CBounds> inks;
    for (Case k : {Case{0, "left"}, Case{1, "centre"}, Case{2, "right"}, Case{7, "other"}}) {
        Canvas c;
        CPainter p(nullptr, &c.context, nullptr);
        p.selectFont(kFontNormal, 0);
        p.setTextColour(kWhite);
        p.drawText("Mid", box, false, k.align);
        CBounds ink = c.inked();
        ASSERT_GE(ink.left, box.left) << k.name;
        // For text the right and bottom edges of the rectangle are outside: the last usable column
        // is 59, unlike outlineBox(), which draws on the edge itself.
        ASSERT_LT(ink.right, box.right) << k.name;
        // Vertically centred: about as much room above as below.
        int above = ink.top - box.top;
        // The last usable row is 33. The tolerance of 4 is needed because the text cell is
        // centred, not the ink, and "Mid" has nothing below its baseline.
        int below = box.bottom - 1 - ink.bottom;
        EXPECT_NEAR(above, below, 4) << k.name;
        inks.push_back(ink);
    }
    // Left: starts at left + 1 (the glyph's own bearing may add a pixel).
    EXPECT_GE(inks[0].left, box.left + 1);
    // One pixel of indent plus up to two of bearing.
    EXPECT_LE(inks[0].left, box.left + 3);
    // Centre: the ink sits in the middle.
    EXPECT_NEAR((inks[1].left + inks[1].right) / 2.0, (box.left + box.right - 1) / 2.0, 2.0);
    // Right: ends at the right edge.
    EXPECT_GE(inks[2].right, box.right - 3);
    // Any other value aligns left.
    EXPECT_EQ(inks[3], inks[0]);

    // Clipped to the rectangle: a long text in a narrow box stays inside.
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.selectFont(kFontLarge, 0);
    // The box is 20 by 10 pixels, too small for the text in both directions, so all four limits
    // below are put to use.
    p.drawText("A rather long line of text", CBounds(10, 10, 30, 20), false, 1);
    CBounds ink = c.inked();
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 30);
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 20);
}

TEST(Painter, OpaqueTextFillsItsCellWithThePaintColour) {
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    // Also sets the context's background colour, which opaque text uses to fill its cell.
    p.setPaintColour(kBlue);
    p.setTextColour(kWhite);
    p.selectFont(kFontNormal, 0);
    p.drawText("W", CBounds(0, 0, 64, 48), true, 1);
    int blue = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) blue += c.is(x, y, kBlue);
    // Only some blue is asked for, since the size of the cell depends on the font's metrics.
    EXPECT_GT(blue, 0);
    // Transparent again afterwards: a dotted line keeps its gaps.
    EXPECT_EQ(c.context.backgroundMode(), platform::BackgroundMode::Transparent);
}

TEST(Painter, FontIdsSizesAndFallbacks) {
    struct Case {
        int id, size;
        const char* face;
        int weight;
        int height;
    };
    // Size 0 takes the id's own height, while another size replaces the height and nothing else:
    // id 4 goes from 11 to 30 and stays Arial normal. Ids without an entry, 9 and -1, get the face
    // and weight of id 0, and -1 with size 20 shows both rules at once.
    const Case cases[] = {
        {0, 0, "Arial", platform::kFontWeightBold, 12},
        {1, 0, "Arial", platform::kFontWeightNormal, 18},
        {2, 0, "Arial", platform::kFontWeightNormal, 14},
        {3, 0, "Arial", platform::kFontWeightNormal, 12},
        {4, 0, "Arial", platform::kFontWeightNormal, 11},
        {5, 0, "Small Fonts", platform::kFontWeightNormal, 9},
        {6, 0, "Symbol", platform::kFontWeightNormal, 13},
        {9, 0, "Arial", platform::kFontWeightBold, 12},
        {-1, 20, "Arial", platform::kFontWeightBold, 20},
        {4, 30, "Arial", platform::kFontWeightNormal, 30},
    };
    for (const Case& k : cases) {
        Canvas c;
        CPainter p(nullptr, &c.context, nullptr);
        p.selectFont(k.id, k.size);
        // The size the painter reports must match the height it asked the context for.
        EXPECT_EQ(p.fontSize(), k.height) << k.id;
        const auto& request = c.context.font()->request();
        EXPECT_EQ(request.face, k.face) << k.id;
        EXPECT_EQ(request.weight, k.weight) << k.id;
        EXPECT_EQ(request.height, k.height) << k.id;
    }
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    p.selectFont(6, 0);
    EXPECT_EQ(c.context.font()->request().pitchAndFamily, platform::kFontFamilyDecorative);
    // Selecting another font on the same painter replaces the family as well; nothing of the
    // decorative one may remain.
    p.selectFont(3, 0);
    EXPECT_EQ(c.context.font()->request().pitchAndFamily,
              platform::kFontFamilySwiss | platform::kFontVariablePitch);
}

TEST(Painter, InitialStateAndWhatItLeavesBehind) {
    Canvas c;
    // Pen and brush differ from the painter's own starting values, so a painter that failed to put
    // them back would be noticed.
    platform::Pen pen{platform::PenStyle::Dotted, 2, 0x123456};
    platform::Brush brush{platform::BrushStyle::Solid, 0x654321};
    c.context.setPen(pen);
    c.context.setBrush(brush);
    auto font = c.context.font();
    {
        // The inner block ends the painter's life before the last checks, because the old pen,
        // brush and font come back when it is destroyed.
        CPainter p(nullptr, &c.context, nullptr);
        EXPECT_TRUE(p.lineColour().sameColour(kWhite));
        EXPECT_TRUE(p.paintColour().sameColour(kBlack));
        EXPECT_TRUE(p.textColour().sameColour(kWhite));
        EXPECT_EQ(p.lineWidth(), 1);
        EXPECT_EQ(p.lineStyle(), 0);
        // No font is chosen at construction; the size stays 0 until the first selectFont().
        EXPECT_EQ(p.fontSize(), 0);
        EXPECT_TRUE(p.hasPen());
        EXPECT_TRUE(p.hasBrush());
        EXPECT_FALSE(p.hasFont());
        EXPECT_EQ(c.context.pen().color, kWhite.value());
        EXPECT_EQ(c.context.pen().style, platform::PenStyle::Solid);
        EXPECT_EQ(c.context.backgroundColor(), kBlack.value());
        EXPECT_EQ(c.context.textColor(), kWhite.value());
        EXPECT_EQ(c.context.backgroundMode(), platform::BackgroundMode::Transparent);
        // Changes font and brush on purpose, so that there is something to undo.
        p.selectFont(1, 0);
        p.setPaintColour(kRed);
        // The background colour follows the paint colour: black at first, red now.
        EXPECT_EQ(c.context.backgroundColor(), kRed.value());
        EXPECT_EQ(c.context.brush().color, kRed.value());
    }
    EXPECT_EQ(c.context.pen().style, pen.style);
    EXPECT_EQ(c.context.pen().width, pen.width);
    EXPECT_EQ(c.context.pen().color, pen.color);
    EXPECT_EQ(c.context.brush().color, brush.color);
    // Compares the font object itself, not only its properties.
    EXPECT_EQ(c.context.font(), font);
}

TEST(Painter, WithoutContextDrawsAndCreatesNothing) {
    // Without a context the setters still store their values, but no pen, brush or font is made
    // and the drawing calls return without effect.
    CPainter p(nullptr, nullptr, nullptr);
    EXPECT_FALSE(p.hasPen());
    EXPECT_FALSE(p.hasBrush());
    p.setLineColour(kRed);
    p.setPaintColour(kBlue);
    p.selectFont(2, 0);
    p.moveTo(CPos(1, 1));
    p.lineTo(CPos(5, 5));
    p.paintBox(CBounds(0, 0, 5, 5));
    p.drawText("x", CBounds(0, 0, 5, 5), true, 0);
    EXPECT_FALSE(p.hasPen());
    EXPECT_FALSE(p.hasBrush());
    EXPECT_FALSE(p.hasFont());
    // The state is still kept.
    EXPECT_TRUE(p.lineColour().sameColour(kRed));
    // Font id 2 with size 0 resolves to its height of 14 although no font object exists.
    EXPECT_EQ(p.fontSize(), 14);
}

}  // namespace
