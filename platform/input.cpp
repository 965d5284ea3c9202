// Input: polling (pump, present, pace) and the entry points through which a
// backend reports mouse, keys and window-manager requests.
//
// Mouse messages go to the deepest visible window under the cursor; while a
// button that was pressed in a window is held, they keep going to that window
// (as if it had captured the mouse). A press on a scroll bar becomes a
// kMsgNcLeftButtonDown whose default handling tracks the bar.

#include <algorithm>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window_internal.h"

namespace platform {

namespace {

// These are plain pointers that can outlast their windows. Check them with detail::isLive() before
// use, as captureOrNull() and modalOrNull() do.
Window* g_capture = nullptr;
Window* g_active = nullptr;
Window* g_modal = nullptr;
Window* g_focus = nullptr;

Window* modalOrNull() {
    if (g_modal && !detail::isLive(g_modal)) g_modal = nullptr;
    return g_modal;
}
// Time of the last poll in microseconds; 0 means there was none yet, so the first poll does not
// sleep.
std::uint64_t g_lastPollUs = 0;
bool g_pacing = true;

// Capture lasts while one of these bits is held; Shift and Control do not prolong it.
constexpr unsigned kButtons = kHeldLeftButton | kHeldMiddleButton | kHeldRightButton;

WParam mouseKeys(unsigned held) {
    WParam bits = 0;
    if (held & kHeldLeftButton) bits |= kMouseLeft;
    if (held & kHeldRightButton) bits |= kMouseRight;
    if (held & kHeldMiddleButton) bits |= kMouseMiddle;
    if (held & kHeldShift) bits |= kMouseShift;
    if (held & kHeldControl) bits |= kMouseControl;
    return bits;
}

Window* captureOrNull() {
    if (g_capture && !detail::isLive(g_capture)) g_capture = nullptr;
    return g_capture;
}

void post(Window* w, std::uint32_t message, WParam wparam, LParam lparam) {
    detail::postToWindowThread(w, Message{w, message, wparam, lparam, tickCount()});
}

// For a captured window the cursor may lie outside the client area, so the coordinates can be
// negative or beyond its size.
LParam clientLParam(Window* w, Point screen) {
    Point p = screen;
    screenToClient(w, p);
    return makeLParam(p.x, p.y);
}

void activate(Window* w) {
    Window* top = detail::topLevelOf(w);
    if (!top) return;
    g_active = top;
    auto& list = detail::topLevels();
    // The last entry is the topmost window; one that is already there is not raised again.
    if (!list.empty() && list.back() != top) bringWindowToTop(top);
}

// Visible top-level windows that someone may be drawing into right now.
void markDrawingWindows() {
    for (Window* w : detail::topLevels()) {
        if (!w->shown) continue;
        // An open context can change pixels at a moment nobody reports, so the window counts as
        // changed for as long as one is open. The children are searched too, until the first hit,
        // but the flag is set on the top-level window.
        bool drawing = w->ownContext != nullptr || w->openContexts > 0;
        std::vector<Window*> stack(w->children.begin(), w->children.end());
        while (!drawing && !stack.empty()) {
            Window* c = stack.back();
            stack.pop_back();
            drawing = c->ownContext != nullptr || c->openContexts > 0;
            stack.insert(stack.end(), c->children.begin(), c->children.end());
        }
        if (drawing) w->dirty = true;
    }
}

}  // namespace

namespace detail {
void setPollPacing(bool on) { g_pacing = on; }

// Returns the previous modal window so that a nested caller can put it back. Passing null ends the
// modal state and leaves the active window as it is.
Window* setModalWindow(Window* w) {
    Window* old = g_modal;
    g_modal = w;
    if (w) g_active = w;
    return old;
}
}  // namespace detail

// The order matters: wait out the interval, pump, present what was drawn, and read the input last
// so that it includes what the pump brought in. Each call takes a step of scripted input, and so
// does heldKeys(), which polls through here.
InputState pollInput() {
    Backend* backend = currentBackend();
    const std::uint64_t now = microseconds();
    const std::uint64_t interval = kPollIntervalMs * 1000ull;
    if (g_pacing && g_lastPollUs != 0 && now - g_lastPollUs < interval) {
        // Rounded up to whole milliseconds so the sleep is not asked to end early: 1500
        // microseconds left gives (1500 + 999) / 1000 = 2.
        sleepMs(static_cast<unsigned>((interval - (now - g_lastPollUs) + 999) / 1000));
    }
    // Read again after the sleep, so the next interval starts here and the caller's own work
    // between polls counts towards it.
    g_lastPollUs = microseconds();
    if (!backend || !detail::isBackendThread()) return InputState{};
    backend->pump();
    markDrawingWindows();
    detail::presentChanged(false);
    return backend->input(true);
}

// Reads the state without pacing, presenting or taking a script step, so it can be called between
// polls without disturbing them.
InputState lastInput() {
    Backend* backend = currentBackend();
    if (!backend || !detail::isBackendThread()) return InputState{};
    return backend->input(false);
}

unsigned heldKeys() { return pollInput().held; }

// A null window gives screen coordinates. On failure out is left untouched.
bool cursorPos(WindowHandle window, Point& out) {
    Point p = lastInput().cursor;
    if (window && !screenToClient(window, p)) return false;
    out = p;
    return true;
}

void pumpEvents() {
    Backend* backend = currentBackend();
    if (!backend || !detail::isBackendThread()) return;
    backend->pump();
    markDrawingWindows();
    detail::presentChanged(true);
}

// --- backend entry points ----------------------------------------------------------
void postMouseButton(Point screen, unsigned button, bool down, unsigned held) {
    const WParam keys = mouseKeys(held);
    if (down) {
        Window* target = captureOrNull();
        bool onBar = false;
        // With a capture in place, a second button goes straight to the same window, with no hit
        // test, modal check or activation.
        if (!target) {
            target = detail::hitTest(screen, &onBar);
            if (!target) return;
            // Checked before activate(), so a click outside the modal window neither raises nor
            // activates the window that was hit.
            if (Window* modal = modalOrNull(); modal && detail::topLevelOf(target) != modal) return;
            activate(target);
            // Raising the window happens in between, so the target is checked again before it is
            // used.
            if (!detail::isLive(target)) return;
        }
        // A press on the bar sets no capture and carries screen coordinates, not client ones.
        // Other buttons are ignored there.
        if (onBar) {
            if (button == kHeldLeftButton)
                post(target, kMsgNcLeftButtonDown, kHitVScroll, makeLParam(screen.x, screen.y));
            return;
        }
        // A press on the frame of a top-level window lies outside its content and is dropped,
        // unless a capture is already running.
        if (!detail::isTopLevel(target) ||
            detail::contains(detail::contentRectOf(target), screen) || g_capture) {
            const std::uint32_t message = button == kHeldLeftButton    ? kMsgLeftButtonDown
                                          : button == kHeldRightButton ? kMsgRightButtonDown
                                                                       : kMsgMiddleButtonDown;
            g_capture = target;
            post(target, message, keys, clientLParam(target, screen));
        }
        return;
    }
    // The target is picked before the capture is cleared, so the last release still reaches the
    // window that got the press. With left and right held, releasing left keeps the capture;
    // releasing right then ends it.
    Window* target = captureOrNull();
    if (!target) target = detail::hitTest(screen, nullptr);
    if ((held & kButtons) == 0) g_capture = nullptr;
    if (!target) return;
    const std::uint32_t message = button == kHeldLeftButton    ? kMsgLeftButtonUp
                                  : button == kHeldRightButton ? kMsgRightButtonUp
                                                               : kMsgMiddleButtonUp;
    post(target, message, keys, clientLParam(target, screen));
}

void postMouseMove(Point screen, unsigned held) {
    Window* target = captureOrNull();
    if (!target) target = detail::hitTest(screen, nullptr);
    if (!target) return;
    post(target, kMsgMouseMove, mouseKeys(held), clientLParam(target, screen));
}

void postMouseWheel(Point screen, int delta, unsigned held) {
    // The wheel ignores the capture and goes to the window under the cursor, with screen
    // coordinates. A negative delta travels as its unsigned bit pattern: -120 becomes 0xFFFFFF88.
    Window* target = detail::hitTest(screen, nullptr);
    if (!target) return;
    post(target, kMsgMouseWheel,
         makeWParam(static_cast<std::uint32_t>(mouseKeys(held)), static_cast<std::uint32_t>(delta)),
         makeLParam(screen.x, screen.y));
}

void postKey(std::uint32_t virtualKey, bool down) {
    if (g_active && !detail::isLive(g_active)) g_active = nullptr;
    // modalOrNull() clears a dead g_modal first, so the direct read after it yields a live window.
    Window* target = modalOrNull() ? g_modal : g_active;
    if (!target) {
        auto& list = detail::topLevels();
        // Walked backwards to find the topmost shown window when none is modal or active.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if ((*it)->shown) {
                target = *it;
                break;
            }
        }
    }
    if (g_focus && !detail::isLive(g_focus)) g_focus = nullptr;
    // Focus counts just inside the chosen top-level window, so a focused child of another window
    // gets no keys.
    if (target && g_focus && detail::topLevelOf(g_focus) == target) target = g_focus;
    if (target) post(target, down ? kMsgKeyDown : kMsgKeyUp, virtualKey, 1);
}

