// Paint and invalidation, drawing contexts onto windows, the default window
// procedure.
//
// The update region is kept as its bounding rectangle: painting a little more
// than needed is harmless, and the upper layers only ask whether there is one.

#include <algorithm>

#include "platform/display_scale.h"
#include "platform/draw_context.h"
#include "platform/message.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform {

namespace {

// A handle is itself the Window pointer, so the functions that take one pass it through here
// before dereferencing it.
Window* live(WindowHandle h) { return detail::isLive(h) ? h : nullptr; }

Rect clientArea(const Window* w) {
    return Rect{0, 0, detail::clientWidth(w), detail::clientHeight(w)};
}

// Windows of such a class keep a single context in ownContext, shared by getDC and beginPaint and
// owned by the window. Other windows get a temporary one, which releaseDC or endPaint deletes.
bool wantsOwnContext(const Window* w) {
    return (w->windowClass->info.style & kClassOwnContext) != 0;
}

}  // namespace

namespace detail {

std::unique_ptr<DrawContext> makeContext(Window* w) {
    Window* top = topLevelOf(w);
    auto context = std::make_unique<DrawContext>(top->surface);
    aimContext(*context, w, nullptr);
    return context;
}

// Maps client coordinates onto w's part of the top-level surface. The clip is in surface
// coordinates: with an offset of (10, 30), a clipClient of 5,5-25,15 becomes 15,35-35,45 before it
// is intersected with the visible clip. A kept context comes through here again at each getDC and
// beginPaint, so it follows changes in position and visibility.
void aimContext(DrawContext& context, Window* w, const Rect* clipClient) {
    Window* top = topLevelOf(w);
    if (context.target() != &top->surface) context.setTarget(&top->surface);
    const Point offset = surfaceOffset(w);
    context.setOrigin(offset);
    std::vector<Rect> excluded;
    Rect clip = visibleClip(w, &excluded);
    if (clipClient) {
        const Rect r{clipClient->left + offset.x, clipClient->top + offset.y,
                     clipClient->right + offset.x, clipClient->bottom + offset.y};
        clip = intersect(clip, r);
    }
    context.setClip(clip);
    for (const Rect& r : excluded) context.excludeClip(r);
}

// Draws through a temporary context, so the origin and clip of the window's own context stay as
// they are.
void eraseBackground(Window* w, const Rect& area) {
    const WindowClass& info = w->windowClass->info;
    if (!info.hasBackground) return;
    DrawContext context;
    aimContext(context, w, &area);
    context.fillRect(area, info.background);
    markDirty(w);
}

}  // namespace detail

DrawContext* getDC(WindowHandle window) {
    Window* w = live(window);
    if (!w) return nullptr;
    // releaseDC returns early for an own context, so for those windows this mark has to cover the
    // drawing that follows.
    detail::markDirty(w);
    if (wantsOwnContext(w)) {
        if (!w->ownContext) {
            w->ownContext = detail::makeContext(w);
        } else {
            detail::aimContext(*w->ownContext, w, nullptr);
        }
        return w->ownContext.get();
    }
    // Counts temporary contexts from getDC; own contexts and those made by beginPaint are not
    // included.
    ++w->openContexts;
    return detail::makeContext(w).release();
}

void releaseDC(WindowHandle window, DrawContext* context) {
    if (!context) return;
    Window* w = live(window);
    if (w && w->ownContext.get() == context) return;
    if (w) {
        detail::markDirty(w);
        if (w->openContexts > 0) --w->openContexts;
    }
    delete context;
}

bool invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
    Window* w = live(window);
    if (!w) return false;
    const Rect r = rect ? detail::intersect(*rect, clientArea(w)) : clientArea(w);
    if (r.empty()) return true;
    w->update = detail::unite(w->update, r);
    // A later call with erase false does not cancel an erase that is already pending.
    w->erasePending = w->erasePending || erase;
    // Without clip-children the parent's painting covers its children, so they
    // must paint again afterwards.
    if (!(w->style & kStyleClipChildren)) {
        for (Window* child : w->children) {
            // The child clips this to its own client area in the recursive call. With r
            // 10,10-50,50 and a child at (30, 20), inChild is -20,-10 to 20,30, of which 0,0-20,30
            // remains.
            const Rect inChild{r.left - child->rect.left, r.top - child->rect.top,
                               r.right - child->rect.left, r.bottom - child->rect.top};
            if (child->shown) invalidateRect(child, &inChild, erase);
        }
    }
    return true;
}

bool validateRect(WindowHandle window, const Rect* rect) {
    Window* w = live(window);
    if (!w) return false;
    if (!rect) {
        w->update = Rect{};
        w->erasePending = false;
        return true;
    }
    // What is left is widened to its bounds again. From an update of 0,0-100,100, validating
    // 0,0-100,40 leaves 0,40-100,100, but validating 40,40-60,60 in the middle leaves the whole
    // rectangle pending.
    std::vector<Rect> rest;
    detail::subtract(w->update, *rect, rest);
    Rect bounds{};
    for (const Rect& r : rest) bounds = detail::unite(bounds, r);
    w->update = bounds;
    if (bounds.empty()) w->erasePending = false;
    return true;
}

