// Windows: classes, creation and destruction, user data, geometry, showing,
// z-order, coordinate mapping, hit testing, visible clip, presenting.
//
// Contents: window internals, clip and hit tests, presenting, classes, creation and queries,
// geometry, backend.

#include <algorithm>
#include <map>
#include <unordered_set>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display_scale.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace platform {

namespace {

// Guards g_classes, g_live and each class's windowCount. The z-order list, the backend pointer and
// the fields of a window are used without it. It is not recursive, so isLive must not be called
// while it is held.
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<detail::ClassRecord>> g_classes;
// Membership here is what makes a handle valid. A stale pointer is only looked up by its address,
// so testing it does not touch freed memory.
std::unordered_set<const Window*> g_live;
// Z-order from bottom to top: the last entry is the topmost window.
std::vector<Window*> g_topLevels;
std::unique_ptr<Backend> g_backend;

Window* liveOrNull(WindowHandle h) { return detail::isLive(h) ? h : nullptr; }

// Calls the window procedure directly, bypassing the queue. The handler may destroy w, so a caller
// that goes on using w must ask isLive again; destroyTree is exempt because its destroyed flag
// stops a nested destroy.
void sendDirect(Window* w, std::uint32_t message, WParam wparam, LParam lparam) {
    if (w->windowClass && w->windowClass->info.procedure)
        w->windowClass->info.procedure(w, message, wparam, lparam);
}

// Children are not reported: they have no native window and draw into the surface of their
// top-level window.
void notifyBackend(Window* w) {
    if (g_backend && detail::isTopLevel(w)) g_backend->windowChanged(w);
}

// Keeps a top-level window's surface matched to its content area. A content area of 300 x 200 at
// scale 1.5 needs 450 x 300 device pixels.
void resizeSurface(Window* w) {
    if (!detail::isTopLevel(w)) return;
    const Rect content = detail::contentRectOf(w);
    // The surface holds device pixels at the display scale; the window's
    // geometry stays logical.
    const double scale = displayScale();
    Surface next = Surface::forLogical(std::max(0, content.width()), std::max(0, content.height()),
                                       scale, toPixel(w->windowClass->info.background));
    if (next.width() == w->surface.width() && next.height() == w->surface.height() &&
        scale == w->surface.scale())
        return;
    // The overlapping part of the old picture is kept, and the rest shows the class background.
    // After a scale change the old pixels would have the wrong size, so none are copied.
    if (scale == w->surface.scale())
        for (int y = 0; y < std::min(next.height(), w->surface.height()); ++y)
            std::copy_n(w->surface.row(y), std::min(next.width(), w->surface.width()), next.row(y));
    w->surface = std::move(next);
    // The bar lies along the right edge of the content, which may just have moved.
    detail::drawScrollBar(w);
}

void invalidateAll(Window* w) {
    w->update = Rect{0, 0, detail::clientWidth(w), detail::clientHeight(w)};
    w->erasePending = true;
    // A client area of 0 x 50 is stored as all zeros, the form used for "nothing to paint".
    if (w->update.empty()) w->update = Rect{};
}

// Unlinks w from everything that can reach it and deletes it last. The backend is told while the
// handle is still live, and the children must already be gone.
void freeWindow(Window* w) {
    detail::discardQueuedFor(w);
    if (w->parent) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    } else {
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w),
                          g_topLevels.end());
        if (g_backend) g_backend->windowDestroyed(w);
    }
    // Owned windows outlive their owner. Clearing the link keeps parentWindow from returning a
    // deleted window. Only top-level windows are searched because a child gets a parent instead of
    // an owner.
    for (Window* other : g_topLevels) {
        if (other->owner == w) other->owner = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_live.erase(w);
        // Once this count is back to zero the class can be unregistered.
        if (w->windowClass) --w->windowClass->windowCount;
    }
    delete w;
}

// Messages go from the parent down, while memory is freed from the leaves up. For P with child C:
// P gets kMsgDestroy, C gets kMsgDestroy, C is freed, P is freed.
void destroyTree(Window* w) {
    // Set before the message so that a handler calling destroyWindow on the same window returns at
    // once instead of freeing it twice.
    w->destroyed = true;
    sendDirect(w, kMsgDestroy, 0, 0);
    // Iterates over a copy because freeWindow removes each child from w->children.
    std::vector<Window*> children = w->children;
    for (Window* child : children) {
        // The handler of w or of an earlier child may have destroyed this one already, so liveness
        // is tested before the pointer is followed.
        if (detail::isLive(child) && !child->destroyed) destroyTree(child);
    }
    freeWindow(w);
}

}  // namespace

