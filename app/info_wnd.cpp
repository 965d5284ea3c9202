/*
 * Shows one of two help bitmaps through a window that scrolls over it. create() finds both bitmaps
 * and sizes the window from the English one; painting, scrolling and a click on the other
 * language's flag then all end in copyText(), which works from german and scrollPos. Scroll
 * positions are thousandths of the hidden rows, and topRow() converts them. Closing the window
 * tells the owner, which frees the object later.
 */
#include "app/info_wnd.h"

#include <algorithm>

#include "app/demo_wnd.h"
#include "platform/resources.h"
#include "platform/scroll_bar.h"
#include "platform/window.h"
#include "resources/demo_resource_ids.h"

namespace app {

namespace {

constexpr int kScrollMax = 1000;
constexpr int kCaptionAndBorders = 28;  // the frame rows above and below the text

}  // namespace

CInfoWnd::CInfoWnd(void* inst, CDemoWnd* ownerWindow) : CWindow(inst), owner(ownerWindow) {
    ++live;
}

CInfoWnd::~CInfoWnd() {
    --live;
    // onDestroy() does not clear window, so the handle here can belong to a window the user has
    // already closed; isWindow() keeps it from being destroyed again.
    if (window && platform::isWindow(window)) {
        owner = nullptr;  // being deleted by the owner: nobody to tell
        platform::destroyWindow(window);
    }
}

bool CInfoWnd::create(platform::WindowHandle parentWindow) {
    using namespace demo_resources;
    parent = parentWindow;
    if (!platform::isWindowClassRegistered("CINFOWND")) {
        platform::WindowClass wc;
        wc.name = "CINFOWND";
        wc.procedure = &CWindow::windowProcedure;
        wc.style = platform::kClassOwnContext;
        wc.background = platform::systemColour(platform::kSysColourMenu);
        wc.largeIconId = kLargeIcon;
        wc.smallIconId = kSmallIcon;
        platform::registerWindowClass(wc);
    }
    attach(platform::createWindow("CINFOWND", "Compressor Info",
                                  platform::kStyleClipChildren | platform::kStyleClipSiblings |
                                      platform::kStyleVScroll | platform::kStyleSysMenu,
                                  0x40300, 0, 0, 0, 0, parentWindow));
    if (!window) return false;
    german = 0;

    germanDC = platform::findBitmap(kGermanHelpBitmap);
    englishDC = platform::findBitmap(kEnglishHelpBitmap);
    if (germanDC) {
        germanWidth = germanDC->width();
        germanHeight = germanDC->height();
    }
    if (englishDC) {
        englishWidth = englishDC->width();
        // The 5 added rows lengthen the scroll range, so for a text taller than the window the
        // last position shows 5 background rows below it.
        englishHeight = englishDC->height() + 5;
    }

    screenWidth = platform::screenWidth();
    // A screen 1080 rows high gives a window of 540 rows, 512 of them visible. Its right edge ends
    // 45 pixels short of the screen's, since x leaves 70 and the width adds 25.
    windowHeight = platform::screenHeight() / 2;
    visibleHeight = windowHeight - kCaptionAndBorders;
    platform::moveWindow(window, screenWidth - englishWidth - 70, 0, englishWidth + 25,
                         windowHeight, false);

    // The flags get no bitmap and are not drawn by this class: they serve only as hit areas, in
    // bitmap coordinates.
    germanFlag = std::make_unique<CToolButton>(kGermanFlagX, kFlagY, kFlagAreaWidth,
                                               kFlagAreaHeight, nullptr, dc, 0, 0, 0);
    englishFlag = std::make_unique<CToolButton>(kEnglishFlagX, kFlagY, kFlagAreaWidth,
                                                kFlagAreaHeight, nullptr, dc, 0, 0, 0);
    scrollPos = 0;
    platform::setScrollRange(window, 0, kScrollMax, false);
    return true;
}

// Maps scrollPos to a row: with 2512 stored rows, 512 visible and position 500 it gives 2000 * 500
// / 1000 = 1000. A stored height below visibleHeight gives 0 or less.
int CInfoWnd::topRow() const {
    const int height = german ? germanHeight : englishHeight;
    // Widened: the product can pass 32 bits for a very tall bitmap.
    return static_cast<int>(static_cast<long long>(height - visibleHeight) * scrollPos /
                            kScrollMax);
}

void CInfoWnd::copyText() {
    const platform::Surface* bitmap = german ? germanDC : englishDC;
    const int width = german ? germanWidth : englishWidth;
    // The window's own context keeps the clip of the moment it was aimed
    // (creation, at size 0): aim it at the window as it is now.
    if (window) dc = platform::getDC(window);
    if (!dc) return;
    const int top = topRow();
    int rows = visibleHeight;
    // For an English bitmap of 2000 rows, stored as 2005, and 512 visible rows, position 1000
    // gives top 1493: 507 rows are copied and 5 filled.
    if (bitmap) {
        // The stored English height is 5 rows taller than its bitmap: copy
        // only rows that exist and give the rest the window's background.
        const int available = std::clamp(bitmap->height() - top, 0, visibleHeight);
        dc->copyFrom(*bitmap, platform::Point{0, 0}, platform::Size{width, available},
                     platform::Point{0, std::max(top, 0)});
        rows = visibleHeight - available;
    }
    if (rows > 0) {
        dc->fillRect(platform::Rect{0, visibleHeight - rows, std::max(width, 1), visibleHeight},
                     platform::systemColour(platform::kSysColourMenu));
    }
}

CInfoWnd::LResult CInfoWnd::onPaint(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) {
    if (!platform::getUpdateRect(w, nullptr)) return 0;
    platform::validateRect(w, nullptr);
    copyText();
    return platform::defaultWindowProcedure(w, m, wp, lp);
}

CInfoWnd::LResult CInfoWnd::onVScroll(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) {
    const std::uint32_t code = platform::lowWord(wp);
    // Read as signed, so a word of 0xFFFF becomes -1 and is clamped to 0 instead of 1000.
    const int position = static_cast<std::int16_t>(platform::highWord(wp));
    switch (code) {
        case platform::kScrollLineUp:
            if (scrollPos > 0) --scrollPos;
            break;
        case platform::kScrollLineDown:
            if (scrollPos < kScrollMax) ++scrollPos;
            break;
        case platform::kScrollPageUp: scrollPos = std::max(scrollPos - 10, 0); break;
        case platform::kScrollPageDown: scrollPos = std::min(scrollPos + 10, kScrollMax); break;
        case platform::kScrollThumbPosition:
        case platform::kScrollThumbTrack:
            // A thumb position outside the range would show rows past the bitmap.
            scrollPos = std::clamp(position, 0, kScrollMax);
            break;
        default: break;
    }
    platform::setScrollPos(w, scrollPos, true);
    copyText();
    return platform::defaultWindowProcedure(w, m, wp, lp);
}

CInfoWnd::LResult CInfoWnd::onLeftButtonDown(WindowHandle w, std::uint32_t m, WParam wp,
                                             LParam lp) {
    const int x = static_cast<int>(platform::lowWord(static_cast<std::uintptr_t>(lp)));
    // Adding topRow() turns the window row into a bitmap row, so the flags scroll with the text:
    // with top row 300, a click at y = 10 tests row 310.
    const int y = static_cast<int>(platform::highWord(static_cast<std::uintptr_t>(lp))) + topRow();
    if (germanFlag && germanFlag->hitTest(x, y) && !german) {
        german = 1;
        copyText();
    } else if (englishFlag && englishFlag->hitTest(x, y) && german) {
        german = 0;
        copyText();
    }
    return platform::defaultWindowProcedure(w, m, wp, lp);
}

CInfoWnd::LResult CInfoWnd::onDestroy(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) {
    // owner is cleared before the call, so it is told only once. infoWindowClosed() moves this
    // object to another pointer and posts its release, so it still exists when the default
    // procedure runs.
    CDemoWnd* tell = owner;
    owner = nullptr;
    if (tell) tell->infoWindowClosed(this);
    return platform::defaultWindowProcedure(w, m, wp, lp);
}

}  // namespace app
