#pragma once
// Internal state of the window system, shared by its files (window.cpp,
// message_queue.cpp, paint.cpp, scroll_bar.cpp, menu.cpp, input.cpp, and the
// backends). Not for the layers above.
//
// Threading: the set of live windows and the class table are guarded by
// windowMutex(); a window's other fields are touched only on the thread that
// owns it (the GUI thread), except its immutable owner thread id.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/draw_context.h"
#include "platform/window.h"

namespace platform::detail {

struct ClassRecord {
    WindowClass info;
    int windowCount = 0;
};

struct ScrollBarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

}  // namespace platform::detail

namespace platform {

struct Window {
    std::shared_ptr<detail::ClassRecord> windowClass;
    std::string title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Window* parent = nullptr;       // children only
    Window* owner = nullptr;        // top-level windows: the window named as parent
    std::vector<Window*> children;  // bottom of the z-order first
    Rect rect;  // top-level: outer, screen; child: client area in the parent's client
    bool shown = false;
    void* userData = nullptr;
    ThreadId thread = 0;
    Rect update;  // bounds of the update region, client coordinates
    bool erasePending = false;
    Surface surface;  // top-level windows: client area + scroll bar
    std::unique_ptr<DrawContext> ownContext;
    detail::ScrollBarState scroll;
    int openContexts = 0;  // contexts handed out by getDC and not yet released
    bool dirty = false;    // top-level: pixels changed since the last present
    bool destroyed = false;
};

}  // namespace platform

namespace platform::detail {

std::mutex& windowMutex();
// Live check without taking the lock (caller holds it).
bool isLiveLocked(const Window* window);
// Live check that takes the lock.
bool isLive(const Window* window);

bool isTopLevel(const Window* w);
bool hasFrame(const Window* w);
bool hasScrollBar(const Window* w);
// Content (client + scroll bar) rectangle of a top-level window, in screen coordinates.
Rect contentRectOf(const Window* w);
// Client size.
int clientWidth(const Window* w);
int clientHeight(const Window* w);
// Offset of the client's top-left corner inside its top-level window's surface.
Point surfaceOffset(const Window* w);
// Client top-left in screen coordinates.
Point clientOrigin(const Window* w);
Window* topLevelOf(Window* w);
bool visibleChain(const Window* w);
// Where w may draw, in its top-level surface's coordinates: its client area
// clipped by its ancestors' (returned), minus the rectangles put in excluded:
// its children if it has kStyleClipChildren, and the siblings above it (and
// above each ancestor) that have kStyleClipSiblings set on the lower one.
Rect visibleClip(const Window* w, std::vector<Rect>* excluded);

// Top-level windows, bottom first (GUI thread).
std::vector<Window*>& topLevels();
// The deepest visible window at a screen point, and whether the point lies on
// its scroll bar.
Window* hitTest(Point screen, bool* onScrollBar);

// While a modal dialog runs, mouse presses on other windows are dropped and
// keys go to the dialog (null ends it). Returns the previous one.
Window* setModalWindow(Window* w);

// Whether polls sleep to keep their pace (on unless a headless test turns it off).
void setPollPacing(bool on);

// Marks the top-level window of w as changed (to be presented).
void markDirty(Window* w);
// Presents every changed visible top-level now (force) or when the last
// present was at least 16 ms ago. Returns ms until a pending present is due
// (0 when nothing is pending).
int presentChanged(bool force);

// The first window of this thread, parents before children, whose update
// region is not empty and that is visible; null if none.
Window* windowNeedingPaint(ThreadId thread);

// Message queue hooks.
bool isBackendThread();
void setBackendThread(ThreadId thread);
void ensureOwnQueue();             // the calling thread gets a queue and owns windows from now on
void discardQueuedFor(Window* w);  // drops posted messages and timers of a dying window
void discardMouseMessages();       // of the calling thread's queue
// Takes the first mouse button message (down or up, any window) out of the
// calling thread's queue, with the mouse moves before it. False if none.
bool takeQueuedMouseButton(Message& out);
// Takes the first key-down message (and the key-ups before it) out of the
// calling thread's queue and returns its virtual key (0 if there was none).
std::uint32_t takeQueuedKeyDown();
void postToWindowThread(Window* w, const Message& msg);

// Rect helpers.
Rect intersect(const Rect& a, const Rect& b);
Rect unite(const Rect& a, const Rect& b);
bool contains(const Rect& r, Point p);
// a minus b, as up to four rectangles appended to out.
void subtract(const Rect& a, const Rect& b, std::vector<Rect>& out);

// Scroll bar (scroll_bar.cpp): draws the bar of w into its surface; handles a
// button press on it (modal until release).
void drawScrollBar(Window* w);
void trackScrollBar(Window* w, Point screen);
void scrollByWheel(Window* w, int delta);

// Draw contexts (window_context.cpp).
std::unique_ptr<DrawContext> makeContext(Window* w);
void aimContext(DrawContext& context, Window* w, const Rect* clipClient);
void eraseBackground(Window* w, const Rect& clientArea);

}  // namespace platform::detail
