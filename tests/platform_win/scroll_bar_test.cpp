// The scroll bar turns presses, drags and the wheel into kMsgVScroll.

#include "platform/scroll_bar.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

// Drives a vertical scroll bar with scripted mouse input and checks the kMsgVScroll messages it
// sends, the position it ends at and the thumb it draws. SetUp makes a window whose handler
// applies each step or thumb position itself, so the bar only reports and the window moves.
// click() queues a press, an optional drag and a release, then pumps messages. Tests then read the
// log through codes() or seen(), and clear it between actions so that earlier messages don't
// count.
class ScrollBar : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        w_ = topLevel(0, 0, 625, 384, kStyleVScroll);  // client 600 x 356
        setScrollRange(w_, 0, 1000, false);
        showWindow(w_);
        drain();
        log_.clear();
        // Like the info window: the window decides the position.
        on_[kMsgVScroll] = [](WindowHandle w, WParam wparam, LParam) {
            // The low word carries the scroll code. For the two thumb codes the high word carries
            // the position, read as a signed 16-bit number.
            const int code = static_cast<int>(lowWord(wparam));
            int pos = scrollPos(w);
            if (code == kScrollLineDown) pos += 1;
            if (code == kScrollLineUp) pos -= 1;
            if (code == kScrollPageDown) pos += 10;
            if (code == kScrollPageUp) pos -= 10;
            if (code == kScrollThumbTrack || code == kScrollThumbPosition)
                pos = static_cast<std::int16_t>(highWord(wparam));
            // No bounds check is needed here because setScrollPos clamps: a line up at 0 asks for
            // -1 and stays at 0.
            setScrollPos(w, pos, true);
            return LResult{0};
        };
    }
    // Presses at a bar point (client coordinates), holds for `polls` polls, releases.
    void click(int y, int polls, std::vector<headless::InputStep> drag = {}) {
        // The client area is 600 wide and the bar lies to its right, so x = 607 is inside the bar
        // although it is outside the client area.
        const Point at = headless::screenPoint(w_, Point{600 + 7, y});
        std::vector<headless::InputStep> script(static_cast<std::size_t>(polls),
                                                {at, kHeldLeftButton});
        script.insert(script.end(), drag.begin(), drag.end());
        // The release happens where the drag ended, or at the press point if there was no drag.
        const Point end = drag.empty() ? at : drag.back().cursor;
        script.push_back({end, 0});
        // The button must already be down when pumping starts; the script then supplies the later
        // polls, ending with the release.
        headless::setInput({at, kHeldLeftButton});
        headless::setInputScript(script);
        drain();
    }
    std::vector<std::uint32_t> codes() const {
        std::vector<std::uint32_t> out;
        for (const Seen& s : seen(kMsgVScroll)) out.push_back(lowWord(s.wparam));
        return out;
    }
    WindowHandle w_ = nullptr;
};

TEST_F(ScrollBar, ArrowsAndTrackSendLineAndPageSteps) {
    // The start position places the thumb away from the pressed point: at 900 it is well below y =
    // 40, at 0 it is at the top, far above y = 300.
    struct Case {
        int y;
        int startPos;
        std::uint32_t code;
    };
    const Case cases[] = {
        {3, 500, kScrollLineUp},
        {356 - 3, 500, kScrollLineDown},
        {40, 900, kScrollPageUp},   // above the thumb
        {300, 0, kScrollPageDown},  // below it
    };
    for (const Case& c : cases) {
        setScrollPos(w_, c.startPos, false);
        log_.clear();
        // Two polls are too short for auto-repeat, so one step and one end message are expected.
        click(c.y, 2);
        const auto got = codes();
        ASSERT_EQ(got.size(), 2u) << c.y;
        EXPECT_EQ(got[0], c.code) << c.y;
        EXPECT_EQ(got[1], kScrollEndScroll);
    }
}

TEST_F(ScrollBar, HeldArrowRepeats) {
    setScrollPos(w_, 0, false);
    click(356 - 3, 150);  // 150 polls of at least 4 ms: past the first delay
    const auto got = codes();
    EXPECT_GT(std::count(got.begin(), got.end(), kScrollLineDown), 3);
    EXPECT_EQ(got.back(), kScrollEndScroll);
}

