// The shape the demo program gives its windows: a main window with a context
// of its own and a toolbar it paints, a child holding the editor's child panel
// at y = 47, a 50 ms timer, and a popup menu over the panel. Each part paints
// only its own pixels, and the menu leaves the panel's pixels as they were.

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/menu.h"
#include "tests/platform_win/fixture.h"

namespace platform::testing {
namespace {

constexpr ColorValue kToolbar = makeColor(200, 200, 200);
constexpr ColorValue kPanel = makeColor(40, 90, 160);

int g_mainPaints = 0;
int g_panelPaints = 0;

LResult mainProcedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    if (message == kMsgPaint) {
        if (!getUpdateRect(w, nullptr)) return 0;
        ++g_mainPaints;
        validateRect(w, nullptr);
        getDC(w)->fillRect(Rect{0, 0, 800, 31}, kToolbar);  // its own context: no release needed
    }
    return defaultWindowProcedure(w, message, wparam, lparam);
}

LResult panelProcedure(WindowHandle w, std::uint32_t message, WParam wparam, LParam lparam) {
    if (message == kMsgPaint && getUpdateRect(w, nullptr)) {
        ++g_panelPaints;
        PaintInfo info;
        if (DrawContext* dc = beginPaint(w, info)) dc->fillRect(clientRect(w), kPanel);
        endPaint(w, info);
    }
    return defaultWindowProcedure(w, message, wparam, lparam);
}

class DemoLayout : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        g_mainPaints = g_panelPaints = 0;
        WindowClass main;
        main.name = className_ + "MAIN";
        main.procedure = &mainProcedure;
        main.style = kClassOwnContext;
        main.background = 0x000000;
        ASSERT_TRUE(registerWindowClass(main));
        WindowClass panel;
        panel.name = className_ + "PANEL";
        panel.procedure = &panelProcedure;
        panel.background = systemColour(kSysColourButtonFace);
        ASSERT_TRUE(registerWindowClass(panel));

        main_ = createWindow(main.name, "Compressor Demo",
                             kStyleClipChildren | kStyleClipSiblings | kStyleSysMenu, 0x40300, 0, 0,
                             0, 0, nullptr);
        plug_ = createWindow(className_, "", kStyleChild | kStyleClipChildren | kStyleClipSiblings,
                             0, 0, 0, 0, 0, main_);
        panel_ = createWindow(panel.name, "Window", kStyleChild | kStyleVisible, 0, 0, 0, 615, 312,
                              plug_);
        moveWindow(plug_, 0, 47, 615, 312, false);
        showWindow(plug_);
        const int w = 615 + 10, h = 312 + 75;
        moveWindow(main_, (screenWidth() - 615) / 2 - 10, (screenHeight() - 312) / 2 - 64, w, h,
                   false);
        showWindow(main_);
        setTimer(plug_, 1, 50);
        drain();
    }
    void TearDown() override {
        destroyWindow(main_);
        unregisterWindowClass(className_ + "MAIN");
        unregisterWindowClass(className_ + "PANEL");
        WindowFixture::TearDown();
    }
    Pixel at(int x, int y) {
        Surface s;
        captureClient(main_, s);
        return s.at(x, y);
    }
    WindowHandle main_ = nullptr, plug_ = nullptr, panel_ = nullptr;
};

TEST_F(DemoLayout, CentredOnTheScreenAndEachPartPaintsItsOwnPixels) {
    const Rect r = windowRect(main_);
    EXPECT_EQ(r.left, 194);
    EXPECT_EQ(r.top, 164);
    EXPECT_EQ(r.width(), 625);
    EXPECT_EQ(r.height(), 387);
    EXPECT_EQ(clientRect(main_).height(), 47 + 312);
    EXPECT_EQ(g_mainPaints, 1);
    EXPECT_EQ(g_panelPaints, 1);
    EXPECT_EQ(at(10, 10), toPixel(kToolbar));
    EXPECT_EQ(at(10, 40), 0u);  // black below the toolbar strip
    EXPECT_EQ(at(10, 47), toPixel(kPanel));
    EXPECT_EQ(at(614, 358), toPixel(kPanel));

    // Repainting the whole main window does not touch the panel (clip children).
    invalidateRect(main_, nullptr, true);
    updateWindow(main_);
    EXPECT_EQ(at(300, 200), toPixel(kPanel));
    EXPECT_EQ(g_panelPaints, 1);
}

// Waited for rather than counted over a fixed time: on a loaded machine the
// thread may not run for much of it, and missed ticks are not made up.
TEST_F(DemoLayout, TimerTicksReachThePlugWindow) {
    log_.clear();
    auto ticks = [this] {
        int n = 0;
        for (const Seen& s : seen(kMsgTimer)) n += s.window == plug_ ? 1 : 0;
        return n;
    };
    Message m;
    std::uint32_t start = tickCount();
    while (ticks() < 2 && tickCount() - start < 10000 && getMessage(m)) dispatchMessage(m);
    ASSERT_GE(ticks(), 2);
    // The first may be due at once, the second comes a period after it.
    EXPECT_GE(tickCount() - start, 49u) << "two ticks less than 50 ms apart";
    // And no more than three in 130 ms.
    log_.clear();
    start = tickCount();
    while (tickCount() - start < 130 && getMessage(m)) dispatchMessage(m);
    EXPECT_LE(ticks(), 3);
}

TEST_F(DemoLayout, APopupOverThePanelLeavesItsPixelsAsTheyWere) {
    MenuHandle menu = createPopupMenu();
    for (std::uint32_t id : {4711u, 4712u, 4713u, 4714u}) appendMenuItem(menu, id, "Preset");
    Point at613{613, 46};
    clientToScreen(main_, at613);
    const PopupMenuLayout layout = popupMenuLayout(menu, kMenuRightAlign, at613.x, at613.y, main_);
    const Point outside{layout.screen.left - 50, layout.screen.bottom + 20};
    headless::setInput({at613, 0});
    headless::setInputScript({{outside, 0}, {outside, kHeldLeftButton}, {outside, 0}});
    trackPopupMenu(menu, kMenuRightAlign, at613.x, at613.y, main_);
    destroyMenu(menu);
    Point inside{layout.screen.left + 5, layout.screen.top + 30};
    screenToClient(main_, inside);
    EXPECT_EQ(at(inside.x, inside.y), toPixel(kPanel));
    drain();
    EXPECT_EQ(g_panelPaints, 1);  // restored, not repainted
    EXPECT_TRUE(seen(kMsgLeftButtonDown).empty());
}

}  // namespace
}  // namespace platform::testing