void setFocus(WindowHandle window) { g_focus = detail::isLive(window) ? window : nullptr; }

WindowHandle focusWindow() {
    if (g_focus && !detail::isLive(g_focus)) g_focus = nullptr;
    return g_focus;
}

// Only posts the request; whether the window closes is up to its handling of the message.
void postCloseRequest(WindowHandle window) {
    if (detail::isLive(window)) post(window, kMsgClose, 0, 0);
}

void postCloseAll() {
    for (Window* w : detail::topLevels()) {
        if (w->shown) post(w, kMsgClose, 0, 0);
    }
}

// Shifts the outer rectangle by the distance the content moved, keeping size and frame offsets.
// With content at (104, 130) and a report of (110, 128), both x edges move by 6 and both y edges
// by -2.
void nativeWindowMoved(WindowHandle window, Point contentTopLeft) {
    if (!detail::isLive(window) || !detail::isTopLevel(window)) return;
    const Rect content = detail::contentRectOf(window);
    const int dx = contentTopLeft.x - content.left;
    const int dy = contentTopLeft.y - content.top;
    window->rect.left += dx;
    window->rect.right += dx;
    window->rect.top += dy;
    window->rect.bottom += dy;
}

// Records the active window without restacking the list, unlike activate().
void nativeWindowFocused(WindowHandle window) {
    if (detail::isLive(window) && detail::isTopLevel(window)) g_active = window;
}

void nativeWindowExposed(WindowHandle window) {
    if (detail::isLive(window)) detail::markDirty(window);
}

}  // namespace platform
