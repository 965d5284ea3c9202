// Text placement, background modes and clipping, and how face names resolve.

#include <algorithm>
#include <string>

#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

// Judges text drawing by the pixels it leaves behind, then checks how fonts are chosen, measured
// and fed with characters. In opaque mode the changed pixels are the whole text cell, so its
// bounds can be compared with textExtent; in transparent mode they are the glyphs alone. Tests
// that draw more than once refill the surface with kBackdrop in between, so that changed() reports
// only the latest draw, while the context keeps its font, modes, origin and clip. The font tests
// use small white surfaces of their own instead of the shared canvas.
class Text : public Canvas {
protected:
    Text() : Canvas(160, 64) {
        dc.setFont(Font::create(FontRequest{"Arial", 12}));
        dc.setTextColor(kInk);
        dc.setBackgroundColor(kPaper);
        dc.setBackgroundMode(BackgroundMode::Transparent);
    }
    // Pixels text touched (antialiased edges are blends, not kInk).
    PixelSet ink() const {
        // Taking away the background colour, rather than looking for kInk, keeps the blended edge
        // pixels of the glyphs in the result.
        PixelSet out = changed();
        for (const auto& p : pixelsOf(kPaper)) out.erase(p);
        return out;
    }
};

TEST_F(Text, AlignsLeftCentreAndRight) {
    const Rect r{20, 10, 140, 40};
    const int width = dc.textExtent("Gain").width;
    ASSERT_GT(width, 10);
    struct Case {
        unsigned flags;
        int cellLeft;
    };
    // With a text width of 31 in this 120 wide rectangle the cells start at 20, at 20 + 89 / 2 =
    // 64 and at 140 - 31 = 109. The odd pixel left over by centring goes to the right.
    const Case cases[] = {
        {kTextLeft, r.left},
        {kTextCenter, r.left + (r.width() - width) / 2},
        {kTextRight, r.right - width},
    };
    dc.setBackgroundMode(BackgroundMode::Opaque);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        surface.resize(160, 64, toPixel(kBackdrop));
        dc.drawText("Gain", r, c.flags | kTextVCenter);
        const Bounds cell = boundsOf(changed());
        EXPECT_EQ(cell.left, c.cellLeft);
        // Bounds include their last column while a Rect's right edge lies one past it, hence the -
        // 1.
        EXPECT_EQ(cell.right, c.cellLeft + width - 1);
        const Bounds glyphs = boundsOf(ink());
        EXPECT_GE(glyphs.left, cell.left);
        EXPECT_LE(glyphs.right, cell.right);
    }
}

TEST_F(Text, IsCentredVerticallyByItsCell) {
    const int cellHeight = dc.textExtent("Hg").height;
    dc.setBackgroundMode(BackgroundMode::Opaque);
    // The three heights are one with ample room, a single row that is lower than the text, and one
    // with exactly 7 rows to spare, which puts 3 above the cell and 4 below.
    for (const Rect& r :
         {Rect{10, 5, 150, 45}, Rect{10, 20, 150, 21}, Rect{10, 8, 150, 8 + cellHeight + 7}}) {
        SCOPED_TRACE(testing::Message() << "rect height " << r.height());
        surface.resize(160, 64, toPixel(kBackdrop));
        // Without kTextNoClip the one-row rectangle would cut the cell down, and its real top and
        // height could not be measured.
        dc.drawText("Hg", r, kTextLeft | kTextVCenter | kTextNoClip);
        const Bounds cell = boundsOf(changed());
        const int spare = r.height() - cellHeight;  // may be negative: round down
        // C++ division rounds toward zero, so the negative case is written out to round down. A
        // cell of 14 in a rectangle of 1 leaves -13, and -((1 + 13) / 2) is -7, where plain -13 /
        // 2 would give -6.
        const int expectedTop = r.top + (spare >= 0 ? spare / 2 : -((1 - spare) / 2));
        EXPECT_EQ(cell.top, expectedTop);
        EXPECT_EQ(cell.bottom - cell.top + 1, cellHeight);
    }
    surface.resize(160, 64, toPixel(kBackdrop));
    dc.drawText("Hg", {10, 30, 150, 60}, kTextLeft);
    EXPECT_EQ(boundsOf(changed()).top, 30) << "without kTextVCenter the cell sits at the top";
}

