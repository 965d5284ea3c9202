// The vertical scroll bar: state, drawing, and the modal tracking of a press
// on it (arrows and track repeat while held, the thumb follows the cursor).
//
// Geometry, in the top-level surface right of the client area:
//   [0, A)           up arrow        A = kScrollBarWidth
//   [A, H - A)       track with a square thumb of A pixels
//   [H - A, H)       down arrow

#include <algorithm>

#include "platform/clock.h"
#include "platform/draw_context.h"
#include "platform/input.h"
#include "platform/scroll_bar.h"
#include "platform/window_internal.h"

namespace platform {

namespace {

// Converts between a scroll position and a thumb location in pixels, paints the bar from that, and
// turns presses and wheel turns into kMsgVScroll messages. Tracking and the wheel do not write the
// position; the window can do so with setScrollPos while handling a message, and the next drawing
// or hit test reads the new value from w->scroll. Two globals carry the pressed part and the
// dragged thumb from the tracking loop to drawScrollBar. A message handler may destroy the window,
// so isLive is asked again after sending.
constexpr int kArrow = kScrollBarWidth;
constexpr unsigned kFirstRepeatMs = 300;
constexpr unsigned kRepeatMs = 50;

constexpr ColorValue kFace = 0xF0F0F0;
constexpr ColorValue kTrack = 0xDCDCDC;
constexpr ColorValue kLight = 0xFFFFFF;
constexpr ColorValue kShadow = 0xA0A0A0;
constexpr ColorValue kDark = 0x696969;
constexpr ColorValue kGlyph = 0x000000;

// Liveness is tested first, so a stale handle yields null before hasScrollBar is asked about it.
Window* barOf(WindowHandle h) { return detail::isLive(h) && detail::hasScrollBar(h) ? h : nullptr; }

int trackLength(const Window* w) { return std::max(0, detail::clientHeight(w) - 2 * kArrow); }

// Scales the position over the room the thumb can travel, rounding down. If kArrow were 16, with a
// client height of 132 and a range of 0 to 100, the room would be 84 and position 50 would give 16
// + 50 * 84 / 100 = 58. An empty range puts the thumb at the top and avoids dividing by zero.
int thumbTopFor(const Window* w, int position) {
    const auto& s = w->scroll;
    const int room = std::max(0, trackLength(w) - kArrow);
    if (s.maximum <= s.minimum) return kArrow;
    return kArrow + static_cast<int>(static_cast<long long>(position - s.minimum) * room /
                                     (s.maximum - s.minimum));
}

// Inverse of thumbTopFor, rounding to the nearest position to make up for its rounding down: in
// the same example a top of 58 gives (42 * 100 + 42) / 84 = 50. A room of at least 1 keeps the
// division valid when the thumb has no space to move.
int positionFor(const Window* w, int thumbTop) {
    const auto& s = w->scroll;
    const int room = std::max(1, trackLength(w) - kArrow);
    const int offset = std::clamp(thumbTop - kArrow, 0, room);
    return s.minimum +
           static_cast<int>((static_cast<long long>(offset) * (s.maximum - s.minimum) + room / 2) /
                            room);
}

void drawButton(DrawContext& dc, Rect r, bool pressed) {
    dc.fillRect(r, kFace);
    const ColorValue topLeft = pressed ? kShadow : kLight;
    const ColorValue bottomRight = pressed ? kLight : kDark;
    dc.fillRect(Rect{r.left, r.top, r.right, r.top + 1}, topLeft);
    dc.fillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    dc.fillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    dc.fillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void drawArrow(DrawContext& dc, Rect r, bool up, bool pressed) {
    drawButton(dc, r, pressed);
    const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
    const int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    // Rows of 1, 3, 5 and 7 pixels, starting at the tip: the up arrow grows downwards, the down
    // arrow upwards.
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        dc.fillRect(Rect{cx - i, y, cx + i + 1, y + 1}, kGlyph);
    }
}

enum class Part { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };

int g_pressedPart = 0;  // Part drawn pressed while tracking
int g_trackThumb = -1;  // thumb top while dragging, -1 otherwise

// Looks at y only, so callers must check x where it matters. The up arrow is tested first and so
// wins where the two arrows overlap in a low window.
Part partAt(const Window* w, int y) {
    const int height = detail::clientHeight(w);
    if (y < 0 || y >= height) return Part::None;
    if (y < kArrow) return Part::UpArrow;
    if (y >= height - kArrow) return Part::DownArrow;
    const int thumb = thumbTopFor(w, w->scroll.position);
    if (y < thumb) return Part::PageUp;
    if (y < thumb + kArrow) return Part::Thumb;
    return Part::PageDown;
}

void send(Window* w, std::uint32_t code, int position = 0) {
    sendMessage(w, kMsgVScroll, makeWParam(code, static_cast<std::uint32_t>(position)), 0);
}

}  // namespace

namespace detail {

void drawScrollBar(Window* w) {
    if (!hasScrollBar(w) || !isTopLevel(w)) return;
    const int x = clientWidth(w);
    const int height = clientHeight(w);
    DrawContext dc(w->surface);
    dc.setClip(Rect{x, 0, x + kScrollBarWidth, height});
    if (height <= 0) return;
    const Part pressed = static_cast<Part>(g_pressedPart);
    dc.fillRect(Rect{x, 0, x + kScrollBarWidth, height}, kTrack);
    if (height >= 2 * kArrow) {
        // During a drag the thumb is drawn where the cursor puts it, not at the stored position,
        // so it moves smoothly even if the window has not called setScrollPos.
        const int top = g_trackThumb >= 0 ? g_trackThumb : thumbTopFor(w, w->scroll.position);
        if (pressed == Part::PageUp)
            dc.fillRect(Rect{x, kArrow, x + kScrollBarWidth, top}, kShadow);
        if (pressed == Part::PageDown) {
            dc.fillRect(Rect{x, top + kArrow, x + kScrollBarWidth, height - kArrow}, kShadow);
        }
        if (trackLength(w) >= kArrow)
            drawButton(dc, Rect{x, top, x + kScrollBarWidth, top + kArrow}, false);
    }
    drawArrow(dc, Rect{x, 0, x + kScrollBarWidth, std::min(kArrow, height)}, true,
              pressed == Part::UpArrow);
    drawArrow(dc, Rect{x, std::max(0, height - kArrow), x + kScrollBarWidth, height}, false,
              pressed == Part::DownArrow);
    markDirty(w);
}

void trackScrollBar(Window* w, Point screen) {
    if (!hasScrollBar(w)) return;
    Point local = screen;
    screenToClient(w, local);
    const Part part = partAt(w, local.y);
    if (part == Part::None) return;
    // Where the thumb was grabbed; subtracting this later keeps its top from jumping to the
    // cursor. Only used for Part::Thumb.
    const int grabOffset = local.y - thumbTopFor(w, w->scroll.position);
    int lastPosition = w->scroll.position;
    std::uint32_t nextRepeat = tickCount() + kFirstRepeatMs;

    auto step = [&]() {
        switch (part) {
            case Part::UpArrow: send(w, kScrollLineUp); break;
            case Part::DownArrow: send(w, kScrollLineDown); break;
            case Part::PageUp: send(w, kScrollPageUp); break;
            case Part::PageDown: send(w, kScrollPageDown); break;
            default: break;
        }
    };
    if (part != Part::Thumb) {
        g_pressedPart = static_cast<int>(part);
        drawScrollBar(w);
        step();
    }
    while (isLive(w) && (heldKeys() & kHeldLeftButton)) {
        Point p = lastInput().cursor;
        screenToClient(w, p);
        if (part == Part::Thumb) {
            const int room = std::max(0, trackLength(w) - kArrow);
            g_trackThumb = std::clamp(p.y - grabOffset, kArrow, kArrow + room);
            const int position = positionFor(w, g_trackThumb);
            drawScrollBar(w);
            if (position != lastPosition) {
                lastPosition = position;
                send(w, kScrollThumbTrack, position);
            }
            continue;
        }
        // Arrows and track repeat while the cursor stays over the part (the
        // track part moves with the thumb).
        const bool over = p.x >= clientWidth(w) && p.x < clientWidth(w) + kScrollBarWidth &&
                          partAt(w, p.y) == part;
        // Paging stops once the thumb arrives under the cursor, since partAt then answers Thumb;
        // the part is drawn released until the cursor is over it again.
        const int shown = over ? static_cast<int>(part) : 0;
        if (shown != g_pressedPart) {
            g_pressedPart = shown;
            drawScrollBar(w);
        }
        // The signed difference survives the wrap of the 32-bit tick count: at 0x10 with a
        // deadline of 0xFFFFFFF0 it is 32, so the deadline has passed.
        if (over && static_cast<std::int32_t>(tickCount() - nextRepeat) >= 0) {
            nextRepeat = tickCount() + kRepeatMs;
            step();
        }
    }
    // Reset before the liveness check, or a window destroyed during tracking would leave its
    // pressed part and thumb behind for the next bar drawn.
    g_pressedPart = 0;
    g_trackThumb = -1;
    if (!isLive(w)) return;
    if (part == Part::Thumb) send(w, kScrollThumbPosition, lastPosition);
    if (isLive(w)) send(w, kScrollEndScroll);
    if (isLive(w)) drawScrollBar(w);
    discardMouseMessages();
}

void scrollByWheel(Window* w, int delta) {
    // One page per notch; partial deltas (fine-grained wheels) add up.
    static int rest = 0;
    // The remainder outlives the call: three deltas of 50 make 150, which sends one page up and
    // keeps 30. A turn the other way first uses up that 30.
    rest += delta;
    while (rest >= 120 && isLive(w)) {
        rest -= 120;
        send(w, kScrollPageUp);
    }
    while (rest <= -120 && isLive(w)) {
        rest += 120;
        send(w, kScrollPageDown);
    }
    if (isLive(w)) send(w, kScrollEndScroll);
}

}  // namespace detail

bool setScrollRange(WindowHandle window, int minimum, int maximum, bool redraw) {
    Window* w = barOf(window);
    if (!w) return false;
    w->scroll.minimum = minimum;
    // A maximum below the minimum collapses the range to one value, as std::clamp on the next line
    // needs ordered bounds.
    w->scroll.maximum = std::max(minimum, maximum);
    w->scroll.position = std::clamp(w->scroll.position, w->scroll.minimum, w->scroll.maximum);
    if (redraw) detail::drawScrollBar(w);
    return true;
}

bool scrollRange(WindowHandle window, int& minimum, int& maximum) {
    Window* w = barOf(window);
    if (!w) return false;
    minimum = w->scroll.minimum;
    maximum = w->scroll.maximum;
    return true;
}

int setScrollPos(WindowHandle window, int position, bool redraw) {
    Window* w = barOf(window);
    if (!w) return 0;
    const int old = w->scroll.position;
    w->scroll.position = std::clamp(position, w->scroll.minimum, w->scroll.maximum);
    if (redraw) detail::drawScrollBar(w);
    return old;
}

int scrollPos(WindowHandle window) {
    Window* w = barOf(window);
    return w ? w->scroll.position : 0;
}

}  // namespace platform
