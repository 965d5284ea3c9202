// Offscreen painters, pictures (opaque and keyed copies) and the reference
// protocol of pictures, picture sets and the widgets that hold them.
#include <gtest/gtest.h>

#include "gui/offscreen_painter.h"
#include "gui/picture.h"
#include "gui/picture_set.h"
#include "gui/toggle_switch.h"
#include "platform/draw_context.h"
#include "test_pictures.h"

namespace {

// No generated picture contains this value, so a canvas pixel that still equals it was not drawn
// on.
constexpr platform::Pixel kPaper = 0x00336699;

// The context is built from the surface, so the surface must stay declared first: members are
// initialised in declaration order.
struct Canvas {
    platform::Surface surface{64, 48, kPaper};
    platform::DrawContext context{surface};
    platform::Pixel at(int x, int y) const { return surface.at(x, y); }
};

constexpr platform::Pixel px(CRgb c) { return platform::toPixel(c.value()); }

// Ids of the generated pictures.
enum : int {
    // The ids 9101 to 9103 must stay consecutive, because the picture set test loads them as one
    // range of three starting at kHalves.
    kHalves = 9101,    // 27 x 26: upper half red, lower half green
    kKeyed = 9102,     // 8 x 8 white with a black 4 x 4 square at (2, 3)
    kGradient = 9103,  // 10 x 10, every pixel distinct, none white
    kMissing = 9199,
};

class Pictures : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the bitmaps are registered before a
    // CPicture asks for them by id.
    static void SetUpTestSuite() {
        testpics::registerBitmap(kHalves, 27, 26,
                                 [](int, int y) { return y < 13 ? px(kRed) : px(kGreen); });
        testpics::registerBitmap(kKeyed, 8, 8, [](int x, int y) {
            bool square = x >= 2 && x < 6 && y >= 3 && y < 7;
            return square ? px(kBlack) : px(kWhite);
        });
        // Column and row go into separate bytes: pixel (3, 4) is 0x030407. The low byte is 7
        // throughout, so none can be white, and a copy shifted by one pixel shows up.
        testpics::registerBitmap(kGradient, 10, 10, [](int x, int y) {
            return static_cast<platform::Pixel>(0x010000 * x + 0x000100 * y + 7);
        });
    }
};

TEST_F(Pictures, OffscreenStartsAsItsBackgroundAndCopiesOneToOne) {
    Canvas c;
    CPainter window(nullptr, &c.context, nullptr);
    {
        COffscreenPainter off(nullptr, 24, 24, kBlack);
        // Right and bottom are exclusive: 24 pixels from 5 fill columns 5 to 28, and column 29
        // must still be paper.
        off.copyTo(window, CBounds(5, 5, 29, 29), CPos(0, 0));
    }
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool inside = x >= 5 && x < 29 && y >= 5 && y < 29;
            ASSERT_EQ(c.at(x, y), inside ? px(kBlack) : kPaper) << x << "," << y;
        }

    // A part of the bitmap, taken from an offset.
    Canvas d;
    CPainter target(nullptr, &d.context, nullptr);
    COffscreenPainter off(nullptr, 20, 20, kBlue);
    off.setPixel(CPos(6, 7), kYellow);
    // The offset names the bitmap pixel that lands on the top left of the destination. The yellow
    // pixel at (6, 7) therefore goes to x = 30 + 6 - 5 = 31 and y = 30 + 7 - 6 = 31.
    off.copyTo(target, CBounds(30, 30, 34, 33), CPos(5, 6));
    EXPECT_EQ(d.at(31, 31), px(kYellow));
    EXPECT_EQ(d.at(30, 30), px(kBlue));
    EXPECT_EQ(d.at(33, 32), px(kBlue));
    EXPECT_EQ(d.at(34, 32), kPaper);
    EXPECT_EQ(d.at(33, 33), kPaper);
}

