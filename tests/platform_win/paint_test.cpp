// Paint: update regions, erase, clipping of contexts, children drawn at their
// offset, clip-children, persistence, own contexts.

#include "platform/draw_context.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

class Paint : public WindowFixture {
protected:
    // Reads from a fresh capture of the client area at each call, so it sees what has been drawn
    // so far, even in the middle of a paint. Colours given as ColorValue go through toPixel for
    // comparison; black and white are the same in both forms.
    Pixel pixel(WindowHandle w, int x, int y) {
        Surface s;
        captureClient(w, s);
        return s.at(x, y);
    }
    // Draws through getDC, outside a paint, so the update region neither limits the drawing nor
    // changes through it.
    void fill(WindowHandle w, Rect r, ColorValue c) {
        DrawContext* dc = getDC(w);
        dc->fillRect(r, c);
        releaseDC(w, dc);
    }
};

TEST_F(Paint, AShownWindowPaintsOnceAndValidatingEndsIt) {
    WindowHandle w = topLevel();
    drain();
    EXPECT_TRUE(seen(kMsgPaint).empty());  // hidden windows do not paint
    showWindow(w);
    drain();
    EXPECT_EQ(seen(kMsgPaint).size(), 1u);
    // The default handling of the paint message validated the window. Otherwise the drain above
    // would have kept receiving paints.
    EXPECT_FALSE(getUpdateRect(w, nullptr));
    drain();
    EXPECT_EQ(seen(kMsgPaint).size(), 1u);
}

TEST_F(Paint, InvalidRectanglesAddUpToTheirBoundsWithinTheClient) {
    WindowHandle w = topLevel(0, 0, 210, 128);  // client 200 x 100
    // Starts from an empty update region, so that the bounds below come from a and b alone.
    validateRect(w, nullptr);
    const Rect a{10, 10, 20, 20}, b{50, 5, 60, 15}, outside{190, 90, 400, 400};
    invalidateRect(w, &a, false);
    invalidateRect(w, &b, false);
    Rect u;
    ASSERT_TRUE(getUpdateRect(w, &u));
    // The smallest rectangle around both: left min(10, 50) = 10, top min(10, 5) = 5, right max(20,
    // 60) = 60, bottom max(20, 15) = 20.
    EXPECT_EQ(u.left, 10);
    EXPECT_EQ(u.top, 5);
    EXPECT_EQ(u.right, 60);
    EXPECT_EQ(u.bottom, 20);
    validateRect(w, nullptr);
    invalidateRect(w, &outside, false);
    ASSERT_TRUE(getUpdateRect(w, &u));
    // The rectangle reached to 400 on both axes and is cut to the client size of 200 by 100.
    EXPECT_EQ(u.right, 200);
    EXPECT_EQ(u.bottom, 100);
    validateRect(w, &u);
    EXPECT_FALSE(getUpdateRect(w, nullptr));
}

TEST_F(Paint, BeginPaintErasesAndClipsToTheUpdateRegion) {
    WindowHandle w = topLevel(0, 0, 210, 128);
    showWindow(w);
    drain();  // erased black by the class background
    fill(w, Rect{0, 0, 200, 100}, 0x0000FF);
    const Rect r{10, 10, 20, 20};
    // The last argument asks for an erase, which beginPaint carries out with the class background
    // before it returns.
    invalidateRect(w, &r, true);
    PaintInfo info;
    DrawContext* dc = beginPaint(w, info);
    ASSERT_TRUE(dc);
    EXPECT_TRUE(info.erased);
    EXPECT_EQ(pixel(w, 15, 15), 0x000000u);          // erased in the region
    EXPECT_EQ(pixel(w, 25, 25), toPixel(0x0000FF));  // left alone outside
    // Fills the whole client on purpose, so that only the clipping keeps the rest of the window
    // unchanged.
    dc->fillRect(Rect{0, 0, 200, 100}, 0x00FF00);
    endPaint(w, info);
    // Right and bottom edges are exclusive: (19, 19) is the last pixel of the region and (20, 20)
    // the first one outside it.
    EXPECT_EQ(pixel(w, 19, 19), toPixel(0x00FF00));
    EXPECT_EQ(pixel(w, 20, 20), toPixel(0x0000FF));  // drawing was clipped to the region
    EXPECT_FALSE(getUpdateRect(w, nullptr));
}

TEST_F(Paint, PixelsPersistWhenAPaintDoesNotErase) {
    WindowHandle w = topLevel();
    showWindow(w);
    drain();
    fill(w, Rect{0, 0, 5, 5}, 0x123456);
    // Invalidates without asking for an erase, so the paint that follows must leave the earlier
    // pixels alone.
    invalidateRect(w, nullptr, false);
    drain();
    EXPECT_EQ(pixel(w, 2, 2), toPixel(0x123456));
}

