// The info window: place and size, scrolling, the flags, the last rows, and
// its life (closed windows are freed; Info opens a new one).
#include "demo_fixture.h"
#include "platform/backend.h"
#include "platform/resources.h"
#include "platform/scroll_bar.h"
#include "resources/demo_resource_ids.h"

namespace demotest {
namespace {

using namespace demo_resources;

class InfoWindow : public DemoFixture {
protected:
    // The main window opens the info window by itself once after start-up, so there is no click on
    // Info here. The ASSERT keeps the tests from using a null pointer.
    void SetUp() override {
        DemoFixture::SetUp();
        start();
        ASSERT_FALSE(quit.has_value());
        info = demo()->info();
        ASSERT_NE(info, nullptr);
    }
    // Sends the scroll message straight to the window, with the code and the position packed into
    // one wparam. The position matters for the two thumb codes; the other steps leave it at 0.
    void scroll(std::uint32_t code, int position = 0) {
        platform::sendMessage(info->handle(), platform::kMsgVScroll,
                              platform::makeWParam(code, static_cast<std::uint32_t>(position)), 0);
    }
    // Whether client row y shows row `row` of the bitmap.
    bool rowShows(int y, int bitmap, int row) {
        const platform::Surface* image = platform::findBitmap(bitmap);
        const platform::Surface pixels = client(info->handle());
        // Compares across the bitmap's width, so the picture is expected to start at client column
        // 0 and the scroll bar is not included.
        for (int x = 0; x < image->width(); ++x)
            if (pixels.at(x, y) != image->at(x, row)) return false;
        return true;
    }
    // Not owned. The object is freed when its window closes, so a test that closes the window must
    // ask demo()->info() again and not use this pointer.
    app::CInfoWnd* info = nullptr;
};

// Half of the 768 screen rows gives the height of 384, and the frame and title leave 356 rows for
// the text. The scroll range is a fixed 0 to 1000 and does not follow the length of the text.
TEST_F(InfoWindow, SitsAtTheTopRightHalfTheScreenHigh) {
    const platform::Rect r = platform::windowRect(info->handle());
    EXPECT_EQ(r.left, 354);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width(), 625);
    EXPECT_EQ(r.height(), 384);
    EXPECT_EQ(info->visibleRows(), 356);
    EXPECT_EQ(platform::clientRect(info->handle()).height(), 356);
    int lo = 0, hi = 0;
    ASSERT_TRUE(platform::scrollRange(info->handle(), lo, hi));
    EXPECT_EQ(hi, 1000);
    EXPECT_TRUE(rowShows(0, kEnglishHelpBitmap, 0));
    EXPECT_TRUE(rowShows(355, kEnglishHelpBitmap, 355));
}

TEST_F(InfoWindow, ScrollCodesMoveWithinTheRange) {
    struct Step {
        std::uint32_t code;
        int position;
        int after;
    };
    // The steps build on each other. A line moves by 1 and a page by 10, and the result is held
    // within 0 to 1000: 995 plus a page gives 1000, 500 plus a page gives 510, and 5 minus a page
    // gives 0.
    const Step steps[] = {
        {platform::kScrollLineUp, 0, 0},
        {platform::kScrollLineDown, 0, 1},
        {platform::kScrollPageUp, 0, 0},
        {platform::kScrollThumbTrack, 995, 995},
        {platform::kScrollPageDown, 0, 1000},
        {platform::kScrollLineDown, 0, 1000},
        {platform::kScrollThumbPosition, 500, 500},
        {platform::kScrollPageDown, 0, 510},
        {platform::kScrollEndScroll, 0, 510},
        {platform::kScrollThumbTrack, 5, 5},
        {platform::kScrollPageUp, 0, 0},
    };
    for (const Step& s : steps) {
        scroll(s.code, s.position);
        EXPECT_EQ(info->scrollPosition(), s.after) << "code " << s.code;
        // The window's own position and the one stored in the scroll bar are kept separately, so
        // both are compared.
        EXPECT_EQ(platform::scrollPos(info->handle()), s.after);
    }
}

TEST_F(InfoWindow, PositionHalfWayShowsRow908OfTheEnglishText) {
    scroll(platform::kScrollThumbPosition, 500);
    // The page of 2172 rows minus the 356 visible ones leaves 1816 rows to scroll, and half of
    // that is 908. The multiplication comes first because 500 / 1000 in integers would be 0.
    EXPECT_EQ(info->topRow(), (2172 - 356) * 500 / 1000);
    EXPECT_EQ(info->topRow(), 908);
    EXPECT_TRUE(rowShows(0, kEnglishHelpBitmap, 908));
}

TEST_F(InfoWindow, AtTheBottomTheRowsPastTheBitmapGetTheBackground) {
    scroll(platform::kScrollThumbPosition, 1000);
    // At the bottom the top row is 1816, so client row 350 shows bitmap row 2166. The English
    // bitmap ends there, and the page's five remaining rows fall on client rows 351 to 355.
    EXPECT_EQ(info->topRow(), 2172 - 356);
    EXPECT_TRUE(rowShows(350, kEnglishHelpBitmap, 2166));  // the bitmap's last row
    const platform::Surface pixels = client(info->handle());
    const platform::Pixel background =
        platform::toPixel(platform::systemColour(platform::kSysColourMenu));
    for (int y = 351; y < 356; ++y)
        for (int x : {0, 300, 599}) EXPECT_EQ(pixels.at(x, y), background) << x << "," << y;
    // The German text has no extra rows: its last row is the window's last.
    click(info->handle(), 0, 0);  // nothing: no flag there
    // Back to the top, since the flags react only there. The German bitmap has 2395 rows, so its
    // last row, 2394, lands on client row 355 without any filler.
    scroll(platform::kScrollThumbPosition, 0);
    click(info->handle(), kGermanFlagX + 20, kFlagY + 20);
    scroll(platform::kScrollThumbPosition, 1000);
    EXPECT_TRUE(rowShows(355, kGermanHelpBitmap, 2394));
}

TEST_F(InfoWindow, FlagsSwitchTheLanguageOnlyWhileTheTopIsInView) {
    struct Click {
        int scrollTo, x, y;
        bool germanAfter;
    };
    // The language carries over from one click to the next. Border pixels are outside the flag
    // areas, as with the toolbar buttons. In the last step position 100 makes row 181 the top one
    // (1816 * 100 / 1000), so the same point that worked before has no flag under it.
    const Click clicks[] = {
        {0, kGermanFlagX, kFlagY + 20, false},       // the area's edge pixel
        {0, kGermanFlagX + 1, kFlagY + 1, true},     // first pixel inside
        {0, kGermanFlagX + 20, kFlagY + 20, true},   // German again: no change
        {0, kEnglishFlagX + 58, kFlagY + 20, true},  // English's right edge
        {0, kEnglishFlagX + 20, kFlagY + 44, false},
        {100, kGermanFlagX + 20, kFlagY + 20, false},  // scrolled away: nothing
    };
    for (const Click& c : clicks) {
        scroll(platform::kScrollThumbPosition, c.scrollTo);
        click(info->handle(), c.x, c.y);
        EXPECT_EQ(info->showsGerman(), c.germanAfter) << c.x << "," << c.y;
    }
    scroll(platform::kScrollThumbPosition, 0);
    click(info->handle(), kGermanFlagX + 20, kFlagY + 20);
    EXPECT_TRUE(rowShows(0, kGermanHelpBitmap, 0));
    EXPECT_TRUE(rowShows(355, kGermanHelpBitmap, 355));
}

TEST_F(InfoWindow, AClosedWindowIsFreedAndInfoOpensANewOne) {
    // Taken while the info window is open, so closing it must give one less and opening a new one
    // must give this number again. Three rounds would show a count that creeps up.
    const int live = app::CInfoWnd::liveCount();
    for (int round = 0; round < 3; ++round) {
        // The close request is posted, not sent, so nothing has happened until pump() handles it.
        platform::postCloseRequest(demo()->info()->handle());
        pump();
        EXPECT_EQ(demo()->info(), nullptr);
        EXPECT_EQ(app::CInfoWnd::liveCount(), live - 1);
        EXPECT_TRUE(platform::isWindowVisible(mainHandle()));  // the program goes on
        click(mainHandle(), 595, 10);
        ASSERT_NE(demo()->info(), nullptr);
        EXPECT_EQ(app::CInfoWnd::liveCount(), live);
        EXPECT_EQ(platform::windowTitle(demo()->info()->handle()), "Compressor Info");
    }
}

}  // namespace
}  // namespace demotest