// ---- window internals ---------------------------------------------------------------------------
namespace detail {

std::mutex& windowMutex() { return g_mutex; }
// For callers that already hold the mutex, as createWindow does; isLive would lock it a second
// time.
bool isLiveLocked(const Window* w) { return w && g_live.count(w) != 0; }
bool isLive(const Window* w) {
    if (!w) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_live.count(w) != 0;
}

bool isTopLevel(const Window* w) { return w->parent == nullptr; }
bool hasFrame(const Window* w) { return isTopLevel(w) && (w->style & kStylePopup) == 0; }
bool hasScrollBar(const Window* w) { return (w->style & kStyleVScroll) != 0; }

// The area inside border and caption, scroll bar included. It is in screen coordinates for a
// top-level window; a child has no frame, so its own rectangle comes back in the parent's client
// coordinates.
Rect contentRectOf(const Window* w) {
    Rect r = w->rect;
    if (hasFrame(w)) {
        r.left += kFrameBorder;
        r.right -= kFrameBorder;
        r.top += kFrameBorder + kFrameCaption;
        r.bottom -= kFrameBorder;
    }
    // A window smaller than its frame gets an empty area instead of an inverted one: with a border
    // of 6, a width of 10 gives left 6 and right 4, and right is raised to 6.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The scroll bar is vertical, so it takes away from the width only; clientHeight has no such term.
int clientWidth(const Window* w) {
    const int width = isTopLevel(w) ? contentRectOf(w).width() : w->rect.width();
    return std::max(0, width - (hasScrollBar(w) ? kScrollBarWidth : 0));
}
int clientHeight(const Window* w) {
    return std::max(0, isTopLevel(w) ? contentRectOf(w).height() : w->rect.height());
}

// Adds up the positions from w to just below the top-level window, which itself gives 0,0. A child
// at 10,20 inside a child at 5,5 gives 15,25. The result is logical, not device pixels.
Point surfaceOffset(const Window* w) {
    Point p{};
    for (const Window* c = w; c && !isTopLevel(c); c = c->parent) {
        p.x += c->rect.left;
        p.y += c->rect.top;
    }
    return p;
}

// Screen position of the client corner: with the content at 100,130 and an offset of 15,25 it is
// 115,155.
Point clientOrigin(const Window* w) {
    const Window* top = w;
    while (!isTopLevel(top)) top = top->parent;
    const Rect content = contentRectOf(top);
    const Point offset = surfaceOffset(w);
    return Point{content.left + offset.x, content.top + offset.y};
}

// Null in gives null out, which topLevelWindow relies on for dead handles.
Window* topLevelOf(Window* w) {
    while (w && !isTopLevel(w)) w = w->parent;
    return w;
}

// One hidden ancestor hides the whole branch. Owners are not followed, and null counts as visible,
// so callers check the handle first.
bool visibleChain(const Window* w) {
    for (; w; w = w->parent) {
        if (!w->shown) return false;
    }
    return true;
}

// ---- clip and hit tests -------------------------------------------------------------------------

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Disjoint inputs give an inverted rectangle (0..10 and 20..30 give left 20, right 10), which
    // is replaced by the zero rectangle.
    if (r.empty()) return Rect{};
    return r;
}

// The bounding box, which can cover area that is in neither input. Empty inputs are skipped, or a
// zero rectangle would stretch the box to the origin.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Appends a minus b as at most four pieces that do not overlap: full-width bands above and below,
// then strips beside the cut. With a = 0,0,10,10 and b = 2,3,6,7 the pieces are 0,0,10,3;
// 0,7,10,10; 0,3,2,7 and 6,3,10,7, together 84 of the 100 pixels.
void subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    const Rect cut = intersect(a, b);
    if (cut.empty()) {
        if (!a.empty()) out.push_back(a);
        return;
    }
    if (cut.top > a.top) out.push_back(Rect{a.left, a.top, a.right, cut.top});
    if (cut.bottom < a.bottom) out.push_back(Rect{a.left, cut.bottom, a.right, a.bottom});
    if (cut.left > a.left) out.push_back(Rect{a.left, cut.top, cut.left, cut.bottom});
    if (cut.right < a.right) out.push_back(Rect{cut.right, cut.top, a.right, cut.bottom});
}

