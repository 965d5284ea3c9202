// Windows: creation, destruction, user data, frame metrics, mapping, z-order.

#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

using Windows = WindowFixture;

// Checks window geometry, lifetime, coordinate mapping and stacking through the fixture's helpers.
// topLevel() and child() create windows, the fixture logs the messages they receive, and seen()
// filters that log by message. Handlers placed in on_ change how a window answers. Tests that
// destroy their windows themselves also empty created_, which would otherwise keep dead handles.
TEST_F(Windows, FrameAndScrollBarShrinkTheClientArea) {
    struct Case {
        std::uint32_t style;
        int width, height;
        int clientWidth, clientHeight;
    };
    // A framed window loses 10 in width and 28 in height, and a vertical scroll bar takes another
    // 15 in width: 625 - 10 - 15 = 600. In the empty window the client size stops at 0 instead of
    // going negative.
    const Case cases[] = {
        {0, 625, 387, 615, 359},              // the main window around a 615 x 312 editor
        {kStyleVScroll, 625, 384, 600, 356},  // the info window: 600 wide text, 356 rows shown
        {kStylePopup, 200, 100, 200, 100},    // no frame
        {0, 0, 0, 0, 0},                      // created empty, sized later
    };
    for (const Case& c : cases) {
        WindowHandle w = topLevel(10, 20, c.width, c.height, c.style);
        const Rect r = clientRect(w);
        EXPECT_EQ(r.width(), c.clientWidth) << c.style;
        EXPECT_EQ(r.height(), c.clientHeight) << c.style;
        EXPECT_EQ(windowRect(w).left, 10);
        EXPECT_EQ(windowRect(w).bottom, 20 + c.height);
    }
}

TEST_F(Windows, CreationSendsCreateWithItsDataAndMinusOneRefuses) {
    int data = 0;
    WindowHandle w = createWindow(className_, "t", 0, 0, 0, 0, 50, 50, nullptr, &data);
    created_.push_back(w);
    ASSERT_TRUE(w);
    ASSERT_EQ(seen(kMsgCreate).size(), 1u);
    // The last argument of createWindow reaches the create handler unchanged as lparam.
    EXPECT_EQ(seen(kMsgCreate)[0].lparam, reinterpret_cast<LParam>(&data));

    // A handler that answers kMsgCreate with -1 vetoes the window, and createWindow then returns
    // null.
    on_[kMsgCreate] = [](WindowHandle, WParam, LParam) { return LResult{-1}; };
    EXPECT_EQ(createWindow(className_, "t", 0, 0, 0, 0, 50, 50, nullptr), nullptr);
    EXPECT_EQ(createWindow("NO SUCH CLASS", "t", 0, 0, 0, 0, 50, 50, nullptr), nullptr);
    EXPECT_EQ(createWindow(className_, "t", kStyleChild, 0, 0, 0, 50, 50, nullptr),
              nullptr);  // child without parent
}

TEST_F(Windows, DestroyGoesToTheParentFirstThenItsChildrenAndEndsTheirHandles) {
    WindowHandle top = topLevel();
    WindowHandle a = child(top, 0, 0, 10, 10);
    WindowHandle b = child(a, 0, 0, 5, 5);
    int marker = 0;
    setWindowUserData(b, &marker);
    EXPECT_EQ(windowUserData(b), &marker);
    // Drops the creation messages, so that only what destroyWindow causes is examined.
    log_.clear();
    ASSERT_TRUE(destroyWindow(top));
    const auto destroys = seen(kMsgDestroy);
    ASSERT_EQ(destroys.size(), 3u);
    // The order is top down: a parent hears of its end before its child does, and the grandchild
    // comes last.
    EXPECT_EQ(destroys[0].window, top);
    EXPECT_EQ(destroys[1].window, a);
    EXPECT_EQ(destroys[2].window, b);
    // Destroying the top window ends the whole tree. Old handles are still accepted by these
    // calls, which report failure or null, and the user data is gone too.
    for (WindowHandle w : {top, a, b}) {
        EXPECT_FALSE(isWindow(w));
        EXPECT_FALSE(postMessage(w, kMsgUser));
        EXPECT_EQ(windowUserData(w), nullptr);
    }
    EXPECT_FALSE(destroyWindow(top));
    created_.clear();
}