TEST_F(ScrollBar, ThumbDragTracksAndEndsWithItsPosition) {
    setScrollPos(w_, 0, true);
    // At position 0 the thumb sits right under the up arrow and is as tall as the bar is wide, so
    // this is its centre.
    const int thumbMiddle = kScrollBarWidth + kScrollBarWidth / 2;
    std::vector<headless::InputStep> drag;
    for (int dy = 20; dy <= 400; dy += 20) {  // past the end of the track
        drag.push_back({headless::screenPoint(w_, Point{607, thumbMiddle + dy}), kHeldLeftButton});
    }
    click(thumbMiddle, 1, drag);
    const auto msgs = seen(kMsgVScroll);
    ASSERT_GE(msgs.size(), 3u);
    int last = -1;
    // The last two messages are the final position and the end of scrolling, so they are left out.
    // Positions must strictly rise, which also means that drag steps beyond the end may not repeat
    // 1000.
    for (std::size_t i = 0; i + 2 < msgs.size(); ++i) {
        EXPECT_EQ(lowWord(msgs[i].wparam), kScrollThumbTrack);
        const int pos = static_cast<int>(highWord(msgs[i].wparam));
        EXPECT_GT(pos, last);
        last = pos;
    }
    EXPECT_EQ(last, 1000);  // clamped at the end of the track
    EXPECT_EQ(lowWord(msgs[msgs.size() - 2].wparam), kScrollThumbPosition);
    EXPECT_EQ(highWord(msgs[msgs.size() - 2].wparam), 1000u);
    EXPECT_EQ(lowWord(msgs.back().wparam), kScrollEndScroll);
    EXPECT_EQ(scrollPos(w_), 1000);
}

TEST_F(ScrollBar, WheelNotchesPageUpAndDown) {
    headless::wheelAt(w_, Point{100, 100}, -2);
    drain();
    // Each notch gives one page step, but the whole wheel turn gives a single end message. A
    // negative count scrolls down.
    EXPECT_EQ(codes(),
              (std::vector<std::uint32_t>{kScrollPageDown, kScrollPageDown, kScrollEndScroll}));
    log_.clear();
    headless::wheelAt(w_, Point{100, 100}, 1);
    drain();
    EXPECT_EQ(codes(), (std::vector<std::uint32_t>{kScrollPageUp, kScrollEndScroll}));
}

TEST_F(ScrollBar, PositionIsClampedIntoTheRange) {
    // The return value is the previous position, here 0, not the clamped new one.
    EXPECT_EQ(setScrollPos(w_, 2000, false), 0);
    EXPECT_EQ(scrollPos(w_), 1000);
    setScrollPos(w_, -5, false);
    EXPECT_EQ(scrollPos(w_), 0);
    WindowHandle plain = topLevel();
    EXPECT_FALSE(setScrollRange(plain, 0, 10, false));
}

TEST_F(ScrollBar, ThumbIsDrawnWhereThePositionIs) {
    // Takes a new screenshot on each call and scans down the bar between the arrows. The result is
    // relative to the client top, or -1 if no white pixel is found.
    auto thumbTop = [this] {
        Surface shot = headless::screenshot();
        const Point bar = headless::screenPoint(w_, Point{600 + 7, 0});
        // The thumb's light top edge is the first white pixel below the up arrow.
        for (int y = kScrollBarWidth; y < 356 - kScrollBarWidth; ++y) {
            if (shot.at(bar.x, bar.y + y) == 0xFFFFFFu) return y;
        }
        return -1;
    };
    setScrollPos(w_, 0, true);
    EXPECT_EQ(thumbTop(), kScrollBarWidth);
    setScrollPos(w_, 1000, true);
    // Below the thumb's top at the end of the range there is room for just the thumb and the down
    // arrow, each one bar width tall.
    EXPECT_EQ(thumbTop(), 356 - 2 * kScrollBarWidth);
}

}  // namespace
}  // namespace platform::testing
