#pragma once
// The narrow interface between the portable window system and a backend that
// shows it: native windows (or an in-memory screen), events, input state,
// message boxes and the Open dialog. Exactly one backend is installed, before
// the first window is created; upper layers never see it. Everything here
// runs on the GUI thread except wake(), which any thread may call.
//
// Backends report what happens through the functions of the second half
// (they post into the window system's queues).

#include <memory>
#include <optional>
#include <string>

#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/surface.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    // A top-level window's native counterpart. content = the client area plus
    // the scroll bar, in screen coordinates; the frame around it is the
    // backend's to draw (or the window manager's).
    virtual void windowCreated(WindowHandle window) = 0;
    virtual void windowDestroyed(WindowHandle window) = 0;
    virtual void windowChanged(WindowHandle window) = 0;  // geometry, visibility, title, z-order
    // Shows the window's pixels (its surface, whose size is the content's).
    virtual void present(WindowHandle window, const Surface& pixels) = 0;

    // Moves events into the queues (postInput...). Does not wait.
    virtual void pump() = 0;
    // Waits up to timeoutMs (negative: no limit) for an event or a wake().
    virtual void waitForEvents(int timeoutMs) = 0;
    // Ends a waitForEvents early; thread-safe.
    virtual void wake() = 0;

    // Live input state (after pump). Headless walks its script here when
    // advance is true.
    virtual InputState input(bool advance) = 0;
    // True when input can no longer change by itself (a used-up script):
    // modal loops that wait for the user give up then.
    virtual bool inputExhausted() const { return false; }

    virtual void showMessageBox(const char* caption, const char* text, unsigned style) = 0;
    virtual std::optional<std::string> openFileDialog(const OpenFileRequest& request) = 0;
};

// Installs the backend (the platform owns it); null removes it. Windows that
// exist keep working with no backend: nothing is shown, there is no input.
void installBackend(std::unique_ptr<Backend> backend);
Backend* currentBackend();

// --- for backends: what happened --------------------------------------------
// Mouse event at a screen point: button messages go to the window under it
// (or to the window that holds the mouse capture while a button is held).
void postMouseButton(Point screen, unsigned button /* kHeld...Button */, bool down, unsigned held);
void postMouseMove(Point screen, unsigned held);
void postMouseWheel(Point screen, int delta /* 120 per notch, > 0 away from the user */,
                    unsigned held);
// Key to the active window (the top-level window last clicked or brought to front).
void postKey(std::uint32_t virtualKey, bool down);
// The user asked to close the window (kMsgClose); SIGTERM closes every top-level window.
void postCloseRequest(WindowHandle window);
void postCloseAll();
// The window was moved by the window manager (outer rectangle in screen coordinates).
void nativeWindowMoved(WindowHandle window, Point contentTopLeft);
// The window got the keyboard focus from the window manager: keys go to it.
void nativeWindowFocused(WindowHandle window);
// The native pixels were lost and must be shown again.
void nativeWindowExposed(WindowHandle window);

// Content rectangle (client + scroll bar) in screen coordinates; visible on screen?
Rect windowContentRect(WindowHandle window);
// Top-level windows from the bottom of the z-order to the top.
void forEachTopLevel(void (*fn)(WindowHandle, void*), void* context);

}  // namespace platform