// Returns the client area of w cut down by every ancestor's client area, in logical surface
// coordinates. The areas covered by other windows are appended to excluded, which may be null when
// only the outer bounds matter.
Rect visibleClip(const Window* w, std::vector<Rect>* excluded) {
    auto surfaceRectOf = [](const Window* c) {
        const Point o = surfaceOffset(c);
        return Rect{o.x, o.y, o.x + clientWidth(c), o.y + clientHeight(c)};
    };
    Rect clip = surfaceRectOf(w);
    for (const Window* a = w->parent; a; a = a->parent) clip = intersect(clip, surfaceRectOf(a));
    if (!excluded) return clip;
    if (w->style & kStyleClipChildren) {
        for (const Window* child : w->children) {
            if (child->shown) excluded->push_back(intersect(clip, surfaceRectOf(child)));
        }
    }
    // Climbs the ancestors as well, since a window lying over a parent also covers w. Each level
    // counts only if that window has the clip-siblings style.
    for (const Window* c = w; c->parent; c = c->parent) {
        if (!(c->style & kStyleClipSiblings)) continue;
        const auto& siblings = c->parent->children;
        auto it = std::find(siblings.begin(), siblings.end(), c);
        // Later siblings are higher in the z-order, so only those after c can cover it.
        for (++it; it != siblings.end(); ++it) {
            if ((*it)->shown) excluded->push_back(intersect(clip, surfaceRectOf(*it)));
        }
    }
    // Windows that lie wholly outside the clip were cut down to empty rectangles above.
    excluded->erase(
        std::remove_if(excluded->begin(), excluded->end(), [](const Rect& r) { return r.empty(); }),
        excluded->end());
    return clip;
}

std::vector<Window*>& topLevels() { return g_topLevels; }

// Finds the topmost shown window at a logical screen position, then descends to the deepest shown
// child there. The flag is cleared first, so it is valid on every return path.
Window* hitTest(Point screen, bool* onScrollBar) {
    if (onScrollBar) *onScrollBar = false;
    for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
        Window* top = *it;
        if (!top->shown || !contains(top->rect, screen)) continue;
        if (!contains(contentRectOf(top), screen)) return top;  // on the frame
        Window* w = top;
        for (;;) {
            const Point origin = clientOrigin(w);
            const Point local{screen.x - origin.x, screen.y - origin.y};
            // Past the client width lies the scroll bar strip. It is tested before the children so
            // that a child reaching under the bar does not catch the hit. Only a top-level
            // window's bar sets the flag.
            if (local.x >= clientWidth(w)) {
                if (onScrollBar && hasScrollBar(w) && w == top) *onScrollBar = true;
                return w;
            }
            Window* hit = nullptr;
            // Walks backwards so that the topmost of overlapping siblings wins.
            for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
                if ((*c)->shown && contains((*c)->rect, local)) {
                    hit = *c;
                    break;
                }
            }
            if (!hit) return w;
            w = hit;
        }
    }
    return nullptr;
}

// ---- presenting ---------------------------------------------------------------------------------

void markDirty(Window* w) {
    // Presenting works on whole surfaces, so drawing in a child marks its top-level window.
    if (Window* top = topLevelOf(w)) top->dirty = true;
}

// Shows dirty windows at most once per 16 ms unless forced, and returns how many milliseconds to
// wait, or 0 when nothing is left to wait for. With the last pass at 1000 and now at 1010 it
// returns 6 and the windows stay dirty for the next call.
int presentChanged(bool force) {
    static std::uint64_t lastPresent = 0;
    const std::uint64_t now = microseconds() / 1000;
    bool pending = false;
    // A hidden window does not count, but it keeps its dirty flag until it is shown.
    for (Window* w : g_topLevels) pending = pending || (w->dirty && w->shown);
    if (!pending) return 0;
    if (!force && now - lastPresent < 16) return static_cast<int>(16 - (now - lastPresent));
    lastPresent = now;
    for (Window* w : g_topLevels) {
        if (!w->dirty || !w->shown) continue;
        // Cleared before presenting, so a mark set during the call is not lost.
        w->dirty = false;
        if (g_backend) g_backend->present(w, w->surface);
    }
    return 0;
}