TEST_F(Windows, AClassWithLiveWindowsCannotBeUnregistered) {
    WindowHandle w = topLevel();
    EXPECT_FALSE(unregisterWindowClass(className_));
    // The class becomes free only once its last window is destroyed. After that its name can be
    // registered again, but only once.
    destroyWindow(w);
    created_.clear();
    EXPECT_TRUE(unregisterWindowClass(className_));
    EXPECT_FALSE(isWindowClassRegistered(className_));
    WindowClass c;
    c.name = className_;
    c.procedure = &defaultWindowProcedure;
    EXPECT_TRUE(registerWindowClass(c));
    EXPECT_FALSE(registerWindowClass(c));  // taken
}

TEST_F(Windows, ClientAndScreenCoordinatesMapThroughFramesAndChildren) {
    WindowHandle top = topLevel(194, 164, 625, 387);
    WindowHandle plug = child(top, 0, 47, 615, 312);
    WindowHandle panel = child(plug, 0, 0, 615, 312);
    // The point passes through two nested children: y = 20 in panel is 47 + 20 = 67 in top's
    // client area, and the frame and the window's own place are added to reach the screen.
    Point p{10, 20};
    ASSERT_TRUE(clientToScreen(panel, p));
    EXPECT_EQ(p.x, 194 + kFrameBorder + 10);
    EXPECT_EQ(p.y, 164 + kFrameBorder + kFrameCaption + 47 + 20);
    ASSERT_TRUE(screenToClient(top, p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 67);
    Point q[2] = {{0, 0}, {1, 1}};
    // A null source window means screen coordinates, so the screen origin comes out negative
    // relative to plug.
    ASSERT_TRUE(mapPoints(nullptr, plug, q, 2));
    EXPECT_EQ(q[0].x, -(194 + kFrameBorder));
    EXPECT_EQ(q[1].y, 1 - (164 + kFrameBorder + kFrameCaption + 47));
    EXPECT_EQ(screenWidth(), 1024);
    EXPECT_EQ(screenHeight(), 768);
}

TEST_F(Windows, MoveSendsMoveAndSizeAndTheTopWindowIsHitFirst) {
    WindowHandle a = topLevel(0, 0, 100, 100);
    WindowHandle b = topLevel(50, 50, 100, 100);
    showWindow(a);
    showWindow(b);
    log_.clear();
    ASSERT_TRUE(moveWindow(a, 40, 40, 120, 110, false));
    ASSERT_EQ(seen(kMsgSize).size(), 1u);
    // The size message holds the client size, width in the low word and height in the high word:
    // 120 - 10 = 110 and 110 - 28 = 82.
    EXPECT_EQ(lowWord(static_cast<std::uintptr_t>(seen(kMsgSize)[0].lparam)), 110u);
    EXPECT_EQ(highWord(static_cast<std::uintptr_t>(seen(kMsgSize)[0].lparam)), 110u - 28u);
    EXPECT_EQ(seen(kMsgMove).size(), 1u);

    // The point (80, 80) lies in both windows. b was created and shown later, so it is on top, and
    // moving a did not raise it.
    EXPECT_EQ(windowFromPoint(Point{80, 80}), b);
    bringWindowToTop(a);
    EXPECT_EQ(windowFromPoint(Point{80, 80}), a);
    EXPECT_EQ(windowRect(a).left, 40);  // z-order only
    // Hiding a takes it out of hit testing, so the same point finds b behind it.
    showWindow(a, kShowHide);
    EXPECT_EQ(windowFromPoint(Point{80, 80}), b);
    EXPECT_EQ(windowFromPoint(Point{500, 500}), nullptr);
}

TEST_F(Windows, HiddenParentHidesItsChildren) {
    WindowHandle top = topLevel();
    // The child has its own visible style from the start, yet counts as visible only once its
    // parent is shown.
    WindowHandle c = child(top, 0, 0, 10, 10, kStyleVisible);
    EXPECT_FALSE(isWindowVisible(c));
    showWindow(top);
    EXPECT_TRUE(isWindowVisible(c));
    EXPECT_EQ(parentWindow(c), top);
    EXPECT_EQ(topLevelWindow(c), top);
}

}  // namespace
}  // namespace platform::testing