TEST_F(Text, OpaqueModeFillsTheCellTransparentModeOnlyInks) {
    dc.setBackgroundMode(BackgroundMode::Opaque);
    dc.drawText("Ab", {0, 0, 160, 30}, kTextLeft | kTextVCenter);
    const Size extent = dc.textExtent("Ab");
    // The rectangle is larger than the text, so an exact count shows that the fill stops at the
    // cell and leaves no gaps in it.
    EXPECT_EQ(changed().size(), static_cast<std::size_t>(extent.width * extent.height));
    EXPECT_FALSE(pixelsOf(kPaper).empty());

    surface.resize(160, 64, toPixel(kBackdrop));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.drawText("Ab", {0, 0, 160, 30}, kTextLeft | kTextVCenter);
    EXPECT_TRUE(pixelsOf(kPaper).empty());
    EXPECT_LT(changed().size(), static_cast<std::size_t>(extent.width * extent.height) / 2);
    // Edge pixels are blends, so the test asks for the strongest value found and not for a minimum
    // in each pixel.
    int reddest = 0;
    for (const auto& [x, y] : changed())
        reddest = std::max(reddest, static_cast<int>(at(x, y) & 0xFFu));
    EXPECT_GT(reddest, 150) << "stems are drawn in (nearly) the text colour";
}

TEST_F(Text, IsClippedToItsRectangleAndTheContextClip) {
    const Rect r{30, 20, 50, 27};  // narrower and lower than the text
    dc.setBackgroundMode(BackgroundMode::Opaque);
    dc.drawText("Compressor", r, kTextCenter | kTextVCenter);
    const PixelSet drawn = changed();
    ASSERT_FALSE(drawn.empty());
    for (const auto& [x, y] : drawn) {
        EXPECT_GE(x, r.left);
        EXPECT_LT(x, r.right);
        EXPECT_GE(y, r.top);
        EXPECT_LT(y, r.bottom);
    }
    // The bounds checks above would also pass with holes in the fill; equality with the full box
    // does not.
    EXPECT_EQ(drawn, box(r.left, r.top, r.right, r.bottom))
        << "the cell covers the whole small rectangle";

    surface.resize(160, 64, toPixel(kBackdrop));
    dc.drawText("Compressor", r, kTextCenter | kTextVCenter | kTextNoClip);
    EXPECT_LT(boundsOf(changed()).left, r.left);

    surface.resize(160, 64, toPixel(kBackdrop));
    dc.setClip({0, 0, 40, 64});
    // kTextNoClip lifts only the limit of the text rectangle. The clip set on the context still
    // applies, so nothing may reach column 40.
    dc.drawText("Compressor", r, kTextCenter | kTextVCenter | kTextNoClip);
    EXPECT_LT(boundsOf(changed()).right, 40);
}

TEST_F(Text, FollowsTheOriginAndStaysOutOfExcludedRects) {
    // A child window at (40, 10) whose own child covers its columns 0..9.
    dc.setBackgroundMode(BackgroundMode::Opaque);
    dc.drawText("Knee", {0, 0, 60, 20}, kTextCenter | kTextVCenter);
    const Bounds plain = boundsOf(changed());
    surface.resize(160, 64, toPixel(kBackdrop));
    dc.setOrigin({40, 10});
    // The clip is given in surface coordinates and is not shifted by the origin: this is the 60 by
    // 20 text rectangle after its move to (40, 10).
    dc.setClip({40, 10, 100, 30});
    dc.drawText("Knee", {0, 0, 60, 20}, kTextCenter | kTextVCenter);
    const Bounds moved = boundsOf(changed());
    EXPECT_EQ(moved.left, plain.left + 40);
    EXPECT_EQ(moved.top, plain.top + 10);

    surface.resize(160, 64, toPixel(kBackdrop));
    // Takes the first five columns of the moved cell out of the clip. If plain.left is 15, the
    // cell starts at 55, the excluded part ends before 60, and the first pixel drawn is at 15 + 45
    // = 60. The right edge must not move, since the text is hidden there and not laid out again.
    dc.excludeClip({40, 10, 40 + plain.left + 5, 30});
    dc.drawText("Knee", {0, 0, 60, 20}, kTextCenter | kTextVCenter);
    EXPECT_EQ(boundsOf(changed()).left, plain.left + 45);
    EXPECT_EQ(boundsOf(changed()).right, moved.right);
}

TEST_F(Text, ExtentIsTheSumOfTheParts) {
    const Size whole = dc.textExtent("Ratio 4:1");
    EXPECT_EQ(whole.width, dc.textExtent("Ratio").width + dc.textExtent(" 4:1").width);
    EXPECT_EQ(dc.textExtent("").width, 0);
    // An empty string has no width but still the height of a line.
    EXPECT_EQ(dc.textExtent("").height, whole.height);
    dc.drawText("", {0, 0, 100, 20}, kTextCenter);
    EXPECT_TRUE(changed().empty());
}

TEST(Fonts, FaceNamesResolveToInstalledStandIns) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Small Fonts", "DejaVu Sans"},
        {"Symbol", "Standard Symbols PS"},
    };
    for (const Case& c : cases) {
        const auto font = Font::create(FontRequest{c.face, 12});
        EXPECT_EQ(font->familyName(), c.family) << c.face;
        EXPECT_FALSE(font->filePath().empty());
    }
}

