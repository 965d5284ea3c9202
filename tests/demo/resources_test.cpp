// The demo's pictures as the windows find them: sizes, the two images of
// every key, the help texts fitting their pages, and the flags inside their
// click areas.
#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/demo_resource_ids.h"
#include "resources/embedded_resources.h"
#include "resources/help_art.h"

namespace {

using namespace demo_resources;

TEST(DemoResources, EveryPictureHasItsSize) {
    registerEmbeddedResources();
    struct Size {
        int id, width, height;
        bool icon;
    };
    const Size sizes[] = {
        {kBypassBitmap, 34, 28, false},
        {kPresetBitmap, 34, 28, false},
        {kPlayBitmap, 23, 44, false},
        {kStopBitmap, 23, 44, false},
        {kToolbarBitmap, 800, 31, false},
        {kOpenBitmap, 23, 44, false},
        {kInfoBitmap, 23, 44, false},
        {kGermanHelpBitmap, 600, 2395, false},
        {kEnglishHelpBitmap, 600, 2167, false},
        {kLargeIcon, 32, 32, true},
        {kSmallIcon, 16, 16, true},
    };
    for (const Size& s : sizes) {
        const platform::Surface* p = s.icon ? platform::findIcon(s.id) : platform::findBitmap(s.id);
        ASSERT_NE(p, nullptr) << s.id;
        EXPECT_EQ(p->width(), s.width) << s.id;
        EXPECT_EQ(p->height(), s.height) << s.id;
    }
    // Released and pressed images differ for every key.
    for (int id :
         {kBypassBitmap, kPresetBitmap, kPlayBitmap, kStopBitmap, kOpenBitmap, kInfoBitmap}) {
        const platform::Surface* p = platform::findBitmap(id);
        const int half = p->height() / 2;
        int differing = 0;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < p->width(); ++x) differing += p->at(x, y) != p->at(x, y + half);
        EXPECT_GT(differing, 20) << id;
    }
}

TEST(DemoResources, HelpTextsFitTheirPagesAndTheFlagsSitInTheirAreas) {
    for (auto language : {help_art::Language::English, help_art::Language::German}) {
        const help_art::HelpPage page = help_art::drawHelp(language);
        EXPECT_TRUE(page.fits) << page.contentBottom;
        // Flag colours appear inside each area and nowhere in the header outside them.
        const platform::Pixel blue = 0x012169, gold = 0xFFCE00;
        auto count = [&](platform::Pixel colour, int x0, int x1) {
            int n = 0;
            for (int y = 0; y < kFlagY + kFlagAreaHeight + 10; ++y)
                for (int x = x0; x < x1; ++x) n += page.bitmap.at(x, y) == colour;
            return n;
        };
        EXPECT_GT(count(blue, kEnglishFlagX + 1, kEnglishFlagX + kFlagAreaWidth), 80);
        EXPECT_GT(count(gold, kGermanFlagX + 1, kGermanFlagX + kFlagAreaWidth), 200);
        EXPECT_EQ(count(blue, 0, kEnglishFlagX + 1) + count(blue, kGermanFlagX, 600), 0);
        EXPECT_EQ(count(gold, 0, kGermanFlagX + 1), 0);
    }
}

}  // namespace