TEST_F(Pictures, OffscreenIsOpaqueUntilItsFirstTextAndWritesWhiteText) {
    COffscreenPainter off(nullptr, 40, 20, kBlack);
    // Blue differs from both the black background and the white line, so blue pixels on row 2 can
    // only come from filled gaps.
    off.setPaintColour(kBlue);
    off.setLineStyle(1);
    off.setLineColour(kWhite);
    off.moveTo(CPos(0, 2));
    off.lineTo(CPos(30, 2));
    int gaps = 0;
    for (int x = 0; x < 30; ++x) gaps += off.bitmap().at(x, 2) == px(kBlue);
    EXPECT_GT(gaps, 5);  // gaps filled with the paint colour

    off.drawText("I", CBounds(0, 5, 40, 20), false, 1);
    bool whiteInk = false;  // antialiased: bright grey to white
    // Starts at row 5, where the text box begins; the white line on row 2 would pass the ink test
    // by itself.
    for (int y = 5; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            platform::Pixel v = off.bitmap().at(x, y);
            // Ink means three equal channels, each above 160. The red channel needs no mask
            // because the top byte of a pixel is zero.
            whiteInk |=
                (v & 0xFF) > 160 && ((v >> 8) & 0xFF) == (v & 0xFF) && (v >> 16) == (v & 0xFF);
        }
    EXPECT_TRUE(whiteInk);
    // Paint colour and line style are unchanged since the first line, and row 4 lies outside both
    // that line and the text box. Gaps that are no longer blue thus show that drawing text ended
    // the opaque mode.
    off.moveTo(CPos(0, 4));
    off.lineTo(CPos(30, 4));
    for (int x = 0; x < 30; ++x) EXPECT_NE(off.bitmap().at(x, 4), px(kBlue)) << x;
}

// Compares two routes to the same bitmap: handing the picture to the constructor, and filling with
// the background before drawing the picture. They must agree pixel for pixel, including where the
// picture leaves the background bare.
TEST_F(Pictures, OffscreenStartingWithAPictureIsTheBackgroundWhereThePictureDoesNotReach) {
    struct Case {
        int picture, width, height;
        CBounds dest;
        CPos from;
    };
    const Case cases[] = {
        {kHalves, 20, 20, CBounds(0, 0, 27, 26), CPos(0, 0)},    // covers it all
        {kHalves, 27, 26, CBounds(0, 0, 27, 26), CPos(0, 0)},    // exactly
        {kGradient, 20, 20, CBounds(0, 0, 10, 10), CPos(0, 0)},  // smaller than the bitmap
        {kHalves, 20, 20, CBounds(2, 3, 29, 29), CPos(0, 0)},    // starts inside
        {kHalves, 20, 20, CBounds(0, 0, 20, 20), CPos(10, 9)},   // the source runs out
        {kMissing, 12, 12, CBounds(0, 0, 12, 12), CPos(0, 0)},   // draws nothing
    };
    for (const Case& k : cases) {
        CPicture* pic = new CPicture(k.picture);
        {
            // Leaves a bitmap of stale pixels for the next painter to take on.
            COffscreenPainter stale(nullptr, k.width, k.height, kYellow);
        }
        // A constructor that skipped the fill where the picture does not reach would let stale
        // yellow through. With the destination starting at (2, 3), for example, columns 0 and 1
        // and rows 0 to 2 have to be blue.
        COffscreenPainter started(nullptr, k.width, k.height, kBlue, pic, k.dest, k.from);
        COffscreenPainter plain(nullptr, k.width, k.height, kBlue);
        pic->draw(plain, k.dest, k.from);
        ASSERT_EQ(started.bitmap().width(), plain.bitmap().width());
        ASSERT_EQ(started.bitmap().height(), plain.bitmap().height());
        for (int y = 0; y < plain.bitmap().height(); ++y)
            for (int x = 0; x < plain.bitmap().width(); ++x)
                ASSERT_EQ(started.bitmap().at(x, y), plain.bitmap().at(x, y))
                    << "picture " << k.picture << " at " << x << "," << y;
        EXPECT_EQ(started.paintColour().value(), kBlue.value());
        // Gives up the reference that came with new; the picture has to live until both painters
        // have drawn it.
        pic->forget();
    }
}

