#pragma once
// Windows: classes, creation and destruction, user data, geometry, showing,
// z-order, screen metrics, coordinate mapping, drawing contexts, paint and
// invalidation, timers.
//
// Top-level windows have a frame (kFrameBorder on the left, right and bottom
// edge, kFrameBorder + kFrameCaption on top) unless created with kStylePopup,
// and a vertical scroll bar of kScrollBarWidth pixels at the right of the
// client area when created with kStyleVScroll. Positions and sizes given to
// createWindow / moveWindow are the outer window rectangle, as the layout code
// above expects (a 615 x 359 client area makes a 625 x 387 window). The
// desktop backend leaves the frame to the window manager and shows the client
// area plus scroll bar as its native window.
//
// Child windows have no frame; they draw into their top-level window's pixels
// at their offset, clipped to themselves and their ancestors; a parent with
// kStyleClipChildren does not draw over its children. A window's pixels
// persist between paints.

#include <cstdint>
#include <string>

#include "platform/message.h"
#include "platform/surface.h"

namespace platform {

class DrawContext;

using WindowProcedure = LResult (*)(WindowHandle window, std::uint32_t message, WParam wparam,
                                    LParam lparam);

// Window styles (the bit values the window code above is written with).
enum : std::uint32_t {
    kStylePopup = 0x80000000u,  // top-level without frame
    kStyleChild = 0x40000000u,
    kStyleVisible = 0x10000000u,
    kStyleClipSiblings = 0x04000000u,
    kStyleClipChildren = 0x02000000u,
    kStyleVScroll = 0x00200000u,
    kStyleSysMenu = 0x00080000u,
};
// Extended styles are accepted and kept; they change nothing here.

// Frame and scroll bar metrics, pixels.
constexpr int kFrameBorder = 5;
constexpr int kFrameCaption = 18;
constexpr int kScrollBarWidth = 15;

// Class styles.
enum : std::uint32_t {
    kClassOwnContext = 0x20u,  // getDC hands out one persistent context per window
};

// System colours (colour index -> colour value), for class backgrounds.
enum : int {
    kSysColourMenu = 4,  // background brush value 5 is this colour
    kSysColourWindow = 5,
    kSysColourButtonFace = 15,
};
ColorValue systemColour(int index);

struct WindowClass {
    std::string name;
    WindowProcedure procedure = nullptr;
    std::uint32_t style = 0;    // kClass... bits
    bool hasBackground = true;  // false: paint does not erase
    ColorValue background = 0xFFFFFF;
    int largeIconId = 0;  // resource ids (resources.h); 0 = the standard icon
    int smallIconId = 0;
};

// False if the name is taken or the procedure is null.
bool registerWindowClass(const WindowClass& windowClass);
// False if the class does not exist or windows of it still exist.
bool unregisterWindowClass(const std::string& name);
bool isWindowClassRegistered(const std::string& name);

// Creates a window of a registered class. kMsgCreate is sent before this
// returns (lparam = createData); a window of a class that is unknown, or a
// child without a parent, is not created (null). With kStyleVisible the window
// is shown at once. Top-level windows belong to no parent's geometry but
// parent may still name an owner.
WindowHandle createWindow(const std::string& className, const std::string& title,
                          std::uint32_t style, std::uint32_t exStyle, int x, int y, int width,
                          int height, WindowHandle parent, void* createData = nullptr);

// Sends kMsgDestroy to the window and then to each of its children (depth
// first), kills their timers, frees them. Handles become invalid; the platform
// ignores calls on them. False if the window does not exist.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);

// The calling window procedure's default handling: paint validates (and erases
// the background), close destroys the window, everything else returns 0.
LResult defaultWindowProcedure(WindowHandle window, std::uint32_t message, WParam wparam,
                               LParam lparam);

// A pointer-sized slot per window, null at creation. Returns the previous value.
void* setWindowUserData(WindowHandle window, void* data);
void* windowUserData(WindowHandle window);

WindowHandle parentWindow(WindowHandle window);
WindowHandle topLevelWindow(WindowHandle window);  // the window itself for a top-level one
ThreadId windowThread(WindowHandle window);
std::string windowTitle(WindowHandle window);
std::string windowClassName(WindowHandle window);
std::uint32_t windowStyle(WindowHandle window);

// --- geometry ---------------------------------------------------------------
// Moves and sizes the window: outer rectangle in screen coordinates for a
// top-level window, in the parent's client coordinates for a child. Sends
// kMsgMove / kMsgSize when they change. repaint invalidates the window.
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);

