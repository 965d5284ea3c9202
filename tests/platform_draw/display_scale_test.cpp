// The display scale: logical <-> device mapping, how the scale is chosen,
// and drawing on a surface at a scale.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/display_scale.h"
#include "tests/platform_draw/draw_fixture.h"

namespace platform::test {
namespace {

// Blocks tile the device axis without gaps. At 1.5 their widths alternate, one pixel for an even
// logical coordinate and two for an odd one, so two logical pixels take three device pixels.
TEST(DisplayScaleMapping, EveryDevicePixelMapsBackToTheLogicalPixelWhoseBlockHoldsIt) {
    for (double scale : kSupportedScales) {
        SCOPED_TRACE(scale);
        for (int logical = -40; logical < 40; ++logical) {
            const std::int64_t first = toDevice(logical, scale);
            // The start of the following block is the exclusive end of this one.
            const std::int64_t next = toDevice(logical + 1, scale);
            // Blocks are 1 or 2 device pixels at 1.5, else exactly the scale.
            EXPECT_EQ(next - first,
                      scale == 1.5 ? (logical % 2 == 0 ? 1 : 2) : static_cast<std::int64_t>(scale));
            // The range reaches -40 because a toLogical that rounded towards zero would put pixels
            // left of the origin in the wrong block.
            for (std::int64_t d = first; d < next; ++d) EXPECT_EQ(toLogical(d, scale), logical);
        }
        // Rectangles that touch in logical pixels touch on the device.
        const Rect left = toDevice(Rect{3, 5, 8, 9}, scale);
        // Both rectangles map the shared edge x = 8. Scaling a position and a width separately
        // could open a gap or overlap at 1.5.
        const Rect right = toDevice(Rect{8, 5, 13, 9}, scale);
        EXPECT_EQ(left.right, right.left);
        // The content's corner on the screen stays logical while the point inside it is in device
        // pixels, so logical (7, 11) must give 100 + 7 and 50 + 11 at each scale.
        const Point p = screenFromContentDevice(
            Rect{100, 50, 700, 450},
            Point{static_cast<int>(toDevice(7, scale)), static_cast<int>(toDevice(11, scale))},
            scale);
        EXPECT_EQ(p.x, 107);
        EXPECT_EQ(p.y, 61);
    }
}

// Blanks around the number, an x suffix and a percentage are accepted. A well-formed number is
// still refused when it is not a supported scale, as 1.25 and 4 are, and so is 1e400, which
// overflows a double.
TEST(DisplayScaleChoice, ParsesOnlySupportedScales) {
    const struct {
        const char* text;
        // Both {} and std::nullopt in the table mean that the text is refused.
        std::optional<double> scale;
    } cases[] = {
        {"1", 1.0},  {"1.5", 1.5},  {"2", 2.0},    {"3", 3.0},    {" 2 ", 2.0},
        {"2x", 2.0}, {"150%", 1.5}, {"300%", 3.0}, {"2.0", 2.0},  {"", std::nullopt},
        {"0", {}},   {"-2", {}},    {"4", {}},     {"1.25", {}},  {"two", {}},
        {"2xx", {}}, {"nan", {}},   {"inf", {}},   {"1e400", {}}, {"%", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseScale(c.text), c.scale) << "'" << c.text << "'";
}

// 96 dpi stands for scale 1, so 160 dpi is 1.67 and goes to 1.5, and 220 dpi is 2.29 and goes to
// 2. 400 dpi would be 4.17 and ends at the largest scale, 3. Finite values can be refused too: 10
// and 5000 give no scale.
TEST(DisplayScaleChoice, DpiGivesTheNearestScaleAndNonsenseGivesNone) {
    const struct {
        double dpi;
        std::optional<double> scale;
    } cases[] = {
        {96, 1.0},  {100, 1.0}, {110, 1.0}, {144, 1.5}, {160, 1.5},
        {192, 2.0}, {220, 2.0}, {288, 3.0}, {400, 3.0}, {0, std::nullopt},
        {-96, {}},  {10, {}},   {5000, {}}, {NAN, {}},  {INFINITY, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(DisplayScaleChoice, XftDpiIsReadFromTheResourceText) {
    EXPECT_EQ(dpiFromXResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192.0);
    // The last line of the text may lack its newline.
    EXPECT_EQ(dpiFromXResources("Xft.dpi:\t144"), 144.0);
    EXPECT_EQ(dpiFromXResources("Xcursor.size:\t24\n"), std::nullopt);
    EXPECT_EQ(dpiFromXResources("Xft.dpi:\tlarge\n"), std::nullopt);
    // The name must match as a whole; a longer resource name that merely contains Xft.dpi does not
    // count.
    EXPECT_EQ(dpiFromXResources("*Xft.dpi.other:\t96\n"), std::nullopt);
    EXPECT_EQ(dpiFromXResources(nullptr), std::nullopt);
}

// The order is the environment if it parses as a supported scale, then the dpi, then 1.0. So "7"
// with 144 dpi falls through to 1.5, and "bad" without a dpi ends at 1.0.
TEST(DisplayScaleChoice, TheEnvironmentOverridesTheDpiUnlessItIsNoScale) {
    const struct {
        const char* env;
        std::optional<double> dpi;
        double scale;
    } cases[] = {
        {nullptr, std::nullopt, 1.0},
        {nullptr, 192.0, 2.0},
        {"3", 96.0, 3.0},
        {"1", 192.0, 1.0},
        {"7", 144.0, 1.5},
        {"", 288.0, 3.0},
        {"bad", std::nullopt, 1.0},
    };
    for (const auto& c : cases) {
        // A null env means the variable is unset, which differs from set but empty. The variable
        // is written in each round so that no value is left over from the case before.
        if (c.env)
            setenv("COMPRESSOR_DEMO_SCALE", c.env, 1);
        else
            unsetenv("COMPRESSOR_DEMO_SCALE");
        EXPECT_EQ(chooseDisplayScale(c.dpi), c.scale) << (c.env ? c.env : "(unset)");
    }
    // The environment belongs to the whole process, and the last case leaves "bad" in it, which
    // later tests would otherwise see.
    unsetenv("COMPRESSOR_DEMO_SCALE");
}

// A canvas of 32 x 32 logical pixels at scale 2.
class ScaledCanvas : public ::testing::Test {
protected:
    // Takes device pixels, unlike the calls on dc, which take logical ones.
    ColorValue at(int x, int y) const { return fromPixel(surface.at(x, y)); }
    PixelSet devicePixelsOf(ColorValue color) const {
        PixelSet out;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (at(x, y) == color) out.insert({x, y});
        return out;
    }
    // Half-open and in device pixels: a logical box has to be doubled before it is compared.
    static PixelSet box(int left, int top, int right, int bottom) {
        PixelSet out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) out.insert({x, y});
        return out;
    }

    // Holds 64 x 64 device pixels. It must be declared before dc, which is constructed from it.
    Surface surface = Surface::forLogical(32, 32, 2.0, toPixel(kBackdrop));
    DrawContext dc{surface};
};

TEST_F(ScaledCanvas, FillsAndStraightLinesCoverWholeDeviceBlocks) {
    ASSERT_EQ(surface.width(), 64);
    ASSERT_EQ(surface.logicalWidth(), 32);
    EXPECT_EQ(dc.clip().right, 32) << "the clip stays logical";
    // Logical columns 1..3 and row 2 double to device columns 2..7 and rows 4..5.
    dc.fillRect({1, 2, 4, 3}, kFill);
    EXPECT_EQ(devicePixelsOf(kFill), box(2, 4, 8, 6));

    dc.setPen(Pen{PenStyle::Solid, 1, kInk});
    dc.moveTo({5, 10});
    dc.lineTo({9, 10});  // horizontal: pixels 5..8
    dc.moveTo({20, 3});
    dc.lineTo({20, 6});  // vertical: rows 3..5
    // Logical pixels 5..8 of row 10 become device columns 10..17 in rows 20 and 21, so a pen of
    // width 1 is two device pixels thick.
    PixelSet lines = box(10, 20, 18, 22);
    for (const auto& p : box(40, 6, 42, 12)) lines.insert(p);
    EXPECT_EQ(devicePixelsOf(kInk), lines) << "crisp: no partly covered pixel";

    // The origin is logical too: (0, 0) now means logical pixel (3, 4), whose block starts at
    // device (6, 8).
    dc.setOrigin({3, 4});
    dc.setPixel({0, 0}, kPaper);
    EXPECT_EQ(devicePixelsOf(kPaper), box(6, 8, 8, 10));
    EXPECT_EQ(dc.getPixel({0, 0}), kPaper);
}

TEST_F(ScaledCanvas, SlantedLinesAreDrawnAtTheDeviceResolution) {
    dc.setPen(Pen{PenStyle::Solid, 1, kInk});
    dc.moveTo({2, 2});
    dc.lineTo({12, 7});
    // The start's block is (nearly) all ink, the end point's block (nearly)
    // untouched, and partly covered pixels smooth the edges.
    const auto red = [&](int x, int y) { return static_cast<int>(at(x, y) & 0xFFu); };
    // Red is 10 on the backdrop and 200 in full ink, so 150 means about 74 percent ink and the
    // limit of 60 below about 26 percent.
    for (const auto& [x, y] : box(4, 4, 6, 6)) EXPECT_GE(red(x, y), 150) << x << "," << y;
    for (const auto& [x, y] : box(24, 14, 26, 16)) EXPECT_LE(red(x, y), 60) << x << "," << y;
    // Counts blended pixels, neither pure backdrop nor pure ink. Lines drawn as enlarged logical
    // pixels would leave none.
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) partial += at(x, y) != kBackdrop && at(x, y) != kInk;
    EXPECT_GT(partial, 10);
}

TEST_F(ScaledCanvas, TextUsesTheScaledFontAndReportsLogicalExtents) {
    Surface plain(32, 32, toPixel(kBackdrop));
    DrawContext one(plain);
    const Size logical = one.textExtent("Frequency");
    const Size scaled = dc.textExtent("Frequency");
    // Extents are logical at either scale, but a font at twice the size need not measure exactly
    // double, hence the tolerance.
    EXPECT_NEAR(scaled.width, logical.width, 2);
    EXPECT_NEAR(scaled.height, logical.height, 1);
    dc.setTextColor(kInk);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.textOut({0, 0}, "H");
    one.setTextColor(kInk);
    one.setBackgroundMode(BackgroundMode::Transparent);
    one.textOut({0, 0}, "H");
    // Height in device rows from the first to the last row that differs from the backdrop.
    const auto inkRows = [](const Surface& s) {
        int top = s.height(), bottom = -1;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (s.at(x, y) != toPixel(kBackdrop)) top = std::min(top, y), bottom = y;
        return bottom - top + 1;
    };
    EXPECT_NEAR(inkRows(surface), 2 * inkRows(plain), 2) << "glyphs twice as tall";
}

TEST_F(ScaledCanvas, BlocksCopyOneToOneAtTheSameScaleAndAreEnlargedFromAPlainSource) {
    Surface same = Surface::forLogical(4, 4, 2.0, toPixel(kBackdrop));
    // Written straight into the surface, since a logical coordinate cannot address half a block.
    same.at(1, 0) = toPixel(kInk);  // a device pixel: half a logical one
    dc.copyFrom(same, {10, 10}, {4, 4}, {0, 0});
    // Logical (10, 10) is device (20, 20), and the source's device offset (1, 0) is added
    // unscaled. A single ink pixel shows that nothing was enlarged.
    EXPECT_EQ(at(21, 20), kInk);
    EXPECT_EQ(devicePixelsOf(kInk).size(), 1u);

    Surface plain(4, 4, toPixel(kBackdrop));
    plain.at(1, 2) = toPixel(kPaper);
    dc.copyFrom(plain, {0, 0}, {4, 4}, {0, 0});
    // Pixel (1, 2) of the scale 1 source fills the 2 x 2 block that starts at device (2, 4).
    EXPECT_EQ(devicePixelsOf(kPaper), box(2, 4, 4, 6));
    plain.at(0, 0) = toPixel(kWhiteColor);
    dc.copyKeyedFrom(plain, {20, 20}, {2, 2}, {0, 0});
    EXPECT_EQ(at(40, 40), kBackdrop) << "the white key stays out";
}

}  // namespace
}  // namespace platform::test