// Windows are found from the bottom up: the lists are pushed in reverse, so the stack yields the
// lowest first and those above are painted later, over it.
Window* windowNeedingPaint(ThreadId thread) {
    // Depth first, parents before children.
    std::vector<Window*> stack(g_topLevels.rbegin(), g_topLevels.rend());
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        // Skips the whole subtree; its update areas stay pending. A window of another thread is
        // not returned, but its children are still searched.
        if (!w->shown || w->destroyed) continue;
        if (w->thread == thread && !w->update.empty()) return w;
        for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) stack.push_back(*c);
    }
    return nullptr;
}

}  // namespace detail

// ---- classes ------------------------------------------------------------------------------------
ColorValue systemColour(int index) {
    // The values are greys, so they read the same as ColorValue and as Pixel.
    switch (index) {
        case kSysColourWindow: return 0xFFFFFF;
        case kSysColourMenu:
        case kSysColourButtonFace: return 0xF0F0F0;
        default: return 0xC0C0C0;
    }
}

bool registerWindowClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || !windowClass.procedure) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    // A duplicate name is refused and the first registration stays in force.
    if (g_classes.count(windowClass.name)) return false;
    auto record = std::make_shared<detail::ClassRecord>();
    record->info = windowClass;
    g_classes[windowClass.name] = record;
    return true;
}

bool unregisterWindowClass(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_classes.find(name);
    // Windows are counted in under this same lock, so none can be created from the class between
    // this test and the erase.
    if (it == g_classes.end() || it->second->windowCount > 0) return false;
    g_classes.erase(it);
    return true;
}

bool isWindowClassRegistered(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_classes.count(name) != 0;
}

// ---- creation and queries -----------------------------------------------------------------------
WindowHandle createWindow(const std::string& className, const std::string& title,
                          std::uint32_t style, std::uint32_t exStyle, int x, int y, int width,
                          int height, WindowHandle parent, void* createData) {
    // Until it enters g_live the window is linked nowhere, so a failure can simply delete it.
    auto* w = new Window;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_classes.find(className);
        const bool child = (style & kStyleChild) != 0;
        // A child needs a live parent. Any other window may have none, but a dead handle is
        // refused.
        if (it == g_classes.end() || (child && !detail::isLiveLocked(parent)) ||
            (parent && !detail::isLiveLocked(parent))) {
            delete w;
            return nullptr;
        }
        w->windowClass = it->second;
        // Taken under the lock that covered the lookup, so the class cannot be unregistered in
        // between.
        ++w->windowClass->windowCount;
        if (child) {
            w->parent = parent;
        } else {
            // Without the child style the parent argument only names an owner: the window stays
            // top-level, with its own surface and z-order place.
            w->owner = parent;
        }
        g_live.insert(w);
    }
    detail::ensureOwnQueue();
    w->title = title;
    // Visibility is kept in w->shown alone; windowStyle adds the bit back when asked.
    w->style = style & ~kStyleVisible;
    w->exStyle = exStyle;
    w->thread = currentThreadId();
    w->rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
    if (w->parent) {
        w->parent->children.push_back(w);
    } else {
        // The surface and the backend's record exist before kMsgCreate is sent, so the handler can
        // already draw, move or show the window.
        g_topLevels.push_back(w);
        resizeSurface(w);
        if (g_backend) g_backend->windowCreated(w);
    }
    invalidateAll(w);
    // A result of -1 rejects the window, which then still receives kMsgDestroy. If the handler had
    // destroyed it itself, destroyWindow finds a dead handle and does nothing.
    if (w->windowClass->info.procedure(w, kMsgCreate, 0, reinterpret_cast<LParam>(createData)) ==
        -1) {
        destroyWindow(w);
        return nullptr;
    }
    // The handler may report success and yet have destroyed the window.
    if (!detail::isLive(w)) return nullptr;
    if (style & kStyleVisible) showWindow(w, kShowNormal);
    return w;
}

bool destroyWindow(WindowHandle window) {
    Window* w = liveOrNull(window);
    if (!w) return false;
    // Reached from inside the window's own destruction, for example from its kMsgDestroy handler.
    if (w->destroyed) return true;
    // Copied now because w is deleted by destroyTree.
    Window* parent = w->parent;
    const Rect area = w->rect;
    const bool wasShown = w->shown;
    destroyTree(w);
    // The parent has to repaint the spot the child covered, unless a handler destroyed the parent
    // meanwhile.
    if (parent && wasShown && detail::isLive(parent)) invalidateRect(parent, &area, true);
    return true;
}