TEST_F(Pictures, OffscreenCopyCoversItsDestinationUnlessAnEdgeRoundsFurtherOut) {
    struct Case {
        double scale;
        CBounds dest;
        bool covers;
    };
    // At scale 1.5 the bounds (1, 0, 2, 10) start at device column 1.5, between two pixels, and do
    // not count as covered. The bounds (2, 0, 3, 10) run from 3 to 4.5, where only the right edge
    // falls between pixels, and do count. Empty bounds are never covered.
    const Case cases[] = {
        {1.0, CBounds(3, 5, 20, 9), true},  {2.0, CBounds(3, 5, 20, 9), true},
        {3.0, CBounds(1, 1, 2, 2), true},   {1.5, CBounds(0, 0, 10, 10), true},
        {1.5, CBounds(2, 0, 3, 10), true},  {1.5, CBounds(1, 0, 2, 10), false},
        {1.5, CBounds(0, 1, 10, 2), false}, {1.0, CBounds(4, 4, 4, 9), false},
    };
    for (const Case& k : cases) {
        platform::Surface surface = platform::Surface::forLogical(64, 48, k.scale);
        platform::DrawContext context{surface};
        CPainter target(nullptr, &context, nullptr);
        EXPECT_EQ(COffscreenPainter::coversExactly(target, k.dest), k.covers)
            << k.scale << ": " << k.dest.left << "," << k.dest.top << " " << k.dest.width() << "x"
            << k.dest.height();
        if (!k.covers || k.dest.width() <= 0) continue;
        // What it promises: the copy sets every device pixel of the destination.
        COffscreenPainter off(nullptr, k.dest.width(), k.dest.height(), kBlue, k.scale);
        off.copyTo(target, k.dest, CPos(0, 0));
        // The check runs in device pixels, since one logical pixel can span several: at scale 2
        // the 17 x 4 destination is 34 x 8 pixels on the surface.
        const platform::Rect device = context.deviceRect(toRect(k.dest));
        for (int y = device.top; y < device.bottom; ++y)
            for (int x = device.left; x < device.right; ++x)
                ASSERT_EQ(surface.at(x, y), px(kBlue)) << k.scale << " at " << x << "," << y;
    }
    // A painter without a context has nothing to cover, so the answer must be false rather than a
    // crash.
    CPainter none(nullptr, nullptr, nullptr);
    EXPECT_FALSE(COffscreenPainter::coversExactly(none, CBounds(0, 0, 4, 4)));
}

TEST_F(Pictures, DrawCopiesTheAreaFromAnOffset) {
    CPicture* pic = new CPicture(kHalves);
    ASSERT_TRUE(pic->loaded());
    EXPECT_EQ(pic->width(), 27);
    EXPECT_EQ(pic->height(), 26);
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    // Starting at source row 13 skips the red half, so the 13 rows drawn are rows 13 to 25, which
    // are all green.
    pic->draw(p, CBounds(10, 10, 37, 23), CPos(0, 13));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool inside = x >= 10 && x < 37 && y >= 10 && y < 23;
            ASSERT_EQ(c.at(x, y), inside ? px(kGreen) : kPaper) << x << "," << y;
        }
    pic->forget();
}

TEST_F(Pictures, TransparentDrawChangesExactlyTheNonWhitePixels) {
    CPicture* pic = new CPicture(kKeyed);
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    // The second pass draws over the first with the same expected result, which would fail if
    // drawing once had altered the picture.
    for (int pass = 0; pass < 2; ++pass) {
        pic->drawTransparent(p, CBounds(20, 20, 28, 28), CPos(0, 0));
        int changed = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                bool square = x >= 22 && x < 26 && y >= 23 && y < 27;
                ASSERT_EQ(c.at(x, y), square ? px(kBlack) : kPaper)
                    << pass << ": " << x << "," << y;
                changed += square;
            }
        EXPECT_EQ(changed, 16);
    }
    // The picture itself is as it was.
    const platform::Surface* bits = pic->bitmap();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool square = x >= 2 && x < 6 && y >= 3 && y < 7;
            ASSERT_EQ(bits->at(x, y), square ? px(kBlack) : px(kWhite));
        }
    // From an offset: only the part of the square inside dest.
    Canvas d;
    CPainter q(nullptr, &d.context, nullptr);
    // The 4 x 4 destination shows columns and rows 4 to 7 of the picture, so canvas pixel (0, 0)
    // is picture pixel (4, 4), inside the square.
    pic->drawTransparent(q, CBounds(0, 0, 4, 4), CPos(4, 4));
    int changed = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) changed += d.at(x, y) != kPaper;
    EXPECT_EQ(changed, 6);  // columns 4..5, rows 4..6 of the picture
    EXPECT_EQ(d.at(0, 0), px(kBlack));
    pic->forget();
}

