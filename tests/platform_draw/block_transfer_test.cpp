// Plain and keyed block transfers between surfaces.

#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

class Transfers : public Canvas {
protected:
    // A picture that is white except for a black square.
    static Surface whiteWithBlackSquare(int size, Rect square) {
        Surface s(size, size, kWhitePixel);
        DrawContext(s).fillRect(square, kBlackColor);
        return s;
    }
    // A target with something on it everywhere, so leaving a pixel out shows.
    void stripes() {
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                surface.at(x, y) = toPixel(makeColor(x * 4, y * 4, 99));
    }
};

TEST_F(Transfers, CopyMovesABlockFromAnOffsetInTheSource) {
    // 27 x 26 picture, upper half red and lower half green: from (0, 13) with a
    // 27 x 13 destination shows the lower half only.
    Surface picture(27, 26, toPixel(kInk));
    DrawContext(picture).fillRect({0, 13, 27, 26}, kFill);
    dc.copyFrom(picture, {5, 7}, {27, 13}, {0, 13});
    EXPECT_EQ(pixelsOf(kFill), box(5, 7, 32, 20));
    EXPECT_TRUE(pixelsOf(kInk).empty());
    EXPECT_EQ(changed(), box(5, 7, 32, 20));
}

TEST_F(Transfers, CopyFromAContextUsesItsOriginAndLeavesUnsourcedPixels) {
    Surface source(10, 10, toPixel(kFill));
    DrawContext from(source);
    from.setOrigin({4, 4});  // logical (0, 0) is source pixel (4, 4)
    dc.copyFrom(from, {0, 0}, {20, 20}, {-2, -2});
    EXPECT_EQ(changed(), box(0, 0, 8, 8)) << "source pixels 2..9 exist, the rest stays";
}

TEST_F(Transfers, OverlappingCopyWithinOneSurfaceScrolls) {
    stripes();
    const Surface before = surface;
    dc.copyFrom(dc, {0, 0}, {64, 60}, {0, 4});  // up by four rows
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(surface.at(x, y), before.at(x, y + 4)) << x << "," << y;
    dc.copyFrom(dc, {3, 0}, {61, 64}, {0, 0});  // right by three columns
    EXPECT_EQ(surface.at(63, 10), before.at(60, 14));
}

TEST_F(Transfers, CopyHonoursTheDestinationClip) {
    Surface picture(20, 20, toPixel(kFill));
    dc.setClip({10, 10, 15, 64});
    dc.excludeClip({10, 12, 64, 13});
    dc.copyFrom(picture, {0, 0}, {20, 20}, {0, 0});
    PixelSet expected = box(10, 10, 15, 20);
    for (const auto& p : box(10, 12, 15, 13)) expected.erase(p);
    EXPECT_EQ(changed(), expected);
}

TEST_F(Transfers, KeyedCopyChangesExactlyTheNonWhitePixels) {
    const Surface picture = whiteWithBlackSquare(8, {2, 3, 6, 7});
    const Surface pictureBefore = picture;
    stripes();
    const Surface targetBefore = surface;
    for (int pass = 0; pass < 2; ++pass) {
        dc.copyKeyedFrom(picture, {20, 30}, {8, 8}, {0, 0});
        int changedPixels = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inSquare = x >= 22 && x < 26 && y >= 33 && y < 37;
                if (surface.at(x, y) != targetBefore.at(x, y)) ++changedPixels;
                EXPECT_EQ(surface.at(x, y), inSquare ? 0u : targetBefore.at(x, y)) << x << "," << y;
            }
        EXPECT_EQ(changedPixels, 16) << "pass " << pass;
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(picture.data()[i], pictureBefore.data()[i]) << "picture intact";
}

TEST_F(Transfers, KeyedCopyLeavesOutOnlyExactWhite) {
    Surface picture(3, 1, kWhitePixel);
    picture.at(1, 0) = 0x00FFFFFEu;  // nearly white stays in
    picture.at(2, 0) = 0x00000000u;
    dc.copyKeyedFrom(picture, {0, 0}, {3, 1}, {0, 0});
    EXPECT_EQ(at(0, 0), kBackdrop);
    EXPECT_EQ(surface.at(1, 0), 0x00FFFFFEu);
    EXPECT_EQ(surface.at(2, 0), 0u);

    // Another key colour, from a context source with a source offset.
    Surface keyed(4, 4, toPixel(kInk));
    keyed.at(3, 3) = toPixel(kFill);
    DrawContext from(keyed);
    surface.resize(64, 64, toPixel(kBackdrop));
    dc.copyKeyedFrom(from, {10, 10}, {2, 2}, {2, 2}, kInk);
    EXPECT_EQ(changed(), (PixelSet{{11, 11}}));
}

}  // namespace
}  // namespace platform::test