bool getUpdateRect(WindowHandle window, Rect* out, bool erase) {
    Window* w = live(window);
    if (!w) return false;
    if (out) *out = w->update;
    if (w->update.empty()) return false;
    if (erase && w->erasePending) {
        detail::eraseBackground(w, w->update);
        // The region itself stays pending; clearing the flag keeps beginPaint from erasing a
        // second time.
        w->erasePending = false;
    }
    return true;
}

bool updateWindow(WindowHandle window) {
    Window* w = live(window);
    if (!w) return false;
    if (!w->update.empty() && detail::visibleChain(w)) {
        detail::markDirty(w);
        // Runs the procedure before returning. The region is not cleared here; that is left to
        // beginPaint or validateRect inside the procedure.
        w->windowClass->info.procedure(w, kMsgPaint, 0, 0);
    }
    return true;
}

void paintPendingWindows() {
    const ThreadId self = currentThreadId();
    // A window that paints without validating would come back for ever.
    for (int guard = 0; guard < 1000; ++guard) {
        Window* w = detail::windowNeedingPaint(self);
        if (!w) break;
        w->windowClass->info.procedure(w, kMsgPaint, 0, 0);
        // Still being next in line means the window did not validate, so it is done here. Windows
        // that keep invalidating each other can slip past this test, and then the loop bound ends
        // the round.
        if (detail::windowNeedingPaint(self) == w) validateRect(w, nullptr);
    }
    detail::presentChanged(true);
}

DrawContext* beginPaint(WindowHandle window, PaintInfo& info) {
    info = PaintInfo{};
    Window* w = live(window);
    if (!w) return nullptr;
    info.paintRect = w->update;
    if (w->erasePending && !w->update.empty()) {
        detail::eraseBackground(w, w->update);
        info.erased = true;
    }
    // Cleared after the erase, which needs the region, and before the caller draws, so an
    // invalidateRect made during painting stays pending for the next paint.
    w->update = Rect{};
    w->erasePending = false;
    detail::markDirty(w);
    if (wantsOwnContext(w)) {
        if (!w->ownContext) w->ownContext = detail::makeContext(w);
        detail::aimContext(*w->ownContext, w, &info.paintRect);
        info.context = w->ownContext.get();
    } else {
        auto context = detail::makeContext(w);
        detail::aimContext(*context, w, &info.paintRect);
        info.context = context.release();
    }
    return info.context;
}

void endPaint(WindowHandle window, PaintInfo& info) {
    Window* w = live(window);
    if (w && w->ownContext.get() == info.context) {
        // Lifts the paint clip, so code still holding this pointer from an earlier getDC can draw
        // on the whole visible window again.
        detail::aimContext(*w->ownContext, w, nullptr);
    } else {
        delete info.context;
    }
    info.context = nullptr;
}

double windowScale(WindowHandle window) {
    Window* w = live(window);
    return w ? detail::topLevelOf(w)->surface.scale() : displayScale();
}

bool captureClient(WindowHandle window, Surface& out) {
    Window* w = live(window);
    if (!w) return false;
    const Window* top = detail::topLevelOf(w);
    const Point offset = detail::surfaceOffset(w);
    const double scale = top->surface.scale();
    out = Surface::forLogical(detail::clientWidth(w), detail::clientHeight(w), scale, 0);
    // The loops below count device pixels, while the client offset is logical, hence the
    // conversion.
    const Point from = toDevice(offset, scale);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (top->surface.contains(from.x + x, from.y + y))
                out.at(x, y) = top->surface.at(from.x + x, from.y + y);
        }
    }
    return true;
}

LResult defaultWindowProcedure(WindowHandle window, std::uint32_t message, WParam wparam,
                               LParam lparam) {
    Window* w = live(window);
    if (!w) return 0;
    switch (message) {
        case kMsgPaint: {
            // Beginning and ending with nothing drawn between still erases a pending background
            // and empties the update region, so the window stops asking for paint.
            PaintInfo info;
            beginPaint(w, info);
            endPaint(w, info);
            return 0;
        }
        case kMsgClose: destroyWindow(w); return 0;
        case kMsgNcLeftButtonDown:
            if (wparam == kHitVScroll) {
                // The position is packed as x in the low word and y in the high word. The signed
                // casts keep negative coordinates: 0xFFF6 becomes -10, not 65526.
                detail::trackScrollBar(
                    w,
                    Point{
                        static_cast<std::int16_t>(lowWord(static_cast<std::uintptr_t>(lparam))),
                        static_cast<std::int16_t>(highWord(static_cast<std::uintptr_t>(lparam)))});
            }
            return 0;
        case kMsgKeyDown:
        case kMsgKeyUp:
            // A focused child that leaves a key unhandled: its top-level window's keys.
            if (w->parent) {
                // The test against w keeps a window from sending the key to itself without end.
                if (Window* top = detail::topLevelOf(w); top && top != w)
                    return sendMessage(top, message, wparam, lparam);
            }
            return 0;
        case kMsgMouseWheel:
            // Wheel turns scroll a window's bar; windows without one hand it to their parent.
            if (detail::hasScrollBar(w)) {
                // The turn is the signed high word, so 0xFF88 is -120.
                detail::scrollByWheel(w, static_cast<std::int16_t>(highWord(wparam)));
            } else if (w->parent) {
                // Sent as a message, so the parent's own procedure sees it first; if it ends up
                // here again, it climbs another level.
                return sendMessage(w->parent, message, wparam, lparam);
            }
            return 0;
        default: return 0;
    }
}

}  // namespace platform