TEST(Fonts, UnknownFacesFallBackToAFaceThatDraws) {
    const auto font = Font::create(FontRequest{"No Such Face 123", 14});
    EXPECT_FALSE(font->familyName().empty());
    EXPECT_GT(font->textWidth("Band"), 10);
    Surface s(80, 30, kWhitePixel);
    DrawContext dc(s);
    dc.setFont(font);
    dc.drawText("Band", {0, 0, 80, 30}, kTextVCenter);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) inked += s.at(x, y) != kWhitePixel;
    EXPECT_GT(inked, 20);
}

TEST(Fonts, SizeIsTheCharacterHeight) {
    // Cell height = ascent + descent, a little more than the em size for
    // these faces; capitals are about seven tenths of it.
    for (int size : {9, 11, 12, 14, 18}) {
        const auto font = Font::create(FontRequest{"Arial", size});
        EXPECT_GE(font->cellHeight(), size) << size;
        // Integer arithmetic: for size 12 the limit is 156 / 10 + 1 = 16, so cell heights from 12
        // to 16 pass.
        EXPECT_LE(font->cellHeight(), size * 13 / 10 + 1) << size;
        Surface s(60, 40, kWhitePixel);
        DrawContext dc(s);
        dc.setFont(font);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.textOut({2, 2}, "H");
        // Start values outside the surface: if nothing is drawn, capHeight becomes -1 - 100 + 1 =
        // -100 and the check below fails.
        int top = 100, bottom = -1;
        // Only pixels with a low byte under 0x80 count, so a faint antialiased row above or below
        // the H does not add to its height.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (fromPixel(s.at(x, y)) != kWhiteColor && (s.at(x, y) & 0xFF) < 0x80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const int capHeight = bottom - top + 1;
        // For size 12 the target is 8.64, which lets heights of 8, 9 and 10 through.
        EXPECT_NEAR(capHeight, size * 0.72, 1.5) << size;
    }
}

TEST(Fonts, BoldIsWiderAndSymbolMapsLettersToItsOwnGlyphs) {
    const auto regular = Font::create(FontRequest{"Arial", 12, kFontWeightNormal});
    const auto bold = Font::create(FontRequest{"Arial", 12, kFontWeightBold});
    EXPECT_GT(bold->textWidth("Threshold"), regular->textWidth("Threshold"));
    EXPECT_NE(bold->filePath(), regular->filePath());

    // The symbol face puts Greek letters on the Latin codes ("m" is mu).
    const auto symbol =
        Font::create(FontRequest{"Symbol", 13, kFontWeightNormal, false, kFontFamilyDecorative});
    EXPECT_GT(symbol->textWidth("m"), 0);
    Surface a(30, 30, kWhitePixel), b(30, 30, kWhitePixel);
    DrawContext da(a), db(b);
    da.setFont(symbol);
    db.setFont(Font::create(FontRequest{"Arial", 13}));
    da.textOut({2, 2}, "m");
    db.textOut({2, 2}, "m");
    EXPECT_NE(std::vector<Pixel>(a.data(), a.data() + 900),
              std::vector<Pixel>(b.data(), b.data() + 900));
    // A blank surface would also differ from the Arial one, so this makes sure that the symbol
    // glyph left some pixels.
    EXPECT_NE(std::count(a.data(), a.data() + 900, kWhitePixel), 900) << "the symbol face draws";
}

TEST(Fonts, TextBytesDecodeAsUtf8OrCodePage1252) {
    struct Case {
        std::string bytes;
        std::u32string chars;
    };
    // Bytes that form no valid UTF-8 sequence are taken one at a time. In the malformed case E2
    // calls for two continuation bytes but 28 is none, so E2 stands alone, 28 is read as "(", and
    // A1 becomes a character by itself.
    const Case cases[] = {
        {"dB", U"dB"},
        {"\xC2\xB5s", U"\u00B5s"},           // UTF-8 micro sign
        {"\xB5s", U"\u00B5s"},               // the same in code page 1252
        {"\x80", U"\u20AC"},                 // euro sign of the code page
        {"\xE2\x82\xAC", U"\u20AC"},         // and in UTF-8
        {"\xC2", U"\u00C2"},                 // truncated sequence: a byte of its own
        {"\xE2\x28\xA1", U"\u00E2(\u00A1"},  // malformed continuation
        {"\xC0\xAF", U"\u00C0\u00AF"},       // overlong form refused
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // decodeTextChar moves pos past the bytes it used; the loop relies on that to come to an
        // end.
        std::size_t pos = 0;
        while (pos < c.bytes.size()) decoded += decodeTextChar(c.bytes, pos);
        EXPECT_EQ(decoded, c.chars) << c.bytes;
    }
}

}  // namespace
}  // namespace platform::test