// Turns false as soon as destruction begins, while functions that only need a live handle, such as
// windowUserData, still work inside the kMsgDestroy handler.
bool isWindow(WindowHandle window) { return detail::isLive(window) && !window->destroyed; }

void* setWindowUserData(WindowHandle window, void* data) {
    Window* w = liveOrNull(window);
    if (!w) return nullptr;
    // The caller gets the previous value back; null can mean either none or a dead window.
    void* old = w->userData;
    w->userData = data;
    return old;
}

void* windowUserData(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? w->userData : nullptr;
}

WindowHandle parentWindow(WindowHandle window) {
    Window* w = liveOrNull(window);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}
WindowHandle topLevelWindow(WindowHandle window) { return detail::topLevelOf(liveOrNull(window)); }
ThreadId windowThread(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? w->thread : 0;
}
std::string windowTitle(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? w->title : std::string();
}
std::string windowClassName(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? w->windowClass->info.name : std::string();
}
std::uint32_t windowStyle(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? (w->style | (w->shown ? kStyleVisible : 0u)) : 0u;
}

// ---- geometry -----------------------------------------------------------------------------------
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    // The position is in screen coordinates for a top-level window and in the parent's client
    // coordinates for a child. The size is the outer one, frame included.
    Window* w = liveOrNull(window);
    if (!w) return false;
    const Rect old = w->rect;
    const Rect next{x, y, x + std::max(0, width), y + std::max(0, height)};
    // An unchanged rectangle causes no repaint, backend call or message.
    if (old.left == next.left && old.top == next.top && old.right == next.right &&
        old.bottom == next.bottom) {
        return true;
    }
    const bool moved = old.left != next.left || old.top != next.top;
    const bool sized = old.width() != next.width() || old.height() != next.height();
    w->rect = next;
    resizeSurface(w);
    // A top-level window that only moves keeps a valid surface and needs no repainting.
    if (sized || !detail::isTopLevel(w))
        invalidateAll(w);  // a child's pixels are at their new place
    if (repaint && w->parent && w->shown) invalidateRect(w->parent, &old, true);
    detail::markDirty(w);
    notifyBackend(w);
    if (moved) {
        // kMsgMove carries the content corner on the screen for a top-level window: placed at
        // 100,100 with a border of 4 and a caption of 20, it reports 104,124. A child reports its
        // position in the parent.
        Point origin = detail::clientOrigin(w);
        if (w->parent) origin = Point{next.left, next.top};
        sendDirect(w, kMsgMove, 0, makeLParam(origin.x, origin.y));
    }
    // The kMsgMove handler may have destroyed the window.
    if (sized && detail::isLive(w)) {
        sendDirect(w, kMsgSize, 0, makeLParam(detail::clientWidth(w), detail::clientHeight(w)));
    }
    return true;
}

bool bringWindowToTop(WindowHandle window, int x, int y, int width, int height,
                      std::uint32_t flags) {
    Window* w = liveOrNull(window);
    if (!w) return false;
    if (!(flags & kPlaceNoZOrder)) {
        auto& list = w->parent ? w->parent->children : g_topLevels;
        // Moving the entry to the end of its list puts the window above its siblings.
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        list.push_back(w);
        if (w->parent && w->shown) invalidateAll(w);
        detail::markDirty(w);
        notifyBackend(w);
    }
    // Skipped only when both flags are set. With one set, the current value stands in for it:
    // kPlaceNoSize with x = 50 moves the window and keeps its width and height.
    if ((flags & (kPlaceNoMove | kPlaceNoSize)) != (kPlaceNoMove | kPlaceNoSize)) {
        const Rect r = w->rect;
        const int nx = (flags & kPlaceNoMove) ? r.left : x;
        const int ny = (flags & kPlaceNoMove) ? r.top : y;
        const int nw = (flags & kPlaceNoSize) ? r.width() : width;
        const int nh = (flags & kPlaceNoSize) ? r.height() : height;
        moveWindow(w, nx, ny, nw, nh, true);
    }
    return true;
}