TEST_F(Paint, AChildDrawsAtItsOffsetClippedToItself) {
    WindowHandle top = topLevel(0, 0, 210, 128, kStyleClipChildren);
    WindowHandle c = child(top, 30, 40, 20, 10, kStyleVisible);
    showWindow(top);
    drain();
    // Much larger than the child on all sides, so the fill would spill into the parent if it were
    // not clipped.
    fill(c, Rect{-100, -100, 100, 100}, 0xFFFFFF);
    // The child covers x from 30 to 49 and y from 40 to 49 of the parent. Its two opposite corners
    // are checked, then pixels just beyond its left, right and bottom edges.
    EXPECT_EQ(pixel(top, 30, 40), 0xFFFFFFu);
    EXPECT_EQ(pixel(top, 49, 49), 0xFFFFFFu);
    EXPECT_EQ(pixel(top, 29, 40), 0u);
    EXPECT_EQ(pixel(top, 50, 45), 0u);
    EXPECT_EQ(pixel(top, 30, 50), 0u);
}

TEST_F(Paint, ClipChildrenKeepsTheParentOffItsChildren) {
    for (bool clip : {true, false}) {
        WindowHandle top = topLevel(0, 0, 210, 128, clip ? kStyleClipChildren : 0u);
        WindowHandle c = child(top, 30, 40, 20, 10, kStyleVisible);
        showWindow(top);
        drain();
        fill(c, Rect{0, 0, 20, 10}, 0xFFFFFF);
        // Drawn after the child, so without clip-children the parent paints over it. The point
        // (35, 45) lies inside the child, while (25, 45) is left of it and turns red in both
        // rounds.
        fill(top, Rect{0, 0, 200, 100}, 0x0000FF);
        EXPECT_EQ(pixel(top, 35, 45), clip ? 0xFFFFFFu : toPixel(0x0000FF)) << clip;
        EXPECT_EQ(pixel(top, 25, 45), toPixel(0x0000FF));
    }
}

TEST_F(Paint, UpdateWindowPaintsAtOnce) {
    WindowHandle w = topLevel();
    showWindow(w);
    drain();
    log_.clear();
    invalidateRect(w, nullptr, false);
    updateWindow(w);
    // There is no drain in between: updateWindow itself has to get the paint to the procedure.
    EXPECT_EQ(seen(kMsgPaint).size(), 1u);
    updateWindow(w);  // nothing left to paint
    EXPECT_EQ(seen(kMsgPaint).size(), 1u);
}

TEST_F(Paint, OwnContextKeepsItsStateAndOthersAreFresh) {
    WindowClass own;
    own.name = className_ + "OWN";
    // These windows bypass the fixture's procedure, so their messages are not logged.
    own.procedure = &defaultWindowProcedure;
    own.style = kClassOwnContext;
    ASSERT_TRUE(registerWindowClass(own));
    WindowHandle w = createWindow(own.name, "", 0, 0, 0, 0, 100, 100, nullptr);
    DrawContext* first = getDC(w);
    first->setTextColor(0x00FF00);
    releaseDC(w, first);
    DrawContext* second = getDC(w);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->textColor(), 0x00FF00u);
    releaseDC(w, second);
    // Made without topLevel(), so TearDown does not know this window or its class. The window goes
    // before the class it belongs to.
    destroyWindow(w);
    unregisterWindowClass(own.name);

    WindowHandle plain = topLevel();
    DrawContext* a = getDC(plain);
    a->setTextColor(0x00FF00);
    releaseDC(plain, a);
    DrawContext* b = getDC(plain);
    // Only the state is compared, not the pointers, since a released context's address may well be
    // used again.
    EXPECT_NE(b->textColor(), 0x00FF00u);
    releaseDC(plain, b);
}

TEST_F(Paint, ScreenshotShowsWindowsInZOrderWithTheirFrames) {
    WindowHandle a = topLevel(0, 0, 210, 128);
    WindowHandle b = topLevel(100, 50, 210, 128);
    showWindow(a);
    showWindow(b);
    drain();
    fill(a, Rect{0, 0, 200, 100}, 0x0000FF);
    fill(b, Rect{0, 0, 200, 100}, 0x00FF00);
    Surface shot = headless::screenshot();
    EXPECT_EQ(shot.width(), 1024);
    // (10, 40) is covered by a alone, as b starts at x = 100. (110, 80) lies in both client areas,
    // and b was shown last.
    EXPECT_EQ(shot.at(10, 40), toPixel(0x0000FF));
    EXPECT_EQ(shot.at(110, 80), toPixel(0x00FF00));  // b is on top where they overlap
    EXPECT_NE(shot.at(2, 2), toPixel(0x0000FF));     // frame
    EXPECT_EQ(shot.at(600, 600), 0x3A6EA5u);         // desktop
}

}  // namespace
}  // namespace platform::testing