TEST_F(Pictures, MissingResourceDrawsNothing) {
    // A picture whose resource does not exist is still a counted object: it reports size 0,
    // ignores draws and needs its forget() like the others.
    CPicture* pic = new CPicture(kMissing);
    EXPECT_FALSE(pic->loaded());
    EXPECT_EQ(pic->width(), 0);
    EXPECT_EQ(pic->height(), 0);
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    pic->draw(p, CBounds(0, 0, 10, 10), CPos(0, 0));
    pic->drawTransparent(p, CBounds(0, 0, 10, 10), CPos(0, 0));
    EXPECT_EQ(c.at(0, 0), kPaper);
    pic->forget();
}

TEST_F(Pictures, ResourceIdUsesItsLow16Bits) {
    // The id 9103 is 0x238F; with the extra bits it becomes 0x3238F, and its low 16 bits still
    // name the gradient.
    CPicture* pic = new CPicture(kGradient | 0x30000);
    EXPECT_TRUE(pic->loaded());
    EXPECT_EQ(pic->width(), 10);
    pic->forget();
}

TEST_F(Pictures, SetHoldsOneReferenceAndWidgetsKeepTheirOwn) {
    // The live count covers all pictures in the process, so later counts are compared with this
    // starting value, not with zero.
    const int before = CPicture::liveCount();
    auto* set = new CPictureSet(kHalves, 3);
    EXPECT_EQ(CPicture::liveCount(), before + 3);
    EXPECT_EQ(set->get(kHalves)->refCount(), 1);
    EXPECT_EQ(set->width(kHalves), 27);
    EXPECT_EQ(set->height(kKeyed), 8);
    EXPECT_EQ(set->get(kHalves + 3), nullptr);
    EXPECT_EQ(set->get(kHalves - 1), nullptr);
    EXPECT_EQ(set->width(kHalves + 3), 0);

    CPicture* shared = set->get(kHalves);
    // Each switch takes a reference of its own on top of the one held by the set: 1 + 2 = 3.
    auto* first = new CToggleSwitch(CBounds(0, 0, 27, 13), nullptr, 1, shared);
    auto* second = new CToggleSwitch(CBounds(0, 20, 27, 33), nullptr, 2, shared);
    EXPECT_EQ(shared->refCount(), 3);
    delete set;  // the two unshared pictures go
    EXPECT_EQ(CPicture::liveCount(), before + 1);
    EXPECT_EQ(shared->refCount(), 2);
    // One reference is left, that of the second switch, so the picture must survive this delete.
    delete first;
    EXPECT_EQ(CPicture::liveCount(), before + 1);
    Canvas c;
    CPainter p(nullptr, &c.context, nullptr);
    // The switch still has its initial value and shows the upper half of the picture, hence red at
    // its top left corner.
    second->draw(p);  // still draws from the shared picture
    EXPECT_EQ(c.at(0, 20), px(kRed));
    delete second;
    EXPECT_EQ(CPicture::liveCount(), before);
}

TEST_F(Pictures, PictureSetOfTheStandardRangeEndsAtItsCount) {
    // Five pictures from 101 have the ids 101 to 105, so 106 is the first one past the end.
    CPictureSet set(101, 5);
    EXPECT_EQ(set.get(106), nullptr);
    EXPECT_NE(set.get(105), nullptr);
}

}  // namespace