enum : std::uint32_t {
    kPlaceNoSize = 0x1u,
    kPlaceNoMove = 0x2u,
    kPlaceNoZOrder = 0x4u,
    kPlaceNoActivate = 0x10u,
};
// Places the window on top of its siblings (top-level: of every window),
// moving and sizing it unless kPlaceNoMove / kPlaceNoSize say otherwise.
bool bringWindowToTop(WindowHandle window, int x = 0, int y = 0, int width = 0, int height = 0,
                      std::uint32_t flags = kPlaceNoMove | kPlaceNoSize);

Rect windowRect(WindowHandle window);  // outer rectangle, screen coordinates
Rect clientRect(WindowHandle window);  // (0, 0, client width, client height)

enum : int { kShowHide = 0, kShowNormal = 1 };
// Returns whether the window was visible before.
bool showWindow(WindowHandle window, int command = kShowNormal);
bool isWindowVisible(WindowHandle window);  // it and all its ancestors shown

// Screen size in pixels (headless: 1024 x 768 unless set otherwise).
int screenWidth();
int screenHeight();

// Client <-> screen coordinates; mapPoints maps from one window's client area to
// another's (null = the screen).
bool clientToScreen(WindowHandle window, Point& point);
bool screenToClient(WindowHandle window, Point& point);
bool mapPoints(WindowHandle from, WindowHandle to, Point* points, int count);

// The visible window under a screen point (the deepest child), or null.
WindowHandle windowFromPoint(Point screenPoint);

// --- drawing contexts -------------------------------------------------------
// A context onto the window's client pixels: origin at the client's top-left
// corner, clipped to what of the window is visible in its top-level window.
// Classes with kClassOwnContext give every window one context for its whole
// life (its drawing state persists; releaseDC does nothing); other windows get
// a fresh one that releaseDC frees. Null for a window that does not exist.
DrawContext* getDC(WindowHandle window);
void releaseDC(WindowHandle window, DrawContext* context);

// --- paint --------------------------------------------------------------------
// The update region is kept as its bounding rectangle (client coordinates).
// Null rect = the whole client area. Invalidating makes a kMsgPaint come when
// the queue has nothing else.
bool invalidateRect(WindowHandle window, const Rect* rect, bool erase);
bool validateRect(WindowHandle window, const Rect* rect);
// Whether the update region is non-empty; its bounds go to *out if given.
// erase = true erases the background now if an erase is pending.
bool getUpdateRect(WindowHandle window, Rect* out, bool erase = false);
// Sends kMsgPaint at once if the update region is not empty.
bool updateWindow(WindowHandle window);
// Paints now every visible window of the calling thread that needs it
// (parents before children) and shows the result on screen: before a
// blocking message box, so that it does not stand over unpainted windows.
void paintPendingWindows();

struct PaintInfo {
    DrawContext* context = nullptr;
    Rect paintRect;  // the update region's bounds, client coordinates
    bool erased = false;
};
// Starts painting: erases the background if an erase is pending, hands out a
// context clipped to the update region and validates the window. Every
// beginPaint is paired with an endPaint.
DrawContext* beginPaint(WindowHandle window, PaintInfo& info);
void endPaint(WindowHandle window, PaintInfo& info);

// Device pixels per logical pixel of the window's surface (its top-level
// window's); the display scale for a null or dead window.
double windowScale(WindowHandle window);

// Copies the window's client pixels as they are now (testing, screenshots), in
// device pixels at the window's scale.
bool captureClient(WindowHandle window, Surface& out);

// --- timers -----------------------------------------------------------------
// kMsgTimer with wparam = id every periodMs (at least 1 ms; a late timer fires
// once, not once per missed period). Setting an existing id restarts it.
bool setTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs);
bool killTimer(WindowHandle window, std::uintptr_t id);

}  // namespace platform
