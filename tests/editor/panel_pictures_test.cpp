// The panel pictures as embedded in the binary: sizes, the pointer's white
// that is left out, the switch's two images, and every widget of the panel
// layout on its painted place (bezel, slot, label).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/resources.h"
#include "resources/art/resource_art.h"
#include "resources/embedded_resources.h"
#include "resources/panel_layout.h"

namespace pl = panel_layout;

namespace {

struct Rgb {
    int r, g, b;
};
Rgb rgb(platform::Pixel p) { return Rgb{int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255}; }
int brightness(platform::Pixel p) {
    const Rgb c = rgb(p);
    return std::max({c.r, c.g, c.b});
}

class PanelPictures : public ::testing::Test {
protected:
    void SetUp() override {
        registerEmbeddedResources();
        panel = platform::findBitmap(pl::kPanelPicture);
        ASSERT_NE(panel, nullptr);
    }
    // How many pixels of the area (left..right-1 x top..bottom-1) pass test.
    template <typename Test>
    static int count(const platform::Surface& s, CBounds a, Test test) {
        int n = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) n += test(s.at(x, y)) ? 1 : 0;
        return n;
    }
    const platform::Surface* panel = nullptr;
};

TEST_F(PanelPictures, EveryPictureIsEmbeddedInItsSize) {
    struct Case {
        int id, width, height;
    };
    const Case cases[] = {
        {101, 615, 312}, {102, 609, 306}, {103, 8, 8}, {104, 27, 26}, {105, 53, 12}};
    for (const Case& c : cases) {
        const platform::Surface* s = platform::findBitmap(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->width(), c.width) << c.id;
        EXPECT_EQ(s->height(), c.height) << c.id;
    }
    // The table that the generator draws from names each of them once.
    for (const Case& c : cases)
        EXPECT_EQ(std::count_if(resourceArt().begin(), resourceArt().end(),
                                [&](const ResourceArt& a) { return a.id == c.id; }),
                  1);
}

TEST_F(PanelPictures, ThePointerIsALitDotOnWhiteWithoutAPaleFringe) {
    const platform::Surface& s = *platform::findBitmap(pl::kPointerPicture);
    for (CPos corner : {CPos(0, 0), CPos(7, 0), CPos(0, 7), CPos(7, 7)})
        EXPECT_EQ(s.at(corner.x, corner.y), platform::kWhitePixel);
    EXPECT_NE(s.at(3, 3), platform::kWhitePixel);
    // Every pixel is either the white that is left out or a real colour: a
    // blend with the white would show as a light rim on the dark knob.
    EXPECT_EQ(count(s, CBounds(0, 0, 8, 8),
                    [](platform::Pixel p) {
                        const Rgb c = rgb(p);
                        return p != platform::kWhitePixel && std::min({c.r, c.g, c.b}) > 200;
                    }),
              0);
}

TEST_F(PanelPictures, TheSwitchHoldsOffAboveOnWithALitLamp) {
    const platform::Surface& s = *platform::findBitmap(pl::kSwitchPicture);
    const int half = pl::kSwitchHeight;
    const platform::Pixel off = s.at(13, half / 2), on = s.at(13, half + half / 2);
    EXPECT_LT(brightness(off), 80);  // an unlit lamp
    EXPECT_GT(rgb(on).g, 150);       // lit green
    EXPECT_GT(rgb(on).g, rgb(on).r + 60);
}

TEST_F(PanelPictures, EveryWidgetSitsOnItsPaintedPlace) {
    const platform::Surface& s = *panel;
    auto dark = [](platform::Pixel p) { return brightness(p) < 24; };
    auto light = [](platform::Pixel p) { return brightness(p) > 170; };
    // The displays and the readout sit in black windows exactly their size
    // (edges included), framed by a dark recess.
    for (CBounds b : {pl::kBandsDisplay, pl::kCurveDisplay, pl::kOutputReadout}) {
        const CBounds inside(b.left, b.top, b.right + 1, b.bottom + 1);
        EXPECT_EQ(count(s, inside, dark), inside.width() * inside.height()) << b.left;
    }
    // Each switch in a dark slot one pixel wider all round, its label to the right.
    for (CPos at : {pl::kSolo, pl::kSoftClip, pl::kComplex, pl::kClassic}) {
        const CBounds sw = pl::switchBounds(at);
        const CBounds slot(sw.left - 1, sw.top - 1, sw.right + 1, sw.bottom + 1);
        EXPECT_EQ(count(s, slot, dark), slot.width() * slot.height()) << at.x << "," << at.y;
        EXPECT_GT(count(s, CBounds(sw.right + 6, sw.top, sw.right + 40, sw.bottom), light), 10)
            << "label beside " << at.x << "," << at.y;
    }
    // The knob face fills the dial's square, brightest on its cap.
    const CBounds dial = pl::kOutputDial;
    EXPECT_GT(count(s, CBounds(dial.left + 4, dial.top + 4, dial.right - 4, dial.bottom - 4),
                    [](platform::Pixel p) { return brightness(p) > 110; }),
              60);
    // The logo: the program's emblem lit in the displays' green, its name in amber.
    const CBounds logo(pl::kLogo.left, pl::kLogo.top, pl::kLogo.right + 1, pl::kLogo.bottom + 1);
    EXPECT_GT(count(s, logo,
                    [](platform::Pixel p) {
                        const Rgb c = rgb(p);
                        return c.g > 200 && c.r < 160 && c.b < 80;
                    }),
              10);
    EXPECT_GT(count(s, logo,
                    [](platform::Pixel p) {
                        const Rgb c = rgb(p);
                        return c.r > 200 && c.g > 120 && c.g < 200 && c.b < 90;
                    }),
              10);
    // The titles: Compressor, Output, Frequency Bands, Characteristic, Mode.
    const CBounds titles[] = {CBounds(24, 12, 160, 40), CBounds(290, 40, 342, 54),
                              CBounds(240, 82, 352, 96), CBounds(382, 34, 470, 50),
                              CBounds(54, 239, 100, 253)};
    for (const CBounds& t : titles) EXPECT_GT(count(s, t, light), 20) << t.left << "," << t.top;
}

}  // namespace