Rect windowRect(WindowHandle window) {
    Window* w = liveOrNull(window);
    if (!w) return Rect{};
    if (detail::isTopLevel(w)) return w->rect;
    // Children have no frame, so the client origin is also the outer corner. The size comes from
    // rect, which includes a scroll bar that clientRect leaves out.
    const Point o = detail::clientOrigin(w);
    return Rect{o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
}

Rect clientRect(WindowHandle window) {
    Window* w = liveOrNull(window);
    if (!w) return Rect{};
    return Rect{0, 0, detail::clientWidth(w), detail::clientHeight(w)};
}

bool showWindow(WindowHandle window, int command) {
    Window* w = liveOrNull(window);
    if (!w) return false;
    const bool before = w->shown;
    const bool show = command != kShowHide;
    // The result is the earlier state, not success, so hiding a hidden window returns false just
    // as a dead handle does.
    if (before == show) return before;
    w->shown = show;
    if (show) {
        invalidateAll(w);
        if (detail::isTopLevel(w)) detail::drawScrollBar(w);
    } else if (w->parent) {
        // Hiding a child uncovers part of the parent, which must paint there.
        const Rect area = w->rect;
        invalidateRect(w->parent, &area, true);
    }
    detail::markDirty(w);
    notifyBackend(w);
    // Sent last, since the handler may destroy w; only the local copy is used after it.
    sendDirect(w, kMsgShowWindow, show ? 1 : 0, 0);
    return before;
}

// Needs every ancestor shown, unlike the visible bit of windowStyle, which reflects the window's
// own flag.
bool isWindowVisible(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w && detail::visibleChain(w);
}

// Without a backend the screen counts as 1024 x 768.
int screenWidth() { return g_backend ? g_backend->screenWidth() : 1024; }
int screenHeight() { return g_backend ? g_backend->screenHeight() : 768; }

bool clientToScreen(WindowHandle window, Point& point) {
    Window* w = liveOrNull(window);
    if (!w) return false;
    const Point o = detail::clientOrigin(w);
    point.x += o.x;
    point.y += o.y;
    return true;
}

bool screenToClient(WindowHandle window, Point& point) {
    Window* w = liveOrNull(window);
    if (!w) return false;
    const Point o = detail::clientOrigin(w);
    point.x -= o.x;
    point.y -= o.y;
    return true;
}

// A null window on either side stands for the screen. With origins 100,50 for from and 30,20 for
// to, each point shifts by 70,30. Both handles are checked before the loop, so a failure leaves
// the points unchanged.
bool mapPoints(WindowHandle from, WindowHandle to, Point* points, int count) {
    Point shift{};
    if (from) {
        Window* w = liveOrNull(from);
        if (!w) return false;
        const Point o = detail::clientOrigin(w);
        shift.x += o.x;
        shift.y += o.y;
    }
    if (to) {
        Window* w = liveOrNull(to);
        if (!w) return false;
        const Point o = detail::clientOrigin(w);
        shift.x -= o.x;
        shift.y -= o.y;
    }
    for (int i = 0; i < count; ++i) {
        points[i].x += shift.x;
        points[i].y += shift.y;
    }
    return true;
}

WindowHandle windowFromPoint(Point screenPoint) { return detail::hitTest(screenPoint, nullptr); }

// ---- backend ------------------------------------------------------------------------------------
void installBackend(std::unique_ptr<Backend> backend) {
    // Destroys any backend installed before; passing null just removes it.
    g_backend = std::move(backend);
    detail::setBackendThread(g_backend ? currentThreadId() : 0);
    if (!g_backend) return;
    // Windows may be older than the backend, so it is told of each one, and the dirty mark gets
    // their pictures presented.
    for (Window* w : g_topLevels) {
        g_backend->windowCreated(w);
        w->dirty = true;
    }
}

Backend* currentBackend() { return g_backend.get(); }

// Logical screen coordinates without the frame; the SDL backend places and sizes its native window
// by this. A dead handle gives an empty rectangle.
Rect windowContentRect(WindowHandle window) {
    Window* w = liveOrNull(window);
    return w ? detail::contentRectOf(w) : Rect{};
}

void forEachTopLevel(void (*fn)(WindowHandle, void*), void* context) {
    // A copy, so that fn may create, destroy or reorder windows. The order is bottom to top, and
    // the SDL backend relies on this when it takes the last visible window as the top one.
    std::vector<Window*> copy = g_topLevels;
    for (Window* w : copy) fn(w, context);
}

}  // namespace platform
